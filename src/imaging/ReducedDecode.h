#pragma once
// Pictures decoded straight to a reduced size, row by row: each row is
// averaged into the reduced picture as it arrives (RowReducer), so a
// thumbnail of a large PNG or BMP never holds the full picture in memory.
// Qt's readers of these formats decode in full and scale afterwards; only
// its JPEG reader reduces while decoding.

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

#include <limits>

namespace pj::imaging {

// The PNG file reduced to exactly `size`; Format_ARGB32. Null when it is not
// a PNG this reader streams (an interlaced one needs every row of every pass
// at once) or does not decode; the caller then decodes it the usual way.
QImage DecodePngReduced(QIODevice& file, QSize size);

// A whole PNG of any kind decoded to 8 bits a channel (Format_ARGB32 with
// transparency, Format_RGB32 without): a 16-bit picture takes half the
// memory Qt's 64-bit pixels would. Null when it does not decode.
QImage DecodePngWhole8(QIODevice& file);

// A PNG held in memory, of exactly `size`, 8 bits a channel, grey or RGB
// without transparency, decoded row by row straight into Format_BGR888 (the
// masks' layout), never as a 32-bit picture first. Null for anything else,
// or when it does not decode; the caller then decodes it the usual way.
QImage DecodeOpaquePngBgr24(const QByteArray& bytes, QSize size);
// The same into Format_Grayscale8: a grey PNG's bytes, an RGB one's green.
QImage DecodeOpaquePngGrey8(const QByteArray& bytes, QSize size);

// The top left `clip` of the PNG of `length` bytes at the device's position
// (all of it when smaller), 8 bits a channel in Format_ARGB32: its bytes are
// read as they are inflated, a row at a time, and none below the corner is. For a mask larger than its template, drawn
// from the corner: what is never drawn costs nothing. Null for an
// interlaced PNG (its rows come in seven passes) or one that does not decode.
QImage DecodePngTopLeft(QIODevice& device, qint64 length, QSize clip);

class DecodeClock;

// The first picture of a GIF on its logical screen (transparent around it),
// reduced to exactly `size` row by row: Qt's reader makes the whole screen
// at 4 bytes a pixel first, and a screen of 10 000 x 10 000 costs a few
// bytes in the file. An interlaced picture's colour numbers are held (a
// byte a pixel) where they take at most `maxHeld` bytes. Null when it does
// not decode, would hold more, or the clock runs out.
QImage DecodeGifReduced(QIODevice& device, QSize size, const DecodeClock* clock = nullptr,
                        qint64 maxHeld = std::numeric_limits<qint64>::max());

// A still WebP reduced to exactly `size` by libwebp while it decodes (Qt's
// reader decodes it whole, then scales), in Format_ARGB32 with transparency
// and Format_RGB32 without, its colour profile converted. A lossy picture is
// never held whole; a lossless one is held by libwebp as it is coded (a byte
// a pixel for a palette, else four). Null for an animation, or when it does
// not decode.
QImage DecodeWebpReduced(QIODevice& device, QSize size);

// The same for a BMP with uncompressed rows of 1, 4, 8, 24 or 32 bits;
// null for any other kind.
QImage DecodeBmpReduced(const QString& path, QSize size);

// A colour JPEG decoded by libjpeg-turbo straight into Format_RGB32, at
// 1/scaleDenominator of its size (1, 2, 4 or 8: DCT scaling). Null for a
// grey or CMYK picture, a damaged one (even one libjpeg only warns about) or
// any failure; the caller then decodes it the usual way. The pixels are
// those Qt's reader gives.
QImage DecodeJpegDirect(const QString& path, int scaleDenominator = 1);
// The same from a device already open (read from its start).
QImage DecodeJpegDirect(QIODevice& device, int scaleDenominator = 1);
// The same at eighths/8 of its size (1 to 8 eighths: libjpeg-turbo scales
// by any of them while decoding). A file of more than maxScans scans (when
// not 0), or a decode that runs past the clock, gives up.
QImage DecodeJpegDirectEighths(QIODevice& device, int eighths, int maxScans = 0, const DecodeClock* clock = nullptr);

// Writes an RGB32 or ARGB32 picture (the alpha ignored, as Qt's writer
// does) as a JPEG straight from its 32-bit rows, with the settings of the
// save (quality, optimised coding, resolution, colour profile): Qt's writer
// would first convert the whole picture to 24 bits, 72 MB for a camera-sized
// one. False, with nothing written, for a picture of another format or one
// with texts to store; false after a write error.
bool EncodeJpegDirect(const QImage& image, QIODevice& device, int quality);

}  // namespace pj::imaging
