#pragma once
// A reduced copy of a mask stored inside the mask's own PNG file, so that the
// browser can tint a thumbnail without inflating a full-size mask (a
// 24-megapixel mask takes longer to decode than its template picture).
//
// The copy is a private ancillary chunk "pjPV" placed after IHDR. Decoders
// ignore it, so the file stays the plain 24-bit PNG mask it always was. The
// chunk is marked unsafe to copy, so an editor that changes the pixels drops
// it; besides, it records the CRC of the file's picture data and is ignored
// when that no longer matches.
//
//   version          1 byte  (1)
//   mask width       4 bytes big-endian, as in IHDR
//   mask height      4 bytes
//   factor f         2 bytes: each preview pixel averages an f x f block
//   preview width    4 bytes: ceil(width / f)
//   preview height   4 bytes: ceil(height / f)
//   picture data CRC 4 bytes: CRC-32 of the IDAT chunks' data, in order
//   samples          the rest: zlib stream (qCompress form) of the preview's
//                    green bytes (the hole coverage), row by row

#include "imaging/Imaging.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pj {

// The factor a mask of this size is reduced by: the smallest that brings both
// sides to at most 1024 pixels, and at least 2. 0 (no preview) for masks
// below 128 pixels on both sides, which decode quickly anyway.
int MaskPreviewFactor(QSize maskSize);

// The PNG bytes of a 24-bit mask with its preview chunk. Empty on failure.
QByteArray EncodeMaskPng(const imaging::Bitmap& mask);
// Writes EncodeMaskPng to a file (replacing it as a whole). False on failure.
bool WriteMaskPng(const imaging::Bitmap& mask, const QString& path);

struct MaskPreview {
    QImage samples;   // Format_Grayscale8, the preview's green bytes
    QSize maskSize;   // the full mask's size
    int factor = 0;

    bool isNull() const { return samples.isNull(); }
};

// The preview held in PNG bytes; null when there is none, or when it is
// damaged or no longer matches the picture data.
MaskPreview ReadMaskPreview(const QByteArray& png);

// CRC-32 as PNG and zlib use it.
quint32 Crc32(const char* data, qsizetype length, quint32 crc = 0);

}  // namespace pj
