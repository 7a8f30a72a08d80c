/*
 * Turns one generated template or photo into files and returns an error text that is empty on
 * success. For a template, the JPEG picture is saved first and each mask then goes to a temporary
 * PNG. The PNGs are packed into the container named after the picture, and the temporary files are
 * removed whether packing worked or not.
 */
#include "ContentWriter.h"

#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"

#include <QFile>

namespace pj::contentgen {

QString WriteTemplate(const TemplateArt& art, const QString& picturePath)
{
    // The hole count is checked before anything is written, so a bad entry leaves no picture
    // behind.
    if (art.masks.empty() || art.masks.size() > 3)
        return QStringLiteral("%1: a template needs one to three holes").arg(picturePath);
    if (!art.picture.save(picturePath, "JPEG", kJpegQuality))
        return QStringLiteral("%1: cannot write the picture").arg(picturePath);

    QString maskPaths[3];
    QString error;
    // Stops at the first mask that fails to write; slots for unwritten masks keep empty paths.
    for (size_t k = 0; k < art.masks.size() && error.isEmpty(); ++k) {
        maskPaths[k] = MaskFilePath(picturePath, static_cast<int>(k) + 1);
        // The program reads masks as 24-bit RGB pictures, never grey-scale ones.
        // The mask carries a reduced copy of itself so the browser can tint a
        // thumbnail without inflating the full-size mask.
        const imaging::Bitmap rgb = imaging::Bitmap::fromRgb24(art.masks[k]);
        if (!WriteMaskPng(rgb, maskPaths[k]))
            error = QStringLiteral("%1: cannot write a mask file").arg(maskPaths[k]);
    }
    if (error.isEmpty()) {
        const MaskContainerStatus status =
            PackMaskContainer(MaskContainerPath(picturePath), maskPaths[0], maskPaths[1], maskPaths[2]);
        if (status != MaskContainerStatus::Ok)
            error = QStringLiteral("%1: %2").arg(MaskContainerPath(picturePath), maskContainerStatusText(status));
    }
    // Runs on success and on failure alike, so no temporary mask file outlives the call. Empty
    // slots are skipped.
    for (const QString& path : maskPaths)
        if (!path.isEmpty())
            QFile::remove(path);
    return error;
}

QString WritePhoto(const QImage& photo, const QString& path)
{
    // Converting to RGB32 drops any alpha before the JPEG encoder sees the image.
    if (!photo.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", kJpegQuality))
        return QStringLiteral("%1: cannot write the photo").arg(path);
    return {};
}

}  // namespace pj::contentgen
