#pragma once
// The encoder table: one entry per exact MIME type.

#include "files/AtomicFile.h"
#include "imaging/Imaging.h"

namespace pj::imaging {

// Writes the picture with the encoder registered for mimeType. The file is
// written beside its final name and renamed into place, so a failure never
// leaves a half-written picture under that name. `rule` says what may be
// replaced there.
struct EncodeFailure {
    bool alreadyExisted = false;  // the rule kept what was at the name
    QString reason;               // the system's words, when it said why
};
Status encodeToFile(const QImage& image, const QString& path, const QString& mimeType, int quality,
                    WriteRule rule = {}, EncodeFailure* failure = nullptr);

// GIF through giflib: the picture is reduced to a 256-colour palette.
Status writeGif(const QImage& image, QIODevice& device);

}  // namespace pj::imaging
