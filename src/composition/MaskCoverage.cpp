/*
 * Finds the bounding box of a mask's pixels whose chosen byte is below 255 by scanning each row
 * from both ends, skipping all-255 runs eight bytes at a time, and keeps the last eight answers
 * keyed by image cache key and byte under a mutex. MaskBytesOf picks the byte offset for each
 * storage format, so grey and 24-bit masks are scanned as stored and others are converted first.
 */
#include "composition/MaskCoverage.h"

#include <QMutex>

#include <algorithm>
#include <array>
#include <cstring>

namespace pj {

namespace {

// First pixel of a row from the left whose chosen byte is not 255, or -1.
// Runs of white (eight bytes of 255 at a time) are skipped whole.
int firstCovered(const uchar* line, int width, const MaskBytes& m)
{
    // A word is skipped only when all its bytes are 255, the unchosen ones too; the per-pixel loop
    // then starts at i / step, rounding down so a pixel split across the word edge is checked
    // (step 3, i = 16 starts at pixel 5).
    const int bytes = m.step * width;
    int i = 0;
    while (i + 8 <= bytes) {
        quint64 word;
        std::memcpy(&word, line + i, 8);
        if (word != ~quint64(0))
            break;
        i += 8;
    }
    for (int x = i / m.step; x < width; ++x) {
        if (line[m.step * x + m.at] != 255)
            return x;
    }
    return -1;
}

int lastCovered(const uchar* line, int width, int first, const MaskBytes& m)
{
    int i = m.step * width;
    // The right-hand skip stops before the first covered pixel's bytes, and i / step + 1 rechecks
    // the pixel split across the word edge; first itself is covered, so it is the answer when
    // nothing right of it is.
    while (i - 8 >= m.step * first) {
        quint64 word;
        std::memcpy(&word, line + i - 8, 8);
        if (word != ~quint64(0))
            break;
        i -= 8;
    }
    for (int x = std::min(width - 1, i / m.step + 1); x >= first; --x) {
        if (line[m.step * x + m.at] != 255)
            return x;
    }
    return first;
}

QRect scanCoverage(const Bitmap& mask, MaskByte byte)
{
    const MaskBytes m = MaskBytesOf(mask, byte);
    const QImage& img = m.image;
    // The start values are beyond any pixel, and right stays -1 only when no row had a covered
    // pixel, which gives the empty rectangle.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        const int first = firstCovered(line, img.width(), m);
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, lastCovered(line, img.width(), first, m));
        top = std::min(top, y);
        // Rows go downward, so the last covered row seen is the bottom.
        bottom = y;
    }
    if (right < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

struct CoverageCache {
    QMutex mutex;
    struct Entry {
        qint64 key = 0;
        MaskByte byte = MaskByte::Blue;
        QRect box;
    };
    // Eight entries, overwritten round-robin starting from the oldest.
    std::array<Entry, 8> entries{};
    size_t next = 0;
};

CoverageCache& coverageCache()
{
    static CoverageCache cache;
    return cache;
}

}  // namespace

MaskBytes MaskBytesOf(const Bitmap& mask, MaskByte byte)
{
    const QImage::Format f = mask.image().format();
    if (f == QImage::Format_Grayscale8)
        return {mask.image(), 1, 0};
    // RGB888 stores red, green, blue, so blue is byte 2; BGR888 and the converted copy store blue
    // first.
    if (f == QImage::Format_RGB888)
        return {mask.image(), 3, byte == MaskByte::Blue ? 2 : 1};
    const int at = byte == MaskByte::Blue ? 0 : 1;
    if (f == QImage::Format_BGR888)
        return {mask.image(), 3, at};
    return {mask.image().convertToFormat(QImage::Format_BGR888), 3, at};
}

QRect MaskCoverage(const Bitmap& mask, MaskByte byte)
{
    if (mask.isNull())
        return QRect();
    const qint64 key = mask.image().cacheKey();
    CoverageCache& cache = coverageCache();
    {
        const QMutexLocker lock(&cache.mutex);
        for (const CoverageCache::Entry& e : cache.entries) {
            // Zeroed entries have key 0, so a key of 0 is never treated as a hit.
            if (e.key == key && key != 0 && e.byte == byte)
                return e.box;
        }
    }
    // The scan runs outside the lock; two callers may scan the same mask at once and both store
    // it, which only takes one more slot.
    const QRect box = scanCoverage(mask, byte);
    const QMutexLocker lock(&cache.mutex);
    cache.entries[cache.next] = {key, byte, box};
    cache.next = (cache.next + 1) % cache.entries.size();
    return box;
}

}  // namespace pj
