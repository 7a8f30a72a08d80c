#pragma once
// A composition record on its own small canvas, with helpers to paint holes,
// put photos straight into the placement and compute expected pixels without
// going through the renderer.

#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "composition/Renderer.h"
#include "composition/RepeatTimer.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace pj::test {

using imaging::Bitmap;

inline QImage solidImage(int w, int h, QRgb argb)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(argb));
    return img;
}

// Opaque picture whose every pixel differs from its neighbours, so that a
// shifted or mirrored copy never compares equal by accident.
inline QImage gradientImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256);
    }
    return img;
}

// src at alpha a (0..255) over an opaque dst, per channel.
inline QRgb over(QRgb src, int a, QRgb dst)
{
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)));
}

// Counts what the placement operations ask of the repeat timer.
class FakeRepeatTimer : public RepeatTimer {
public:
    void start() override
    {
        ++starts;
        active = true;
    }
    void stop() override
    {
        ++stops;
        active = false;
    }
    bool isActive() const override { return active; }
    int starts = 0;
    int stops = 0;
    bool active = false;
};

class CompositeFixture {
public:
    // A canvas of canvasW x canvasH showing black, the start-up buffers, and a
    // template with three white (empty) masks; the view is reset.
    CompositeFixture(int canvasW, int canvasH, const QImage& templ)
    {
        screen = Bitmap::createArgb(canvasW, canvasH);
        screen.fill(0xFF000000u);
        state.Screen = &screen;
        AllocateCanvasBuffers(state);
        state.TemplatePicture = Bitmap(templ);
        state.TemplateScale = ComputeFitScale(templ.width(), templ.height(), canvasW, canvasH);
        RecreateHoleMasks(state);
        ResetTemplateColorMatrix(state);
        ResetView(state);
    }
    CompositeFixture(const CompositeFixture&) = delete;
    CompositeFixture& operator=(const CompositeFixture&) = delete;

    // Paints a rectangle of a mask (template pixels) in one grey.
    void paintHole(int hole, QRect area, int grey = 0)
    {
        QImage& mask = state.HoleMask[hole].image();
        const QRect r = area.intersected(mask.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uchar* line = mask.scanLine(y);
            for (int x = r.left(); x <= r.right(); ++x) {
                line[3 * x] = uchar(grey);
                line[3 * x + 1] = uchar(grey);
                line[3 * x + 2] = uchar(grey);
            }
        }
    }

    // What the template step leaves on the canvas: the template stretched
    // over its fit rectangle on black.
    void showTemplate()
    {
        screen.fill(0xFF000000u);
        QPainter p(&screen.image());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(ComputeFitRect(state), state.TemplatePicture.image());
    }

    // The photo step begins: hole bounds, view reset, layers, hole 1 current.
    void beginPhotoStep()
    {
        TakePlacementBackup(state);
        for (int hole = 1; hole <= kHoleCount; ++hole)
            state.HoleBounds[hole] = ComputeHoleBounds(state.HoleMask[hole]).box;
        ResetView(state);
        state.CurrentHole = 1;
        PreparePhotoStepLayers(state);
    }

    // Puts a ready working photo into a hole at a canvas position, bypassing
    // the fit, so renderer checks do not depend on the placement arithmetic.
    void putPhoto(int hole, const QImage& photo, long double x, long double y)
    {
        PhotoPlacement& p = state.Placement[hole];
        p.SourcePhoto = Bitmap(photo);
        p.WorkingPhoto = Bitmap(photo.convertToFormat(QImage::Format_ARGB32));
        p.FitWidth = p.ScaledWidth = float(photo.width());
        p.FitHeight = p.ScaledHeight = float(photo.height());
        p.DrawX = x;
        p.DrawY = y;
        p.AnchorX = p.LastAnchorX = float(x);
        p.AnchorY = p.LastAnchorY = float(y);
    }

    const QImage& canvas() const { return screen.image(); }

    Bitmap screen;
    CompositionState state;
};

}  // namespace pj::test
