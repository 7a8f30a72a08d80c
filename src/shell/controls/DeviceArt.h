#pragma once
// Skin pictures on a high-density screen: drawn from their SVG at the
// widget's device pixel ratio instead of stretched from the designed pixels.

#include <QImage>
#include <QPixmap>
#include <QRect>

class QWidget;

namespace pj {

// The picture for a label: its device-resolution twin at the widget's ratio
// when it has one, else the picture as it is.
QPixmap devicePixmap(const QImage& picture, const QWidget* widget);

// `composed` is `base` with the `rect` of `source` copied onto it at the same
// place (window pixels). Lets `composed` be drawn at any ratio the same way
// from the device-resolution twins of `base` and `source`.
void composeDeviceDrawing(const QImage& composed, const QImage& base, const QImage& source, QRect rect);

}  // namespace pj
