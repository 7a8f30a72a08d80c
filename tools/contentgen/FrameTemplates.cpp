// Frame scenes: a gallery frame on a museum wall, instant photos on a table,
// a passport page, two soft ovals and a strip of slide film.

#include "Templates.h"

#include "Effects.h"
#include "Random.h"
#include "Textures.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace pj::contentgen {

namespace {

using namespace fonts;

// Builds the transform that puts a local rectangle of `size`, with its origin at the top-left,
// into scene coordinates. Qt applies the last-added operation to a point first, so a point is
// moved by half the size, then scaled, then rotated `rotation` degrees about the centre, then
// moved to `centre`. Example: size 560x680, centre (440,730), rotation 0 maps local (0,0) to
// (160,390).
QTransform Placement(QPointF centre, qreal rotation, QSizeF size, qreal scale = 1.0)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(rotation);
    t.scale(scale, scale);
    // This translation runs first on mapped points. Without it the rectangle would rotate and
    // scale about its top-left corner, not its middle.
    t.translate(-size.width() / 2, -size.height() / 2);
    return t;
}

// ---------------------------------------------------------------- gallery

// One side of a moulding, lit according to `light` (1 = full light).
void FillMouldingSide(QPainter& p, const QPolygonF& side, QPointF outer, QPointF inner, qreal light)
{
    // The gradient runs across the moulding from its outer edge to its inner edge, and the
    // alternating bright and dark stops read as ridges. `light` scales each channel and the result
    // is capped at 255. Example: 246 * 1.12 = 275.5, which truncates to 275 and is capped at 255.
    QLinearGradient g(outer, inner);
    auto gold = [&](int r, int gr, int b) {
        return QColor(std::min(255, static_cast<int>(r * light)), std::min(255, static_cast<int>(gr * light)),
                      std::min(255, static_cast<int>(b * light)));
    };
    g.setColorAt(0.00, gold(120, 80, 24));
    g.setColorAt(0.10, gold(246, 214, 120));
    g.setColorAt(0.30, gold(200, 150, 50));
    g.setColorAt(0.45, gold(110, 72, 20));
    g.setColorAt(0.55, gold(236, 200, 104));
    g.setColorAt(0.75, gold(190, 140, 46));
    g.setColorAt(0.88, gold(252, 226, 140));
    g.setColorAt(1.00, gold(100, 64, 18));
    // The pen set here stays NoPen after the four sides, so the beads and rosettes drawn next in
    // DrawGalleryWall get no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(side);
}

// Draws eight petals at 45-degree steps. Each petal is the same ellipse at (0, -0.55r) drawn in a
// rotated frame, with its gradient running from the hub to the tip. save/restore undoes each
// translate and rotate.
void DrawRosette(QPainter& p, QPointF c, qreal r)
{
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        QLinearGradient g(0, 0, 0, -r);
        g.setColorAt(0.0, QColor(140, 96, 30));
        g.setColorAt(1.0, QColor(255, 230, 150));
        p.setBrush(g);
        p.drawEllipse(QPointF(0, -r * 0.55), r * 0.22, r * 0.5);
        p.restore();
    }
    // The hub highlight sits 0.1r up and to the left, and the hub is 0.3r wide, so it covers the
    // petals' inner ends.
    QRadialGradient centre(c - QPointF(r * 0.1, r * 0.1), r * 0.35);
    centre.setColorAt(0.0, QColor(255, 240, 170));
    centre.setColorAt(1.0, QColor(150, 100, 30));
    p.setBrush(centre);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

// Draws the base shadow first so the post covers it. The horizontal brass gradient is fixed across
// x±16 in scene coordinates. The shaft is 28 wide from `top` to `bottom`, the foot is a 120x34
// ellipse and the knob has radius 26, centred 10 above `top`.
void DrawBrassPost(QPainter& p, qreal x, qreal top, qreal bottom)
{
    QLinearGradient brass(x - 16, 0, x + 16, 0);
    brass.setColorAt(0.0, QColor(120, 84, 30));
    brass.setColorAt(0.4, QColor(255, 226, 140));
    brass.setColorAt(1.0, QColor(110, 74, 24));
    DrawSoftShadow(p, RectPath(QRectF(x - 60, bottom - 16, 120, 30)), QPointF(10, 6), 10, QColor(0, 0, 0, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(brass);
    p.drawRect(QRectF(x - 14, top, 28, bottom - top));
    p.drawEllipse(QRectF(x - 60, bottom - 22, 120, 34));
    p.drawEllipse(QPointF(x, top - 10), 26, 26);
}

}  // namespace

TemplateArt DrawGalleryWall()
{
    const QSize size(2000, 1500);
    Scene scene;
    // The wall is the plaster image, and every later step paints over it.
    scene.picture = Plaster(size, QColor(120, 34, 48), 81);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The planks are 180 tall from y 1320, so they reach the bottom of the 1500-high scene.
    p.drawImage(0, 1320, WoodPlanks(QSize(size.width(), 180), QColor(150, 96, 56), QColor(86, 50, 26), 45, false, 83));
    // The skirting board runs from y 1270 to 1322, so it overlaps the top 2 px of the floor and
    // hides the join.
    p.fillRect(QRectF(0, 1270, size.width(), 52), QColor(60, 18, 26));
    p.fillRect(QRectF(0, 1270, size.width(), 6), QColor(255, 255, 255, 40));
    DrawGlow(p, QPointF(1000, 560), 950, QColor(255, 214, 160, 110));
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 210);

    // The moulding is 120 wide on every side, so the opening is 580x780 with its top-left at
    // (710,270).
    const QRectF outer(590, 150, 820, 1020);
    const QRectF inner = outer.adjusted(120, 120, -120, -120);
    DrawSoftShadow(p, RectPath(outer), QPointF(20, 34), 36, QColor(0, 0, 0, 190));
    // The corners are listed clockwise, so side s joins oc[s]→oc[s+1] and comes back along the
    // matching inner corners. Each side is a mitred trapezoid. `light` and `normal` use the same
    // side order, and each normal points inward.
    const QPointF oc[4] = {outer.topLeft(), outer.topRight(), outer.bottomRight(), outer.bottomLeft()};
    const QPointF ic[4] = {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()};
    const qreal light[4] = {1.12, 0.82, 0.66, 0.98};   // top, right, bottom, left
    const QPointF normal[4] = {QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1), QPointF(1, 0)};
    for (int s = 0; s < 4; ++s) {
        const QPolygonF side({oc[s], oc[(s + 1) % 4], ic[(s + 1) % 4], ic[s]});
        // The gradient starts at the middle of the outer edge and runs 120 px along the inward
        // normal, the width of the moulding, so stops 0 and 1 land on the outer and inner edges.
        const QPointF from = (oc[s] + oc[(s + 1) % 4]) / 2;
        FillMouldingSide(p, side, from, from + normal[s] * 120, light[s]);
    }
    // Beading along the inner edge and rosettes at the corners.
    const QRectF beads = inner.adjusted(-16, -16, 16, 16);
    // Steps t in 1/140 increments, which gives about 140 beads spaced evenly by distance. The bead
    // rectangle is 612x812 with a perimeter of 2848, so beads sit about 20 px apart.
    for (qreal t = 0; t < 1.0; t += 1.0 / 140) {
        const qreal perimeter = 2 * (beads.width() + beads.height());
        qreal d = t * perimeter;
        QPointF at;
        // Walks the top edge, then down the right, then leftward along the bottom, then up the
        // left. Each `d -=` inside a condition consumes one side's length, so the order of the
        // branches matters. Example: t=0.5 gives d=1424, which passes the top (612) and the right
        // (812) and leaves 0, so the bead lands on the bottom-right corner.
        if (d < beads.width())
            at = beads.topLeft() + QPointF(d, 0);
        else if ((d -= beads.width()) < beads.height())
            at = beads.topRight() + QPointF(0, d);
        else if ((d -= beads.height()) < beads.width())
            at = beads.bottomRight() - QPointF(d, 0);
        else
            at = beads.bottomLeft() - QPointF(0, d - beads.width());
        // Offsetting the gradient centre by 2 px up and to the left puts a highlight on each bead.
        QRadialGradient bead(at - QPointF(2, 2), 8);
        bead.setColorAt(0.0, QColor(255, 240, 170));
        bead.setColorAt(1.0, QColor(130, 86, 24));
        p.setBrush(bead);
        p.drawEllipse(at, 6.5, 6.5);
    }
    // The rosettes sit 52 px in from each outer corner. Their petals reach about 42 px, so they
    // stay inside the 120 px moulding.
    for (const QPointF& corner : {outer.topLeft() + QPointF(52, 52), outer.topRight() + QPointF(-52, 52),
                                  outer.bottomLeft() + QPointF(52, -52), outer.bottomRight() + QPointF(-52, -52)})
        DrawRosette(p, corner, 40);
    // This backing is 4 px larger than the opening on each side and shows as a dark rim around it.
    p.fillRect(inner.adjusted(-4, -4, 4, 4), QColor(50, 30, 10));

    // Under the photo: the stand-in with a canvas weave the veil lets through.
    PaintPlaceholder(p, inner);
    // Dark horizontal threads and light vertical threads, 2 px wide every 6 px, form the weave
    // over the opening.
    for (qreal y = inner.top(); y < inner.bottom(); y += 6)
        p.fillRect(QRectF(inner.left(), y, inner.width(), 2), QColor(60, 50, 40, 70));
    for (qreal x = inner.left(); x < inner.right(); x += 6)
        p.fillRect(QRectF(x, inner.top(), 2, inner.height()), QColor(255, 250, 240, 60));

    // Picture lamp.
    p.fillRect(QRectF(990, 60, 20, 80), QColor(120, 84, 30));
    // The gradient spans y 120 to 160 and shades the hood at y 112–152 from light at the top to
    // dark at the bottom. The pen is still NoPen, so the hood has no outline.
    QLinearGradient hood(0, 120, 0, 160);
    hood.setColorAt(0.0, QColor(255, 226, 140));
    hood.setColorAt(1.0, QColor(110, 74, 24));
    p.setBrush(hood);
    p.drawRoundedRect(QRectF(840, 112, 320, 40), 18, 18);

    // Plaque and the velvet rope.
    const QRectF plaque(870, 1195, 260, 60);
    // A diagonal gradient gives the plaque a brushed-brass shading from corner to corner.
    QLinearGradient brass(plaque.topLeft(), plaque.bottomRight());
    brass.setColorAt(0.0, QColor(250, 220, 140));
    brass.setColorAt(1.0, QColor(160, 116, 44));
    p.fillRect(plaque, brass);
    // Both lines are centred on the plaque's middle, at y offsets 28 and 50 from its top.
    p.fillPath(CentredText(QStringLiteral("THE MASTERPIECE"), MakeFont(kHeavy, 24, QFont::Black, false, 110),
                           plaque.center().x(), plaque.top() + 28),
               QColor(60, 40, 10));
    p.fillPath(CentredText(QStringLiteral("oil on canvas, 2024"), MakeFont(kSerif, 20, QFont::Normal, true),
                           plaque.center().x(), plaque.top() + 50),
               QColor(60, 40, 10));
    // The posts stand at x 260 and 1740. The rope ends 10 px inside each post centre, just below
    // the post tops at y 1210.
    DrawBrassPost(p, 260, 1210, 1460);
    DrawBrassPost(p, 1740, 1210, 1460);
    QPainterPath rope;
    rope.moveTo(270, 1215);
    // Both control points are at y 1420, so the rope sags well below its ends.
    rope.cubicTo(700, 1420, 1300, 1420, 1730, 1215);
    // Clears the brass brush left by DrawBrassPost, so drawPath strokes the open rope and does not
    // fill the area under the curve.
    p.setBrush(Qt::NoBrush);
    // The shadow uses the outline of a 30 px stroke of the rope, so it matches the rope's
    // thickness.
    DrawSoftShadow(p, QPainterPathStroker(QPen(Qt::black, 30)).createStroke(rope), QPointF(8, 40), 16,
                   QColor(0, 0, 0, 110));
    p.setPen(QPen(QColor(150, 20, 40), 30, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rope);
    // A thinner translucent stroke 7 px higher gives the rope a sheen along its top.
    p.setPen(QPen(QColor(220, 70, 90, 160), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(rope.translated(0, -7));
    p.end();

    // The overlay is a separate image, with its own painter, for the effects that go over the
    // photo.
    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    // The same `hole` path clips the overlay and later becomes the hole's shape, so the inner
    // shadow and the lamp light cover exactly the hole.
    const QPainterPath hole = RectPath(inner);
    o.setClipPath(hole);
    DrawInnerShadow(o, hole, QPointF(6, 14), 20, QColor(0, 0, 0, 190));
    // The light centre sits 80 px above the opening, and its radius is 0.7 × 780 = 546, so the
    // wash fades toward the bottom of the picture.
    QRadialGradient lamp(QPointF(inner.center().x(), inner.top() - 80), inner.height() * 0.7);
    lamp.setColorAt(0.0, QColor(255, 240, 210, 50));
    lamp.setColorAt(1.0, QColor(255, 240, 210, 0));
    o.fillRect(inner, lamp);
    o.end();

    Hole h;
    h.shape = hole;
    h.veil = 22;
    h.placeholder = false;
    scene.holes.push_back(h);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- instant photos

namespace {

// The tape is 220x64 and centred on `centre` after rotation. Each end has nine points at 8 px
// steps from y -32 to 32, and the odd ones jut out 7 px. The right end is traced downward and the
// left end upward, so the outline never crosses itself.
void DrawTape(QPainter& p, QPointF centre, qreal rotation, const QColor& colour)
{
    p.save();
    p.translate(centre);
    p.rotate(rotation);
    QPainterPath tape;
    // Torn ends: a short zig-zag on each side.
    tape.moveTo(-110, -32);
    tape.lineTo(110, -32);
    for (int i = 0; i <= 8; ++i)
        tape.lineTo(110 + ((i % 2 == 0) ? 0 : 7), -32 + i * 8);
    tape.lineTo(-110, 32);
    for (int i = 8; i >= 0; --i)
        tape.lineTo(-110 - ((i % 2 == 0) ? 0 : 7), -32 + i * 8);
    tape.closeSubpath();
    p.fillPath(tape, colour);
    // Clipping to the tape keeps the stripes from -140 to 140 inside the torn outline. restore
    // then drops the clip together with the translate and rotate.
    p.setClipPath(tape);
    for (int x = -140; x < 140; x += 28)
        p.fillRect(QRectF(x, -40, 12, 80), QColor(255, 255, 255, 70));
    p.restore();
}

// One print: where its centre goes on the table, its rotation in degrees and its handwritten
// caption.
struct InstantPhoto {
    QPointF centre;
    qreal rotation;
    QString caption;
};

}  // namespace

TemplateArt DrawInstantPhotos()
{
    const QSize size(2000, 1500);
    Scene scene;
    scene.picture = WoodPlanks(size, QColor(206, 150, 96), QColor(128, 80, 44), 270, false, 91);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGlow(p, QPointF(900, 600), 1100, QColor(255, 236, 200, 80));
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 180);

    // Confetti under the photos.
    Rng rng(93);
    const QColor confetti[] = {QColor(255, 90, 120), QColor(255, 200, 60), QColor(80, 190, 255), QColor(140, 220, 120),
                               QColor(200, 130, 255)};
    for (int i = 0; i < 70; ++i) {
        // Piece centres stay 30 px inside the scene edges.
        const QPointF c(rng.range(30, size.width() - 30), rng.range(30, size.height() - 30));
        const QColor colour = confetti[rng.below(5)];
        QPainterPath piece = rng.chance(0.4) ? HeartPath(c, rng.range(26, 44))
                                             : StarPath(c, 5, rng.range(14, 24), rng.range(6, 10), rng.range(0, 360));
        DrawSoftShadow(p, piece, QPointF(3, 4), 3, QColor(0, 0, 0, 90));
        p.fillPath(piece, colour);
    }

    // Each card is 560x680 with a 480x480 image 40 px from the top-left. That leaves 160 px below
    // the image for the caption, which is drawn at y 620.
    const QSizeF frame(560, 680);
    const QRectF image(40, 40, 480, 480);
    const InstantPhoto photos[] = {
        {QPointF(440, 730), -9.0, QStringLiteral("Best day ever!")},
        {QPointF(1010, 700), 3.0, QStringLiteral("us \u2665")},
        {QPointF(1570, 745), 8.0, QStringLiteral("summer fun")},
    };
    // The transforms are kept in the same order as `photos`, for the overlay and the holes. The
    // tape code relies on index 0 being the left print and index 2 the right one.
    std::vector<QTransform> places;
    for (const InstantPhoto& photo : photos) {
        const QTransform place = Placement(photo.centre, photo.rotation, frame);
        places.push_back(place);
        const QPainterPath card = RectPath(QRectF(QPointF(0, 0), frame));
        // The painter's transform is still the identity here, so the card is mapped into scene
        // space by hand for the shadow.
        DrawSoftShadow(p, place.map(card), QPointF(10, 16), 18, QColor(0, 0, 0, 150));
        p.setTransform(place);
        QLinearGradient paper(0, 0, frame.width(), frame.height());
        paper.setColorAt(0.0, QColor(255, 255, 252));
        paper.setColorAt(1.0, QColor(236, 234, 226));
        p.fillPath(card, paper);
        // Only a translucent dark band 2 px wider than the image area is painted here. It shows as
        // a rim around the print area.
        p.fillRect(image.adjusted(-2, -2, 2, 2), QColor(40, 40, 40, 60));
        p.fillPath(CentredText(photo.caption, MakeFont(kScript, 64), frame.width() / 2, 620), QColor(40, 50, 110));
        // Resetting the transform makes the next card's shadow start again in scene coordinates.
        p.resetTransform();
    }
    // A pencil lying by the photos.
    {
        // The pencil is drawn in its own rotated frame. The body runs from x 0 to 420, the ferrule
        // and eraser follow, and the wooden cone runs back to x -70, with the lead covering its
        // last 22 px.
        p.save();
        p.translate(1380, 1330);
        p.rotate(-16);
        const QRectF body(0, -16, 420, 32);
        DrawSoftShadow(p, RectPath(body), QPointF(8, 10), 8, QColor(0, 0, 0, 130));
        QLinearGradient yellow(0, -16, 0, 16);
        yellow.setColorAt(0.0, QColor(255, 220, 80));
        yellow.setColorAt(0.5, QColor(250, 196, 40));
        yellow.setColorAt(1.0, QColor(200, 140, 20));
        p.fillRect(body, yellow);
        p.fillRect(QRectF(420, -16, 34, 32), QColor(190, 190, 195));
        p.fillRect(QRectF(454, -16, 36, 32), QColor(240, 120, 140));
        QPainterPath tip;
        tip.moveTo(0, -16);
        tip.lineTo(-70, 0);
        tip.lineTo(0, 16);
        tip.closeSubpath();
        p.fillPath(tip, QColor(236, 200, 150));
        QPainterPath lead;
        lead.moveTo(-48, -5);
        lead.lineTo(-70, 0);
        lead.lineTo(-48, 5);
        lead.closeSubpath();
        p.fillPath(lead, QColor(50, 50, 50));
        p.restore();
    }
    p.end();

    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    // The gloss is drawn in each print's local coordinates. Its stops make a diagonal band that is
    // strongest at 35 % of the way across and clear from halfway on.
    for (size_t i = 0; i < places.size(); ++i) {
        o.setTransform(places[i]);
        // A gloss over each print.
        QLinearGradient gloss(image.topLeft(), image.bottomRight());
        gloss.setColorAt(0.0, QColor(255, 255, 255, 0));
        gloss.setColorAt(0.35, QColor(255, 255, 255, 34));
        gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
        o.fillRect(image, gloss);
    }
    // Tape on the outer corners holds the photos down.
    o.setTransform(places[0]);
    // The tape is centred on the image's top-left corner, (40,40), of the left print and tilted so
    // it crosses that corner diagonally.
    DrawTape(o, QPointF(40, 40), -42, QColor(255, 150, 180, 190));
    o.setTransform(places[2]);
    // On the right print the tape sits on the image's top-right corner, (520,40), and is mirrored
    // to +40 degrees.
    DrawTape(o, QPointF(520, 40), 40, QColor(140, 210, 255, 190));
    o.end();

    // Every hole shares the local image rectangle and takes its print's transform, so it lines up
    // with the gloss and the dark rim.
    for (const QTransform& place : places) {
        Hole h;
        h.shape = RectPath(image);
        h.transform = place;
        scene.holes.push_back(h);
    }
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- passport

namespace {

// The fine wavy security print of an identity page.
void DrawGuilloche(QPainter& p, const QRectF& area, std::uint32_t seed)
{
    // The seed fixes each wave's random phase. Seventy waves 18 px apart span 1260 px, which
    // covers the 1172 px-tall page where this is called.
    Rng rng(seed);
    p.save();
    p.setClipRect(area);
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 70; ++k) {
        QPainterPath wave;
        const qreal base = area.top() + k * 18.0;
        const qreal phase = rng.range(0, 6.28);
        // x runs 10 px past the right edge so the last segment reaches beyond the clip. The exact
        // `==` test works because x starts at area.left().
        for (qreal x = area.left(); x <= area.right() + 10; x += 6) {
            // A slow sine (amplitude 12, period about 597 px) plus a faster one (amplitude 5,
            // period about 195 px). The k * 0.45 shift staggers neighbouring lines.
            const QPointF pt(x, base + 12 * std::sin(x / 95.0 + k * 0.45 + phase) + 5 * std::sin(x / 31.0));
            if (x == area.left())
                wave.moveTo(pt);
            else
                wave.lineTo(pt);
        }
        // Even and odd lines alternate between translucent green and pink. The earlier save means
        // restore also resets this pen and the clip.
        p.setPen(QPen(k % 2 == 0 ? QColor(120, 180, 150, 70) : QColor(220, 140, 170, 60), 1.6));
        p.drawPath(wave);
    }
    p.restore();
}

void DrawRosettePattern(QPainter& p, QPointF c, qreal r)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(110, 160, 190, 60), 1.5));
    for (int i = 0; i < 48; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 7.5);
        p.drawEllipse(QPointF(r * 0.45, 0), r * 0.55, r * 0.22);
        p.restore();
    }
    p.restore();
}

// One label and value pair for the identity page.
struct Field {
    QString label;
    QString value;
};

}  // namespace

TemplateArt DrawPassportPage()
{
    const QSize size(2000, 1400);
    Scene scene;
    scene.picture = WoodPlanks(size, QColor(116, 74, 46), QColor(62, 38, 22), 320, false, 101);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGlow(p, QPointF(1000, 650), 1100, QColor(255, 230, 190, 70));
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 200);

    // The booklet is 1740x1220, centred at (1000,700) and tilted -2 degrees.
    const QSizeF booklet(1740, 1220);
    const QTransform place = Placement(QPointF(1000, 700), -2.0, booklet);
    const QPainterPath cover = RoundedPath(QRectF(QPointF(0, 0), booklet), 34);
    DrawSoftShadow(p, place.map(cover), QPointF(16, 24), 28, QColor(0, 0, 0, 180));
    p.setTransform(place);
    // The clip set after save gives the cover plaster its 34 px rounded corners. restore removes
    // the clip but keeps the transform, which was set before save.
    p.save();
    p.setClipPath(cover);
    p.drawImage(0, 0, Plaster(booklet.toSize(), QColor(96, 22, 38), 103));
    p.restore();

    // The page is inset 24 px on each side, so it is 1692x1172.
    const QRectF page(24, 24, booklet.width() - 48, booklet.height() - 48);
    // QTransform::translate acts on local coordinates before the rest of the transform, so
    // page-local (0,0) lands at booklet (24,24) and then goes through `place`.
    QTransform pagePlace = place;
    pagePlace.translate(page.left(), page.top());
    p.setTransform(pagePlace);
    const QRectF local(QPointF(0, 0), page.size());
    p.drawImage(0, 0, Paper(page.size().toSize(), QColor(236, 242, 228), 8, 105));
    DrawGuilloche(p, local, 107);
    DrawRosettePattern(p, QPointF(1240, 560), 300);
    // A faint 8 px strip darkens the page's left edge.
    p.fillRect(QRectF(0, 0, 8, local.height()), QColor(0, 0, 0, 30));

    const QColor navy(28, 40, 96);
    p.fillPath(LeftText(QStringLiteral("PASSPORT"), MakeFont(kHeavy, 56, QFont::Black, false, 110), 70, 96), navy);
    p.fillPath(LeftText(QStringLiteral("PASSEPORT  \u2022  PASAPORTE"), MakeFont(kHeavy, 28, QFont::Bold, false, 110),
                        72, 136),
               navy);
    // The country name is built at the origin and then shifted so its bounding box ends 70 px from
    // the page's right edge (x 1692), at the same y 96 as the first title.
    const QPainterPath country =
        LeftText(QStringLiteral("REPUBLIC OF FUNLAND"), MakeFont(kHeavy, 50, QFont::Black, false, 106), 0, 0);
    p.fillPath(country.translated(local.right() - 70 - country.boundingRect().right(), 96), navy);
    // x 846 is half the page width (1692), so the star and its ring sit centred on the page.
    p.fillPath(StarPath(QPointF(846, 84), 5, 44, 18), QColor(196, 150, 40));
    p.setPen(QPen(QColor(196, 150, 40), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(846, 80), 58, 58);
    p.setPen(Qt::NoPen);

    // The portrait area is 470x610 at (70,200). The translucent band 3 px around it shows as a
    // rim.
    const QRectF photo(70, 200, 470, 610);
    p.fillRect(photo.adjusted(-3, -3, 3, 3), QColor(0, 0, 0, 60));
    // The second, small rectangle is only used for the faint hole. Part of the rosette pattern (x
    // 940–1540, y 260–860) falls under it.
    const QRectF ghost(1440, 210, 190, 250);

    const Field left[] = {
        {QStringLiteral("Type / Type"), QStringLiteral("P")},
        {QStringLiteral("Surname / Nom"), QStringLiteral("JESTER")},
        {QStringLiteral("Given names / Pr\u00e9noms"), QStringLiteral("PIC")},
        {QStringLiteral("Nationality / Nationalit\u00e9"), QStringLiteral("FUNLANDER")},
        {QStringLiteral("Date of birth / Date de naissance"), QStringLiteral("01 APR 2000")},
        {QStringLiteral("Place of birth / Lieu de naissance"), QStringLiteral("GIGGLETOWN")},
    };
    const Field right[] = {
        {QStringLiteral("Code / Code"), QStringLiteral("FUN")},
        {QStringLiteral("Passport No. / No. du passeport"), QStringLiteral("PJ1234567")},
        {QStringLiteral("Sex / Sexe"), QStringLiteral("X")},
        {QStringLiteral("Date of issue / Date de d\u00e9livrance"), QStringLiteral("01 JUN 2024")},
        {QStringLiteral("Date of expiry / Date d'expiration"), QStringLiteral("01 JUN 2034")},
        {QStringLiteral("Authority / Autorit\u00e9"), QStringLiteral("MINISTRY OF SMILES")},
    };
    const QFont labelFont = MakeFont(kHeavy, 24, QFont::Normal, true);
    const QFont valueFont = MakeFont(kSans, 40, QFont::Bold);
    // Both arrays have six entries, which this loop relies on. Rows are 100 px apart from y 226,
    // each value sits 46 px below its label, and the columns start at x 600, just right of the
    // photo, and at x 1080.
    for (int i = 0; i < 6; ++i) {
        const qreal y = 226 + i * 100;
        p.fillPath(LeftText(left[i].label, labelFont, 600, y), QColor(80, 100, 120));
        p.fillPath(LeftText(left[i].value, valueFont, 600, y + 46), QColor(20, 24, 30));
        p.fillPath(LeftText(right[i].label, labelFont, 1080, y), QColor(80, 100, 120));
        p.fillPath(LeftText(right[i].value, valueFont, 1080, y + 46), QColor(20, 24, 30));
    }
    p.fillPath(LeftText(QStringLiteral("Holder's signature / Signature du titulaire"), labelFont, 600, 850),
               QColor(80, 100, 120));
    p.fillPath(LeftText(QStringLiteral("Pic Jester"), MakeFont(kScript, 84), 620, 930), QColor(20, 30, 90));

    // The band runs from y 960 to the page bottom at 1172, so it is 212 px tall.
    const QRectF mrz(0, 960, local.width(), local.height() - 960);
    p.fillRect(mrz, QColor(255, 255, 255, 120));
    const QFont mrzFont = MakeFont(kMono, 54, QFont::Bold);
    p.fillPath(LeftText(QStringLiteral("P<FUNJESTER<<PIC<<<<<<<<<<<<<<<<<<<<<<<<<<<<"), mrzFont, 70, 1040),
               QColor(20, 20, 24));
    p.fillPath(LeftText(QStringLiteral("PJ12345674FUN0004012X3406015<<<<<<<<<<<<<<04"), mrzFont, 70, 1120),
               QColor(20, 20, 24));

    // Under the ghost image the security print stays; the veil lets it show.
    p.end();

    // The overlay uses the page transform, so its coordinates match the page painted above.
    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    o.setTransform(pagePlace);
    // Security lines printed across the photo's lower corner and a hologram.
    o.save();
    // Clipping to the photo keeps the six waves inside it. They start 40 px above its bottom and
    // rise 16 px each, with amplitude 10.
    o.setClipRect(photo);
    o.setBrush(Qt::NoBrush);
    for (int k = 0; k < 6; ++k) {
        QPainterPath wave;
        for (qreal x = photo.left(); x <= photo.right(); x += 6) {
            const QPointF pt(x, photo.bottom() - 40 - k * 16 + 10 * std::sin(x / 40.0 + k));
            if (x == photo.left())
                wave.moveTo(pt);
            else
                wave.lineTo(pt);
        }
        o.setPen(QPen(QColor(120, 60, 140, 70), 2));
        o.drawPath(wave);
    }
    o.restore();
    // The seal is centred 20 px in from the photo's bottom-right corner. Its radius is 86, so it
    // spills over the corner onto the page.
    const QPointF seal = photo.bottomRight() - QPointF(20, 20);
    // The five stops sit at 0, 0.25, 0.5, 0.75 and 1. The first and last colour are the same, so
    // there is no seam where the sweep wraps around.
    QConicalGradient holo(seal, 0);
    const QColor hues[] = {QColor(255, 120, 160, 90), QColor(255, 230, 120, 90), QColor(120, 255, 200, 90),
                           QColor(120, 170, 255, 90), QColor(255, 120, 160, 90)};
    for (int i = 0; i < 5; ++i)
        holo.setColorAt(i / 4.0, hues[i]);
    o.setPen(Qt::NoPen);
    o.setBrush(holo);
    o.drawEllipse(seal, 86, 86);
    o.fillPath(StarPath(seal, 5, 50, 20), QColor(255, 255, 255, 110));
    o.end();

    // The portrait hole keeps Hole's defaults and only sets its shape and the page transform.
    Hole main;
    main.shape = RectPath(photo);
    main.transform = pagePlace;
    scene.holes.push_back(main);
    // The ghost hole has a softer 4 px edge and a much stronger veil than the glossy print holes.
    Hole faint;
    faint.shape = RectPath(ghost);
    faint.transform = pagePlace;
    faint.feather = 4.0;
    faint.veil = 165;       // the small second portrait is only a ghost
    faint.placeholder = false;
    scene.holes.push_back(faint);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- love ovals

namespace {

// Five petals at 72-degree steps, each a rotated ellipse. The petal colour is made 25 % lighter
// toward the centre, and a yellow disc of radius 0.24r covers the petals' inner ends.
void DrawFlower(QPainter& p, QPointF c, qreal r, const QColor& petal, qreal rotation)
{
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(c);
        p.rotate(rotation + i * 72.0);
        QRadialGradient g(QPointF(0, -r * 0.2), r);
        g.setColorAt(0.0, petal.lighter(125));
        g.setColorAt(1.0, petal);
        p.setBrush(g);
        p.drawEllipse(QPointF(0, -r * 0.55), r * 0.42, r * 0.58);
        p.restore();
    }
    p.setBrush(QColor(255, 210, 80));
    p.drawEllipse(c, r * 0.24, r * 0.24);
}

// Two quadratic curves from the base to the tip and back. With control points 0.3 × length off the
// axis, the leaf is 0.3 × length wide at its middle.
void DrawLeaf(QPainter& p, QPointF base, qreal length, qreal rotation, const QColor& colour)
{
    p.save();
    p.translate(base);
    p.rotate(rotation);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.quadTo(length * 0.5, -length * 0.3, length, 0);
    leaf.quadTo(length * 0.5, length * 0.3, 0, 0);
    p.fillPath(leaf, colour);
    p.restore();
}

// Leaves are drawn before flowers so the blooms cover them. All offsets and sizes are multiplied
// by `scale`. Leaves take a green HSL hue between 110 and 139.
void DrawBouquet(QPainter& p, QPointF c, qreal scale, std::uint32_t seed)
{
    Rng rng(seed);
    const QColor petals[] = {QColor(255, 140, 170), QColor(255, 255, 255), QColor(255, 190, 150), QColor(230, 150, 230)};
    for (int i = 0; i < 9; ++i)
        DrawLeaf(p, c + QPointF(rng.range(-60, 60), rng.range(-60, 60)) * scale, rng.range(120, 190) * scale,
                 rng.range(0, 360), QColor::fromHsl(110 + rng.below(30), 110, 110 + rng.below(40)));
    // A rotation between 0 and 72 covers every distinct orientation of a five-petal flower.
    for (int i = 0; i < 7; ++i)
        DrawFlower(p, c + QPointF(rng.range(-110, 110), rng.range(-90, 90)) * scale, rng.range(46, 78) * scale,
                   petals[rng.below(4)], rng.range(0, 72));
}

}  // namespace

TemplateArt DrawLoveOvals()
{
    const QSize size(2000, 1400);
    Scene scene;
    scene.picture = Plaster(size, QColor(252, 226, 232), 111);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The washes and the hearts share this generator, so changing the number of washes also moves
    // every heart.
    Rng rng(113);
    const QColor washes[] = {QColor(255, 180, 200, 70), QColor(255, 210, 170, 60), QColor(220, 190, 255, 60)};
    for (int i = 0; i < 14; ++i)
        DrawGlow(p, QPointF(rng.range(0, size.width()), rng.range(0, size.height())), rng.range(200, 420),
                 washes[rng.below(3)]);

    // The two ovals are 760 px apart, each 600x780 across.
    const QPointF centres[] = {QPointF(620, 620), QPointF(1380, 620)};
    const qreal rx = 300;
    const qreal ry = 390;
    const qreal feather = 56;
    // Hearts drift in the background, away from the ovals.
    for (int i = 0; i < 60; ++i) {
        const QPointF c(rng.range(40, size.width() - 40), rng.range(40, size.height() - 40));
        bool clear = true;
        for (const QPointF& o : centres) {
            const qreal dx = (c.x() - o.x()) / (rx + 80);
            const qreal dy = (c.y() - o.y()) / (ry + 80);
            clear = clear && dx * dx + dy * dy > 1.0;
        }
        if (clear)
            p.fillPath(HeartPath(c, rng.range(24, 60)), QColor(240, 90, 130, 40 + rng.below(80)));
    }
    for (const QPointF& c : centres) {
        // Subtracting the two ellipses leaves a gold band 8 px wide, between rx+32 and rx+40.
        QPainterPath ring = EllipsePath(c, rx + 40, ry + 40).subtracted(EllipsePath(c, rx + 32, ry + 32));
        DrawSoftShadow(p, ring, QPointF(3, 5), 5, QColor(120, 40, 60, 90));
        QLinearGradient gold(c - QPointF(rx, ry), c + QPointF(rx, ry));
        gold.setColorAt(0.0, QColor(250, 220, 130));
        gold.setColorAt(0.5, QColor(200, 150, 60));
        gold.setColorAt(1.0, QColor(250, 214, 120));
        p.fillPath(ring, gold);
        // The cream oval reaches rx+24, so the background shows in an 8 px gap between it and the
        // gold band.
        p.fillPath(EllipsePath(c, rx + 24, ry + 24), QColor(255, 246, 248));
        p.save();
        // The placeholder is clipped 0.6 × 56 = 33.6 px inside the hole's outline, to 266.4x356.4
        // half-axes.
        p.setClipPath(EllipsePath(c, rx - feather * 0.6, ry - feather * 0.6));
        PaintPlaceholder(p, QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry));
        p.restore();
    }
    // Each corner bouquet has its own seed. The top-left and bottom-right ones are larger, at
    // scale 1.3.
    DrawBouquet(p, QPointF(110, 110), 1.3, 115);
    DrawBouquet(p, QPointF(1890, 1290), 1.3, 117);
    DrawBouquet(p, QPointF(1900, 90), 0.8, 119);
    DrawBouquet(p, QPointF(100, 1300), 0.8, 121);

    const QPainterPath heart = HeartPath(QPointF(1000, 600), 130);
    DrawSoftShadow(p, heart, QPointF(4, 8), 10, QColor(120, 20, 50, 120));
    QRadialGradient red(QPointF(970, 560), 110);
    red.setColorAt(0.0, QColor(255, 120, 150));
    red.setColorAt(1.0, QColor(210, 30, 70));
    p.fillPath(heart, red);
    p.fillPath(HeartPath(QPointF(960, 720), 50), QColor(240, 90, 130, 180));
    p.fillPath(HeartPath(QPointF(1046, 470), 40), QColor(240, 90, 130, 150));

    const QPainterPath title = CentredText(QStringLiteral("Together"), MakeFont(kScript, 190), 1000, 1250);
    DrawSoftShadow(p, title, QPointF(3, 6), 6, QColor(120, 40, 60, 110));
    // The gradient spans y 1100 to 1260 and shades the script title, whose position is y 1250.
    QLinearGradient gold(0, 1100, 0, 1260);
    gold.setColorAt(0.0, QColor(240, 200, 100));
    gold.setColorAt(0.5, QColor(180, 120, 30));
    gold.setColorAt(1.0, QColor(230, 180, 80));
    p.fillPath(title, gold);
    p.fillPath(CentredText(QStringLiteral("FOREVER & ALWAYS"), MakeFont(kHeavy, 36, QFont::Bold, false, 140), 1000,
                           1330),
               QColor(190, 80, 110));
    p.end();

    // The holes match the ovals' radii exactly and carry the same 56 px feather used to shrink the
    // placeholder clip.
    for (const QPointF& c : centres) {
        Hole h;
        h.shape = EllipsePath(c, rx, ry);
        h.feather = feather;
        h.placeholder = false;
        scene.holes.push_back(h);
    }
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- film strip

TemplateArt DrawFilmStrip()
{
    const QSize size(2000, 1400);
    Scene scene;
    // The image has no alpha channel. The light-box gradient next fills every pixel.
    scene.picture = QImage(size, QImage::Format_RGB32);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A light box glowing from below.
    QRadialGradient box(QPointF(1000, 700), 1300);
    box.setColorAt(0.0, QColor(252, 252, 255));
    box.setColorAt(1.0, QColor(196, 204, 218));
    p.fillRect(scene.picture.rect(), box);
    // Faint 2 px grid lines are drawn every 100 px in both directions.
    for (int x = 0; x < size.width(); x += 100)
        p.fillRect(QRectF(x, 0, 2, size.height()), QColor(120, 130, 150, 30));
    for (int y = 0; y < size.height(); y += 100)
        p.fillRect(QRectF(0, y, size.width(), 2), QColor(120, 130, 150, 30));

    // The strip is 2400 px long on a 2000 px scene, so after the -7 degree tilt it runs off both
    // sides.
    const QSizeF strip(2400, 600);
    const QTransform place = Placement(QPointF(1000, 660), -7.0, strip);
    QPainterPath film = RectPath(QRectF(QPointF(0, 0), strip));
    QPainterPath sprockets;
    // The holes are 30x42 and 58 px apart. They sit 18 px from the top and bottom edges (600 − 60
    // = 540), and are cut out of the film so the light box shows through.
    for (qreal x = 20; x < strip.width(); x += 58) {
        sprockets.addRoundedRect(QRectF(x, 18, 30, 42), 6, 6);
        sprockets.addRoundedRect(QRectF(x, strip.height() - 60, 30, 42), 6, 6);
    }
    film = film.subtracted(sprockets);
    std::vector<QRectF> windows;
    for (int i = 0; i < 3; ++i)
        windows.emplace_back(270 + i * 630, 100, 600, 400);
    DrawSoftShadow(p, place.map(film), QPointF(10, 16), 16, QColor(0, 0, 0, 110));
    p.setTransform(place);
    QLinearGradient base(0, 0, 0, strip.height());
    base.setColorAt(0.0, QColor(52, 34, 22));
    base.setColorAt(0.5, QColor(30, 20, 14));
    base.setColorAt(1.0, QColor(52, 34, 22));
    p.fillPath(film, base);
    const QFont edge = MakeFont(kMono, 24, QFont::Bold);
    const QColor orange(236, 146, 46);
    // The four edge groups repeat every 630 px from x 230 and carry the numbers 11 to 14. One line
    // sits above the windows at y 88 and one below them at y 526.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 230 + i * 630;
        p.fillPath(LeftText(QStringLiteral("PICJESTER 400"), edge, x, 88), orange);
        p.fillPath(LeftText(QStringLiteral("\u25b6 %1").arg(11 + i), edge, x + 300, 88), orange);
        p.fillPath(LeftText(QStringLiteral("%1A").arg(11 + i), edge, x + 120, strip.height() - 74), orange);
    }
    // Each window is clipped to its rounded shape before the placeholder and the warm tint are
    // painted.
    for (const QRectF& w : windows) {
        const QPainterPath path = RoundedPath(w, 14);
        p.save();
        p.setClipPath(path);
        PaintPlaceholder(p, w);
        p.fillRect(w, QColor(255, 170, 60, 70));   // the warm cast the veil passes on
        p.restore();
    }
    // The loupe is drawn in plain scene coordinates, so the strip transform is dropped first.
    p.resetTransform();

    // A loupe on the light box.
    const QPointF loupe(1700, 1190);
    // The dark disc of radius 140 shows as a 32 px rim around the glass of radius 108. The label
    // sits 128 px below the centre.
    DrawSoftShadow(p, EllipsePath(loupe, 140, 140), QPointF(14, 18), 20, QColor(0, 0, 0, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(loupe, 140, 140);
    QRadialGradient glass(loupe - QPointF(30, 40), 130);
    glass.setColorAt(0.0, QColor(255, 255, 255));
    glass.setColorAt(1.0, QColor(200, 210, 225));
    p.setBrush(glass);
    p.drawEllipse(loupe, 108, 108);
    p.fillPath(CentredText(QStringLiteral("8\u00d7"), MakeFont(kHeavy, 34, QFont::Black), loupe.x(), loupe.y() + 128),
               QColor(200, 200, 200));
    p.end();

    // A grease-pencil ring marks the favourite frame; it crosses the photo's corners.
    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    // The mark is drawn in strip coordinates, around the middle window's centre at (1200,300).
    o.setTransform(place);
    QPainterPath mark;
    const QPointF c = windows[1].center();
    for (int i = 0; i <= 80; ++i) {
        // 81 points sweep 1.08 turns starting at -0.6 rad, so the two ends overlap like a
        // hand-drawn loop.
        const qreal a = i / 80.0 * 2 * M_PI * 1.08 - 0.6;
        // The radii wobble around 344 and 238, which keeps the ring outside the window's edges.
        // The corner at (300,200) gives (300/344)² + (200/238)² ≈ 1.47, more than 1, so the ring
        // passes inside the corners.
        const QPointF pt(c.x() + (344 + 6 * std::sin(i * 0.7)) * std::cos(a),
                         c.y() + (238 + 5 * std::cos(i * 0.9)) * std::sin(a));
        if (i == 0)
            mark.moveTo(pt);
        else
            mark.lineTo(pt);
    }
    o.setPen(QPen(QColor(230, 30, 40, 220), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    o.setBrush(Qt::NoBrush);
    o.drawPath(mark);
    o.end();

    // Each window hole reuses the rounded window path and the strip transform, with a 2 px feather
    // and a veil of 40.
    for (const QRectF& w : windows) {
        Hole h;
        h.shape = RoundedPath(w, 14);
        h.transform = place;
        h.feather = 2.0;
        h.veil = 40;
        h.placeholder = false;
        scene.holes.push_back(h);
    }
    return FinishTemplate(std::move(scene));
}

}  // namespace pj::contentgen
