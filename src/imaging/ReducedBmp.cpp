/*
 * Decodes an uncompressed BMP straight to a reduced size. It reads the file header and either the
 * 12-byte core header or an info header of 40 bytes or more, and loads the palette for depths up
 * to 8 bits. It then seeks to each stored row in turn, turns it into B, G, R, A bytes and hands it
 * to RowReducer under its top-down row number. Only the first 54 bytes are read as header, so no
 * field past the 40-byte info header is looked at.
 */
#include "imaging/ReducedDecode.h"

#include "files/RegularFile.h"

#include "imaging/RowReducer.h"

#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <vector>

namespace pj::imaging {

QImage DecodeBmpReduced(const QString& path, QSize size)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    const QByteArray head = file.read(14 + 40);
    if (head.size() < 26 || !head.startsWith("BM"))
        return {};
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const quint32 dataOffset = qFromLittleEndian<quint32>(h + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0, paletteSize = 0;
    int paletteEntry = 4;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(h + 18);
        height = qFromLittleEndian<quint16>(h + 20);
        bits = qFromLittleEndian<quint16>(h + 24);
        // Core headers store each palette entry in 3 bytes, the others in 4.
        paletteEntry = 3;
    } else if (infoSize >= 40 && head.size() >= 54) {
        width = qFromLittleEndian<qint32>(h + 18);
        height = qFromLittleEndian<qint32>(h + 22);
        bits = qFromLittleEndian<quint16>(h + 28);
        compression = qFromLittleEndian<quint32>(h + 30);
        paletteSize = qFromLittleEndian<quint32>(h + 46);
    } else {
        return {};
    }
    // Only plain uncompressed rows are streamed; anything else the usual way.
    const bool topDown = height < 0;
    height = std::abs(height);
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
    if (compression != 0 || width <= 0 || height <= 0 || !knownDepth)
        return {};

    std::vector<QRgb> palette;
    if (bits <= 8) {
        // A count of 0, or one larger than the depth allows, means the full 1 << bits; an 8-bit
        // file with 0 gets 256 entries.
        const quint32 entries = paletteSize == 0 || paletteSize > (1u << bits) ? (1u << bits) : paletteSize;
        // The palette follows the info header directly, so its position comes from infoSize and a
        // larger header is skipped.
        if (!file.seek(14 + infoSize))
            return {};
        const QByteArray table = file.read(qint64(entries) * paletteEntry);
        if (table.size() != qint64(entries) * paletteEntry)
            return {};
        for (quint32 i = 0; i < entries; ++i) {
            const auto* e = reinterpret_cast<const uchar*>(table.constData()) + i * quint32(paletteEntry);
            palette.push_back(qRgb(e[2], e[1], e[0]));
        }
        // Padded with black so every index a pixel can hold has an entry.
        palette.resize(size_t(1) << bits, qRgb(0, 0, 0));
    }

    RowReducer reducer;
    if (!reducer.start(quint32(width), quint32(height), size))
        return {};
    // Rows are padded to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    std::vector<uchar> bgra(size_t(width) * 4);
    for (qint64 stored = 0; stored < height; ++stored) {
        // Each row is sought at its own offset, so the file position after one read does not
        // matter for the next.
        if (!file.seek(qint64(dataOffset) + stored * rowBytes))
            return {};
        const QByteArray row = file.read(rowBytes);
        if (row.size() != rowBytes)
            return {};
        const auto* p = reinterpret_cast<const uchar*>(row.constData());
        for (qint64 x = 0; x < width; ++x) {
            uchar* out = &bgra[size_t(x) * 4];
            if (bits >= 24) {
                // A 32-bit pixel's fourth byte is ignored; every pixel is made opaque below.
                const uchar* px = p + x * (bits / 8);
                out[0] = px[0];
                out[1] = px[1];
                out[2] = px[2];
            } else {
                const qint64 bit = x * bits;
                // The leftmost pixel sits in the high bits: at 4 bits, pixel 3 starts at bit 12,
                // in byte 1, shifted by 8 - 4 - 4 = 0, so it is the low nibble.
                const int index = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                const QRgb c = palette[size_t(index)];
                out[0] = uchar(qBlue(c));
                out[1] = uchar(qGreen(c));
                out[2] = uchar(qRed(c));
            }
            out[3] = 255;
        }
        // A bottom-up file stores the last row first, so stored row 0 becomes row height - 1.
        reducer.addRow(quint32(topDown ? stored : height - 1 - stored), bgra.data());
    }
    return reducer.result();
}

}  // namespace pj::imaging
