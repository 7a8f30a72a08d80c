/*
 * Turns a Scene into finished TemplateArt in two passes. First, placeholders are painted into each
 * hole that asks for one, and the overlay is drawn over the picture. Then every hole gets its own
 * picture-sized Grayscale8 mask: it starts white, the hole's shape is filled black through the
 * hole's transform, the edge is optionally feathered, and each pixel is raised to at least the
 * hole's veil and the overlay's alpha. Feather blurs directly for small radii and on a shrunk copy
 * for large ones.
 */
#include "Scene.h"

#include "Effects.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace pj::contentgen {

QImage NewOverlay(QSize size)
{
    // Transparent premultiplied pixels leave the picture unchanged where nothing is drawn, and
    // their zero alpha adds nothing to any mask.
    QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    return overlay;
}

void PaintPlaceholder(QPainter& painter, const QRectF& box)
{
    painter.save();
    // The radius is half the box diagonal, so the grey reaches the corners: a 300 by 400 box gives
    // a radius of 250.
    QRadialGradient field(box.center(), std::hypot(box.width(), box.height()) / 2.0);
    field.setColorAt(0.0, QColor(214, 214, 210));
    field.setColorAt(1.0, QColor(160, 160, 156));
    painter.fillRect(box, field);
    // Sizes come from the shorter side, so the figure keeps its proportions in wide or tall boxes.
    const qreal unit = std::min(box.width(), box.height());
    const QPointF head(box.center().x(), box.center().y() - unit * 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 236, 232, 150));
    painter.drawEllipse(head, unit * 0.16, unit * 0.19);
    QPainterPath shoulders;
    const qreal top = head.y() + unit * 0.24;
    shoulders.moveTo(box.center().x() - unit * 0.36, box.bottom());
    shoulders.cubicTo(box.center().x() - unit * 0.36, top, box.center().x() - unit * 0.1, top,
                      box.center().x(), top);
    shoulders.cubicTo(box.center().x() + unit * 0.1, top, box.center().x() + unit * 0.36, top,
                      box.center().x() + unit * 0.36, box.bottom());
    shoulders.closeSubpath();
    // IntersectClip keeps any clip the caller already set, such as a hole's shape, and adds the
    // box to it.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawPath(shoulders);
    painter.restore();
}

namespace {

// Blurs a mask's edge. Wide feathers are blurred on a reduced copy: the edge
// is smooth anyway, and the full-size blur would dominate the run time.
void Feather(QImage& mask, qreal feather)
{
    // For example, a feather of 17 gives radius 10 and shrink 2 (the reduced path), while a
    // feather of 10 gives radius 6 and shrink 1 (the direct path).
    const int radius = std::max(1, static_cast<int>(std::lround(feather / 1.7)));
    const int shrink = radius / 4;
    if (shrink < 2) {
        BoxBlur(mask, radius);
        return;
    }
    const QSize full = mask.size();
    QImage small = mask.scaled(full / shrink, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_Grayscale8);
    // The blur radius shrinks by the same factor, so radius 10 at half size becomes 5.
    BoxBlur(small, std::max(1, radius / shrink));
    mask = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace

TemplateArt FinishTemplate(Scene scene)
{
    TemplateArt art;
    // Converting gives the result a fixed format whatever the scene handed in.
    art.picture = scene.picture.convertToFormat(QImage::Format_RGB32);
    const QSize size = art.picture.size();

    QImage overlayAlpha;
    // Alpha8 stores one coverage byte per pixel, which the mask loop reads scanline by scanline.
    if (!scene.overlay.isNull())
        overlayAlpha = scene.overlay.convertToFormat(QImage::Format_Alpha8);

    {
        // The painter lives in this block so it is finished before the masks are built.
        // Placeholders come first, so the overlay covers them.
        QPainter p(&art.picture);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Hole& hole : scene.holes) {
            if (!hole.placeholder)
                continue;
            p.save();
            p.setTransform(hole.transform);
            p.setClipPath(hole.shape);
            PaintPlaceholder(p, hole.shape.boundingRect());
            p.restore();
        }
        if (!scene.overlay.isNull())
            p.drawImage(0, 0, scene.overlay);
    }

    for (const Hole& hole : scene.holes) {
        QImage mask(size, QImage::Format_Grayscale8);
        // White lets the picture show; the black filled next marks where the photo goes.
        mask.fill(255);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(hole.transform);
            p.fillPath(hole.shape, Qt::black);
        }
        if (hole.feather > 0.0)
            Feather(mask, hole.feather);
        // Clamping keeps veils outside 0..255 from wrapping in the cast.
        const uchar veil = static_cast<uchar>(std::clamp(hole.veil, 0, 255));
        for (int y = 0; y < size.height(); ++y) {
            uchar* m = mask.scanLine(y);
            const uchar* a = overlayAlpha.isNull() ? nullptr : overlayAlpha.constScanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                // The brightest of the three wins. For example, inside the shape m is 0; with a
                // veil of 40 and overlay alpha 200 the pixel becomes 200, so the overlay stays
                // visible.
                uchar v = std::max(m[x], veil);
                if (a != nullptr)
                    v = std::max(v, a[x]);
                m[x] = v;
            }
        }
        art.masks.push_back(mask);
    }
    return art;
}

}  // namespace pj::contentgen
