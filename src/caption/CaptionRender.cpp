#include "caption/CaptionRender.h"

#include "composition/Geometry.h"

#include <algorithm>
#include <cmath>

namespace pj {

using imaging::Brush;
using imaging::Font;
using imaging::Graphics;

namespace {

// 96 dots per inch, so that a caption of n points is n * 96 / 72 pixels on
// the full-size picture whatever screen the program runs on.
constexpr int kDotsPerMeter = 3780;

void setCaptionResolution(Bitmap& bitmap)
{
    bitmap.image().setDotsPerMeterX(kDotsPerMeter);
    bitmap.image().setDotsPerMeterY(kDotsPerMeter);
}

// Measuring needs a surface of the same resolution as the item bitmap. One
// per thread: a batch renders captions on several threads at once, and one
// picture takes only one painter at a time.
Bitmap& measureSurface()
{
    thread_local Bitmap surface = [] {
        Bitmap b = Bitmap::createArgb(1, 1);
        setCaptionResolution(b);
        return b;
    }();
    return surface;
}

}  // namespace

QSizeF MeasureCaptionItem(const CaptionItem& item, QSize layoutSize)
{
    if (item.Text.isEmpty() || item.FontName.isEmpty())
        return QSizeF();
    const Font font{item.FontName, double(item.FontSize), item.FontStyle};
    Graphics measure(measureSurface());
    const QRectF box = measure.measureString(item.Text, font, QRectF(QPointF(0, 0), QSizeF(layoutSize)));
    if (measure.status() != imaging::Status::Ok)
        return QSizeF();
    return box.size();
}

Bitmap DrawCaptionItem(const CaptionItem& item, float scale, QSize layoutSize, QRect visible, QPoint* offset)
{
    const QSizeF box = MeasureCaptionItem(item, layoutSize);
    const int w = int(box.width());
    const int h = int(box.height());
    if (w <= 0 || h <= 0)
        return Bitmap();
    // Only what can be seen is drawn: a caption far larger than the picture
    // (stacked accents, a huge font) would otherwise ask for gigabytes.
    QRect part(0, 0, w, h);
    if (!visible.isNull())
        part &= visible;
    part &= QRect(part.topLeft(), QSize(kLargestCaptionSide, kLargestCaptionSide));
    if (offset)
        *offset = part.topLeft();
    if (part.isEmpty())
        return Bitmap();
    Bitmap bitmap = Bitmap::createArgb(part.width(), part.height());
    if (bitmap.isNull())
        return Bitmap();
    setCaptionResolution(bitmap);
    const Font font{item.FontName, double(item.FontSize), item.FontStyle};
    const double dx = -part.x();
    const double dy = -part.y();
    Graphics g(bitmap);
    g.drawString(item.Text, font,
                 QRectF(double(item.ShadowDX) * scale + dx, double(item.ShadowDY) * scale + dy, 0, 0),
                 Brush::solid(CaptionArgb(item.ShadowColor, item.ShadowAlpha)));
    g.drawString(item.Text, font, QRectF(dx, dy, box.width(), box.height()),
                 Brush::solid(CaptionArgb(item.TextColor, item.TextAlpha)));
    return bitmap;
}

void DrawCaptionItems(Bitmap& target, const CaptionSet& captions, float scale, QSize layoutSize, QPointF origin,
                      float placeScale, float shrink)
{
    if (target.isNull() || shrink <= 0)
        return;
    Graphics g(target);
    for (int i = 1; i <= kCaptionCount; ++i) {
        const CaptionItem& item = captions.CaptionItems[size_t(i)];
        const QPointF at(origin.x() + double(item.CaptionX) * placeScale,
                         origin.y() + double(item.CaptionY) * placeScale);
        // The target in the item's own pixels, a pixel of margin for the
        // smoothing of a shrunk drawing.
        const QRectF seen((-at.x()) * shrink, (-at.y()) * shrink, target.width() * double(shrink),
                          target.height() * double(shrink));
        const QRect visible = seen.toAlignedRect().adjusted(-2, -2, 2, 2);
        QPoint offset;
        const Bitmap bitmap = DrawCaptionItem(item, scale, layoutSize, visible, &offset);
        if (bitmap.isNull())
            continue;
        const QRectF source(0, 0, bitmap.width(), bitmap.height());
        const QPointF placed(at.x() + offset.x() / double(shrink), at.y() + offset.y() / double(shrink));
        if (shrink == 1.0f)
            g.drawImage(bitmap, int(at.x()) + offset.x(), int(at.y()) + offset.y());
        else
            g.drawImageRect(bitmap, source,
                            QRectF(placed, QSizeF(bitmap.width() / shrink, bitmap.height() / shrink)));
    }
}

void RenderCaptions(CompositionState& s, const CaptionSet& captions, const Bitmap& photoStepResult,
                    Bitmap& captionLayer)
{
    if (!s.Screen || s.Screen->isNull())
        return;
    {
        Graphics canvas(*s.Screen);
        if (!photoStepResult.isNull())
            canvas.copyImage(photoStepResult, 0, 0);
    }
    captionLayer = Bitmap::createArgb(s.CanvasWidth(), s.CanvasHeight());
    const float scale = s.TemplateScale;
    if (scale <= 0 || s.TemplatePicture.isNull())
        return;
    const QRectF fit = ComputeFitRect(s);
    const QSize layout = s.TemplatePicture.size();
    // Each item is laid out once per target; the cost is three small bitmaps.
    DrawCaptionItems(*s.Screen, captions, scale, layout, fit.topLeft(), 1.0f, scale);
    DrawCaptionItems(captionLayer, captions, scale, layout, fit.topLeft(), 1.0f, scale);
}

void RenderCaptionLayer(const CompositionState& s, const CaptionSet& captions, Bitmap& captionLayer)
{
    captionLayer = Bitmap::createArgb(s.CanvasWidth(), s.CanvasHeight());
    const float scale = s.TemplateScale;
    if (captionLayer.isNull() || scale <= 0 || s.TemplatePicture.isNull())
        return;
    DrawCaptionItems(captionLayer, captions, scale, s.TemplatePicture.size(), ComputeFitRect(s).topLeft(), 1.0f, scale);
}

void DrawCaptionsFullSize(Bitmap& output, const CaptionSet& captions, float templateScale)
{
    DrawCaptionItems(output, captions, templateScale, output.size(), QPointF(0, 0), templateScale, 1.0f);
}

CaptionFrame CaptionFrameOf(const CompositionState& s)
{
    if (s.TemplatePicture.isNull() || s.TemplateScale <= 0)
        return {};
    return CaptionFrame{ComputeFitRect(s), s.TemplateScale, s.TemplatePicture.size()};
}

namespace {

// The caption's size on the canvas over a template of that frame.
QSizeF captionSizeOnCanvas(const CaptionItem& item, const CaptionFrame& frame)
{
    const Bitmap bitmap = DrawCaptionItem(item, frame.scale, frame.picture);
    if (bitmap.isNull())
        return QSizeF();
    return QSizeF(bitmap.width() / double(frame.scale), bitmap.height() / double(frame.scale));
}

// The caption's left (or top) edge in the new frame, its centre at the same
// share of the picture, inside the picture where it fits.
double carried(double edge, double size, double fromExtent, double newSize, double toExtent)
{
    const double share = (edge + size / 2) / fromExtent;
    const double at = share * toExtent - newSize / 2;
    if (newSize >= toExtent)
        return (toExtent - newSize) / 2;
    return std::clamp(at, 0.0, toExtent - newSize);
}

}  // namespace

void CarryCaptions(CaptionSet& captions, const CaptionFrame& from, const CaptionFrame& to)
{
    if (!from.valid() || !to.valid())
        return;
    for (int i = 1; i <= kCaptionCount; ++i) {
        CaptionItem& item = captions.CaptionItems[size_t(i)];
        const QSizeF before = captionSizeOnCanvas(item, from);
        const QSizeF after = captionSizeOnCanvas(item, to);
        // Whole canvas pixels, as a drag leaves them: the canvas draws a
        // caption at a whole pixel, and so the full-size picture does.
        item.CaptionX = float(std::round(
            carried(item.CaptionX, before.width(), from.fit.width(), after.width(), to.fit.width())));
        item.CaptionY = float(std::round(
            carried(item.CaptionY, before.height(), from.fit.height(), after.height(), to.fit.height())));
    }
}

Bitmap DrawCaptionPreviewPicture(const CaptionItem& item)
{
    Bitmap picture = Bitmap::createArgb(43, 42);
    setCaptionResolution(picture);
    Graphics g(picture);
    g.fillRect(QRectF(0, 0, 43, 42), Brush::linear(QPointF(0, 0), QPointF(0, 42), 0xFF000000u, 0xFFFFFFFFu));
    // The preview always shows the caption face, whatever the item's font.
    const Font font{kCaptionFontName, 24.0, 0};
    const QString letter = QStringLiteral("A");
    g.drawString(letter, font, QRectF(double(item.ShadowDX), double(item.ShadowDY) - 5, 43, 42),
                 Brush::solid(CaptionArgb(item.ShadowColor, 255)));
    g.drawString(letter, font, QRectF(0, -5, 43, 42), Brush::solid(CaptionArgb(item.TextColor, 255)));
    return picture;
}

void CaptionGrab(CaptionSet& captions, QPoint position)
{
    CaptionItem& c = captions.current();
    c.GrabX = qint32(float(position.x()) - c.CaptionX);
    c.GrabY = qint32(float(position.y()) - c.CaptionY);
}

void CaptionDragStep(CaptionSet& captions, QPoint position)
{
    CaptionItem& c = captions.current();
    const int dx = int(float(position.x() - c.GrabX) - c.CaptionX);
    const int dy = int(float(position.y() - c.GrabY) - c.CaptionY);
    if (dx != 0)
        c.CaptionX += float(dx);
    if (dy != 0)
        c.CaptionY += float(dy);
}

}  // namespace pj
