// Novelty scenes: a magazine cover, a wanted poster, a television, a trading
// card, an astronaut's helmet and two postage stamps.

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

// Text with a soft dark shadow so it reads over any photo.
void ShadowedText(QPainter& p, const QPainterPath& text, const QBrush& fill, int shadowAlpha = 130,
                  qreal blur = 10.0, QPointF offset = QPointF(4, 6))
{
    // The shadow is painted before the fill so the fill covers the shadow wherever they overlap.
    // With the defaults it is black at alpha 130, blurred by 10 and pushed 4 right and 6 down.
    DrawSoftShadow(p, text, offset, blur, QColor(0, 0, 0, shadowAlpha));
    p.fillPath(text, fill);
}

// ---------------------------------------------------------------- magazine

void DrawBarcode(QPainter& p, const QRectF& box, std::uint32_t seed)
{
    // The whole box is painted white first, so the bars and digits stay readable over whatever
    // lies beneath.
    p.fillRect(box, Qt::white);
    Rng rng(seed);
    // The bar area is inset 18 on each side and 16 at the top, and 44 at the bottom to leave room
    // for the digit line. For the cover's 210 by 150 box at (1230, 1790), the bars run from x 1248
    // to 1422 and y 1806 to 1896.
    const QRectF bars = box.adjusted(18, 16, -18, -44);
    qreal x = bars.left();
    // The loop stops 6 short of the right edge rather than at it, so a bar that starts late still
    // lands within the area.
    while (x < bars.right() - 6) {
        const qreal w = 2.0 + rng.below(3) * 2.0;
        if (rng.chance(0.55))
            p.fillRect(QRectF(x, bars.top(), w, bars.height()), Qt::black);
        // The position advances by the width plus a 2-unit gap whether or not a bar was drawn, so
        // each skipped draw leaves a wider white space.
        x += w + 2.0;
    }
    p.setPen(Qt::black);
    p.setFont(MakeFont(kSans, 24));
    // The digits sit in a strip 36 tall starting 4 below the bars and spanning the full box width;
    // for the cover call that is y 1900 to 1936.
    p.drawText(QRectF(box.left(), bars.bottom() + 4, box.width(), 36), Qt::AlignCenter,
               QStringLiteral("0 42424 24242 7"));
}

}  // namespace

// Builds a portrait cover in which the photo fills the whole page and every word, badge and
// barcode is painted on the overlay above it.
TemplateArt DrawMagazineCover()
{
    const QSize size(1500, 2000);
    Scene scene;
    // The picture here is only a flat grey under the photo; nothing else is drawn on it.
    scene.picture = QImage(size, QImage::Format_RGB32);
    scene.picture.fill(QColor(200, 200, 196));
    scene.overlay = NewOverlay(size);
    // The one hole covers the whole 1500 by 2000 canvas and leaves feather, veil and placeholder
    // at their defaults.
    Hole cover;
    cover.shape = RectPath(QRectF(0, 0, size.width(), size.height()));
    scene.holes.push_back(cover);

    // This painter targets the overlay, not the picture, so everything it draws ends up in front
    // of the photo.
    QPainter p(&scene.overlay);
    p.setRenderHint(QPainter::Antialiasing);

    // Top line and masthead.
    p.fillPath(CentredText(QStringLiteral("THE FUN ISSUE  \u2022  No. 42  \u2022  SUMMER SPECIAL"),
                           MakeFont(kHeavy, 40, QFont::Bold, false, 112), 750, 92),
               QColor(255, 255, 255, 235));
    // Fitting to 1400 keeps the masthead within the 1500-wide page with about 50 to spare on each
    // side, centred on x 750.
    const QPainterPath masthead = CentredText(
        QStringLiteral("STARLIGHT"), FitFont(MakeFont(kHeavy, 330, QFont::Black), QStringLiteral("STARLIGHT"), 1400),
        750, 400);
    // The gradient runs vertically from y 140 to 400, the y passed for the masthead, so the
    // letters shade from pink at the top to orange at the bottom.
    QLinearGradient mastFill(0, 140, 0, 400);
    mastFill.setColorAt(0.0, QColor(255, 64, 129));
    mastFill.setColorAt(1.0, QColor(255, 140, 50));
    // The order is shadow, then a 10-wide white stroke, then the fill. The fill covers the inner
    // half of the stroke, so about 5 units of white outline remain outside the letters.
    DrawSoftShadow(p, masthead, QPointF(8, 12), 16, QColor(0, 0, 0, 120));
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(masthead);
    p.setPen(Qt::NoPen);
    p.fillPath(masthead, mastFill);
    // The tagline is built at the origin so its measured width can be used to right-align it.
    const QPainterPath tagline =
        LeftText(QStringLiteral("the magazine for true legends"), MakeFont(kSerif, 52, QFont::Normal, true), 0, 0);
    // Shifting by 1440 minus the bounding box's right edge puts the tagline's right end exactly at
    // x 1440, 60 in from the page edge.
    ShadowedText(p, tagline.translated(1440 - tagline.boundingRect().right(), 478), QColor(255, 255, 255));

    // Left column of cover lines, kept clear of the face in the middle.
    const QColor yellow(255, 226, 70);
    // This 70-unit margin is shared by the cover lines, the quiz band and the bottom headline, so
    // they line up in one column.
    const qreal left = 70;
    ShadowedText(p, LeftText(QStringLiteral("EXCLUSIVE!"), MakeFont(kHeavy, 86, QFont::Black), left, 660), yellow);
    ShadowedText(p, LeftText(QStringLiteral("Inside the"), MakeFont(kHeavy, 58, QFont::Bold), left, 735), Qt::white);
    ShadowedText(p, LeftText(QStringLiteral("fabulous life"), MakeFont(kHeavy, 58, QFont::Bold), left, 805), Qt::white);
    // A short pink rule, 150 by 10, separates the first cover line group from the second.
    p.fillRect(QRectF(left, 850, 150, 10), QColor(255, 64, 129));
    ShadowedText(p, LeftText(QStringLiteral("7 SECRETS"), MakeFont(kHeavy, 86, QFont::Black), left, 970), yellow);
    ShadowedText(p, LeftText(QStringLiteral("of a real"), MakeFont(kHeavy, 58, QFont::Bold), left, 1045), Qt::white);
    ShadowedText(p, LeftText(QStringLiteral("superstar"), MakeFont(kHeavy, 58, QFont::Bold), left, 1115), Qt::white);
    // The band's shadow is drawn before its fill, so only the offset edge of the shadow shows.
    const QRectF band(left, 1190, 380, 84);
    DrawSoftShadow(p, RectPath(band), QPointF(4, 6), 10, QColor(0, 0, 0, 110));
    p.fillRect(band, QColor(255, 64, 129));
    // The label is centred on the band's middle, at y band.bottom() - 20 = 1254.
    p.fillPath(CentredText(QStringLiteral("STYLE QUIZ"), MakeFont(kHeavy, 56, QFont::Black), band.center().x(),
                           band.bottom() - 20),
               Qt::white);
    ShadowedText(p, LeftText(QStringLiteral("Which snack"), MakeFont(kHeavy, 50, QFont::Bold), left, 1345), Qt::white);
    ShadowedText(p, LeftText(QStringLiteral("are you?"), MakeFont(kHeavy, 50, QFont::Bold), left, 1405), Qt::white);

    // Starburst on the right.
    {
        // save and restore bracket the translate and rotate, so drawing after the starburst is
        // back in plain page coordinates.
        p.save();
        // All starburst drawing below uses coordinates relative to (1255, 1180), tilted by 12
        // degrees; the text tilts along with the burst.
        const QPointF c(1255, 1180);
        p.translate(c);
        p.rotate(12);
        const QPainterPath burst = StarPath(QPointF(0, 0), 22, 185, 150);
        DrawSoftShadow(p, burst, QPointF(6, 8), 12, QColor(0, 0, 0, 120));
        // The gradient's centre sits up and left of the burst centre, and its radius of 220 is
        // larger than the burst's 185, so the burst looks lit from the upper left.
        QRadialGradient g(QPointF(-40, -50), 220);
        g.setColorAt(0.0, QColor(255, 245, 120));
        g.setColorAt(1.0, QColor(255, 200, 0));
        p.fillPath(burst, g);
        // The two labels sit at y 8 and 64 relative to the burst centre, one above the other
        // inside the burst.
        p.fillPath(CentredText(QStringLiteral("100%"), MakeFont(kHeavy, 88, QFont::Black), 0, 8),
                   QColor(220, 20, 90));
        p.fillPath(CentredText(QStringLiteral("AWESOME"), MakeFont(kHeavy, 44, QFont::Black), 0, 64),
                   QColor(40, 20, 60));
        p.restore();
    }

    // Bottom headline and barcode.
    const QPainterPath headline = LeftText(
        QStringLiteral("SUPERSTAR!"), FitFont(MakeFont(kHeavy, 190, QFont::Black), QStringLiteral("SUPERSTAR!"), 1080),
        left, 1790);
    // The headline is fitted to 1080 from x 70, so it ends by x 1150, short of the barcode at
    // 1230. It is then given the masthead's treatment: shadow, pink stroke, then white fill.
    DrawSoftShadow(p, headline, QPointF(6, 9), 14, QColor(0, 0, 0, 140));
    p.setPen(QPen(QColor(255, 64, 129), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(headline);
    p.setPen(Qt::NoPen);
    p.fillPath(headline, Qt::white);
    // This line uses a tighter, darker shadow than the default: alpha 230, blur 5, offset (2, 3).
    ShadowedText(p, LeftText(QStringLiteral("How one smile conquered the world"),
                             MakeFont(kSerif, 50, QFont::Bold, true), left + 4, 1870),
                 yellow, 230, 5, QPointF(2, 3));
    // The barcode box spans x 1230 to 1440 and y 1790 to 1940 in the bottom-right corner.
    DrawBarcode(p, QRectF(1230, 1790, 210, 150), 42);
    // The price is centred on x 1335, the barcode box's middle (1230 + 105), at y 1770, just above
    // the box's top at 1790.
    p.fillPath(CentredText(QStringLiteral("$4.99"), MakeFont(kHeavy, 44, QFont::Black), 1335, 1770), Qt::white);
    p.end();

    // The scene is moved into FinishTemplate, so it must not be used after this line.
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- wanted poster

TemplateArt DrawWantedPoster()
{
    // Landscape 2000 by 1500 canvas; the poster itself is drawn rotated in its own 1000 by 1360
    // coordinate space.
    const QSize size(2000, 1500);
    Scene scene;
    // The wooden wall is the bottom layer; the poster, glow and vignette are painted straight onto
    // it, and no overlay is ever created for this scene.
    scene.picture = WoodPlanks(size, QColor(170, 118, 72), QColor(92, 56, 30), 250, true, 7);
    const QSizeF poster(1000, 1360);
    // QTransform applies its steps to points in reverse order of the calls. Poster coordinates are
    // first shifted so the poster centre (500, 680) sits at the origin, then rotated by -2
    // degrees, then moved to the canvas centre (1000, 750).
    QTransform place;
    place.translate(1000, 750);
    place.rotate(-2.0);
    place.translate(-poster.width() / 2, -poster.height() / 2);

    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glow and vignette go onto the wall before the poster, so they light and darken the wall
    // but not the paper.
    DrawGlow(p, QPointF(1000, 600), 1100, QColor(255, 210, 150, 70));
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 190);

    // Ragged paper outline.
    Rng rng(11);
    // The rng seeded just above is used both for the ragged edge and for the stains further down.
    // Changing the number of steps here shifts every later draw and so moves the stains.
    QPainterPath sheet;
    {
        // Each side gets 60 segments, about 16.7 units apart along the 1000-wide edges and about
        // 22.7 along the 1360-tall ones, each nudged by a jag value.
        const int steps = 60;
        auto jag = [&] { return rng.range(-7, 7); };
        sheet.moveTo(0, 0);
        for (int i = 1; i <= steps; ++i)
            sheet.lineTo(poster.width() * i / steps, jag());
        for (int i = 1; i <= steps; ++i)
            sheet.lineTo(poster.width() + jag(), poster.height() * i / steps);
        for (int i = steps - 1; i >= 0; --i)
            sheet.lineTo(poster.width() * i / steps, poster.height() + jag());
        // The left edge stops before i = 0 because closeSubpath joins back to the starting point
        // (0, 0).
        for (int i = steps - 1; i > 0; --i)
            sheet.lineTo(jag(), poster.height() * i / steps);
        sheet.closeSubpath();
    }
    // The painter has no transform yet, so the outline is mapped through place by hand to put the
    // shadow in canvas coordinates.
    DrawSoftShadow(p, place.map(sheet), QPointF(14, 20), 26, QColor(0, 0, 0, 170));

    // The transform and clip are set in poster coordinates. The ragged clip stays in force for the
    // paper, burns, stains and text until clipping is turned off before the nails.
    p.setTransform(place);
    p.setClipPath(sheet);
    // The paper texture is exactly poster-sized and drawn at the poster's origin, and the clip
    // trims it to the ragged outline.
    const QImage paper = Paper(poster.toSize(), QColor(226, 204, 156), 28, 21);
    p.drawImage(0, 0, paper);
    // Burnt, darkened edges and a few stains.
    for (int side = 0; side < 4; ++side) {
        // Each pass fills the whole poster, but the gradient fades to transparent 90 units in from
        // one edge. Because the gradient pads beyond its end stop, the rest of the poster is
        // untouched. The corners receive two passes and come out darkest.
        QLinearGradient g;
        const qreal depth = 90;
        switch (side) {
        case 0: g = QLinearGradient(0, 0, 0, depth); break;
        case 1: g = QLinearGradient(0, poster.height(), 0, poster.height() - depth); break;
        case 2: g = QLinearGradient(0, 0, depth, 0); break;
        default: g = QLinearGradient(poster.width(), 0, poster.width() - depth, 0); break;
        }
        g.setColorAt(0.0, QColor(90, 50, 15, 150));
        g.setColorAt(1.0, QColor(90, 50, 15, 0));
        p.fillRect(QRectF(QPointF(0, 0), poster), g);
    }
    for (int i = 0; i < 6; ++i) {
        // The stains keep their centres at least 80 units from every edge.
        const QPointF c(rng.range(80, poster.width() - 80), rng.range(80, poster.height() - 80));
        DrawGlow(p, c, rng.range(60, 160), QColor(120, 80, 30, 40));
    }

    const QColor ink(58, 36, 20);
    // WANTED is fitted to 880 units and centred on x 500, the poster's middle.
    p.fillPath(CentredText(QStringLiteral("WANTED"),
                           FitFont(MakeFont(kSlab, 250, QFont::Bold, false, 108), QStringLiteral("WANTED"), 880), 500,
                           245),
               ink);
    // A thick and a thin rule, both 860 wide from x 70 to 930, sit under the title.
    p.fillRect(QRectF(70, 272, 860, 8), ink);
    p.fillRect(QRectF(70, 288, 860, 3), ink);
    p.fillPath(CentredText(QStringLiteral("DEAD OR ALIVE"), MakeFont(kSerif, 62, QFont::Bold, false, 118), 500, 362),
               ink);
    // The photo rectangle is centred horizontally on the poster (190 + 620 / 2 = 500). The same
    // rectangle becomes the hole below.
    const QRectF photo(190, 395, 620, 575);
    // The frames are outlined 14 and 24 units outside the photo with no brush, so the photo area
    // itself stays plain paper.
    p.setPen(QPen(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRect(photo.adjusted(-14, -14, 14, 14));
    p.setPen(QPen(ink, 2));
    p.drawRect(photo.adjusted(-24, -24, 24, 24));
    p.setPen(Qt::NoPen);
    p.fillPath(CentredText(QStringLiteral("FOR BEING FAR TOO AWESOME"), MakeFont(kSerif, 48, QFont::Bold, false, 104),
                           500, 1062),
               ink);
    p.fillPath(CentredText(QStringLiteral("REWARD"), MakeFont(kSlab, 128, QFont::Bold, false, 112), 500, 1190), ink);
    p.fillPath(CentredText(QStringLiteral("$ 10,000"), MakeFont(kSlab, 112, QFont::Bold), 500, 1310), ink);
    // The two stars at x 150 and 850 flank the reward text symmetrically about x 500.
    for (qreal x : {150.0, 850.0})
        p.fillPath(StarPath(QPointF(x, 1150), 5, 34, 14), ink);

    // Nails.
    p.setClipping(false);
    // The poster transform is still set, so the nails turn with the poster; they sit 40 in from
    // each corner.
    for (const QPointF& nail : {QPointF(40, 40), QPointF(poster.width() - 40, 40), QPointF(40, poster.height() - 40),
                                QPointF(poster.width() - 40, poster.height() - 40)}) {
        DrawSoftShadow(p, EllipsePath(nail, 15, 15), QPointF(4, 6), 5, QColor(0, 0, 0, 160));
        // The gradient's highlight is offset 5 up and left of the nail centre, giving a domed
        // head. The pen is still NoPen from earlier, so the heads have no outline.
        QRadialGradient g(nail - QPointF(5, 5), 18);
        g.setColorAt(0.0, QColor(220, 220, 215));
        g.setColorAt(1.0, QColor(70, 66, 60));
        p.setBrush(g);
        p.drawEllipse(nail, 15, 15);
    }
    p.end();

    // The hole uses the photo rectangle in poster coordinates, and place carries it onto the
    // rotated poster.
    Hole hole;
    hole.shape = RectPath(photo);
    hole.transform = place;
    hole.feather = 2.0;
    hole.veil = 60;            // the paper shows through: the photo looks printed on it
    hole.placeholder = false;
    scene.holes.push_back(hole);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- television

namespace {

// A picture tube's face: a rounded rectangle with gently bulging sides.
QPainterPath TubePath(const QRectF& r, qreal radius, qreal bulge)
{
    // Each side is a quadratic curve whose control point is pushed bulge outward from the side's
    // midpoint, and each corner is a quadratic curve with the rectangle's corner as its control
    // point. A quadratic's midpoint moves half as far as its control point, so with bulge 18 each
    // side bows out by 9.
    QPainterPath p;
    p.moveTo(r.left() + radius, r.top());
    p.quadTo(r.center().x(), r.top() - bulge, r.right() - radius, r.top());
    p.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    p.quadTo(r.right() + bulge, r.center().y(), r.right(), r.bottom() - radius);
    p.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
    p.quadTo(r.center().x(), r.bottom() + bulge, r.left() + radius, r.bottom());
    p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    p.quadTo(r.left() - bulge, r.center().y(), r.left(), r.top() + radius);
    p.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    p.closeSubpath();
    return p;
}

// Draws a ridged control knob: a shadowed disc, a shaded cap, and a pointer line at angleDeg. It
// leaves the pen at NoPen and the brush set to the cap gradient.
void DrawKnob(QPainter& p, QPointF c, qreal r, qreal angleDeg)
{
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    DrawSoftShadow(p, disc, QPointF(4, 8), 8, QColor(0, 0, 0, 150));
    // The 25 stops from 0 to 1 alternate dark and light. Stops 0 and 24 are both even, so the
    // colour matches across the seam where the angle wraps around.
    QConicalGradient ridges(c, 0);
    for (int i = 0; i <= 24; ++i)
        ridges.setColorAt(i / 24.0, (i % 2 == 0) ? QColor(60, 58, 55) : QColor(95, 92, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(ridges);
    p.drawPath(disc);
    // The cap covers 72% of the radius and its highlight is shifted up and left, so the ridges
    // show only as an outer ring.
    QRadialGradient cap(c - QPointF(r * 0.25, r * 0.3), r * 0.8);
    cap.setColorAt(0.0, QColor(230, 228, 220));
    cap.setColorAt(1.0, QColor(120, 118, 112));
    p.setBrush(cap);
    p.drawEllipse(c, r * 0.72, r * 0.72);
    // Qt's y axis points down, so angles turn clockwise on screen. -60 points up and right, and 20
    // points slightly below horizontal to the right.
    const qreal a = angleDeg * M_PI / 180.0;
    p.setPen(QPen(QColor(40, 38, 36), 7, Qt::SolidLine, Qt::RoundCap));
    // The pointer runs to 62% of the radius, inside the cap's 72%.
    p.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * r * 0.62);
    p.setPen(Qt::NoPen);
}

void DrawPottedPlant(QPainter& p, QPointF base, qreal scale, std::uint32_t seed)
{
    Rng rng(seed);
    // The 15 leaves fan upward; each angle is -90 plus a draw from range(-62, 62).
    for (int i = 0; i < 15; ++i) {
        const qreal angle = -90 + rng.range(-62, 62);
        const qreal length = scale * rng.range(220, 400);
        p.save();
        // The leaves pivot at 150 × scale above the base, below the pot's top edge at 170 × scale.
        // The pot is drawn afterwards and hides the leaf bases.
        p.translate(base + QPointF(0, -scale * 150));
        // Adding 90 turns an angle of -90 into no rotation, so a leaf drawn along negative y
        // points straight up.
        p.rotate(angle + 90);
        QPainterPath leaf;
        leaf.moveTo(0, 0);
        // Two mirrored cubic curves make a leaf shape that is widest about a third of the way up
        // and meets at the tip.
        leaf.cubicTo(scale * 60, -length * 0.3, scale * 50, -length * 0.8, 0, -length);
        leaf.cubicTo(-scale * 50, -length * 0.8, -scale * 60, -length * 0.3, 0, 0);
        QLinearGradient g(-scale * 40, 0, scale * 40, 0);
        // The leaf colour comes from an HSL hue starting at 100 plus a random offset, with random
        // saturation and lightness. This gives varied greens, shaded darker on one side and
        // lighter on the other.
        const QColor leafColor = QColor::fromHsl(100 + rng.below(30), 120 + rng.below(60), 70 + rng.below(40));
        g.setColorAt(0.0, leafColor.darker(130));
        g.setColorAt(1.0, leafColor.lighter(120));
        p.fillPath(leaf, g);
        p.setPen(QPen(leafColor.darker(160), 3));
        p.drawLine(QPointF(0, 0), QPointF(0, -length * 0.92));
        p.setPen(Qt::NoPen);
        p.restore();
    }
    QPainterPath pot;
    // The pot is a trapezoid 220 × scale wide at the top and 160 × scale at the bottom. With the
    // television's scale of 1.25 and base (230, 1330), the top edge is 275 wide at y 1117.5.
    pot.moveTo(base.x() - scale * 110, base.y() - scale * 170);
    pot.lineTo(base.x() + scale * 110, base.y() - scale * 170);
    pot.lineTo(base.x() + scale * 80, base.y());
    pot.lineTo(base.x() - scale * 80, base.y());
    pot.closeSubpath();
    DrawSoftShadow(p, pot, QPointF(12, 6), 14, QColor(0, 0, 0, 110));
    QLinearGradient g(base.x() - scale * 110, 0, base.x() + scale * 110, 0);
    g.setColorAt(0.0, QColor(150, 70, 40));
    g.setColorAt(0.4, QColor(214, 112, 66));
    g.setColorAt(1.0, QColor(120, 54, 30));
    p.fillPath(pot, g);
    // The rim is 236 × scale wide, 8 × scale wider than the pot on each side, and 40 × scale tall.
    p.fillRect(QRectF(base.x() - scale * 118, base.y() - scale * 190, scale * 236, scale * 40), QColor(190, 92, 54));
}

}  // namespace

TemplateArt DrawRetroTelevision()
{
    const QSize size(2000, 1500);
    Scene scene;
    // Wallpaper: warm stripes over plaster, then a wooden floor.
    scene.picture = Plaster(size, QColor(226, 176, 92), 31);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Every 120 units across there is a 56-wide light stripe and, 76 units in, an 8-wide dark
    // line. Both stop at y 1240, where the floor begins.
    for (int x = 0; x < size.width(); x += 120) {
        p.fillRect(QRectF(x, 0, 56, 1240), QColor(255, 236, 190, 55));
        p.fillRect(QRectF(x + 76, 0, 8, 1240), QColor(160, 90, 30, 50));
    }
    // The floor image is 280 tall and placed at y 1240, so it reaches 1520; the last 20 rows fall
    // off the 1500-tall canvas.
    const QImage floor = WoodPlanks(QSize(size.width(), 280), QColor(160, 100, 60), QColor(95, 55, 30), 70, false, 33);
    p.drawImage(0, 1240, floor);
    // A skirting board from y 1190 to 1242 overlaps the floor's top edge, and a thin shadow line
    // from 1238 to 1244 sits at the joint.
    p.fillRect(QRectF(0, 1190, size.width(), 52), QColor(245, 236, 220));
    p.fillRect(QRectF(0, 1238, size.width(), 6), QColor(0, 0, 0, 70));
    DrawGlow(p, QPointF(1000, 500), 1000, QColor(255, 230, 180, 60));
    // The plant stands at x 230, left of the cabinet, which starts at x 420.
    DrawPottedPlant(p, QPointF(230, 1330), 1.25, 5);
    // The vignette is applied before the cabinet is drawn, so it darkens the room but not the
    // television.
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 170);

    // Cabinet on legs.
    const QRectF cabinet(420, 280, 1160, 830);
    // The legs run from 10 above the cabinet bottom (y 1100) down to y 1340. The left leg at x 520
    // splays left and the right leg at 1480 splays right. They are drawn before the cabinet, so
    // the cabinet hides their tops.
    for (qreal x : {520.0, 1480.0}) {
        QPainterPath leg;
        leg.moveTo(x - 16, cabinet.bottom() - 10);
        leg.lineTo(x + 16, cabinet.bottom() - 10);
        leg.lineTo(x + (x < 1000 ? -14 : 26), 1340);
        leg.lineTo(x + (x < 1000 ? -30 : 10), 1340);
        leg.closeSubpath();
        p.fillPath(leg, QColor(60, 36, 20));
    }
    const QPainterPath cabinetPath = RoundedPath(cabinet, 70);
    DrawSoftShadow(p, cabinetPath, QPointF(24, 34), 36, QColor(0, 0, 0, 150));
    p.save();
    // The wood and the sheen are both clipped to the rounded cabinet; the restore removes the clip
    // before the highlight edge is stroked.
    p.setClipPath(cabinetPath);
    p.drawImage(cabinet.topLeft(),
                WoodPlanks(cabinet.size().toSize(), QColor(176, 104, 50), QColor(104, 52, 22), 2000, false, 35));
    QLinearGradient sheen(0, cabinet.top(), 0, cabinet.bottom());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 60));
    sheen.setColorAt(0.2, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.0, QColor(0, 0, 0, 70));
    p.fillRect(cabinet, sheen);
    p.restore();
    p.setPen(QPen(QColor(255, 220, 180, 90), 4));
    p.setBrush(Qt::NoBrush);
    // Insetting by 6 and shrinking the corner radius from 70 to 64 keeps the highlight line
    // concentric with the cabinet's corners.
    p.drawPath(RoundedPath(cabinet.adjusted(6, 6, -6, -6), 64));
    p.setPen(Qt::NoPen);

    // Antenna.
    const QPointF antennaBase(1000, cabinet.top() + 4);
    // The two rods are drawn before the dome, so the dome covers the point where they meet.
    p.setPen(QPen(QColor(190, 190, 195), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(antennaBase, QPointF(720, 30));
    p.drawLine(antennaBase, QPointF(1300, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 205));
    p.drawEllipse(QPointF(720, 30), 14, 14);
    p.drawEllipse(QPointF(1300, 50), 14, 14);
    p.setBrush(QColor(50, 46, 44));
    // Qt gives chord angles in sixteenths of a degree, so 0 to 180 × 16 is the upper half of the
    // 160 by 140 ellipse. This makes a dome sitting on the cabinet's top edge.
    p.drawChord(QRectF(920, cabinet.top() - 70, 160, 140), 0, 180 * 16);

    // Bezel and tube.
    const QRectF bezel(480, 340, 800, 710);
    // The bezel spans x 480 to 1280, leaving space on the right for the control panel from 1310.
    QLinearGradient bezelFill(0, bezel.top(), 0, bezel.bottom());
    bezelFill.setColorAt(0.0, QColor(205, 200, 190));
    bezelFill.setColorAt(1.0, QColor(140, 135, 128));
    p.fillPath(RoundedPath(bezel, 60), bezelFill);
    p.fillPath(RoundedPath(bezel.adjusted(22, 22, -22, -22), 50), QColor(30, 30, 32));
    // The tube is inset 46 from the bezel: x 528 to 1232 and y 386 to 1004, so 704 by 618.
    const QRectF tube(bezel.adjusted(46, 46, -46, -46));
    const QPainterPath screen = TubePath(tube, 80, 18);

    // Under the photo: the grey stand-in, scan lines and a glare that the
    // veil lets through faintly.
    p.save();
    // The scan lines and glare reach 20 past the tube on every side, which covers the sides bowing
    // outward by up to 9.
    p.setClipPath(screen);
    PaintPlaceholder(p, screen.boundingRect());
    for (qreal y = tube.top() - 20; y < tube.bottom() + 20; y += 5)
        p.fillRect(QRectF(tube.left() - 20, y, tube.width() + 40, 2), QColor(0, 0, 0, 90));
    // The glare is centred at 30% across and 22% down the tube, with a radius of 60% of its width.
    QRadialGradient glare(tube.topLeft() + QPointF(tube.width() * 0.3, tube.height() * 0.22), tube.width() * 0.6);
    glare.setColorAt(0.0, QColor(255, 255, 255, 200));
    glare.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(tube.adjusted(-20, -20, 20, 20), glare);
    p.restore();

    // Control panel.
    const QRectF panel(1310, 360, 220, 690);
    // The panel sits between the bezel's right edge at 1280 and the cabinet's right edge at 1580.
    p.fillPath(RoundedPath(panel, 30), QColor(42, 30, 22, 200));
    DrawKnob(p, QPointF(panel.center().x(), 470), 70, -60);
    DrawKnob(p, QPointF(panel.center().x(), 650), 56, 20);
    // Nine slots spaced 26 apart start at y 770; the last ends at y 990.
    for (int i = 0; i < 9; ++i)
        p.fillPath(RoundedPath(QRectF(panel.left() + 36, 770 + i * 26, panel.width() - 72, 12), 6),
                   QColor(15, 10, 8, 200));
    // The label is centred on the panel at y 1020, below the slots.
    p.fillPath(CentredText(QStringLiteral("Picjester"), MakeFont(kScript, 52), panel.center().x(), 1020),
               QColor(236, 220, 190));
    p.end();

    // Over the photo: on-screen graphics and the tube's dark rim.
    scene.overlay = NewOverlay(size);
    // This second painter draws onto the overlay, which sits in front of the photo. Its clip keeps
    // every graphic inside the curved screen.
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    o.setClipPath(screen);
    // A zero offset makes the inner shadow even all round, darkening the tube's rim.
    DrawInnerShadow(o, screen, QPointF(0, 0), 26, QColor(0, 0, 0, 200));
    // The badge sits 44 in and 40 down from the tube's top-left corner, at (572, 426). Its dot is
    // 28 in from the badge's left edge and the word starts 48 in.
    const QRectF live(tube.left() + 44, tube.top() + 40, 150, 58);
    o.fillPath(RoundedPath(live, 10), QColor(222, 30, 40));
    o.setBrush(Qt::white);
    o.drawEllipse(QPointF(live.left() + 28, live.center().y()), 10, 10);
    o.fillPath(LeftText(QStringLiteral("LIVE"), MakeFont(kHeavy, 40, QFont::Black), live.left() + 48, live.bottom() - 14),
               Qt::white);
    // The channel text starts 170 left of the tube's right edge, with a small, tight shadow.
    ShadowedText(o, LeftText(QStringLiteral("CH 7"), MakeFont(kMono, 46, QFont::Bold),
                             tube.right() - 170, tube.top() + 88),
                 QColor(120, 255, 120), 160, 6, QPointF(3, 3));
    // The lower third sits low, clear of a centred face's mouth.
    const QRectF red(tube.left() + 30, tube.bottom() - 168, 400, 52);
    // The red bar runs from y 836 to 888 and the white bar from 888 to 954, leaving 50 above the
    // tube's bottom at 1004.
    const QRectF white(tube.left() + 30, red.bottom(), tube.width() - 60, 66);
    // The two bars are united so they cast one shadow, without a darker overlap where they meet.
    DrawSoftShadow(o, RectPath(red).united(RectPath(white)), QPointF(0, 6), 10, QColor(0, 0, 0, 140));
    o.fillRect(red, QColor(212, 24, 36));
    o.fillPath(LeftText(QStringLiteral("BREAKING NEWS"), MakeFont(kHeavy, 40, QFont::Black, false, 106),
                        red.left() + 20, red.bottom() - 14),
               Qt::white);
    o.fillRect(white, QColor(250, 250, 248));
    // Fitting to white.width() - 40 = 604 leaves 20 units of margin on each side of the headline.
    o.fillPath(LeftText(QStringLiteral("LOCAL HERO SAVES THE DAY"),
                        FitFont(MakeFont(kHeavy, 48, QFont::Black), QStringLiteral("LOCAL HERO SAVES THE DAY"),
                                white.width() - 40),
                        white.left() + 20, white.bottom() - 20),
               QColor(20, 24, 40));
    o.end();

    Hole hole;
    // The screen path is already in canvas coordinates, so the hole needs no transform.
    hole.shape = screen;
    hole.feather = 6.0;
    hole.veil = 34;
    hole.placeholder = false;
    scene.holes.push_back(hole);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- trading card

namespace {

// Paints a soft glow 1.6 times r around a bright star shape built from StarPath.
void DrawSparkle(QPainter& p, QPointF c, qreal r)
{
    DrawGlow(p, c, r * 1.6, QColor(255, 255, 230, 120));
    p.fillPath(StarPath(c, 4, r, r * 0.16, 0), QColor(255, 255, 245, 230));
}

void DrawEnergyIcon(QPainter& p, QPointF c, qreal r)
{
    // The highlight is offset up and left by 0.3 r. The outline width scales with r at 8%, so the
    // icon looks the same at any size.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
    g.setColorAt(0.0, QColor(255, 248, 150));
    g.setColorAt(1.0, QColor(240, 170, 0));
    p.setPen(QPen(QColor(90, 60, 0), r * 0.08));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    // The bolt's points stay within about 0.78 r of the centre, so the bolt fits inside the circle
    // of radius r.
    QPainterPath bolt;
    bolt.moveTo(c + QPointF(r * 0.15, -r * 0.75));
    bolt.lineTo(c + QPointF(-r * 0.45, r * 0.1));
    bolt.lineTo(c + QPointF(-r * 0.02, r * 0.1));
    bolt.lineTo(c + QPointF(-r * 0.2, r * 0.75));
    bolt.lineTo(c + QPointF(r * 0.45, -r * 0.12));
    bolt.lineTo(c + QPointF(r * 0.02, -r * 0.12));
    bolt.closeSubpath();
    p.fillPath(bolt, QColor(60, 40, 20));
}

// Alternating light and dark stops give a banded metallic look along the line from "from" to "to",
// which are in the caller's current coordinates.
QLinearGradient Gold(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(250, 222, 120));
    g.setColorAt(0.3, QColor(196, 146, 44));
    g.setColorAt(0.55, QColor(255, 236, 150));
    g.setColorAt(0.8, QColor(180, 128, 36));
    g.setColorAt(1.0, QColor(240, 206, 110));
    return g;
}

QLinearGradient Silver(QPointF from, QPointF to)
{
    // Like Gold but with grey stops: light, dark, light again, then darkest at the far end.
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(245, 245, 250));
    g.setColorAt(0.45, QColor(160, 165, 175));
    g.setColorAt(0.6, QColor(230, 232, 238));
    g.setColorAt(1.0, QColor(130, 134, 142));
    return g;
}

// Draws one attack row at vertical position top, in whatever transform the caller has set (card
// coordinates on the trading card).
void DrawAttack(QPainter& p, qreal top, int icons, const QString& name, const QString& damage, const QString& text)
{
    // The icons are 62 apart from x 130 with radius 28, so three of them end at x 282, before the
    // name at 320.
    for (int i = 0; i < icons; ++i)
        DrawEnergyIcon(p, QPointF(130 + i * 62, top + 46), 28);
    p.fillPath(LeftText(name, MakeFont(kHeavy, 62, QFont::Black), 320, top + 68), QColor(255, 255, 255));
    // The damage text is built at the origin and then shifted so its bounding box's right edge
    // sits at x 1060.
    const QPainterPath dmg = LeftText(damage, MakeFont(kHeavy, 70, QFont::Black), 0, 0);
    p.fillPath(dmg.translated(1060 - dmg.boundingRect().right(), top + 70), QColor(255, 236, 120));
    p.fillPath(LeftText(text, MakeFont(kHeavy, 32, QFont::Normal, true), 110, top + 118), QColor(235, 235, 255));
}

}  // namespace

// Builds a tilted collector's card. The picture layer holds the background and all card art in
// card coordinates through place. The overlay adds an inner shadow and a sheen clipped to the
// picture window, and the hole is that window, carried onto the tilted card by the same transform.
TemplateArt DrawTradingCard()
{
    const QSize size(1500, 2000);
    Scene scene;
    scene.picture = Weave(size, QColor(30, 44, 78), 5, 41);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glow and vignette are painted on the weave before the card, so they affect only the
    // background.
    DrawGlow(p, QPointF(750, 900), 1000, QColor(120, 160, 255, 60));
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 200);

    const QSizeF card(1160, 1620);
    // Card coordinates span 1160 by 1620. They are centred on the canvas point (750, 1000) and
    // tilted 2 degrees, with the same reversed call order as the poster.
    QTransform place;
    place.translate(750, 1000);
    place.rotate(2.0);
    place.translate(-card.width() / 2, -card.height() / 2);
    const QPainterPath outline = RoundedPath(QRectF(QPointF(0, 0), card), 56);
    // The painter has no transform yet, so the shadow is placed by mapping the outline through
    // place by hand.
    DrawSoftShadow(p, place.map(outline), QPointF(18, 26), 30, QColor(0, 0, 0, 190));

    p.setTransform(place);
    // The gold fills the whole rounded card. The body inset by 40 then covers all but a 40-wide
    // gold border, with its corner radius reduced from 56 to 30.
    p.fillPath(outline, Gold(QPointF(0, 0), QPointF(card.width(), card.height())));
    const QRectF body(40, 40, card.width() - 80, card.height() - 80);
    const QPainterPath bodyPath = RoundedPath(body, 30);
    QLinearGradient bodyFill(0, body.top(), 0, body.bottom());
    bodyFill.setColorAt(0.0, QColor(50, 120, 220));
    bodyFill.setColorAt(1.0, QColor(110, 50, 190));
    p.fillPath(bodyPath, bodyFill);
    {
        // Holographic foil: a faint rainbow and glitter.
        p.save();
        // The foil and glitter are clipped to the body, so they never touch the gold border.
        p.setClipPath(bodyPath);
        // Six stops at i / 5 (0, 0.2, … 1.0) each have alpha 55. The first and last are both red,
        // so there is no visible seam where the conical gradient wraps around.
        QConicalGradient foil(body.center(), 30);
        const QColor hues[] = {QColor(255, 80, 80), QColor(255, 220, 60), QColor(80, 255, 120),
                               QColor(60, 200, 255), QColor(200, 90, 255), QColor(255, 80, 80)};
        for (int i = 0; i < 6; ++i) {
            QColor h = hues[i];
            h.setAlpha(55);
            foil.setColorAt(i / 5.0, h);
        }
        p.fillRect(body, foil);
        // This rng is local to the block and is separate from the one used for the sparkles below.
        Rng rng(43);
        for (int i = 0; i < 260; ++i)
            p.fillRect(QRectF(rng.range(body.left(), body.right()), rng.range(body.top(), body.bottom()), 3, 3),
                       QColor(255, 255, 255, 60 + rng.below(120)));
        p.restore();
    }

    // Name bar.
    p.fillPath(LeftText(QStringLiteral("SUPER STAR"), MakeFont(kHeavy, 84, QFont::Black), 90, 150), Qt::white);
    // The name, HP label and HP value share a y of 150. The energy icon at x 1045 with radius 42
    // ends at 1087, inside the body's right edge at 1120.
    p.fillPath(LeftText(QStringLiteral("HP"), MakeFont(kHeavy, 36, QFont::Black), 790, 150), QColor(255, 80, 80));
    p.fillPath(LeftText(QStringLiteral("999"), MakeFont(kHeavy, 76, QFont::Black), 845, 150), Qt::white);
    DrawEnergyIcon(p, QPointF(1045, 122), 42);

    // Picture window with a silver frame.
    const QRectF window(90, 190, 980, 700);
    // The window spans x 90 to 1070, centred on the card's middle at 580. The silver frame shows
    // 18 units around it. The photo covers the window, so only a 4-unit dark line remains inside
    // the silver.
    p.fillRect(window.adjusted(-18, -18, 18, 18), Silver(window.topLeft(), window.bottomRight()));
    p.fillRect(window.adjusted(-4, -4, 4, 4), QColor(40, 40, 48));

    const QRectF info(110, 912, 940, 56);
    // A corner radius of 28 on a pill 56 tall makes both ends fully round.
    p.fillPath(RoundedPath(info, 28), Silver(info.topLeft(), info.bottomRight()));
    p.fillPath(CentredText(QStringLiteral("Legendary Friend  \u2022  Height: just right  \u2022  Weight: pure joy"),
                           MakeFont(kHeavy, 30, QFont::Bold, true), info.center().x(), info.bottom() - 17),
               QColor(40, 40, 60));

    // The two attacks start at y 990 and 1160, with a faint rule at 1140 between them.
    DrawAttack(p, 990, 2, QStringLiteral("Mega Smile"), QStringLiteral("120"),
               QStringLiteral("Everyone nearby grins for the rest of the day."));
    p.fillRect(QRectF(110, 1140, 940, 3), QColor(255, 255, 255, 120));
    DrawAttack(p, 1160, 3, QStringLiteral("Giggle Storm"), QStringLiteral("80"),
               QStringLiteral("Flip a coin. If heads, the whole room laughs."));

    // One font is shared by the three stats on the row at y 1350: one left-aligned at 110, one
    // centred at 630, and one left-aligned at 900.
    const QFont small = MakeFont(kHeavy, 30, QFont::Bold);
    p.fillPath(LeftText(QStringLiteral("weakness: Mondays \u00d72"), small, 110, 1350), QColor(255, 255, 255, 220));
    p.fillPath(CentredText(QStringLiteral("resistance: grumpiness \u221230"), small, 630, 1350),
               QColor(255, 255, 255, 220));
    p.fillPath(LeftText(QStringLiteral("retreat \u25cf\u25cf"), small, 900, 1350), QColor(255, 255, 255, 220));
    const QRectF flavour(110, 1380, 940, 120);
    // The flavour box is filled faintly and then outlined in pale gold with the same rounded path.
    // Its two text lines sit 50 and 96 below its top.
    p.fillPath(RoundedPath(flavour, 16), QColor(255, 255, 255, 50));
    p.setPen(QPen(QColor(255, 236, 150), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(RoundedPath(flavour, 16));
    p.setPen(Qt::NoPen);
    const QFont flavourFont = MakeFont(kSerif, 34, QFont::Normal, true);
    p.fillPath(CentredText(QStringLiteral("Known across the land for a smile that lights up"), flavourFont,
                           flavour.center().x(), flavour.top() + 50),
               Qt::white);
    p.fillPath(CentredText(QStringLiteral("any room. Appears wherever cake is served."), flavourFont,
                           flavour.center().x(), flavour.top() + 96),
               Qt::white);
    p.fillPath(LeftText(QStringLiteral("Illus. Picjester Studio"), MakeFont(kHeavy, 26, QFont::Bold, true), 110, 1550),
               QColor(255, 255, 255, 200));
    p.fillPath(LeftText(QStringLiteral("\u2605 001/100"), MakeFont(kHeavy, 28, QFont::Black), 900, 1550),
               QColor(255, 236, 150));
    // The transform is cleared so the sparkles use canvas coordinates. Several of them, such as
    // (1380, 360), lie outside the card on the background.
    p.resetTransform();
    Rng rng(47);
    for (const QPointF& c : {QPointF(150, 230), QPointF(1380, 360), QPointF(110, 1500), QPointF(1400, 1830),
                             QPointF(1330, 150), QPointF(90, 1880)})
        DrawSparkle(p, c, rng.range(26, 48));
    p.end();

    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    // The overlay uses the same place transform, so the window path and sheen line up with the
    // tilted window painted in the picture.
    o.setTransform(place);
    const QPainterPath windowPath = RectPath(window);
    o.setClipPath(windowPath);
    DrawInnerShadow(o, windowPath, QPointF(6, 8), 14, QColor(0, 0, 0, 170));
    // A holographic sheen that sweeps across the picture.
    QLinearGradient sheen(window.topLeft(), window.bottomRight());
    // The sheen is transparent before 30% and after 62% of the diagonal, with a white peak at 46%
    // between pink and blue stops, so only a diagonal band shows.
    sheen.setColorAt(0.30, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.40, QColor(255, 120, 220, 34));
    sheen.setColorAt(0.46, QColor(255, 255, 255, 60));
    sheen.setColorAt(0.52, QColor(120, 220, 255, 34));
    sheen.setColorAt(0.62, QColor(255, 255, 255, 0));
    o.fillRect(window, sheen);
    o.end();

    Hole hole;
    // Only the shape and transform are set; feather, veil and placeholder keep their defaults.
    hole.shape = windowPath;
    hole.transform = place;
    scene.holes.push_back(hole);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- astronaut

TemplateArt DrawSpaceHelmet()
{
    const QSize size(2000, 1500);
    Scene scene;
    scene.picture = QImage(size, QImage::Format_RGB32);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(8, 10, 36));
    sky.setColorAt(1.0, QColor(34, 12, 52));
    // The picture is created uninitialised, and this gradient fill is what first gives every pixel
    // a value.
    p.fillRect(scene.picture.rect(), sky);
    {
        p.save();
        // Screen mode can only lighten, and the stops keep the lower part of each noise range
        // black, which adds nothing in Screen mode. Only the upper values tint the sky, giving
        // patchy pink and blue haze.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.drawImage(0, 0, Colorize(NoiseImage(size, 700, 6, 51), {{0.0, QColor(0, 0, 0)},
                                                                 {0.55, QColor(0, 0, 0)},
                                                                 {0.8, QColor(110, 40, 140)},
                                                                 {1.0, QColor(230, 110, 170)}}));
        p.drawImage(0, 0, Colorize(NoiseImage(size, 500, 6, 52), {{0.0, QColor(0, 0, 0)},
                                                                 {0.6, QColor(0, 0, 0)},
                                                                 {1.0, QColor(40, 110, 200)}}));
        p.restore();
    }
    // This one rng drives both the stars and the sparkles, so adding stars changes where the
    // sparkles fall.
    Rng rng(53);
    for (int i = 0; i < 700; ++i) {
        const QPointF c(rng.range(0, size.width()), rng.range(0, size.height()));
        // Multiplying two unit draws favours small products, so most stars are near the minimum
        // 0.6 and only a few approach 3.2.
        const qreal r = 0.6 + rng.unit() * rng.unit() * 2.6;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 120 + rng.below(135)));
        p.drawEllipse(c, r, r);
    }
    // The sparkles are kept to the top 900 rows, above the suit.
    for (int i = 0; i < 14; ++i)
        DrawSparkle(p, QPointF(rng.range(0, size.width()), rng.range(0, 900)), rng.range(14, 30));

    // Ringed planet and a small moon.
    const QPointF planet(1700, 290);
    // The ring is an annulus between ellipses with radii 361 by 85.5 and 256.5 by 53.2. It is
    // built around the origin and then rotated -18 degrees about the planet.
    const qreal pr = 190;
    QPainterPath ring;
    ring.addEllipse(QPointF(0, 0), pr * 1.9, pr * 0.45);
    QPainterPath ringInner;
    ringInner.addEllipse(QPointF(0, 0), pr * 1.35, pr * 0.28);
    ring = ring.subtracted(ringInner);
    QTransform ringPlace;
    ringPlace.translate(planet.x(), planet.y());
    ringPlace.rotate(-18);
    const QPainterPath ringPath = ringPlace.map(ring);
    // The whole ring is painted before the planet, so the planet covers its middle. The part that
    // should pass in front is redrawn afterwards.
    p.fillPath(ringPath, QColor(230, 200, 160, 150));
    QRadialGradient planetFill(planet - QPointF(pr * 0.4, pr * 0.4), pr * 1.5);
    planetFill.setColorAt(0.0, QColor(255, 200, 140));
    planetFill.setColorAt(0.6, QColor(220, 110, 70));
    planetFill.setColorAt(1.0, QColor(80, 30, 40));
    p.setBrush(planetFill);
    p.drawEllipse(planet, pr, pr);
    {
        p.save();
        QPainterPath disc;
        disc.addEllipse(planet, pr, pr);
        p.setClipPath(disc);
        // Nine bands 14 tall and 42 apart cover y offsets from -168 to +168, clipped to the disc
        // so they don't spill past the planet.
        for (int i = -4; i <= 4; ++i)
            p.fillRect(QRectF(planet.x() - pr, planet.y() + i * 42, 2 * pr, 14), QColor(120, 50, 30, 50));
        p.restore();
        // The front half of the ring passes over the planet.
        QPainterPath front;
        // The rectangle covers y ≥ 0 in the ring's own frame, the lower half after the tilt.
        // Intersecting it with the ring and drawing that part brighter and more opaque makes the
        // ring pass in front of the planet below and behind it above.
        front.addRect(QRectF(-pr * 2, 0, pr * 4, pr));
        p.fillPath(ringPath.intersected(ringPlace.map(front)), QColor(240, 215, 175, 190));
    }
    // The moon's gradient centre sits up and left of the moon's centre at (220, 260), so it looks
    // lit from that side. Three translucent ellipses add craters.
    QRadialGradient moonFill(QPointF(200, 240), 90);
    moonFill.setColorAt(0.0, QColor(235, 235, 240));
    moonFill.setColorAt(1.0, QColor(140, 140, 160));
    p.setBrush(moonFill);
    p.drawEllipse(QPointF(220, 260), 80, 80);
    p.setBrush(QColor(120, 120, 140, 110));
    p.drawEllipse(QPointF(200, 240), 16, 14);
    p.drawEllipse(QPointF(250, 290), 10, 10);
    p.drawEllipse(QPointF(230, 220), 8, 7);

    // Suit: shoulders, chest pack, patch.
    QPainterPath suit;
    // The shoulders curve up from the bottom corners at x 180 and 1820 to a flat top from x 760 to
    // 1240 at y 1010.
    suit.moveTo(180, 1500);
    suit.cubicTo(220, 1160, 520, 1020, 760, 1010);
    suit.lineTo(1240, 1010);
    suit.cubicTo(1480, 1020, 1780, 1160, 1820, 1500);
    suit.closeSubpath();
    QLinearGradient suitFill(180, 0, 1820, 0);
    suitFill.setColorAt(0.0, QColor(150, 152, 160));
    suitFill.setColorAt(0.35, QColor(244, 244, 248));
    suitFill.setColorAt(0.7, QColor(225, 226, 232));
    suitFill.setColorAt(1.0, QColor(130, 132, 142));
    p.fillPath(suit, suitFill);
    p.setPen(QPen(QColor(150, 152, 165), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The fold lines on the two sides mirror each other about x 1000, since 380 + i × 40 and 1620
    // - i × 40 always add up to 2000.
    for (int i = 0; i < 3; ++i) {
        QPainterPath fold;
        fold.moveTo(380 + i * 40, 1500);
        fold.cubicTo(420 + i * 40, 1320, 520 + i * 30, 1200, 640 + i * 20, 1150);
        p.drawPath(fold);
        QPainterPath fold2;
        fold2.moveTo(1620 - i * 40, 1500);
        fold2.cubicTo(1580 - i * 40, 1320, 1480 - i * 30, 1200, 1360 - i * 20, 1150);
        p.drawPath(fold2);
    }
    p.setPen(Qt::NoPen);
    // The chest pack is centred on x 1000. Its screen strip is 300 by 80, and its four buttons sit
    // 74 apart at y 1370.
    const QRectF pack(830, 1210, 340, 240);
    p.fillPath(RoundedPath(pack, 24), QColor(70, 74, 86));
    p.fillPath(RoundedPath(pack.adjusted(20, 20, -20, -140), 10), QColor(30, 200, 170));
    const QColor buttons[] = {QColor(230, 60, 60), QColor(250, 200, 40), QColor(60, 140, 240), QColor(80, 220, 110)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(buttons[i]);
        p.drawEllipse(QPointF(pack.left() + 60 + i * 74, pack.top() + 160), 22, 22);
    }
    const QPointF patch(500, 1270);
    p.setBrush(QColor(30, 50, 120));
    p.setPen(QPen(QColor(250, 210, 80), 8));
    p.drawEllipse(patch, 96, 96);
    p.setPen(Qt::NoPen);
    // The star is raised 14 above the patch centre to leave room for the text 66 below.
    p.fillPath(StarPath(patch - QPointF(0, 14), 5, 52, 22), QColor(250, 210, 80));
    p.fillPath(CentredText(QStringLiteral("SPACE CREW"), MakeFont(kHeavy, 22, QFont::Black, false, 110), patch.x(),
                           patch.y() + 66),
               Qt::white);

    // Neck ring and helmet shell.
    QRectF neck(650, 1010, 700, 120);
    // The neck ring is drawn before the shell, which covers its upper part.
    QLinearGradient neckFill(neck.left(), 0, neck.right(), 0);
    neckFill.setColorAt(0.0, QColor(90, 95, 110));
    neckFill.setColorAt(0.5, QColor(210, 215, 225));
    neckFill.setColorAt(1.0, QColor(80, 85, 100));
    p.setBrush(neckFill);
    p.drawEllipse(neck);
    // The shell of radius 450 spans x 550 to 1450 and y 160 to 1060, overlapping the neck ring's
    // top edge at 1010.
    const QPointF centre(1000, 610);
    const qreal shellR = 450;
    QPainterPath shell;
    shell.addEllipse(centre, shellR, shellR);
    DrawSoftShadow(p, shell, QPointF(20, 30), 40, QColor(0, 0, 0, 160));
    QRadialGradient shellFill(centre - QPointF(160, 200), shellR * 1.5);
    shellFill.setColorAt(0.0, QColor(255, 255, 255));
    shellFill.setColorAt(0.55, QColor(222, 224, 232));
    shellFill.setColorAt(1.0, QColor(110, 112, 128));
    p.fillPath(shell, shellFill);
    // Helmet lamps.
    for (int side : {-1, 1}) {
        // The lamps sit at x 600 and 1400, 400 either side of the centre and 150 up, near the
        // shell's sides. Each glow is drawn last so it spreads over its housing.
        const QPointF lamp(centre.x() + side * 400, centre.y() - 150);
        p.setBrush(QColor(80, 84, 96));
        p.drawRoundedRect(QRectF(lamp.x() - 40, lamp.y() - 60, 80, 120), 20, 20);
        p.setBrush(QColor(255, 250, 220));
        p.drawEllipse(lamp, 26, 26);
        DrawGlow(p, lamp, 90, QColor(255, 250, 200, 140));
    }
    // The visor is 640 by 600, spanning x 680 to 1320 and y 320 to 920; the gold rim extends 30
    // beyond it.
    const QRectF visor(centre.x() - 320, centre.y() - 290, 640, 600);
    QPainterPath rim;
    rim.addEllipse(visor.adjusted(-30, -30, 30, 30));
    QLinearGradient rimFill(visor.topLeft(), visor.bottomRight());
    rimFill.setColorAt(0.0, QColor(250, 220, 120));
    rimFill.setColorAt(0.5, QColor(170, 120, 40));
    rimFill.setColorAt(1.0, QColor(240, 200, 100));
    p.fillPath(rim, rimFill);
    QPainterPath visorPath;
    visorPath.addEllipse(visor);
    QRadialGradient glass(visor.center(), visor.width() / 2);
    glass.setColorAt(0.0, QColor(60, 70, 100));
    glass.setColorAt(1.0, QColor(12, 16, 34));
    p.fillPath(visorPath, glass);
    // Only the middle shows the stand-in; the feathered edge fades into dark glass.
    {
        p.save();
        QPainterPath middle;
        middle.addEllipse(visor.adjusted(60, 60, -60, -60));
        p.setClipPath(middle);
        PaintPlaceholder(p, visor);
        p.restore();
    }
    p.end();

    scene.overlay = NewOverlay(size);
    QPainter o(&scene.overlay);
    o.setRenderHint(QPainter::Antialiasing);
    // Every overlay mark is clipped to the visor ellipse.
    o.setClipPath(visorPath);
    DrawInnerShadow(o, visorPath, QPointF(0, 10), 30, QColor(0, 0, 20, 200));
    // A curved glare on the glass, brightest at the upper left and fading
    // out along the curve.
    QPainterPath glareOuter;
    // The inner ellipse is shifted right and down relative to the outer one, so the crescent left
    // by the subtraction is thickest at the upper left.
    glareOuter.addEllipse(visor.adjusted(24, 20, -24, -40));
    QPainterPath glareInner;
    glareInner.addEllipse(visor.adjusted(60, 50, 40, 20));
    // Qt interpolates conical gradients counter-clockwise from the 3 o'clock direction. The peak
    // at 0.36 of a turn, about 130 degrees, falls at the upper left, and the stops fade to nothing
    // by 0.26 and 0.48 on either side.
    QConicalGradient glareFill(visor.center(), 0);
    glareFill.setColorAt(0.0, QColor(255, 255, 255, 0));
    glareFill.setColorAt(0.26, QColor(255, 255, 255, 0));
    glareFill.setColorAt(0.36, QColor(255, 255, 255, 150));
    glareFill.setColorAt(0.48, QColor(255, 255, 255, 0));
    glareFill.setColorAt(1.0, QColor(255, 255, 255, 0));
    o.fillPath(glareOuter.subtracted(glareInner), glareFill);
    // A small bright spot at 78% across and 18% down the visor adds a second highlight at the
    // upper right.
    DrawGlow(o, visor.topLeft() + QPointF(visor.width() * 0.78, visor.height() * 0.18), 30,
             QColor(255, 255, 255, 170));
    o.end();

    Hole hole;
    // The visor path is in canvas coordinates, so no transform is set. The feather of 34 is much
    // wider than the other scenes use.
    hole.shape = visorPath;
    hole.feather = 34.0;
    hole.placeholder = false;
    scene.holes.push_back(hole);
    return FinishTemplate(std::move(scene));
}

// ---------------------------------------------------------------- air mail

namespace {

// A stamp's paper: a rectangle whose edges are bitten by perforation holes.
QPainterPath PerforatedPath(const QSizeF& size, qreal radius, qreal pitch)
{
    // The counts are rounded from size / pitch. For a 460 by 560 stamp with pitch 36, that gives
    // 13 intervals across and 16 down, so 14 and 17 holes per edge, spaced about 35.4 and exactly
    // 35. Both counts must be at least 1, meaning each side must be at least half the pitch,
    // because they are used as divisors.
    QPainterPath paper;
    paper.addRect(QRectF(QPointF(0, 0), size));
    QPainterPath holes;
    const int across = static_cast<int>(std::lround(size.width() / pitch));
    const int down = static_cast<int>(std::lround(size.height() / pitch));
    for (int i = 0; i <= across; ++i) {
        // Dividing the full width keeps the first and last holes exactly on the corners, so all
        // four corners are bitten the same way.
        const qreal x = size.width() * i / across;
        holes.addEllipse(QPointF(x, 0), radius, radius);
        holes.addEllipse(QPointF(x, size.height()), radius, radius);
    }
    for (int i = 0; i <= down; ++i) {
        const qreal y = size.height() * i / down;
        holes.addEllipse(QPointF(0, y), radius, radius);
        holes.addEllipse(QPointF(size.width(), y), radius, radius);
    }
    return paper.subtracted(holes);
}

// Per-stamp settings: centre is a canvas position, rotation is in degrees, colour fills the frame,
// and the two strings are the value and title printed on it.
struct StampDesign {
    QPointF centre;
    qreal rotation;
    QColor colour;
    QString value;
    QString title;
};

}  // namespace

// Builds an air-mail envelope with two stamps. The picture holds the paper, the striped border,
// the text and the stamps, each with a photo window that becomes its own hole. The postmark is
// drawn onto a separate overlay, and its pixels are then dimmed unevenly to look like patchy ink.
TemplateArt DrawAirMailStamps()
{
    const QSize size(2000, 1400);
    Scene scene;
    scene.picture = Paper(size, QColor(242, 234, 216), 14, 61);
    QPainter p(&scene.picture);
    p.setRenderHint(QPainter::Antialiasing);

    // Red and blue air-mail border.
    {
        // The clip is the canvas minus an inner rectangle, leaving a 44-wide frame for the
        // stripes.
        p.save();
        QPainterPath border;
        border.addRect(QRectF(0, 0, size.width(), size.height()));
        QPainterPath inside;
        inside.addRect(QRectF(44, 44, size.width() - 88, size.height() - 88));
        p.setClipPath(border.subtracted(inside));
        // Each stripe is a 44-wide parallelogram that moves right by the full canvas height (1400)
        // from top to bottom, a 45-degree slant. Starting at i = -40 (x -4800) ensures the stripes
        // reach the left edge. Stripes repeat every 120, leaving 76 of plain paper between them.
        for (int i = -40; i < 60; ++i) {
            const qreal x = i * 120.0;
            QPainterPath stripe;
            stripe.moveTo(x, 0);
            stripe.lineTo(x + 44, 0);
            stripe.lineTo(x + 44 + size.height(), size.height());
            stripe.lineTo(x + size.height(), size.height());
            stripe.closeSubpath();
            // For negative odd i, i % 2 is -1, which is not 0, so red and blue still alternate
            // across zero.
            p.fillPath(stripe, (i % 2 == 0) ? QColor(200, 36, 44) : QColor(30, 64, 146));
        }
        p.restore();
    }
    const QRectF label(110, 110, 400, 120);
    // The label's two lines sit at 56 and 100 below its top, centred on its middle.
    p.fillPath(RoundedPath(label, 10), QColor(30, 64, 146));
    p.fillPath(CentredText(QStringLiteral("PAR AVION"), MakeFont(kHeavy, 46, QFont::Black, false, 110),
                           label.center().x(), label.top() + 56),
               Qt::white);
    p.fillPath(CentredText(QStringLiteral("BY AIR MAIL"), MakeFont(kHeavy, 34, QFont::Bold, false, 110),
                           label.center().x(), label.top() + 100),
               Qt::white);
    const QColor pen(28, 44, 110);
    p.fillPath(LeftText(QStringLiteral("from the Picjester crew"), MakeFont(kScript, 44), 112, 300), pen);

    const QFont hand = MakeFont(kScript, 74);
    const QStringList address = {QStringLiteral("To my favourite person"), QStringLiteral("42 Sunshine Avenue"),
                                 QStringLiteral("Giggleton"), QStringLiteral("FUNLAND")};
    // Each line starts 28 further right and 96 lower than the one before, giving x 560 to 644 and
    // y 960 to 1248. The underline below starts at x 644 to match the last line.
    for (int i = 0; i < address.size(); ++i)
        p.fillPath(LeftText(address[i], hand, 560 + i * 28, 960 + i * 96), pen);
    p.setPen(QPen(pen, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(644, 1270), QPointF(930, 1262));
    p.setPen(Qt::NoPen);

    const StampDesign designs[] = {
        {QPointF(1010, 470), -3.0, QColor(24, 138, 140), QStringLiteral("50c"), QStringLiteral("FUNLAND")},
        {QPointF(1625, 480), 2.5, QColor(224, 88, 77), QStringLiteral("75c"), QStringLiteral("FUNLAND")},
    };
    // The stamp's own coordinates span 460 by 560. The window spans x 48 to 412, centred on 230,
    // and y 96 to 434.
    const QSizeF stamp(460, 560);
    const QRectF window(48, 96, 364, 338);
    for (const StampDesign& d : designs) {
        QTransform place;
        place.translate(d.centre.x(), d.centre.y());
        place.rotate(d.rotation);
        // The scale of 1.2 makes each stamp 552 by 672 on the canvas. Ignoring rotation, the first
        // stamp spans about x 734 to 1286 and the second about 1349 to 1901.
        place.scale(1.2, 1.2);
        place.translate(-stamp.width() / 2, -stamp.height() / 2);
        const QPainterPath paperPath = PerforatedPath(stamp, 12, 36);
        // The shadow is mapped by hand because the painter's transform is set only on the next
        // line.
        DrawSoftShadow(p, place.map(paperPath), QPointF(5, 8), 8, QColor(0, 0, 0, 120));
        p.setTransform(place);
        p.fillPath(paperPath, QColor(252, 250, 244));
        const QRectF frame(26, 26, stamp.width() - 52, stamp.height() - 52);
        // The coloured frame is inset 26 inside the perforated paper, and a white mount extends 6
        // around the window.
        p.fillRect(frame, d.colour);
        p.fillRect(window.adjusted(-6, -6, 6, 6), QColor(255, 255, 255));
        p.fillPath(CentredText(d.title, MakeFont(kHeavy, 50, QFont::Black, false, 118), stamp.width() / 2, 80),
                   Qt::white);
        p.fillPath(LeftText(d.value, MakeFont(kHeavy, 82, QFont::Black), 44, 518), Qt::white);
        p.fillPath(LeftText(QStringLiteral("AIR MAIL"), MakeFont(kHeavy, 30, QFont::Black, false, 110), 262, 478),
                   Qt::white);
        p.fillPath(LeftText(QStringLiteral("2024"), MakeFont(kHeavy, 30, QFont::Bold), 318, 516), Qt::white);
        // The transform is reset so the next stamp's shadow, computed in canvas coordinates, is
        // not transformed twice.
        p.resetTransform();
        // Each stamp adds its own hole, so this scene ends with two holes, each using the shared
        // window rectangle and that stamp's own placement.
        Hole hole;
        hole.shape = RectPath(window);
        hole.transform = place;
        hole.veil = 16;   // printed ink never quite hides the paper
        scene.holes.push_back(hole);
    }
    p.end();

    // The postmark lies over both stamps; ink is uneven, so its coverage varies.
    QImage ink = NewOverlay(size);
    {
        // The postmark is centred at (1318, 300), in the gap between the two stamps. Its outer
        // circle of radius 150 reaches over the inner edge of each.
        QPainter k(&ink);
        k.setRenderHint(QPainter::Antialiasing);
        const QColor inkColour(22, 26, 52, 215);
        const QPointF c(1318, 300);
        k.setPen(QPen(inkColour, 9));
        k.setBrush(Qt::NoBrush);
        k.drawEllipse(c, 150, 150);
        k.setPen(QPen(inkColour, 5));
        k.drawEllipse(c, 100, 100);
        k.setPen(Qt::NoPen);
        const QString ring = QStringLiteral("PICJESTER POST  \u2605  FUNLAND  \u2605  ");
        const QFont ringFont = MakeFont(kHeavy, 30, QFont::Black);
        // Each character is rotated about the centre, starting at 12 o'clock (-90) and stepping
        // 360 / length degrees. It is then pushed out 114, between the circles of radius 100 and
        // 150, so the letters stand upright along the radius.
        for (int i = 0; i < ring.size(); ++i) {
            k.save();
            k.translate(c);
            k.rotate(-90 + 360.0 * i / ring.size());
            k.translate(0, -114);
            k.fillPath(CentredText(ring.mid(i, 1), ringFont, 0, 0), inkColour);
            k.restore();
        }
        // Two lines of text are centred on the postmark, 4 above and 48 below its centre.
        k.fillPath(CentredText(QStringLiteral("12 JUN"), MakeFont(kHeavy, 44, QFont::Black), c.x(), c.y() - 4),
                   inkColour);
        k.fillPath(CentredText(QStringLiteral("2024"), MakeFont(kHeavy, 40, QFont::Black), c.x(), c.y() + 48),
                   inkColour);
        k.setPen(QPen(inkColour, 9, Qt::SolidLine, Qt::RoundCap));
        // Five wavy lines spaced 44 apart run from x 1480, just past the circle's right edge at
        // 1468, to 1940, in steps of 8. With amplitude 14 and wavelength 120 they make about 3.8
        // waves each.
        for (int line = 0; line < 5; ++line) {
            QPainterPath wave;
            const qreal y0 = 260 + line * 44;
            for (int x = 1480; x <= 1940; x += 8) {
                const QPointF pt(x, y0 + 14 * std::sin((x - 1480) / 120.0 * 2 * M_PI));
                if (x == 1480)
                    wave.moveTo(pt);
                else
                    wave.lineTo(pt);
            }
            k.drawPath(wave);
        }
    }
    // The noise image is read one byte per pixel below, row by row, alongside the overlay's 32-bit
    // pixels.
    const QImage patchy = NoiseImage(size, 40, 3, 63);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(ink.scanLine(y));
        const uchar* n = patchy.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            // Pixels with the value 0 are untouched, so only pixels the postmark drew on are
            // thinned.
            if (row[x] == 0)
                continue;
            // keep ranges from 110 to 255 as the noise byte goes from 0 to 255. For example, a
            // noise value of 128 gives 110 + 72 = 182, so about 71% of each channel is kept.
            const int keep = 110 + n[x] * 145 / 255;
            // All four channels are scaled by the same keep / 255, so colour and alpha fade
            // together. At the lowest keep, the ink's alpha of 215 drops to 92.
            row[x] = qRgba(qRed(row[x]) * keep / 255, qGreen(row[x]) * keep / 255, qBlue(row[x]) * keep / 255,
                           qAlpha(row[x]) * keep / 255);
        }
    }
    // The processed image becomes the scene's overlay, so the postmark is the only thing drawn
    // over the two stamp photos.
    scene.overlay = ink;
    return FinishTemplate(std::move(scene));
}

}  // namespace pj::contentgen
