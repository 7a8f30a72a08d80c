/*
 * Embeds a reduced greyscale copy of a mask in the mask's PNG and reads it back. EncodeMaskPng
 * writes the image as PNG, splits it into chunks with chunksOf, averages green bytes into blocks
 * with previewSamples and inserts one pjPV chunk right after IHDR. ReadMaskPreview splits the
 * bytes again and accepts that chunk only when its CRC, its header fields and the CRC of the IDAT
 * data all agree with the file. Crc32 serves both the chunk CRCs and the picture-data CRC.
 */
#include "library/MaskPreview.h"

#include "files/AtomicFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pj {

namespace {

constexpr char kChunkType[] = "pjPV";
constexpr int kPreviewMaxSide = 1024;
constexpr int kPreviewMinSide = 128;
constexpr quint8 kVersion = 1;
// Bytes before the compressed samples: 1+4+4+2+4+4+4 = 23, so the fields sit at offsets 0, 1, 5,
// 9, 11, 15 and 19 and the samples start at 23, the offsets ReadMaskPreview reads.
constexpr int kHeaderBytes = 1 + 4 + 4 + 2 + 4 + 4 + 4;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

struct Chunk {
    qsizetype start = 0;  // of the length field
    quint32 length = 0;
    QByteArray type;
    qsizetype dataStart() const { return start + 8; }
    // Four length bytes, four type bytes, the data, then four CRC bytes: a chunk of length 13
    // starting at 8 ends at 8 + 12 + 13 = 33.
    qsizetype end() const { return start + 12 + qsizetype(length); }
};

// The chunks of PNG bytes in order; empty when the bytes are not a PNG or a
// chunk runs past the end.
std::vector<Chunk> chunksOf(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    if (!png.startsWith(QByteArray(kPngSignature, 8)))
        return chunks;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        Chunk c;
        c.start = pos;
        c.length = qFromBigEndian<quint32>(png.constData() + pos);
        c.type = png.mid(pos + 4, 4);
        // Compared in qsizetype against what remains, so a length near 2^32 cannot push pos past
        // the end; such a chunk empties the whole list, which both callers treat as no usable PNG.
        if (qsizetype(c.length) > png.size() - pos - 12)
            return {};
        chunks.push_back(c);
        pos = c.end();
        if (c.type == "IEND")
            break;
    }
    return chunks;
}

quint32 pictureDataCrc(const QByteArray& png, const std::vector<Chunk>& chunks)
{
    // Each IDAT chunk's data continues from the previous result, which gives the CRC of all
    // picture data as one run because Crc32 inverts on entry and again on exit.
    quint32 crc = 0;
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT")
            crc = Crc32(png.constData() + c.dataStart(), qsizetype(c.length), crc);
    }
    return crc;
}

template<typename T>
void appendBigEndian(QByteArray& out, T value)
{
    std::array<char, sizeof(T)> bytes;
    qToBigEndian<T>(value, bytes.data());
    out.append(bytes.data(), qsizetype(bytes.size()));
}

// The green byte of each f x f block averaged (blocks at the right and
// bottom edges average the pixels they have).
QByteArray previewSamples(const QImage& mask, int f, int pw, int ph)
{
    // Green is the middle byte of a BGR888 pixel, hence the offset 3*x+1 below; an image already
    // in that format is used without conversion.
    const QImage rgb = mask.format() == QImage::Format_BGR888 ? mask : mask.convertToFormat(QImage::Format_BGR888);
    const int w = rgb.width(), h = rgb.height();
    QByteArray samples(qsizetype(pw) * ph, Qt::Uninitialized);
    std::vector<quint32> sums(static_cast<size_t>(pw));
    for (int py = 0; py < ph; ++py) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = py * f, y1 = std::min(h, y0 + f);
        for (int y = y0; y < y1; ++y) {
            const uchar* line = rgb.constScanLine(y);
            // x/f stays below pw because pw is the rounded-up width: w = 1001 and f = 2 give pw =
            // 501, and x = 1000 falls in block 500.
            for (int x = 0; x < w; ++x)
                sums[size_t(x / f)] += line[3 * x + 1];
        }
        for (int px = 0; px < pw; ++px) {
            const int x0 = px * f, x1 = std::min(w, x0 + f);
            // The block's real pixel count, smaller at the right and bottom edges: in that example
            // block 500 is 1 pixel wide, so n = 1 * (y1 - y0).
            const quint32 n = quint32((x1 - x0) * (y1 - y0));
            // Adding n/2 rounds to nearest: a sum of 767 over 4 pixels gives (767 + 2) / 4 = 192.
            samples[qsizetype(py) * pw + px] = char((sums[size_t(px)] + n / 2) / n);
        }
    }
    return samples;
}

}  // namespace

quint32 Crc32(const char* data, qsizetype length, quint32 crc)
{
    const auto& table = crcTable();
    crc = ~crc;
    for (qsizetype i = 0; i < length; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

int MaskPreviewFactor(QSize maskSize)
{
    const int side = std::max(maskSize.width(), maskSize.height());
    if (side < kPreviewMinSide)
        return 0;
    // Ceiling of side/1024, at least 2: a side of 3000 gives (3000 + 1023) / 1024 = 3, a side of
    // 200 gives 1 and so 2.
    return std::max(2, (side + kPreviewMaxSide - 1) / kPreviewMaxSide);
}

QByteArray EncodeMaskPng(const imaging::Bitmap& mask)
{
    if (mask.isNull())
        return {};
    const QImage rgb = mask.image().convertToFormat(QImage::Format_RGB888);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(rgb))
            return {};
    }
    const int f = MaskPreviewFactor(rgb.size());
    if (f == 0)
        return png;
    const std::vector<Chunk> chunks = chunksOf(png);
    if (chunks.empty() || chunks.front().type != "IHDR")
        return {};

    const int pw = (rgb.width() + f - 1) / f;
    const int ph = (rgb.height() + f - 1) / f;
    QByteArray data;
    data.append(char(kVersion));
    appendBigEndian<quint32>(data, quint32(rgb.width()));
    appendBigEndian<quint32>(data, quint32(rgb.height()));
    appendBigEndian<quint16>(data, quint16(f));
    appendBigEndian<quint32>(data, quint32(pw));
    appendBigEndian<quint32>(data, quint32(ph));
    // Taken before the new chunk is inserted; the insert changes no IDAT data, so the value still
    // matches the finished file.
    appendBigEndian<quint32>(data, pictureDataCrc(png, chunks));
    data.append(qCompress(previewSamples(mask.image(), f, pw, ph)));

    QByteArray chunk;
    appendBigEndian<quint32>(chunk, quint32(data.size()));
    chunk.append(kChunkType, 4);
    chunk.append(data);
    // The CRC covers type and data but not the length, as in any PNG chunk; ReadMaskPreview
    // recomputes it over the same bytes.
    appendBigEndian<quint32>(chunk, Crc32(chunk.constData() + 4, chunk.size() - 4));
    png.insert(chunks.front().end(), chunk);
    return png;
}

bool WriteMaskPng(const imaging::Bitmap& mask, const QString& path)
{
    const QByteArray png = EncodeMaskPng(mask);
    if (png.isEmpty())
        return false;
    return WriteFileAtomically(path, png);
}

MaskPreview ReadMaskPreview(const QByteArray& png)
{
    const std::vector<Chunk> chunks = chunksOf(png);
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().length < 8)
        return {};
    const char* ihdr = png.constData() + chunks.front().dataStart();
    const QSize maskSize(int(qFromBigEndian<quint32>(ihdr)), int(qFromBigEndian<quint32>(ihdr + 4)));

    for (const Chunk& c : chunks) {
        if (c.type != kChunkType)
            continue;
        if (c.length < quint32(kHeaderBytes))
            return {};
        const char* d = png.constData() + c.dataStart();
        const quint32 storedCrc = qFromBigEndian<quint32>(d + c.length);
        // The first pjPV chunk decides: if it is damaged, the search ends with no preview instead
        // of looking for another.
        if (Crc32(png.constData() + c.start + 4, qsizetype(c.length) + 4) != storedCrc)
            return {};
        if (quint8(d[0]) != kVersion)
            return {};
        const QSize stated(int(qFromBigEndian<quint32>(d + 1)), int(qFromBigEndian<quint32>(d + 5)));
        const int f = qFromBigEndian<quint16>(d + 9);
        const int pw = int(qFromBigEndian<quint32>(d + 11));
        const int ph = int(qFromBigEndian<quint32>(d + 15));
        const quint32 dataCrc = qFromBigEndian<quint32>(d + 19);
        // In 64 bits: a header may claim sides near 2^31.
        const auto previewSide = [f](int side) { return (qint64(side) + f - 1) / f; };
        // The stated size must equal IHDR's, f must be at least 2, and pw and ph must be the
        // rounded-up quotients and at most 2048 each, which bounds the samples to 2048 x 2048
        // bytes.
        if (stated != maskSize || maskSize.isEmpty() || f < 2 || pw != previewSide(maskSize.width())
            || ph != previewSide(maskSize.height()) || pw > kPreviewMaxSide * 2 || ph > kPreviewMaxSide * 2)
            return {};
        if (dataCrc != pictureDataCrc(png, chunks))
            return {};
        // qUncompress allocates what its stream's first four bytes claim.
        if (c.length < quint32(kHeaderBytes + 4)
            || qFromBigEndian<quint32>(d + kHeaderBytes) != quint32(qsizetype(pw) * ph))
            return {};
        const QByteArray samples =
            qUncompress(reinterpret_cast<const uchar*>(d + kHeaderBytes), qsizetype(c.length) - kHeaderBytes);
        if (samples.size() != qsizetype(pw) * ph)
            return {};
        QImage image(pw, ph, QImage::Format_Grayscale8);
        for (int y = 0; y < ph; ++y)
            std::memcpy(image.scanLine(y), samples.constData() + qsizetype(y) * pw, size_t(pw));
        return MaskPreview{image, maskSize, f};
    }
    return {};
}

}  // namespace pj
