#pragma once
// The made-up pictures the benchmarks work on: photo-like pictures that
// encode like camera photos, and soft-edged hole masks.

#include <QImage>
#include <QPointF>
#include <QSize>

namespace pj::bench {

// Adds the small random noise of a camera sensor (each channel moved by -3
// to +4) to a 32-bit picture; `seed` starts the generator, so the same seed
// gives the same picture.
void AddSensorNoise(QImage& picture, quint32 seed);

// A w x h picture with a diagonal gradient, ten translucent ellipses and
// sensor noise; different seeds give different colours.
QImage PhotoLike(int w, int h, int seed);

// Paints a hole onto a mask: a black ellipse with a grey rim of 24 pixels.
void PaintSoftHole(QImage& mask, QPointF centre, double rx, double ry);
// A white 24-bit mask of `size` with one such hole.
QImage SoftHoleMask(QSize size, QPointF centre, double rx, double ry);

}  // namespace pj::bench
