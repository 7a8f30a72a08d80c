#pragma once
// Writes generated art in the layout the program reads: a template picture
// with its mask container beside it, and plain photos.

#include "Scene.h"

#include <QImage>
#include <QString>

namespace pj::contentgen {

constexpr int kJpegQuality = 90;

// Saves the picture as JPEG at `picturePath`, writes each mask as a 24-bit
// PNG temporary file, packs them into the container beside the picture and
// deletes the temporary files. Returns an error message, empty on success.
QString WriteTemplate(const TemplateArt& art, const QString& picturePath);

// Saves a photo as JPEG. Returns an error message, empty on success.
QString WritePhoto(const QImage& photo, const QString& path);

}  // namespace pj::contentgen
