// Pets: a tabby cat and a puppy, looking straight at the camera.

#include "Photos.h"

#include "Effects.h"
#include "Random.h"
#include "Textures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace pj::contentgen {

namespace {

// Scatters `count` translucent glows over the whole picture, each with a random position, radius
// and alpha, all drawn from one Rng built from `seed`. Pets.cpp calls it with seeds 301 and 313
// and Portraits.cpp does not call it.
void DrawBokeh(QPainter& p, const QSize& size, const QColor& tint, int count, std::uint32_t seed)
{
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        // QColor::lighter takes a percentage, so 110 plus the random term brightens every glow a
        // little beyond the tint.
        QColor c = tint.lighter(110 + rng.below(50));
        c.setAlpha(40 + rng.below(70));
        // Positions span the full width and height, so glows may sit partly outside the image;
        // radii come from the 50 to 170 range.
        DrawGlow(p, QPointF(rng.range(0, size.width()), rng.range(0, size.height())), rng.range(50, 170), c);
    }
}

// An eye with a shine: `pupil` is the pupil's width against its height
// (a cat's slit is narrow, a dog's pupil round).
void DrawPetEye(QPainter& p, QPointF c, qreal rx, qreal ry, const QColor& iris, qreal pupil)
{
    // The iris gradient is centred 0.3·ry below the eye's centre with radius 1.1·rx, going from a
    // pale centre to a dark rim, so the lower iris looks lit.
    const QPainterPath eye = EllipsePath(c, rx, ry);
    QRadialGradient g(c + QPointF(0, ry * 0.3), rx * 1.1);
    g.setColorAt(0.0, iris.lighter(160));
    g.setColorAt(0.7, iris);
    g.setColorAt(1.0, iris.darker(170));
    p.fillPath(eye, g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 12, 10));
    // The pupil's height is always 0.9·ry and only its width scales. For the cat (rx 78, ry 70,
    // pupil 0.22) that gives about 17 by 63, a slit; for the puppy (rx 52, ry 56, pupil 0.62)
    // about 32 by 50.
    p.drawEllipse(c, rx * pupil, ry * 0.9);
    p.setBrush(Qt::white);
    // Two white shines, a larger one up-left and a small one down-right, both sized from rx so
    // they stay round when rx and ry differ.
    p.drawEllipse(c + QPointF(-rx * 0.3, -ry * 0.38), rx * 0.2, rx * 0.2);
    p.drawEllipse(c + QPointF(rx * 0.3, ry * 0.35), rx * 0.09, rx * 0.09);
    // The dark outline is stroked last so it covers the edges of the iris fill and of any shine
    // that reaches the rim.
    p.setPen(QPen(QColor(30, 20, 14), 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    // The pen is left as NoPen and the brush as NoBrush, so callers start their next drawing from
    // that state.
    p.setPen(Qt::NoPen);
}

}  // namespace

// Builds the 1400-square cat image back to front: background, cushion, body, ears, head, tufts,
// clipped stripes, muzzle, whiskers and eyes, then grain on the finished pixels.
QImage DrawTabbyCat()
{
    const QSize size(1400, 1400);
    // The image is created without clearing its pixels, so the full-rect background fill below has
    // to come first.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0.0, QColor(120, 210, 220));
    bg.setColorAt(1.0, QColor(40, 140, 170));
    p.fillRect(image.rect(), bg);
    // Pale cyan bokeh over the teal gradient, with its own fixed seed.
    DrawBokeh(p, size, QColor(150, 230, 240), 16, 301);
    // A cushion under the cat.
    p.fillPath(EllipsePath(QPointF(700, 1420), 760, 260), QColor(236, 90, 110));
    // Both cushion ellipses are centred at or below the bottom edge (y 1420 and 1400 in a
    // 1400-high image), so only their upper halves show, the darker one peeking out as a rim.
    p.fillPath(EllipsePath(QPointF(700, 1400), 700, 210), QColor(250, 120, 138));

    const QColor fur(236, 150, 66);
    const QColor furDark(190, 100, 36);
    const QColor cream(255, 240, 220);
    const QPointF head(700, 640);

    // Body and chest.
    QPainterPath body;
    // The body starts and ends on the bottom edge and rises to a rounded top at (700, 860), just
    // below the head, which is drawn over it later.
    body.moveTo(260, 1400);
    body.cubicTo(260, 1000, 420, 860, 700, 860);
    body.cubicTo(980, 860, 1140, 1000, 1140, 1400);
    body.closeSubpath();
    // A horizontal gradient from x 260 to 1140, dark at both flanks and lightest at the centre
    // line x 700, rounds the body.
    QLinearGradient bodyFill(260, 0, 1140, 0);
    bodyFill.setColorAt(0.0, furDark);
    bodyFill.setColorAt(0.5, fur);
    bodyFill.setColorAt(1.0, furDark);
    p.fillPath(body, bodyFill);
    p.fillPath(EllipsePath(QPointF(700, 1120), 190, 260), cream);
    for (int side : {-1, 1}) {
        p.fillPath(EllipsePath(QPointF(700 + side * 150, 1330), 110, 80), cream);
        p.setPen(QPen(QColor(200, 170, 150), 5, Qt::SolidLine, Qt::RoundCap));
        for (int t = -1; t <= 1; ++t)
            p.drawLine(QPointF(700 + side * 150 + t * 34, 1300), QPointF(700 + side * 150 + t * 34, 1340));
        p.setPen(Qt::NoPen);
    }

    // Ears.
    for (int side : {-1, 1}) {
        // Ears are filled before the head so the head ellipse covers their bases; for the left ear
        // the outer edge runs from (590, 410) up to a tip near (370, 220) and back down to (370,
        // 560).
        QPainterPath ear;
        ear.moveTo(head + QPointF(side * 110, -230));
        ear.quadTo(head + QPointF(side * 300, -470), head + QPointF(side * 330, -420));
        ear.quadTo(head + QPointF(side * 360, -250), head + QPointF(side * 330, -80));
        ear.closeSubpath();
        p.fillPath(ear, fur);
        QPainterPath inner;
        inner.moveTo(head + QPointF(side * 160, -220));
        inner.quadTo(head + QPointF(side * 290, -400), head + QPointF(side * 310, -370));
        inner.quadTo(head + QPointF(side * 325, -250), head + QPointF(side * 300, -140));
        inner.closeSubpath();
        p.fillPath(inner, QColor(250, 170, 170));
    }
    // Head.
    const QPainterPath headPath = EllipsePath(head, 390, 330);
    // The radial fill is centred 80 left and 120 above the head centre, so the upper-left of the
    // face is lightest.
    QRadialGradient headFill(head - QPointF(80, 120), 480);
    headFill.setColorAt(0.0, fur.lighter(118));
    headFill.setColorAt(1.0, furDark);
    p.fillPath(headPath, headFill);
    // Cheek tufts.
    for (int side : {-1, 1}) {
        QPainterPath tuft;
        // The zigzag tufts start at ±330 and reach ±430 from the centre, past the head's 390
        // radius, so they stick out from the outline; they are drawn after the head to sit on top
        // of it.
        tuft.moveTo(head + QPointF(side * 330, 40));
        tuft.lineTo(head + QPointF(side * 430, 110));
        tuft.lineTo(head + QPointF(side * 350, 130));
        tuft.lineTo(head + QPointF(side * 420, 190));
        tuft.lineTo(head + QPointF(side * 300, 200));
        tuft.closeSubpath();
        p.fillPath(tuft, fur);
    }
    // Tabby stripes on the forehead and cheeks.
    p.save();
    // Clipping to the head lets stripes start outside the face (the forehead ones at head.y − 340,
    // above the head's top at head.y − 330) and be cut cleanly at the outline.
    p.setClipPath(headPath);
    for (int i = -1; i <= 1; ++i) {
        QPainterPath stripe;
        // Three forehead stripes at x 630, 700 and 770, each a narrow spike tapering down to a
        // point near head.y − 150.
        const qreal x = head.x() + i * 70;
        stripe.moveTo(x - 22, head.y() - 340);
        stripe.quadTo(x, head.y() - 200, x + 2 * i, head.y() - 150);
        stripe.quadTo(x + 18, head.y() - 220, x + 22, head.y() - 340);
        p.fillPath(stripe, furDark.darker(115));
    }
    for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) {
            QPainterPath stripe;
            // Cheek stripes start at ±392, just outside the 390 radius, and point inwards 120
            // pixels; the three rows are 70 apart.
            const QPointF s = head + QPointF(side * 392, -30 + k * 70);
            stripe.moveTo(s);
            stripe.quadTo(s + QPointF(-side * 80, 0), s + QPointF(-side * 120, 20));
            stripe.quadTo(s + QPointF(-side * 70, 30), s + QPointF(0, 36));
            p.fillPath(stripe, furDark.darker(115));
        }
    // Restoring drops the clip before the whiskers, which end as far as ±460 from the centre and
    // would otherwise be cut off at the head's edge.
    p.restore();

    // Muzzle, nose, mouth.
    for (int side : {-1, 1})
        p.fillPath(EllipsePath(head + QPointF(side * 70, 130), 110, 90), cream);
    p.fillPath(EllipsePath(head + QPointF(0, 210), 80, 50), cream);
    QPainterPath nose;
    // The nose is a rounded triangle from the two upper corners at ±42 down to a tip at head.y +
    // 120, where the mouth line starts.
    nose.moveTo(head + QPointF(-42, 70));
    nose.quadTo(head + QPointF(0, 58), head + QPointF(42, 70));
    nose.quadTo(head + QPointF(10, 118), head + QPointF(0, 120));
    nose.quadTo(head + QPointF(-10, 118), head + QPointF(-42, 70));
    p.fillPath(nose, QColor(240, 120, 140));
    p.setPen(QPen(QColor(90, 50, 40), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(head + QPointF(0, 120), head + QPointF(0, 150));
    // Angles are in sixteenths of a degree; starting at 200° and sweeping 140° counterclockwise
    // gives the lower part of each 70×60 box, and the two boxes meet at head.x, making a two-lobed
    // cat mouth.
    p.drawArc(QRectF(head.x() - 70, head.y() + 110, 70, 60), 200 * 16, 140 * 16);
    p.drawArc(QRectF(head.x(), head.y() + 110, 70, 60), 200 * 16, 140 * 16);
    // Whiskers.
    p.setPen(QPen(QColor(255, 255, 255, 220), 4, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1})
        for (int k = 0; k < 3; ++k) {
            QPainterPath w;
            // Whiskers start on the muzzle 24 pixels apart vertically; the end offsets −50, −10
            // and +30 fan the three on each side outwards.
            const QPointF from = head + QPointF(side * 120, 130 + k * 24);
            w.moveTo(from);
            w.quadTo(from + QPointF(side * 180, -20 + k * 10), from + QPointF(side * 340, -50 + k * 40));
            p.drawPath(w);
        }
    p.setPen(Qt::NoPen);
    for (int side : {-1, 1})
        DrawPetEye(p, head + QPointF(side * 150, -40), 78, 70, QColor(120, 190, 60), 0.22);
    // The painter is ended before AddGrain, so the grain works on the finished picture and not on
    // an image still open for painting.
    p.end();
    AddGrain(image, 4, 303);
    return image;
}

// Builds the 1400-square puppy image: a park backdrop, body and collar, head with hanging ears,
// muzzle, nose and eyes, then grain.
QImage DrawPuppy()
{
    const QSize size(1400, 1400);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A park: sky, blurred trees, grass.
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0.0, QColor(150, 210, 255));
    sky.setColorAt(1.0, QColor(220, 245, 255));
    // The sky gradient ends at y 700; below that the fill keeps the end colour, and the trees and
    // grass cover that area.
    p.fillRect(image.rect(), sky);
    Rng rng(311);
    // 24 soft green glows stand in for out-of-focus trees, centred between y 380 and 820 so they
    // straddle the horizon.
    for (int i = 0; i < 24; ++i)
        DrawGlow(p, QPointF(rng.range(0, 1400), rng.range(380, 820)), rng.range(120, 240),
                 QColor::fromHsl(90 + rng.below(40), 120, 90 + rng.below(40), 160));
    QLinearGradient grass(0, 820, 0, 1400);
    grass.setColorAt(0.0, QColor(130, 200, 80));
    grass.setColorAt(1.0, QColor(60, 140, 40));
    // The grass strip runs from the horizon at y 820 to the bottom edge: 580 = 1400 − 820.
    p.fillRect(QRectF(0, 820, 1400, 580), grass);
    // Pale yellow bokeh after the grass so it floats over the trees and the grass.
    DrawBokeh(p, size, QColor(255, 255, 200), 10, 313);

    const QColor coat(226, 170, 96);
    const QColor coatDark(170, 110, 50);
    const QColor light(250, 226, 180);
    const QPointF head(700, 620);

    // Body.
    QPainterPath body;
    body.moveTo(250, 1400);
    body.cubicTo(240, 1040, 420, 880, 700, 880);
    body.cubicTo(980, 880, 1160, 1040, 1150, 1400);
    body.closeSubpath();
    QLinearGradient bodyFill(250, 0, 1150, 0);
    bodyFill.setColorAt(0.0, coatDark);
    bodyFill.setColorAt(0.5, coat);
    bodyFill.setColorAt(1.0, coatDark);
    p.fillPath(body, bodyFill);
    p.fillPath(EllipsePath(QPointF(700, 1160), 200, 240), light);
    // Collar and tag.
    QPainterPath collar;
    collar.moveTo(440, 960);
    // Both collar edges are quadratic curves with controls 120 below their ends, so the band sags
    // in the middle: the top edge's midpoint is at y 1020 and the bottom's at 1070.
    collar.quadTo(700, 1080, 960, 960);
    collar.lineTo(960, 1010);
    collar.quadTo(700, 1130, 440, 1010);
    collar.closeSubpath();
    p.fillPath(collar, QColor(220, 40, 50));
    QRadialGradient tagFill(QPointF(690, 1110), 70);
    tagFill.setColorAt(0.0, QColor(255, 240, 150));
    tagFill.setColorAt(1.0, QColor(210, 160, 40));
    // The heart tag is centred at y 1135, below the collar band, and the name is filled as a path
    // centred on the same point.
    p.fillPath(HeartPath(QPointF(700, 1135), 110), tagFill);
    p.fillPath(CentredText(QStringLiteral("BUDDY"), MakeFont(fonts::kHeavy, 22, QFont::Black), 700, 1135),
               QColor(120, 80, 20));

    // Head, ears hanging beside it.
    const QPainterPath headPath = EllipsePath(head, 340, 320);
    QRadialGradient headFill(head - QPointF(80, 120), 460);
    headFill.setColorAt(0.0, coat.lighter(115));
    headFill.setColorAt(1.0, coatDark);
    p.fillPath(headPath, headFill);
    // Ears are drawn after the head, so they lie over its sides; they reach out to ±470 while the
    // head's radius is 340.
    for (int side : {-1, 1}) {
        QPainterPath ear;
        ear.moveTo(head + QPointF(side * 200, -260));
        ear.cubicTo(head + QPointF(side * 420, -300), head + QPointF(side * 470, 60), head + QPointF(side * 400, 200));
        ear.cubicTo(head + QPointF(side * 360, 280), head + QPointF(side * 270, 220), head + QPointF(side * 270, 100));
        ear.cubicTo(head + QPointF(side * 260, -40), head + QPointF(side * 240, -160), head + QPointF(side * 200, -260));
        ear.closeSubpath();
        QLinearGradient earFill(head + QPointF(side * 260, -200), head + QPointF(side * 420, 200));
        earFill.setColorAt(0.0, QColor(150, 90, 40));
        earFill.setColorAt(1.0, QColor(110, 60, 26));
        p.fillPath(ear, earFill);
    }
    // Muzzle, tongue, nose.
    const QPointF muzzle = head + QPointF(0, 150);
    // The muzzle centre is 150 below the head centre, and all the mouth and nose points below are
    // offsets from it.
    p.fillPath(EllipsePath(muzzle, 210, 150), light);
    QPainterPath mouth;
    mouth.moveTo(muzzle + QPointF(-110, 30));
    mouth.quadTo(muzzle + QPointF(0, 90), muzzle + QPointF(110, 30));
    // The mouth is the crescent between two curves sharing end points at ±110: at the centre the
    // upper one is at +60 and the lower at +100.
    mouth.quadTo(muzzle + QPointF(0, 170), muzzle + QPointF(-110, 30));
    p.fillPath(mouth, QColor(110, 30, 40));
    QPainterPath tongue;
    tongue.moveTo(muzzle + QPointF(-60, 70));
    // The tongue's bottom, where the cubic's midpoint is, lies at +190, below the mouth's lower
    // edge at +100, so it hangs out.
    tongue.cubicTo(muzzle + QPointF(-80, 230), muzzle + QPointF(80, 230), muzzle + QPointF(60, 70));
    tongue.closeSubpath();
    p.fillPath(tongue, QColor(250, 110, 130));
    p.setPen(QPen(QColor(210, 70, 100), 5, Qt::SolidLine, Qt::RoundCap));
    // Crease line down the middle of the tongue.
    p.drawLine(muzzle + QPointF(0, 90), muzzle + QPointF(0, 170));
    p.setPen(QPen(QColor(60, 30, 20), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // This line starts at −10, above the nose's lower tip at +10, and the nose is drawn
    // afterwards, so it covers the top of the line.
    p.drawLine(muzzle + QPointF(0, -10), muzzle + QPointF(0, 50));
    QPainterPath smile;
    smile.moveTo(muzzle + QPointF(-130, 20));
    smile.quadTo(muzzle + QPointF(-60, 70), muzzle + QPointF(0, 50));
    smile.quadTo(muzzle + QPointF(60, 70), muzzle + QPointF(130, 20));
    p.drawPath(smile);
    p.setPen(Qt::NoPen);
    QPainterPath nose;
    nose.moveTo(muzzle + QPointF(-70, -60));
    nose.quadTo(muzzle + QPointF(0, -90), muzzle + QPointF(70, -60));
    nose.quadTo(muzzle + QPointF(60, 0), muzzle + QPointF(0, 10));
    nose.quadTo(muzzle + QPointF(-60, 0), muzzle + QPointF(-70, -60));
    QRadialGradient noseFill(muzzle + QPointF(-20, -60), 90);
    noseFill.setColorAt(0.0, QColor(90, 80, 80));
    noseFill.setColorAt(1.0, QColor(20, 16, 16));
    // A radial gradient centred up-left of the nose makes it grey at the top-left and near black
    // elsewhere.
    p.fillPath(nose, noseFill);
    // Semi-transparent white shine on the nose; the brush stays set until DrawPetEye replaces it.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(muzzle + QPointF(-24, -58), 18, 10);
    // Eyes with happy brows.
    for (int side : {-1, 1}) {
        // Dog eyes at (570, 560) and (830, 560) with a 0.62 pupil ratio, nearly round.
        DrawPetEye(p, head + QPointF(side * 130, -60), 52, 56, QColor(110, 60, 24), 0.62);
        // The brow ovals sit 90 above each eye's centre.
        p.fillPath(EllipsePath(head + QPointF(side * 130, -150), 40, 18), QColor(170, 110, 56));
    }
    // Ended before AddGrain, as in DrawTabbyCat, with a different grain seed.
    p.end();
    AddGrain(image, 4, 317);
    return image;
}

}  // namespace pj::contentgen
