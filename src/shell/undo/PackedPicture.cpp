/*
 * Packs pictures of 1, 3 or 4 bytes a pixel into (count, value) pairs of 32-bit words that run on
 * across row ends, and unpacks them again; it also checksums a picture's pixels without the row
 * padding. pack() picks the template for the pixel width and gives up as soon as the runs outgrow
 * a quarter of the picture's pixel bytes. unpack() zeroes the padding first, then fillRuns writes
 * the runs row by row.
 */
#include "shell/undo/PackedPicture.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace pj {

namespace {

template<int N>
quint32 readPixel(const uchar* p)
{
    // A 3-byte pixel becomes a value with p[0] in its lowest byte; the 4-byte one goes through
    // memcpy, so the row pointer need not be aligned.
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 3)
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
    else {
        quint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template<int N>
void writePixels(uchar* p, quint32 value, qint64 count)
{
    if constexpr (N == 1) {
        // The value came from one byte, so it fits memset's fill byte.
        std::memset(p, int(value), size_t(count));
    } else {
        uchar bytes[4];
        std::memcpy(bytes, &value, 4);
        for (qint64 i = 0; i < count; ++i, p += N)
            std::memcpy(p, bytes, N);
    }
}

// Runs of equal pixels in reading order; empty when they would take more
// than `limit` bytes.
template<int N>
std::vector<quint32> runsOf(const QImage& image, qint64 limit)
{
    // Seeding with the first pixel makes that pixel the first counted one, so no pair ever has a
    // count of zero; pack() has already ruled out a null picture.
    std::vector<quint32> runs;
    quint32 value = readPixel<N>(image.constScanLine(0));
    quint32 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, row += N) {
            const quint32 v = readPixel<N>(row);
            // A run that reaches the largest count is cut there, and the rest goes on as a new
            // pair with the same value.
            if (v == value && count != std::numeric_limits<quint32>::max()) {
                ++count;
                continue;
            }
            runs.push_back(count);
            runs.push_back(value);
            // Checked after each pair: for a 100x100 picture of 4 bytes a pixel the limit is 10000
            // bytes, so at most 1250 pairs are kept.
            if (qint64(runs.size()) * 4 > limit)
                return {};
            value = v;
            count = 1;
        }
    }
    // The last run is written after the loop, outside the limit check.
    runs.push_back(count);
    runs.push_back(value);
    return runs;
}

template<int N>
void fillRuns(QImage& image, const quint32* runs, qsizetype words)
{
    int y = 0, x = 0;
    const int w = image.width();
    // A trailing odd word is ignored, and any runs beyond the last row are skipped.
    for (qsizetype i = 0; i + 1 < words && y < image.height(); i += 2) {
        qint64 left = runs[i];
        while (left > 0 && y < image.height()) {
            // A run wraps onto the next row: with width 10, x at 7 and a count of 5, three pixels
            // finish row y and two start row y+1.
            const qint64 n = std::min<qint64>(left, w - x);
            writePixels<N>(image.scanLine(y) + qint64(x) * N, runs[i + 1], n);
            left -= n;
            x += int(n);
            if (x == w)
                x = 0, ++y;
        }
    }
}

}  // namespace

std::optional<PackedPicture> PackedPicture::pack(const QImage& image)
{
    // Depths that are not whole bytes, or give 2 bytes a pixel, are refused.
    const int n = image.depth() / 8;
    if (image.isNull() || (n != 1 && n != 3 && n != 4) || image.depth() % 8 != 0)
        return std::nullopt;
    // Worth keeping only when it is a fraction of the picture.
    const qint64 limit = qint64(image.width()) * image.height() * n / 4;
    std::vector<quint32> runs = n == 1 ? runsOf<1>(image, limit) : n == 3 ? runsOf<3>(image, limit) : runsOf<4>(image, limit);
    if (runs.empty())
        return std::nullopt;
    PackedPicture packed;
    packed.size_ = image.size();
    packed.format_ = image.format();
    packed.pixelBytes_ = n;
    packed.runs_ = QByteArray(reinterpret_cast<const char*>(runs.data()), qsizetype(runs.size() * sizeof(quint32)));
    return packed;
}

QImage PackedPicture::unpack() const
{
    QImage image(size_, format_);
    if (image.isNull())
        return image;
    // A QImage made from a size and a format holds uninitialised bytes, so the padding past width
    // times pixel bytes is zeroed to make the result repeatable.
    const qsizetype used = qsizetype(image.width()) * pixelBytes_;
    if (image.bytesPerLine() > used) {
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y) + used, 0, size_t(image.bytesPerLine() - used));
    }
    const auto* runs = reinterpret_cast<const quint32*>(runs_.constData());
    const qsizetype words = runs_.size() / qsizetype(sizeof(quint32));
    if (pixelBytes_ == 1)
        fillRuns<1>(image, runs, words);
    else if (pixelBytes_ == 3)
        fillRuns<3>(image, runs, words);
    else
        fillRuns<4>(image, runs, words);
    return image;
}

quint64 PictureChecksum(const QImage& image)
{
    // The size and the format go into the seed, so two pictures with the same bytes in other
    // shapes differ; each row hashes (width × depth + 7) / 8 bytes, e.g. 9 for 3 pixels at 24
    // bits.
    size_t sum = qHashMulti(0, image.width(), image.height(), int(image.format()));
    const qsizetype used = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        sum = qHashBits(image.constScanLine(y), size_t(used), sum);
    return quint64(sum);
}

}  // namespace pj
