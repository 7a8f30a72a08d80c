/*
 * Builds small test image files whose headers or structure make a decoder spend far more than the
 * file's size. PNG, ICO, MNG and GIF files are written byte by byte, JPEG goes through libjpeg,
 * and the 16-bit PNG goes through QImage. The PNG and MNG builders share one chunk framing:
 * chunk() adds length and CRC, ihdr() packs the header, and deflated() compresses rows or text
 * with zlib. Each builder returns the whole file as a QByteArray.
 */
#include "support/BudgetPictures.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>
#include <zlib.h>

namespace pj::testing {

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Frames data as a PNG-style chunk: big-endian data length, the 4-character type, the data, then
// the zlib CRC-32 of type plus data. The length counts only the data, so an empty IEND chunk is 12
// bytes.
QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc);
}

QByteArray deflated(const QByteArray& raw)
{
    // compressBound gives the worst-case size, so one level-9 call fits. The buffer is then shrunk
    // to the length compress2 wrote back.
    uLongf length = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(raw.constData()),
              uLong(raw.size()), 9);
    out.resize(qsizetype(length));
    return out;
}

// Packs the 13-byte PNG header: width, height, bit depth, colour type, then zero compression,
// filter and interlace methods.
QByteArray ihdr(QSize size, int depth, int colourType)
{
    QByteArray data = bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()));
    data += char(depth);
    data += char(colourType);
    data += QByteArray(3, '\0');
    return chunk("IHDR", data);
}

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

}  // namespace

QByteArray PngWithText(QSize size, int chunks, int inflatedBytes, const char* type)
{
    // Each scanline is filter byte 0 followed by one 0x80 grey byte per pixel, so a 3 x 2 image
    // gives 8 raw bytes.
    QByteArray raw;
    for (int y = 0; y < size.height(); ++y)
        raw += '\0' + QByteArray(size.width(), char(0x80));
    QByteArray out = kSignature + ihdr(size, 8, 0);
    const QByteArray text(inflatedBytes, 'A');
    const QByteArray packed = deflated(text);
    const QByteArray kind(type);
    for (int i = 0; i < chunks; ++i) {
        // The key carries its own NUL. zTXt adds one compression-method byte, and tEXt drops that
        // NUL before re-adding it, so all three kinds end up with the same Comment<i> key.
        const QByteArray key = "Comment" + QByteArray::number(i) + '\0';
        if (kind == "zTXt")
            out += chunk("zTXt", key + '\0' + packed);
        else if (kind == "iTXt")
            out += chunk("iTXt", key + QByteArray("\x01\x00", 2) + '\0' + '\0' + packed);
        else
            out += chunk("tEXt", key.left(key.size() - 1) + '\0' + text);
    }
    out += chunk("IDAT", deflated(raw)) + chunk("IEND", {});
    return out;
}

QByteArray PngClaiming(QSize size)
{
    // The header claims `size` as 8-bit RGB, yet IDAT always holds just 64 deflated zero bytes. A
    // reader sizing its buffer from the header would plan for 12 000 x 10 000 x 3 bytes from a
    // file of a few dozen.
    return kSignature + ihdr(size, 8, 2) + chunk("IDAT", deflated(QByteArray(64, '\0'))) + chunk("IEND", {});
}

QByteArray IcoHolding(const QByteArray& png)
{
    // A 6-byte header plus one 16-byte directory entry. The data offset 22 equals this prefix, so
    // the PNG follows the directory directly.
    QByteArray out(6 + 16, '\0');
    qToLittleEndian<quint16>(1, out.data() + 2);   // icon
    qToLittleEndian<quint16>(1, out.data() + 4);   // one entry
    // width and height bytes 0: 256 x 256
    qToLittleEndian<quint16>(1, out.data() + 10);  // planes
    qToLittleEndian<quint16>(32, out.data() + 12); // bits
    qToLittleEndian<quint32>(quint32(png.size()), out.data() + 14);
    qToLittleEndian<quint32>(22, out.data() + 18);
    return out + png;
}

QByteArray MngClaiming(QSize size)
{
    QByteArray mhdr = bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()));
    mhdr += bigEndian32(1) + bigEndian32(1) + bigEndian32(1) + bigEndian32(0) + bigEndian32(1);
    return QByteArrayLiteral("\x8aMNG\r\n\x1a\n") + chunk("MHDR", mhdr) + chunk("MEND", {});
}

QByteArray JpegWithScans(const QImage& picture, JpegScans scans)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // jpeg_mem_dest mallocs the output and stores its address and size here, hence std::free after
    // the copy.
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // info.scan_info points into this vector, so it must live until jpeg_finish_compress. Its
    // function scope ensures that.
    std::vector<jpeg_scan_info> script;
    if (scans == JpegScans::Progressive) {
        jpeg_simple_progression(&info);
    } else if (scans == JpegScans::Hundreds) {
        script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
        script.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
        // For each component and each AC coefficient 1 to 63, a first pass drops two low bits and
        // two refinements restore one bit each. That is 3 x 63 x 3 = 567 scans, plus the 2 DC
        // scans: 569.
        for (int c = 0; c < 3; ++c) {
            for (int k = 1; k < 64; ++k) {
                script.push_back({1, {c, 0, 0, 0}, k, k, 0, 2});
                script.push_back({1, {c, 0, 0, 0}, k, k, 2, 1});
                script.push_back({1, {c, 0, 0, 0}, k, k, 1, 0});
            }
        }
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes a non-const row but only reads it.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(length));
    std::free(buffer);
    return out;
}

QByteArray GifWithScreen(QSize screen)
{
    QByteArray out("GIF89a");
    char size[4];
    qToLittleEndian<quint16>(quint16(screen.width()), size);
    qToLittleEndian<quint16>(quint16(screen.height()), size + 2);
    out += QByteArray(size, 4);
    out += QByteArray("\x80\x00\x00", 3);                   // a global table of two colours
    out += QByteArray("\xff\xff\xff\x00\x00\x00", 6);
    // A comment as long as the readers' bound on such a screen asks (a few
    // thousand pixels a byte): the smallest file they take for it.
    qint64 padding = qint64(screen.width()) * screen.height() / 4096 + 256;
    // A comment extension in 255-byte sub-blocks, rounding up. For 10 000 x 10 000, padding is 24
    // 414 + 256 = 24 670, so 97 sub-blocks of 256 bytes are written.
    out += QByteArray("\x21\xfe", 2);
    for (; padding > 0; padding -= 255)
        out += char(255) + QByteArray(255, 'c');
    out += '\0';
    out += QByteArray("\x2c\0\0\0\0\x01\0\x01\0\0", 10);    // a 1 x 1 image at the corner
    out += QByteArray("\x02\x02\x44\x01\x00", 5);            // clear, 0, end (3-bit codes)
    out += ';';
    return out;
}

QByteArray Png16(QSize size)
{
    QImage deep(size, QImage::Format_RGBA64);
    // max(1, n - 1) avoids dividing by zero on a 1-pixel side. For width 3, red is 0, 32767,
    // 65535.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 65535 / std::max(1, size.width() - 1)),
                                                        quint16(y * 65535 / std::max(1, size.height() - 1)),
                                                        0x8000, x < size.width() / 2 ? 0xFFFF : 0x8000));
    QByteArray out;
    // Saving through a QBuffer writes the encoded PNG straight into out.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    deep.save(&buffer, "png");
    return out;
}

}  // namespace pj::testing
