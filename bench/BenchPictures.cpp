/*
 * Builds made-up benchmark pictures. PhotoLike paints a seed-coloured gradient and ten translucent
 * ellipses, then AddSensorNoise shifts every pixel with a linear congruential generator.
 * SoftHoleMask fills a white mask and PaintSoftHole stamps shrinking, darkening ellipses onto it.
 */
#include "BenchPictures.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace pj::bench {

void AddSensorNoise(QImage& picture, quint32 seed)
{
    quint32 r = seed;
    for (int y = 0; y < picture.height(); ++y) {
        // Reading rows as QRgb requires a 32-bit format, such as PhotoLike's RGB32.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            r = r * 1664525u + 1013904223u;
            // Bits 24 to 26 give 0..7, so n runs from -3 to +4; the clamps keep each channel
            // within 0..255.
            const int n = int((r >> 24) & 7) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

QImage PhotoLike(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor((seed * 53) % 256, (seed * 97 + 60) % 256, 200));
    g.setColorAt(1, QColor(30, (seed * 31) % 256, 40));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        p.setBrush(QColor((seed * 40 + 17 * i) % 256, (seed * 90 + 23 * i) % 256, (31 * i) % 256, 180));
        p.drawEllipse(QPointF(w * (0.09 * i + 0.05), h * (0.2 + 0.06 * (i % 7))), w / 14.0, h / 10.0);
    }
    // The painter is ended before the noise writes raw scanlines.
    p.end();
    AddSensorNoise(img, 12345u + quint32(seed));
    return img;
}

void PaintSoftHole(QImage& mask, QPointF centre, double rx, double ry)
{
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Seven ellipses are drawn from largest to smallest, so each darker one covers the middle of
    // the last: rim 24 is grey 240 and rim 0 is black.
    for (int rim = 24; rim >= 0; rim -= 4) {
        p.setBrush(QColor(rim * 10, rim * 10, rim * 10));
        p.drawEllipse(centre, rx + rim, ry + rim);
    }
}

QImage SoftHoleMask(QSize size, QPointF centre, double rx, double ry)
{
    QImage m(size, QImage::Format_RGB888);
    m.fill(Qt::white);
    PaintSoftHole(m, centre, rx, ry);
    return m;
}

}  // namespace pj::bench
