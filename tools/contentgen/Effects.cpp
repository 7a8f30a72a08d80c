/*
 * Provides the drawing primitives the scenes share. Noise comes from hashed lattice values blended
 * through a quintic curve, summed over octaves on a coarse grid and scaled up. Colorize then maps
 * that grey through a 256-entry gradient table. BoxBlur runs three row-then-column running-sum
 * passes, and the shadow helpers build on it by blurring a reduced copy of a filled path. The
 * remaining functions are small path, font and colour builders that keep no state.
 */
#include "Effects.h"

#include "Random.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pj::contentgen {

namespace {

float Lattice(int x, int y, std::uint32_t seed)
{
    // Scales a 32-bit hash of the grid corner by 2^-32, so the same corner and seed always give
    // the same value in about 0..1.
    return static_cast<float>(Hash2(x, y, seed)) * (1.0F / 4294967296.0F);
}

// 6t^5 - 15t^4 + 10t^3 is 0 at 0 and 1 at 1, with flat first and second derivatives at both ends,
// so neighbouring cells join without creases; t = 0.5 gives 0.5.
float Smooth(float t) { return t * t * t * (t * (t * 6.0F - 15.0F) + 10.0F); }

// One pass of a running-sum box blur along rows (step = bytes per pixel) or
// columns (step = bytes per line).
void BlurLine(uchar* line, int count, qsizetype step, int channels, int radius, std::vector<int>& buffer)
{
    // The line is copied first so the sums read unblurred values while the line is being
    // overwritten.
    buffer.resize(static_cast<size_t>(count) * channels);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            buffer[static_cast<size_t>(i) * channels + c] = line[i * step + c];
    const int window = 2 * radius + 1;
    for (int c = 0; c < channels; ++c) {
        auto at = [&](int i) {
            // Clamping repeats the edge pixel beyond both ends, so the border does not darken.
            i = std::clamp(i, 0, count - 1);
            return buffer[static_cast<size_t>(i) * channels + c];
        };
        int sum = 0;
        // The starting window for pixel 0 spans -radius..radius, with clamped copies of pixel 0 on
        // the left.
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            // Adding window / 2 rounds to the nearest value. With radius 2 (window 5), a sum of
            // 503 gives 505 / 5 = 101.
            line[i * step + c] = static_cast<uchar>((sum + window / 2) / window);
            // Slides the window one pixel: the value entering at i + radius + 1 is added and the
            // one leaving at i - radius is dropped.
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

}  // namespace

float ValueNoise(float x, float y, std::uint32_t seed)
{
    // floor rather than truncation, so negative coordinates still pick the cell to their lower
    // left.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float u = Smooth(x - fx);
    const float v = Smooth(y - fy);
    const float a = Lattice(ix, iy, seed);
    const float b = Lattice(ix + 1, iy, seed);
    const float c = Lattice(ix, iy + 1, seed);
    const float d = Lattice(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners, with smoothed weights u and v.
    return (a + (b - a) * u) * (1.0F - v) + (c + (d - c) * u) * v;
}

QImage NoiseImage(QSize size, double feature, int octaves, std::uint32_t seed, double stretchX, double stretchY)
{
    // The finest octave still gets about three samples per blob.
    const double finest = feature / std::pow(2.0, octaves - 1);
    // With feature 200 and 4 octaves the finest blob is 25 pixels, giving a grid step of floor(25
    // / 3) = 8.
    const double stepX = std::max(1.0, std::floor(finest * stretchX / 3.0));
    const double stepY = std::max(1.0, std::floor(finest * stretchY / 3.0));
    // One extra sample covers the right and bottom edges, and the grid never shrinks below 2
    // samples.
    const int w = std::max(2, static_cast<int>(std::ceil(size.width() / stepX)) + 1);
    const int h = std::max(2, static_cast<int>(std::ceil(size.height() / stepY)) + 1);
    std::vector<float> field(static_cast<size_t>(w) * h);
    float low = 1e9F;
    float high = -1e9F;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Sample positions are measured in units of the coarsest blob, stretched per axis.
            const double px = x * stepX / (feature * stretchX);
            const double py = y * stepY / (feature * stretchY);
            float sum = 0.0F;
            float amp = 1.0F;
            float freq = 1.0F;
            for (int o = 0; o < octaves; ++o) {
                sum += amp * ValueNoise(static_cast<float>(px * freq), static_cast<float>(py * freq),
                                        seed + static_cast<std::uint32_t>(o) * 1013U);
                amp *= 0.5F;
                freq *= 2.0F;
            }
            field[static_cast<size_t>(y) * w + x] = sum;
            low = std::min(low, sum);
            high = std::max(high, sum);
        }
    }
    QImage coarse(w, h, QImage::Format_Grayscale8);
    // Stretches min..max of the field onto 0..255. A flat field maps to all zeros instead of
    // dividing by zero.
    const float scale = high > low ? 255.0F / (high - low) : 0.0F;
    for (int y = 0; y < h; ++y) {
        uchar* row = coarse.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<uchar>((field[static_cast<size_t>(y) * w + x] - low) * scale + 0.5F);
    }
    // With a step of 1 on both axes the grid is already full size and only needs cropping.
    if (stepX == 1.0 && stepY == 1.0)
        return coarse.copy(0, 0, size.width(), size.height());
    // The scaled size is at least the requested size and is cropped back to it. The conversion is
    // repeated in case smooth scaling returns another format.
    const QImage big = coarse.scaled(static_cast<int>(w * stepX), static_cast<int>(h * stepY),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return big.copy(0, 0, size.width(), size.height()).convertToFormat(QImage::Format_Grayscale8);
}

QImage Colorize(const QImage& gray, const QGradientStops& ramp)
{
    // Painting the ramp across a 256-pixel strip gives a table whose entry i is the ramp colour
    // near position i / 255.
    QImage lutImage(256, 1, QImage::Format_RGB32);
    {
        QPainter p(&lutImage);
        QLinearGradient g(0, 0, 255, 0);
        g.setStops(ramp);
        p.fillRect(lutImage.rect(), g);
    }
    const auto* lut = reinterpret_cast<const QRgb*>(lutImage.constScanLine(0));
    const QImage source = gray.convertToFormat(QImage::Format_Grayscale8);
    QImage out(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            o[x] = lut[in[x]];
    }
    return out;
}

void AddGrain(QImage& image, int strength, std::uint32_t seed)
{
    // Any other format is converted to RGB32 so every pixel can be read as one QRgb.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // OR-ing in 1 keeps the xorshift state non-zero, since a zero state would stay zero and
        // give no grain.
        std::uint32_t state = Hash2(0, y, seed) | 1U;
        for (int x = 0; x < image.width(); ++x) {
            // xorshift32 along the row: cheap, and seeded per row so the
            // grain does not repeat visibly.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The top 8 bits minus 128 give noise in -128..127.
            const int n = static_cast<int>(state >> 24) - 128;
            const int a = qAlpha(row[x]);
            // With strength 20, n = -128 gives -20 and n = 127 gives 19.
            const int d = n * strength / 128;
            // Premultiplied channels may not exceed alpha, so they are clamped to it.
            const int top = premultiplied ? a : 255;
            row[x] = qRgba(std::clamp(qRed(row[x]) + d, 0, top), std::clamp(qGreen(row[x]) + d, 0, top),
                           std::clamp(qBlue(row[x]) + d, 0, top), a);
        }
    }
}

void BoxBlur(QImage& image, int radius)
{
    if (radius < 1 || image.isNull())
        return;
    // 32-bit formats blur all four bytes, alpha included. Other formats become premultiplied ARGB
    // so colour and alpha blur together.
    int channels = 4;
    if (image.format() == QImage::Format_Grayscale8)
        channels = 1;
    else if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> buffer;
    const int w = image.width();
    const int h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    // Three box passes approximate a Gaussian; each pass blurs rows first, then columns.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BlurLine(bits + y * bpl, w, channels, channels, radius, buffer);
        for (int x = 0; x < w; ++x)
            BlurLine(bits + static_cast<qsizetype>(x) * channels, h, bpl, channels, radius, buffer);
    }
}

void DrawSoftShadow(QPainter& painter, const QPainterPath& path, QPointF offset, qreal blur, const QColor& color)
{
    // The box grows by 2 * blur on each side so the blurred falloff is not cut off.
    const QRectF box = path.boundingRect().translated(offset).adjusted(-2 * blur, -2 * blur, 2 * blur, 2 * blur);
    // Blur a reduced copy: a wide shadow needs no fine detail.
    const qreal s = std::max<qreal>(1.0, blur / 6.0);
    QImage img(std::max(1, static_cast<int>(std::ceil(box.width() / s))),
               std::max(1, static_cast<int>(std::ceil(box.height() / s))), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(1.0 / s, 1.0 / s);
        // Maps the box's top-left corner to the image origin and moves the path by the shadow
        // offset.
        q.translate(-box.topLeft() + offset);
        q.fillPath(path, color);
    }
    // The radius is given in reduced pixels: blur 30 with s = 5 gives round(30 / 5 / 1.7) = 4.
    BoxBlur(img, std::max(1, static_cast<int>(std::lround(blur / s / 1.7))));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches the reduced image back to s times its size at the box corner, with smooth
    // filtering.
    painter.drawImage(QRectF(box.topLeft(), QSizeF(img.width() * s, img.height() * s)), img);
    painter.restore();
}

void DrawInnerShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, qreal blur, const QColor& color)
{
    QPainterPath rim;
    // The rim is a rectangle reaching past the shape by 3 * blur plus the offset, with the shape
    // cut out. Clipping to the shape shows only the part of the rim's shadow that falls inside it.
    rim.addRect(shape.boundingRect().adjusted(-3 * blur - std::abs(offset.x()), -3 * blur - std::abs(offset.y()),
                                              3 * blur + std::abs(offset.x()), 3 * blur + std::abs(offset.y())));
    rim = rim.subtracted(shape);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    DrawSoftShadow(painter, rim, offset, blur, color);
    painter.restore();
}

void DrawVignette(QPainter& painter, QRectF rect, int strength)
{
    // Half the diagonal reaches the corners. The inner 55% stays clear, and darkness then rises to
    // `strength` alpha at the corners.
    QRadialGradient g(rect.center(), std::hypot(rect.width(), rect.height()) / 2.0);
    g.setColorAt(0.0, QColor(0, 0, 0, 0));
    g.setColorAt(0.55, QColor(0, 0, 0, 0));
    g.setColorAt(1.0, QColor(0, 0, 0, strength));
    painter.fillRect(rect, g);
}

void DrawGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& color)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, color);
    QColor mid = color;
    // At 45% of the radius the glow keeps 35% of its alpha, then fades to nothing at the rim.
    mid.setAlphaF(color.alphaF() * 0.35);
    g.setColorAt(0.45, mid);
    QColor edge = color;
    edge.setAlpha(0);
    g.setColorAt(1.0, edge);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

QFont MakeFont(const QString& family, qreal pixelSize, int weight, bool italic, qreal letterSpacingPercent)
{
    QFont font(family);
    // The pixel size is rounded and kept at least 1, because QFont needs a positive pixel size.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // 100% is the default spacing, so spacing is set only when it differs.
    if (letterSpacingPercent != 100.0)
        font.setLetterSpacing(QFont::PercentageSpacing, letterSpacingPercent);
    return font;
}

QPainterPath CentredText(const QString& text, const QFont& font, qreal centreX, qreal baselineY)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // The outline is built at the origin with its baseline at 0. It is then moved so the centre of
    // its visible glyph bounds sits on centreX, which can differ from centring on the advance
    // width.
    return path.translated(centreX - box.center().x(), baselineY);
}

QPainterPath LeftText(const QString& text, const QFont& font, qreal left, qreal baselineY)
{
    QPainterPath path;
    path.addText(left, baselineY, font, text);
    return path;
}

QFont FitFont(QFont font, const QString& text, qreal width)
{
    for (int i = 0; i < 60; ++i) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        if (path.boundingRect().width() <= width || font.pixelSize() <= 6)
            break;
        // Shrinks by 5% per try, at most 60 times, and stops at 6 pixels; integer division takes
        // 100 to 95, then 90.
        font.setPixelSize(font.pixelSize() * 95 / 100);
    }
    return font;
}

QPainterPath StarPath(QPointF centre, int points, qreal outer, qreal inner, qreal rotationDeg)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        // 2 * points vertices alternate between the outer and inner radius, 180 / points degrees
        // apart. With y pointing down, the default -90 puts the first tip straight up.
        const qreal a = (rotationDeg + 180.0 * i / points) * M_PI / 180.0;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath HeartPath(QPointF centre, qreal size)
{
    const qreal s = size / 2.0;
    QPainterPath path;
    // Starts at the bottom tip, 0.95 * s below the centre. Two cubic lobes meet at the notch 0.45
    // * s above it.
    path.moveTo(centre.x(), centre.y() + s * 0.95);
    path.cubicTo(centre.x() - s * 1.25, centre.y() + s * 0.05, centre.x() - s * 0.95, centre.y() - s * 1.05,
                 centre.x(), centre.y() - s * 0.45);
    path.cubicTo(centre.x() + s * 0.95, centre.y() - s * 1.05, centre.x() + s * 1.25, centre.y() + s * 0.05,
                 centre.x(), centre.y() + s * 0.95);
    path.closeSubpath();
    return path;
}

QColor Mix(const QColor& a, const QColor& b, qreal t)
{
    // Linear per channel, alpha included: t = 0 gives a and t = 1 gives b. t is not clamped.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPainterPath RectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath RoundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath EllipsePath(QPointF centre, qreal rx, qreal ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

}  // namespace pj::contentgen
