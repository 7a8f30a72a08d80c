#include "imaging/PictureBounds.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace pj::imaging {

QByteArray PeekAt(QIODevice& device, qint64 offset, qint64 length)
{
    if (device.isSequential() || offset < 0)
        return {};
    const qint64 was = device.pos();
    QByteArray bytes;
    if (device.seek(offset))
        bytes = device.read(length);
    device.seek(was);
    return bytes;
}

namespace {

// BMP: uncompressed rows are stored in full, padded to 4 bytes. RLE runs
// cover at most 255 pixels of a row in 2 bytes, and a skip at most 255 x 255
// pixels in 4; that is the bound for compressed files.
qint64 bmpBytes(QIODevice& device, qint64 pixels, QSize size)
{
    const QByteArray header = PeekAt(device, 0, 34);
    if (header.size() < 26)
        return 0;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    int bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        bitsPerPixel = qFromLittleEndian<quint16>(h + 24);
    } else if (header.size() >= 34) {
        bitsPerPixel = qFromLittleEndian<quint16>(h + 28);
        compression = qFromLittleEndian<quint32>(h + 30);
    } else {
        return 0;
    }
    constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRle8 || compression == kRle4)
        return pixels / (255 * 255) * 4;
    if ((compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) || bitsPerPixel <= 0)
        return 0;
    const qint64 rowBytes = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    return rowBytes * size.height();
}

// Moves `at` to the next 0xFF byte; false when the file has none from there.
bool skipToMarker(QIODevice& device, qint64& at)
{
    for (;;) {
        const QByteArray block = PeekAt(device, at, 4096);
        if (block.isEmpty())
            return false;
        const qsizetype found = block.indexOf(char(0xFF));
        if (found >= 0) {
            at += found;
            return true;
        }
        at += block.size();
    }
}

// JPEG with Huffman coding spends at least one bit on every 8 x 8 block of
// the first component. Arithmetic coding can go far below that, so those
// files get a much looser bound.
qint64 jpegBytes(QIODevice& device, qint64 pixels)
{
    qint64 at = 2;  // after SOI
    for (int segments = 0; segments < 1000; ++segments) {
        // The decoder skips stray bytes before a marker (with a warning) and
        // reads on, so a walk that stopped at them would leave the frame
        // unbounded.
        if (!skipToMarker(device, at))
            return 0;
        const QByteArray marker = PeekAt(device, at, 4);
        if (marker.size() < 4)
            return 0;
        const uchar code = uchar(marker[1]);
        if (code == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const bool arithmetic = code >= 0xC9;
            return arithmetic ? pixels / 65536 : pixels / 512;
        }
        if (code == 0xD9 || code == 0xDA)  // end of picture, or data before any frame
            return 0;
        const int length = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(marker.constData()) + 2);
        if (length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

// TIFF: the raw size of the pixels divided by the most its compression can
// pack into one byte. LZW codes of 12 bits stand for at most 4096 bytes,
// deflate packs at most 1032 to one, PackBits 128 into 2, JPEG spends a bit
// on every 8 x 8 block and fax coding a bit on every row. Anything else
// (LZMA, Zstandard, JBIG ...) gets the far looser bound of 65536 to one.
qint64 tiffBytes(QIODevice& device, qint64 pixels, QSize size)
{
    const QByteArray header = PeekAt(device, 0, 8);
    if (header.size() < 8)
        return 0;
    const bool little = header.startsWith("II");
    if (!little && !header.startsWith("MM"))
        return 0;
    auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (u16(header.constData() + 2) != 42)  // BigTIFF and anything else: no bound
        return 0;
    const qint64 ifd = u32(header.constData() + 4);
    const QByteArray countBytes = PeekAt(device, ifd, 2);
    if (countBytes.size() < 2)
        return 0;
    const int entries = u16(countBytes.constData());
    const QByteArray table = PeekAt(device, ifd + 2, qint64(entries) * 12);
    if (table.size() < qint64(entries) * 12)
        return 0;
    quint32 compression = 1, bitsPerSample = 1, samplesPerPixel = 1;
    for (int i = 0; i < entries; ++i) {
        const char* e = table.constData() + 12 * i;
        const quint16 tag = u16(e), type = u16(e + 2);
        const quint32 count = u32(e + 4);
        // The first value of a SHORT or LONG entry; several SHORTs of bits
        // per sample lie elsewhere and are all the same for our purpose.
        quint32 value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 258 && type == 3 && count > 2) {
            const QByteArray first = PeekAt(device, u32(e + 8), 2);
            value = first.size() == 2 ? u16(first.constData()) : 1;
        }
        if (tag == 259)
            compression = value;
        else if (tag == 258)
            bitsPerSample = value;
        else if (tag == 277)
            samplesPerPixel = value;
    }
    bitsPerSample = std::clamp<quint32>(bitsPerSample, 1, 64);
    samplesPerPixel = std::clamp<quint32>(samplesPerPixel, 1, 16);
    const qint64 raw = pixels / 8 * bitsPerSample * samplesPerPixel;
    switch (compression) {
    case 1: return raw;
    case 2: case 3: case 4: return size.height() / 8;
    case 5: return raw / 2731;
    case 6: case 7: return pixels / 512;
    case 8: case 32946: return raw / 1032;
    case 32773: return raw / 64;
    default: return raw / 65536;
    }
}

}  // namespace

bool ClaimsBeyondEnd(const QByteArray& format, QIODevice& device)
{
    if (format.toLower() != "icns" || device.isSequential())
        return false;
    // Elements of type (4 bytes) and length (4 bytes big-endian, header
    // included); the decoder reads each, and each entry its table of
    // contents lists, in one piece of that length.
    const qint64 fileSize = device.size();
    qint64 at = 8;
    for (int elements = 0; elements < 10000; ++elements) {
        const QByteArray element = PeekAt(device, at, 8);
        if (element.size() < 8)
            return false;
        const auto* e = reinterpret_cast<const uchar*>(element.constData());
        const qint64 length = qFromBigEndian<quint32>(e + 4);
        if (at + length > fileSize)
            return true;
        if (element.startsWith("TOC ")) {
            const QByteArray toc = PeekAt(device, at + 8, std::max<qint64>(length - 8, 0));
            qint64 end = at + length;
            for (qsizetype i = 0; i + 8 <= toc.size(); i += 8) {
                end += qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(toc.constData()) + i + 4);
                if (end > fileSize)
                    return true;
            }
        }
        if (length < 8)
            return false;
        at += length;
    }
    return false;
}

qint64 MinimumEncodedBytes(const QByteArray& format, QIODevice& device, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    const qint64 pixels = qint64(size.width()) * size.height();
    const QByteArray f = format.toLower();
    if (f == "bmp")
        return bmpBytes(device, pixels, size);
    if (f == "jpeg" || f == "jpg")
        return jpegBytes(device, pixels);
    if (f == "png") {
        // Every row carries a filter byte and at least one bit per pixel;
        // deflate packs at most 1032 bytes into one.
        const qint64 raw = qint64(size.height()) * (1 + (qint64(size.width()) + 7) / 8);
        return raw / 1032;
    }
    if (f == "tiff" || f == "tif")
        return tiffBytes(device, pixels, size);
    if (f == "gif")
        return pixels / 4096;  // one 12-bit code yields a few thousand pixels at most
    if (f == "wbmp")
        return qint64(size.height()) * ((qint64(size.width()) + 7) / 8);  // uncompressed, 1 bit per pixel
    return 0;
}

}  // namespace pj::imaging
