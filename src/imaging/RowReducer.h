#pragma once
// Averages the rows of a picture, as they are decoded, into a reduced copy:
// every reduced pixel is the mean of the block of source pixels that falls
// on it, colours weighted by their alpha. Only the reduced picture and the
// sums of the reduced rows still being added to are held.

#include <QImage>
#include <QSize>

#include <vector>

namespace pj::imaging {

class RowReducer {
public:
    // False when the target is empty or larger than the source on a side,
    // or its picture cannot be had.
    bool start(quint32 sourceWidth, quint32 sourceHeight, QSize target)
    {
        if (target.isEmpty() || sourceWidth == 0 || sourceHeight == 0 || quint32(target.width()) > sourceWidth
            || quint32(target.height()) > sourceHeight)
            return false;
        out_ = QImage(target, QImage::Format_ARGB32);
        if (out_.isNull())
            return false;
        out_.fill(0);
        target_ = target;
        sourceHeight_ = sourceHeight;
        column_.resize(sourceWidth);
        columnCount_.assign(size_t(target.width()), 0);
        for (quint32 x = 0; x < sourceWidth; ++x) {
            column_[x] = int(quint64(x) * quint64(target.width()) / sourceWidth);
            ++columnCount_[size_t(column_[x])];
        }
        // Source rows falling on each reduced row: that row is finished, and
        // its sums given up, once the last of them has come.
        remaining_.resize(size_t(target.height()));
        added_.assign(size_t(target.height()), 0);
        const auto firstRow = [&](quint64 ty) {
            return (ty * sourceHeight + quint64(target.height()) - 1) / quint64(target.height());
        };
        for (int ty = 0; ty < target.height(); ++ty)
            remaining_[size_t(ty)] = quint32(firstRow(quint64(ty) + 1) - firstRow(quint64(ty)));
        open_.assign(size_t(target.height()), {});
        return true;
    }

    // Source row y (top-down) as B, G, R, A bytes, each row once. Rows that
    // come in order (or in reverse) keep one reduced row of sums open.
    void addRow(quint32 y, const uchar* bgra)
    {
        const size_t ty = size_t(quint64(y) * quint64(target_.height()) / sourceHeight_);
        std::vector<quint64>& sums = open_[ty];
        if (sums.empty())
            sums.assign(size_t(target_.width()) * 4, 0);
        for (size_t x = 0; x < column_.size(); ++x, bgra += 4) {
            const quint32 a = bgra[3];
            quint64* s = &sums[size_t(column_[x]) * 4];
            s[0] += quint64(bgra[0]) * a;
            s[1] += quint64(bgra[1]) * a;
            s[2] += quint64(bgra[2]) * a;
            s[3] += a;
        }
        ++added_[ty];
        if (remaining_[ty] > 0 && --remaining_[ty] == 0)
            finish(ty);
    }

    // The reduced picture; rows of which no source row came are transparent.
    QImage result()
    {
        for (size_t ty = 0; ty < open_.size(); ++ty)
            finish(ty);
        return out_;
    }

private:
    void finish(size_t ty)
    {
        std::vector<quint64>& sums = open_[ty];
        if (sums.empty())
            return;
        auto* line = reinterpret_cast<QRgb*>(out_.scanLine(int(ty)));
        for (int x = 0; x < target_.width(); ++x) {
            const quint64* s = &sums[size_t(x) * 4];
            const quint64 n = quint64(added_[ty]) * columnCount_[size_t(x)];
            if (n == 0 || s[3] == 0) {
                line[x] = 0;
                continue;
            }
            // Weighted by alpha, so that transparent pixels lend no colour.
            line[x] = qRgba(int((s[2] + s[3] / 2) / s[3]), int((s[1] + s[3] / 2) / s[3]),
                            int((s[0] + s[3] / 2) / s[3]), int((s[3] + n / 2) / n));
        }
        std::vector<quint64>().swap(sums);
    }

    QSize target_;
    quint32 sourceHeight_ = 1;
    QImage out_;
    std::vector<int> column_;
    std::vector<quint32> columnCount_;
    std::vector<quint32> remaining_;
    std::vector<quint32> added_;
    std::vector<std::vector<quint64>> open_;
};

}  // namespace pj::imaging
