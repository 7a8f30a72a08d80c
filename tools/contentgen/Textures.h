#pragma once
// Surface textures made from noise: wood, paper, plaster, fabric.

#include <QColor>
#include <QImage>

#include <cstdint>

namespace pj::contentgen {

// Boards with grain running along x (or along y when `vertical`), `plank`
// pixels wide, with dark seams between them.
QImage WoodPlanks(QSize size, const QColor& light, const QColor& dark, int plank, bool vertical,
                  std::uint32_t seed);

// Paper or card: a base colour with soft blotches and fine fibres.
QImage Paper(QSize size, const QColor& base, int blotch, std::uint32_t seed);

// A painted wall: low-contrast mottling and grain.
QImage Plaster(QSize size, const QColor& base, std::uint32_t seed);

// Woven cloth (canvas, felt): a fine cross-hatch over mottling.
QImage Weave(QSize size, const QColor& base, int cell, std::uint32_t seed);

}  // namespace pj::contentgen
