/*
 * Turns a picture into a window shape. Rows with no pixel other than the key colour are removed.
 * Inside each remaining row, key-colour runs between the outermost non-key pixels are removed. The
 * result is clipped to a polygon whose left edge runs down each row's first non-key pixel and
 * whose right edge runs back up each row's last one.
 */
#include "shell/app/WindowRegion.h"

#include <QPolygon>

#include <vector>

namespace pj {

QRegion BuildWindowRegion(const QImage& picture, QRgb keyColour)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    if (w <= 0 || h <= 0)
        return QRegion();
    // Alpha is forced to full on both sides, so pixels and the key compare on colour alone.
    const QRgb key = keyColour | 0xFF000000u;
    auto isKey = [&](const QRgb* line, int x) { return (line[x] | 0xFF000000u) == key; };

    QRegion region(0, 0, w, h);
    // Left points run down the first half, right points back up the second.
    std::vector<QPoint> points(size_t(2 * h));
    std::vector<bool> rowHasWindow(size_t(h), false);
    int firstRow = -1;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int left = 0, right = w - 1;
        int x = 0;
        while (x < w && isKey(line, x))
            ++x;
        if (x < w) {
            left = x;
            int r = w - 1;
            while (r >= 0 && isKey(line, r))
                --r;
            right = r;
            rowHasWindow[size_t(y)] = true;
            if (firstRow < 0)
                firstRow = y;
        }
        points[size_t(y)] = QPoint(left, y);
        // Right points are stored in reverse, so the array walks one closed outline: with h = 3,
        // left points fill slots 0, 1, 2 for rows 0, 1, 2, and right points fill slots 5, 4, 3.
        points[size_t(2 * h - 1 - y)] = QPoint(right, y);
    }
    if (firstRow < 0)
        return QRegion();
    // Rows above the first window row copy that row's points, so the outline does not reach the
    // corners of the picture there.
    for (int y = 0; y < firstRow; ++y) {
        points[size_t(y)] = points[size_t(firstRow)];
        points[size_t(2 * h - 1 - y)] = points[size_t(2 * h - 1 - firstRow)];
    }

    for (int y = 0; y < h; ++y) {
        if (!rowHasWindow[size_t(y)]) {
            // Each row starts fully in the region, so xoring it removes it.
            region = region.xored(QRegion(0, y, w, 1));
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const int left = points[size_t(y)].x();
        const int right = points[size_t(2 * h - 1 - y)].x();
        int runStart = -1;
        for (int x = left; x <= right; ++x) {
            if (isKey(line, x)) {
                if (runStart < 0)
                    runStart = x;
            } else if (runStart >= 0) {
                // A key run always ends before `right`, which is a non-key pixel, so every run is
                // closed here.
                region = region.xored(QRegion(runStart, y, x - runStart, 1));
                runStart = -1;
            }
        }
    }

    const QPolygon outline(QList<QPoint>(points.begin(), points.end()));
    return region.intersected(QRegion(outline, Qt::OddEvenFill));
}

}  // namespace pj
