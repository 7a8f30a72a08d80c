#pragma once
// A template scene as the drawing code builds it, and the picture plus hole
// masks that come out of it.
//
// A scene is drawn in two layers: `picture` holds everything that lies under
// the photos, `overlay` everything that lies over them (captions, glare,
// postmarks, a frame's shadow). A hole's mask is black inside its shape,
// greyed by the hole's veil and by the overlay's coverage, so the program
// shows the overlay on top of the photo just as the picture shows it.

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <vector>

namespace pj::contentgen {

struct Hole {
    QPainterPath shape;        // in the hole's own coordinates
    QTransform transform;      // hole coordinates -> picture pixels
    qreal feather = 0.0;       // blur radius of the edge in pixels; 0 = crisp
    int veil = 0;              // 0..255: how much of the picture shows through the photo
    bool placeholder = true;   // paint the neutral stand-in where the photo goes
};

struct Scene {
    QImage picture;                 // RGB32, what lies under the photos
    QImage overlay;                 // ARGB32_Premultiplied or null, what lies over them
    std::vector<Hole> holes;        // hole 1 first, at most three
};

struct TemplateArt {
    QImage picture;                 // RGB32
    std::vector<QImage> masks;      // Grayscale8, picture-sized, one per hole
};

// An empty overlay the size of the scene's picture.
QImage NewOverlay(QSize size);

// Paints the placeholders, lays the overlay over the picture and derives the masks.
TemplateArt FinishTemplate(Scene scene);

// The neutral stand-in for a photo: a soft grey field with a head-and-shoulders sign.
void PaintPlaceholder(QPainter& painter, const QRectF& box);

}  // namespace pj::contentgen
