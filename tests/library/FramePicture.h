#pragma once
// A transparent frame made at test time, as photo-booth and frame
// collections publish them: an opaque picture whose photo areas are
// transparent, with soft edges. Two holes of different shapes: an ellipse on
// the left and a rounded rectangle on the right; a few specks; optionally
// more small areas.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pj::test {

struct FramePicture {
    static constexpr int kWidth = 1200, kHeight = 800;
    static constexpr double kFeather = 12;  // soft edge width, pixels
    static constexpr QRgb kFrameColour = 0xFFC828A0u;  // opaque (200, 40, 160)

    // The ellipse: centre and radii.
    static constexpr double kEx = 300, kEy = 400, kRx = 200, kRy = 280;
    // The rounded rectangle and its corner radius.
    static QRect roundedRect() { return QRect(700, 150, 400, 500); }
    static constexpr double kCorner = 60;
    // Extra square areas, 100 x 100, for the more-than-three case.
    static QRect extra(int k) { return k == 0 ? QRect(540, 40, 100, 100) : QRect(540, 660, 80, 80); }

    // Signed distance to the ellipse's edge (negative inside), near enough
    // for a soft edge.
    static double ellipseDistance(double x, double y)
    {
        const double r = std::hypot((x - kEx) / kRx, (y - kEy) / kRy);
        return (r - 1) * std::min(kRx, kRy);
    }
    static double roundedDistance(double x, double y)
    {
        const QRect r = roundedRect();
        const double cx = r.x() + r.width() / 2.0, cy = r.y() + r.height() / 2.0;
        const double qx = std::abs(x - cx) - (r.width() / 2.0 - kCorner);
        const double qy = std::abs(y - cy) - (r.height() / 2.0 - kCorner);
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - kCorner;
    }
    static int alphaFor(double distance)
    {
        return int(std::lround(255 * std::clamp((distance + kFeather / 2) / kFeather, 0.0, 1.0)));
    }

    // The frame's alpha at a pixel (its centre).
    static int alphaAt(int x, int y, int extras)
    {
        const double px = x + 0.5, py = y + 0.5;
        int a = std::min(alphaFor(ellipseDistance(px, py)), alphaFor(roundedDistance(px, py)));
        for (int k = 0; k < extras; ++k) {
            if (extra(k).contains(x, y))
                a = 0;
        }
        return isSpeck(x, y) ? 0 : a;
    }

    // Specks: 3 x 3 transparent dots, far below a hole's size.
    static bool isSpeck(int x, int y)
    {
        for (const QPoint s : {QPoint(20, 20), QPoint(600, 400), QPoint(1180, 780)}) {
            if (std::abs(x - s.x()) <= 1 && std::abs(y - s.y()) <= 1)
                return true;
        }
        return false;
    }

    // The picture, straight (unpremultiplied) ARGB; fully transparent pixels
    // carry white, as many editors leave them, so a fringe would show.
    static QImage make(int extras = 0)
    {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const int a = alphaAt(x, y, extras);
                line[x] = a == 0 ? qRgba(255, 255, 255, 0) : ((kFrameColour & 0x00FFFFFFu) | (uint(a) << 24));
            }
        }
        return img;
    }
};

}  // namespace pj::test
