#pragma once
// The window's outline cut from a picture: everything that is not the key
// colour, clipped to the polygon through each row's outermost such pixels.

#include <QImage>
#include <QRegion>

namespace pj {

QRegion BuildWindowRegion(const QImage& picture, QRgb keyColour);

}  // namespace pj
