/*
 * Builds surface textures by colouring seeded noise and painting detail over it, so the same
 * arguments and seed always give the same image. Wood is drawn with its boards running along x and
 * is flipped afterwards when vertical, and Weave starts from a Plaster wall.
 */
#include "Textures.h"

#include "Effects.h"
#include "Random.h"

#include <QPainter>

#include <cmath>

namespace pj::contentgen {

namespace {

// A ramp that swings between two colours several times, so smooth noise
// turns into the nested lines of wood grain.
QGradientStops GrainRamp(const QColor& light, const QColor& dark, int swings)
{
    QGradientStops stops;
    for (int i = 0; i <= swings * 2; ++i) {
        // Stops sit at t = i / (2 * swings) and alternate between a light weight of 0.15 and a
        // dark weight of 0.85, scaled by 0.6 + 0.4t. With 5 swings, i = 1 gives t = 0.1 and a
        // weight of 0.85 * 0.64 = 0.544.
        const qreal t = static_cast<qreal>(i) / (swings * 2);
        const qreal depth = (i % 2 == 0) ? 0.15 : 0.85;
        stops << QGradientStop(t, Mix(light, dark, depth * (0.6 + 0.4 * t)));
    }
    return stops;
}

}  // namespace

QImage WoodPlanks(QSize size, const QColor& light, const QColor& dark, int plank, bool vertical, std::uint32_t seed)
{
    // Drawing in the transposed size means the final diagonal flip gives back exactly `size`.
    const QSize along = vertical ? size.transposed() : size;
    const QImage grain = NoiseImage(along, 160.0, 4, seed, 9.0, 1.0);
    QImage wood = Colorize(grain, GrainRamp(light, dark, 5));
    Rng rng(seed);
    {
        QPainter p(&wood);
        // Each board gets its own shade and its own length joints.
        for (int top = 0; top < along.height(); top += plank) {
            const int shade = rng.below(60) - 30;
            // A positive shade lightens the board with warm white, and a negative one darkens it
            // with brown, using the magnitude as alpha.
            p.fillRect(QRect(0, top, along.width(), plank),
                       shade > 0 ? QColor(255, 240, 220, shade) : QColor(40, 20, 0, -shade));
            p.fillRect(QRect(0, top, along.width(), 3), QColor(30, 16, 6, 170));
            p.fillRect(QRect(0, top + 3, along.width(), 2), QColor(255, 230, 200, 40));
            // A random negative start keeps the joints from lining up across boards.
            int x = -rng.below(900);
            while (x < along.width()) {
                x += 700 + rng.below(900);
                p.fillRect(QRect(x, top, 3, plank), QColor(30, 16, 6, 150));
            }
        }
    }
    AddGrain(wood, 6, seed ^ 0x5A5AU);
    if (vertical)
        wood = wood.transformed(QTransform(0, 1, 1, 0, 0, 0));
    return wood;
}

QImage Paper(QSize size, const QColor& base, int blotch, std::uint32_t seed)
{
    const QImage blotches = NoiseImage(size, 420.0, 5, seed);
    QImage paper = Colorize(blotches, {{0.0, base.darker(100 + blotch)},
                                       {0.5, base},
                                       {1.0, base.lighter(100 + blotch / 3)}});
    // The offset seed keeps the fibre noise independent of the blotch noise.
    QImage fibres = NoiseImage(size, 24.0, 2, seed + 77U, 4.0, 1.0);
    {
        QPainter p(&paper);
        p.setOpacity(0.06);
        p.drawImage(0, 0, Colorize(fibres, {{0.0, QColor(80, 70, 50)}, {1.0, QColor(255, 255, 250)}}));
    }
    AddGrain(paper, 5, seed ^ 0xABCDU);
    return paper;
}

QImage Plaster(QSize size, const QColor& base, std::uint32_t seed)
{
    const QImage mottle = NoiseImage(size, 260.0, 6, seed);
    QImage wall = Colorize(mottle, {{0.0, base.darker(112)}, {0.5, base}, {1.0, base.lighter(106)}});
    AddGrain(wall, 7, seed ^ 0x1234U);
    return wall;
}

QImage Weave(QSize size, const QColor& base, int cell, std::uint32_t seed)
{
    QImage cloth = Plaster(size, base, seed);
    QPainter p(&cloth);
    // `cell` must be positive for both loops to advance.
    for (int y = 0; y < size.height(); y += cell)
        p.fillRect(QRect(0, y, size.width(), 1), QColor(0, 0, 0, 22));
    for (int x = 0; x < size.width(); x += cell)
        p.fillRect(QRect(x, 0, 1, size.height()), QColor(255, 255, 255, 18));
    return cloth;
}

}  // namespace pj::contentgen
