/*
 * A drawing surface over a Bitmap, built on QPainter: the constructor begins painting on the
 * bitmap's image and the destructor ends it. Every drawing call first checks isActive and records
 * InvalidParameter in status_ when painting could not start or an argument is unusable, so errors
 * build up instead of throwing. Brushes are translated to QBrush at each call. Texture fills are
 * clipped to the texture's own rectangle so that it never repeats. A colour matrix is applied to a
 * copy of the source pixels before they are drawn. Text calls check the font family and record
 * FontNotFound when it is not installed.
 */
#include "imaging/Imaging.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>

namespace pj::imaging {

Brush Brush::solid(QRgb argb)
{
    Brush b;
    b.kind = Kind::Solid;
    b.color = argb;
    return b;
}

Brush Brush::fromTexture(const Bitmap& texture)
{
    Brush b;
    b.kind = Kind::Texture;
    // Only the texture's address is stored, so the bitmap must outlive every use of the brush.
    b.texture = &texture;
    return b;
}

Brush Brush::linear(QPointF start, QPointF end, QRgb from, QRgb to)
{
    Brush b;
    b.kind = Kind::LinearGradient;
    b.gradientStart = start;
    b.gradientEnd = end;
    b.gradientFrom = from;
    b.gradientTo = to;
    return b;
}

std::vector<QString> installedFontFamilies()
{
    // Sorted here, so callers get the families in alphabetical order.
    const QStringList families = QFontDatabase::families();
    std::vector<QString> list(families.begin(), families.end());
    std::sort(list.begin(), list.end());
    return list;
}

namespace {

QBrush toQBrush(const Brush& brush)
{
    switch (brush.kind) {
    case Brush::Kind::Solid:
        return QBrush(QColor::fromRgba(brush.color));
    case Brush::Kind::Texture:
        // A texture brush without a texture paints nothing.
        return brush.texture ? QBrush(brush.texture->image()) : QBrush();
    case Brush::Kind::LinearGradient: {
        QLinearGradient g(brush.gradientStart, brush.gradientEnd);
        g.setColorAt(0.0, QColor::fromRgba(brush.gradientFrom));
        g.setColorAt(1.0, QColor::fromRgba(brush.gradientTo));
        // Pad spread: beyond the end points, the end colours continue.
        g.setSpread(QGradient::PadSpread);
        return QBrush(g);
    }
    }
    return QBrush();
}

QFont toQFont(const Font& font)
{
    QFont f(font.family);
    // A size of zero or below becomes 1 point, since Qt needs a positive size.
    f.setPointSizeF(font.sizePoints > 0 ? font.sizePoints : 1.0);
    f.setBold(font.style & int(FontStyle::Bold));
    f.setItalic(font.style & int(FontStyle::Italic));
    f.setUnderline(font.style & int(FontStyle::Underline));
    f.setStrikeOut(font.style & int(FontStyle::Strikeout));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The source pixels through a colour matrix, as a new non-premultiplied bitmap.
QImage applyMatrix(const QImage& source, QRect area, const ColorMatrix& matrix)
{
    // ARGB32 makes each pixel a single non-premultiplied QRgb that the matrix can read and
    // rewrite.
    QImage out = source.copy(area).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = matrix.apply(line[x]);
    }
    return out;
}

}  // namespace

Graphics::Graphics(Bitmap& target) : target_(target)
{
    // When the bitmap is null or painting cannot begin, the painter stays inactive and every later
    // call records InvalidParameter.
    if (target_.isNull() || !painter_.begin(&target_.image())) {
        status_ = Status::InvalidParameter;
        return;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

Graphics::~Graphics()
{
    if (painter_.isActive())
        painter_.end();
}

bool Graphics::isActive() const
{
    return painter_.isActive();
}

void Graphics::drawImage(const Bitmap& source, int x, int y, const ColorMatrix* matrix)
{
    if (!isActive() || source.isNull()) {
        status_ = Status::InvalidParameter;
        return;
    }
    // An identity matrix skips the copy and draws the source itself.
    if (matrix && !matrix->isIdentity())
        painter_.drawImage(QPoint(x, y), applyMatrix(source.image(), source.image().rect(), *matrix));
    else
        painter_.drawImage(QPoint(x, y), source.image());
}

void Graphics::drawImageRect(const Bitmap& source, QRectF sourceRect, QRectF targetRect, const ColorMatrix* matrix)
{
    if (!isActive() || source.isNull() || sourceRect.isEmpty() || targetRect.isEmpty()) {
        status_ = Status::InvalidParameter;
        return;
    }
    if (matrix && !matrix->isIdentity()) {
        // Only the pixels that can reach the target go through the matrix
        // (one spare pixel each side for the resampling).
        const QRect area = sourceRect.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(source.image().rect());
        if (area.isEmpty())
            return;
        const QImage adjusted = applyMatrix(source.image(), area, *matrix);
        // The source rect is shifted into the copy's coordinates: 10.5 becomes 1.5 when the area
        // starts at 9.
        painter_.drawImage(targetRect, adjusted, sourceRect.translated(-area.topLeft()));
    } else {
        painter_.drawImage(targetRect, source.image(), sourceRect);
    }
}

void Graphics::copyImage(const Bitmap& source, int x, int y)
{
    if (!isActive() || source.isNull()) {
        status_ = Status::InvalidParameter;
        return;
    }
    // Source mode replaces the target pixels, alpha included, instead of blending them; the
    // previous mode is restored afterwards.
    const QPainter::CompositionMode old = painter_.compositionMode();
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.drawImage(QPoint(x, y), source.image());
    painter_.setCompositionMode(old);
}

void Graphics::apply(const Brush& brush)
{
    // Fills have no outline.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(toQBrush(brush));
}

namespace {
// Texture brushes do not repeat: outside the texture nothing is painted. The
// texture lies in world coordinates (it moves with the transform), so the clip
// that stops the repeat is set in the same coordinates.
template<typename Fn>
void withTextureClamp(QPainter& painter, const Brush& brush, Fn&& fill)
{
    if (brush.kind != Brush::Kind::Texture || !brush.texture) {
        fill();
        return;
    }
    // save and restore keep the texture clip from outlasting this one fill.
    painter.save();
    painter.setClipRect(QRectF(brush.texture->image().rect()), Qt::IntersectClip);
    fill();
    painter.restore();
}
}  // namespace

void Graphics::fillRect(QRectF rect, const Brush& brush)
{
    if (!isActive()) {
        status_ = Status::InvalidParameter;
        return;
    }
    apply(brush);
    withTextureClamp(painter_, brush, [&] { painter_.drawRect(rect); });
}

void Graphics::fillEllipse(QRectF rect, const Brush& brush)
{
    if (!isActive()) {
        status_ = Status::InvalidParameter;
        return;
    }
    apply(brush);
    withTextureClamp(painter_, brush, [&] { painter_.drawEllipse(rect); });
}

void Graphics::fillPolygon(const std::vector<QPointF>& points, const Brush& brush)
{
    if (!isActive() || points.size() < 3) {
        status_ = Status::InvalidParameter;
        return;
    }
    QPainterPath path;
    // Odd-even filling leaves the centre of a self-crossing shape, such as a five-pointed star,
    // unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    const QBrush qbrush = toQBrush(brush);
    // fillPath takes the brush directly and changes neither the painter's pen nor its brush.
    withTextureClamp(painter_, brush, [&] { painter_.fillPath(path, qbrush); });
}

void Graphics::drawEllipse(QRectF rect, QRgb penColor, double penWidth)
{
    if (!isActive()) {
        status_ = Status::InvalidParameter;
        return;
    }
    painter_.setPen(QPen(QColor::fromRgba(penColor), penWidth));
    // Outline only; the inside is left untouched.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(rect);
}

void Graphics::setClip(QRect rect)
{
    // Replaces any earlier clip instead of intersecting with it.
    if (isActive())
        painter_.setClipRect(rect);
}

void Graphics::resetClip()
{
    if (isActive())
        painter_.setClipping(false);
}

void Graphics::setCompositingMode(CompositingMode mode)
{
    if (isActive())
        painter_.setCompositionMode(mode == CompositingMode::SourceCopy ? QPainter::CompositionMode_Source
                                                                        : QPainter::CompositionMode_SourceOver);
}

void Graphics::setCompositingQuality(CompositingQuality quality)
{
    // Qt's raster engine blends at one quality; the setting only chooses
    // whether resampling is smooth.
    if (isActive())
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, quality != CompositingQuality::HighSpeed);
}

void Graphics::setSmoothingMode(SmoothingMode mode)
{
    if (isActive())
        painter_.setRenderHint(QPainter::Antialiasing, mode == SmoothingMode::AntiAlias);
}

void Graphics::translate(double dx, double dy)
{
    if (isActive())
        painter_.translate(dx, dy);
}

void Graphics::rotate(double degrees)
{
    if (isActive())
        painter_.rotate(degrees);
}

void Graphics::resetTransform()
{
    if (isActive())
        painter_.resetTransform();
}

QSizeF Graphics::measureText(const QString& text, const Font& font)
{
    // Still measures, with whatever font Qt substitutes; only the status records the missing
    // family.
    if (!QFontDatabase::hasFamily(font.family))
        status_ = Status::FontNotFound;
    // Metrics are taken against the target image, so they match the resolution the text is drawn
    // at.
    const QFontMetricsF metrics(toQFont(font), &target_.image());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

void Graphics::drawText(const QString& text, const Font& font, QPointF topLeft, const Brush& brush)
{
    if (!isActive()) {
        status_ = Status::InvalidParameter;
        return;
    }
    if (!QFontDatabase::hasFamily(font.family))
        status_ = Status::FontNotFound;
    const QFont qfont = toQFont(font);
    painter_.setFont(qfont);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setPen(QPen(toQBrush(brush), 1.0));
    const QFontMetricsF metrics(qfont, &target_.image());
    // Qt draws text from its baseline, so the ascent turns the given top-left into a baseline
    // point.
    painter_.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

QRectF Graphics::measureString(const QString& text, const Font& font, QRectF layout)
{
    // Unlike measureText, a missing family returns an empty rect without measuring.
    if (!QFontDatabase::hasFamily(font.family)) {
        status_ = Status::FontNotFound;
        return QRectF();
    }
    // Empty text measures as a zero-size rect at the layout's corner.
    if (text.isEmpty())
        return QRectF(layout.topLeft(), QSizeF(0, 0));
    const QFontMetricsF metrics(toQFont(font), &target_.image());
    return metrics.boundingRect(layout, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void Graphics::drawString(const QString& text, const Font& font, QRectF layout, const Brush& brush)
{
    if (!isActive()) {
        status_ = Status::InvalidParameter;
        return;
    }
    if (!QFontDatabase::hasFamily(font.family)) {
        status_ = Status::FontNotFound;
        return;
    }
    painter_.setFont(toQFont(font));
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setPen(QPen(toQBrush(brush), 1.0));
    // Only when both sides are non-positive is the layout treated as unbounded: one line, no
    // wrapping and no clipping.
    if (layout.width() <= 0 && layout.height() <= 0) {
        painter_.drawText(QRectF(layout.topLeft(), QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                          text);
        return;
    }
    // Wraps at word boundaries inside the layout width.
    painter_.drawText(layout, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

}  // namespace pj::imaging
