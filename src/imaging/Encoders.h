#pragma once
// The encoder table: one entry per exact MIME type.

#include "imaging/Imaging.h"

namespace pj::imaging {

// Writes the picture with the encoder registered for mimeType. The file is
// written beside its final name and renamed into place, so a failure never
// leaves a half-written picture under that name.
Status encodeToFile(const QImage& image, const QString& path, const QString& mimeType, int quality);

// GIF through giflib: the picture is reduced to a 256-colour palette.
Status writeGif(const QImage& image, QIODevice& device);

}  // namespace pj::imaging
