#pragma once
// Averages the rows of a picture, as they are decoded, into a reduced copy:
// every reduced pixel is the mean of the block of source pixels that falls
// on it, colours weighted by their alpha. Only the reduced sums are held.

#include <QImage>
#include <QSize>

#include <vector>

namespace pj::imaging {

class RowReducer {
public:
    // False when the target is empty or larger than the source on a side.
    bool start(quint32 sourceWidth, quint32 sourceHeight, QSize target)
    {
        if (target.isEmpty() || sourceWidth == 0 || sourceHeight == 0 || quint32(target.width()) > sourceWidth
            || quint32(target.height()) > sourceHeight)
            return false;
        target_ = target;
        sourceHeight_ = sourceHeight;
        sums_.assign(size_t(target.width()) * size_t(target.height()) * 4, 0);
        counts_.assign(size_t(target.width()) * size_t(target.height()), 0);
        column_.resize(sourceWidth);
        for (quint32 x = 0; x < sourceWidth; ++x)
            column_[x] = int(quint64(x) * quint64(target.width()) / sourceWidth);
        return true;
    }

    // Source row y (top-down) as B, G, R, A bytes.
    void addRow(quint32 y, const uchar* bgra)
    {
        const size_t ty = size_t(quint64(y) * quint64(target_.height()) / sourceHeight_);
        quint64* sums = &sums_[ty * size_t(target_.width()) * 4];
        quint32* counts = &counts_[ty * size_t(target_.width())];
        for (size_t x = 0; x < column_.size(); ++x, bgra += 4) {
            const size_t tx = size_t(column_[x]);
            const quint32 a = bgra[3];
            quint64* s = sums + tx * 4;
            s[0] += quint64(bgra[0]) * a;
            s[1] += quint64(bgra[1]) * a;
            s[2] += quint64(bgra[2]) * a;
            s[3] += a;
            ++counts[tx];
        }
    }

    QImage result() const
    {
        QImage out(target_, QImage::Format_ARGB32);
        if (out.isNull())
            return out;
        for (int y = 0; y < target_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < target_.width(); ++x) {
                const size_t i = size_t(y) * size_t(target_.width()) + size_t(x);
                const quint64* s = &sums_[i * 4];
                const quint64 n = counts_[i];
                if (n == 0 || s[3] == 0) {
                    line[x] = 0;
                    continue;
                }
                // Weighted by alpha, so that transparent pixels lend no colour.
                line[x] = qRgba(int((s[2] + s[3] / 2) / s[3]), int((s[1] + s[3] / 2) / s[3]),
                                int((s[0] + s[3] / 2) / s[3]), int((s[3] + n / 2) / n));
            }
        }
        return out;
    }

private:
    QSize target_;
    quint32 sourceHeight_ = 1;
    std::vector<quint64> sums_;
    std::vector<quint32> counts_;
    std::vector<int> column_;
};

}  // namespace pj::imaging
