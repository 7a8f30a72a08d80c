#pragma once
// Drawing helpers shared by every scene: noise textures, blurs, soft shadows,
// lighting and text.

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>

class QPainter;

namespace pj::contentgen {

// Smooth value noise in 0..1 at a point; `seed` picks the pattern.
float ValueNoise(float x, float y, std::uint32_t seed);

// Fractal noise as a Grayscale8 picture stretched over the full 0..255 range.
// `feature` is the size in pixels of the coarsest blobs; `stretchX`/`stretchY`
// lengthen them along one axis (wood grain, brushed metal). Computed on a
// coarse grid and scaled up, so large pictures stay cheap.
QImage NoiseImage(QSize size, double feature, int octaves, std::uint32_t seed,
                  double stretchX = 1.0, double stretchY = 1.0);

// Maps a Grayscale8 picture through a colour ramp into an RGB32 picture.
QImage Colorize(const QImage& gray, const QGradientStops& ramp);

// Adds monochrome film grain of +-strength to an RGB32 or ARGB32 picture.
void AddGrain(QImage& image, int strength, std::uint32_t seed);

// Three passes of a box blur (close to a Gaussian) over RGB32,
// ARGB32_Premultiplied or Grayscale8 pictures.
void BoxBlur(QImage& image, int radius);

// Draws `path` (in the painter's current coordinates) as a blurred shadow.
void DrawSoftShadow(QPainter& painter, const QPainterPath& path, QPointF offset, qreal blur,
                    const QColor& color);

// A shadow cast inward onto `shape` by its rim, as from a frame or a bezel.
void DrawInnerShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, qreal blur,
                     const QColor& color);

// Darkens the corners and edges, as a lens does.
void DrawVignette(QPainter& painter, QRectF rect, int strength);

// A soft round light pool (additive-looking white or tinted glow).
void DrawGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& color);

QFont MakeFont(const QString& family, qreal pixelSize, int weight = QFont::Normal,
               bool italic = false, qreal letterSpacingPercent = 100.0);

// The outline of a text line centred horizontally on `centreX`, baseline at `baselineY`.
QPainterPath CentredText(const QString& text, const QFont& font, qreal centreX, qreal baselineY);

// The outline of a text line starting at `left`, baseline at `baselineY`.
QPainterPath LeftText(const QString& text, const QFont& font, qreal left, qreal baselineY);

// Shrinks `font` until `text` fits into `width` pixels.
QFont FitFont(QFont font, const QString& text, qreal width);

// A regular star or burst: `points` tips between the two radii.
QPainterPath StarPath(QPointF centre, int points, qreal outer, qreal inner, qreal rotationDeg = -90.0);

// A heart whose bounding box is about `size` wide, centred on `centre`.
QPainterPath HeartPath(QPointF centre, qreal size);

QColor Mix(const QColor& a, const QColor& b, qreal t);

QPainterPath RectPath(const QRectF& rect);
QPainterPath RoundedPath(const QRectF& rect, qreal radius);
QPainterPath EllipsePath(QPointF centre, qreal rx, qreal ry);

// Font families from the Debian font packages the program already relies on.
namespace fonts {
inline const QString kHeavy = QStringLiteral("Lato");          // posters, headlines
inline const QString kSans = QStringLiteral("DejaVu Sans");
inline const QString kMono = QStringLiteral("DejaVu Sans Mono");
inline const QString kSlab = QStringLiteral("URW Bookman");    // old-time print
inline const QString kSerif = QStringLiteral("C059");
inline const QString kScript = QStringLiteral("Z003");         // handwriting
}  // namespace fonts

}  // namespace pj::contentgen
