#pragma once
// How many bytes a picture file must at least hold for the pixels its header
// claims. A header is a few bytes and can claim anything; a decoder that
// believes it allocates the whole picture before it finds the data missing
// (and some decoders then return the half-empty picture as a success). The
// bounds are per format and generous: a real file of that size is always
// far larger.

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace pj::imaging {

// `length` bytes read at `offset`, the device put back where it was; empty
// for a sequential device or a negative offset.
QByteArray PeekAt(QIODevice& device, qint64 offset, qint64 length);

// The smallest encoded size, in bytes, of a `size` picture of `format` (as
// QImageReader names formats: "jpeg", "bmp", "png", "gif", "wbmp", "tiff").
// Reads the header from the device where the bound depends on it (BMP and
// TIFF compression, JPEG entropy coding) and leaves the device where it was. 0 when the format
// gives no useful bound.
qint64 MinimumEncodedBytes(const QByteArray& format, QIODevice& device, QSize size);

// Whether the file's own structure claims more bytes than it holds, where a
// decoder would allocate the claimed amount before finding it missing: an
// ICNS element or table-of-contents entry whose length runs past the end.
// Leaves the device where it was; false for a sequential device.
bool ClaimsBeyondEnd(const QByteArray& format, QIODevice& device);

}  // namespace pj::imaging
