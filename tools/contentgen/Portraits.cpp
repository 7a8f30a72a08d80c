// Cartoon portraits of friendly people, faces near the middle of the picture
// so that fitting a photo into a hole shows the face.

#include "Photos.h"

#include "Effects.h"
#include "Random.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace pj::contentgen {

namespace {

enum class HairStyle { Curly, Short, Bun };

// The options for one portrait, read by each Draw* helper in DrawPerson; the flags switch extra
// features on and the colours feed gradients.
struct Person {
    QColor backgroundTop;
    QColor backgroundBottom;
    QColor skin;
    QColor hair;
    // Chooses the DrawHairFront branch; DrawHairBack only draws for Curly.
    HairStyle hairStyle;
    QColor iris;
    QColor shirt;
    bool glasses = false;
    bool beard = false;
    bool freckles = false;
    bool pearls = false;
    bool earrings = false;
    // One seed drives several streams: the background lights and the grain use it directly, and
    // the curls and features add 3, 5, 9 or 13 to get separate sequences.
    std::uint32_t seed = 1;
};

// The face centre and half-sizes that every helper positions against; x 600 is the middle of the
// 1200-wide picture.
constexpr QPointF kFace(600, 640);
constexpr qreal kFaceRx = 235;
constexpr qreal kFaceRy = 285;

QPainterPath HeadPath()
{
    // Round forehead, full cheeks, a softly rounded chin.
    const qreal x = kFace.x();
    const qreal y = kFace.y();
    QPainterPath p;
    // Four cubic segments go clockwise from the top (600, 355) through the right cheek, the chin
    // at (600, 925) and the left cheek; the widest point is at y + 0.05·ry, slightly below the
    // centre.
    p.moveTo(x, y - kFaceRy);
    p.cubicTo(x + kFaceRx * 0.75, y - kFaceRy, x + kFaceRx, y - kFaceRy * 0.45, x + kFaceRx, y + kFaceRy * 0.05);
    p.cubicTo(x + kFaceRx, y + kFaceRy * 0.55, x + kFaceRx * 0.55, y + kFaceRy, x, y + kFaceRy);
    p.cubicTo(x - kFaceRx * 0.55, y + kFaceRy, x - kFaceRx, y + kFaceRy * 0.55, x - kFaceRx, y + kFaceRy * 0.05);
    p.cubicTo(x - kFaceRx, y - kFaceRy * 0.45, x - kFaceRx * 0.75, y - kFaceRy, x, y - kFaceRy);
    p.closeSubpath();
    return p;
}

void DrawBackground(QPainter& p, const QSize& size, const Person& who)
{
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0.0, who.backgroundTop);
    bg.setColorAt(1.0, who.backgroundBottom);
    // The gradient fills the whole picture, which covers the uncleared pixels of the new image.
    p.fillRect(QRect(QPoint(0, 0), size), bg);
    // Soft out-of-focus lights, as behind a portrait in a studio.
    Rng rng(who.seed);
    for (int i = 0; i < 18; ++i) {
        // Lights are kept in the top 80% of the height, where the shirt does not cover them.
        const QPointF c(rng.range(0, size.width()), rng.range(0, size.height() * 0.8));
        QColor light = who.backgroundTop.lighter(130 + rng.below(30));
        light.setAlpha(50 + rng.below(60));
        DrawGlow(p, c, rng.range(60, 180), light);
    }
}

void DrawBody(QPainter& p, const QSize& size, const Person& who)
{
    const qreal x = kFace.x();
    // Neck.
    QLinearGradient neck(0, kFace.y() + 180, 0, kFace.y() + 420);
    neck.setColorAt(0.0, who.skin.darker(135));
    neck.setColorAt(1.0, who.skin.darker(110));
    p.fillPath(RoundedPath(QRectF(x - 95, kFace.y() + 150, 190, 300), 60), neck);
    // Shoulders and shirt.
    QPainterPath shirt;
    // The shirt's shoulder line starts 390 below the face centre (y 1030), over the lower part of
    // the neck.
    const qreal top = kFace.y() + 390;
    shirt.moveTo(40, size.height());
    shirt.cubicTo(60, top + 120, 220, top + 10, x - 120, top);
    // The same quadratic is reused for the collar below, so the collar's upper edge matches the
    // neckline exactly.
    shirt.quadTo(x, top + 90, x + 120, top);
    shirt.cubicTo(size.width() - 220, top + 10, size.width() - 60, top + 120, size.width() - 40, size.height());
    shirt.closeSubpath();
    QLinearGradient cloth(0, top, size.width(), size.height());
    cloth.setColorAt(0.0, who.shirt.lighter(115));
    cloth.setColorAt(1.0, who.shirt.darker(125));
    p.fillPath(shirt, cloth);
    // Collar opening.
    QPainterPath collar;
    collar.moveTo(x - 120, top);
    collar.quadTo(x, top + 90, x + 120, top);
    // The collar's lower edge has its control at top + 150, deeper than the neckline's top + 90,
    // leaving a darker crescent.
    collar.quadTo(x, top + 150, x - 120, top);
    p.fillPath(collar, who.shirt.darker(140));
    if (who.pearls) {
        for (int i = -7; i <= 7; ++i) {
            const qreal t = i / 7.0;
            // Fifteen pearls with t from −1 to 1 in sevenths: x spreads 450 to 750 and y follows a
            // parabola, from top + 52 at the ends down to top + 122 in the middle.
            const QPointF c(x + t * 150, top + 52 + 70 * (1 - t * t));
            QRadialGradient pearl(c - QPointF(5, 5), 18);
            pearl.setColorAt(0.0, QColor(255, 255, 255));
            pearl.setColorAt(1.0, QColor(210, 200, 200));
            p.setBrush(pearl);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, 16, 16);
        }
    }
}

void DrawHairBack(QPainter& p, const Person& who)
{
    if (who.hairStyle != HairStyle::Curly)
        return;
    // The hair behind the head is drawn before the body and face, which cover its inner part.
    Rng rng(who.seed + 5);
    for (int i = 0; i < 70; ++i) {
        // Angles run a little past both ends of the upper half circle, so curls reach down the
        // sides of the face.
        const qreal a = rng.range(-M_PI * 0.05, M_PI * 1.05);
        const qreal r = rng.range(0.9, 1.25);
        const QPointF c(kFace.x() + std::cos(a) * kFaceRx * 1.25 * r,
                        kFace.y() + 40 - std::sin(a) * kFaceRy * 1.15 * r + (a < 0.3 || a > 2.8 ? 180 : 0));
        const qreal size = rng.range(70, 120);
        p.setPen(Qt::NoPen);
        p.setBrush(who.hair.darker(125));
        p.drawEllipse(c, size, size);
    }
}

void DrawEars(QPainter& p, const Person& who)
{
    for (int side : {-1, 1}) {
        // Ears are centred 6 inside the face edge at x 371 and 829 and drawn before DrawFace, so
        // the face covers their inner side.
        const QPointF c(kFace.x() + side * (kFaceRx - 6), kFace.y() + 20);
        p.setBrush(who.skin.darker(108));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 48, 72);
        p.setBrush(who.skin.darker(130));
        p.drawEllipse(c + QPointF(side * 8, 4), 22, 42);
        if (who.earrings) {
            p.setBrush(QColor(250, 200, 60));
            // The earring is 82 below the ear centre, past the ear's 72 half-height, so it hangs
            // under the lobe.
            p.drawEllipse(c + QPointF(0, 82), 16, 16);
        }
    }
}

void DrawFace(QPainter& p, const Person& who)
{
    const QPainterPath head = HeadPath();
    // The skin gradient is centred up-left of the face centre with a radius 1.3 times the face
    // height, so the lower-right edge is darkest.
    QRadialGradient skin(kFace - QPointF(60, 90), kFaceRy * 1.3);
    skin.setColorAt(0.0, who.skin.lighter(112));
    skin.setColorAt(0.7, who.skin);
    skin.setColorAt(1.0, who.skin.darker(118));
    p.fillPath(head, skin);
    for (int side : {-1, 1})
        DrawGlow(p, kFace + QPointF(side * 140, 110), 80, QColor(255, 110, 120, 90));
    if (who.freckles) {
        Rng rng(who.seed + 9);
        for (int i = 0; i < 26; ++i) {
            // Even indexes go left and odd ones right, so the 26 freckles are split 13 per cheek.
            const int side = (i % 2 == 0) ? -1 : 1;
            const QPointF c = kFace + QPointF(side * rng.range(60, 170), rng.range(40, 120));
            p.setBrush(QColor(170, 90, 50, 110));
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, 5, 5);
        }
    }
}

void DrawEyes(QPainter& p, const Person& who)
{
    for (int side : {-1, 1}) {
        const QPointF c(kFace.x() + side * 100, kFace.y() - 10);
        QPainterPath white = EllipsePath(c, 56, 46);
        p.fillPath(white, QColor(255, 255, 255));
        p.save();
        // Clipping to the eye white trims the iris and the lid shadow band at the white's outline.
        p.setClipPath(white);
        // Each iris sits 2 pixels outwards and 4 down from the eye's centre.
        const QPointF look = c + QPointF(side * 2, 4);
        QRadialGradient iris(look, 34);
        iris.setColorAt(0.0, who.iris.lighter(150));
        iris.setColorAt(1.0, who.iris.darker(140));
        p.setBrush(iris);
        p.setPen(Qt::NoPen);
        p.drawEllipse(look, 33, 33);
        p.setBrush(QColor(20, 16, 20));
        p.drawEllipse(look, 16, 16);
        p.setBrush(Qt::white);
        p.drawEllipse(look + QPointF(10, -12), 9, 9);
        p.drawEllipse(look + QPointF(-10, 10), 4, 4);
        // A faint dark band, wider than the white, shades the top of the eye as if under the lid.
        p.fillRect(QRectF(c.x() - 60, c.y() - 50, 120, 14), QColor(0, 0, 0, 25));
        p.restore();
        // Upper lid line with a flick of lashes.
        p.setPen(QPen(QColor(40, 28, 24), 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The arc runs from 20° to 160°, the top of a box slightly larger than the white, tracing
        // the upper lid; the short line then flicks out at the outer corner.
        p.drawArc(QRectF(c.x() - 58, c.y() - 48, 116, 96), 20 * 16, 140 * 16);
        p.drawLine(c + QPointF(side * 52, -24), c + QPointF(side * 70, -36));
        // Eyebrow.
        p.setPen(QPen(who.hair.darker(115), 18, Qt::SolidLine, Qt::RoundCap));
        QPainterPath brow;
        brow.moveTo(c + QPointF(-side * 50, -78));
        // For the left eye (side −1) the brow starts 50 to the inner side and arches through a
        // control 108 above to 58 on the outer side.
        brow.quadTo(c + QPointF(side * 4, -108), c + QPointF(side * 58, -84));
        p.drawPath(brow);
        p.setPen(Qt::NoPen);
    }
}

void DrawNoseAndMouth(QPainter& p, const Person& who)
{
    // Nose: a soft shadow and a highlight.
    DrawGlow(p, kFace + QPointF(0, 80), 40, QColor(who.skin.darker(150).red(), who.skin.darker(150).green(),
                                                   who.skin.darker(150).blue(), 90));
    p.setPen(QPen(who.skin.darker(150), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath nose;
    nose.moveTo(kFace + QPointF(-26, 92));
    nose.quadTo(kFace + QPointF(0, 116), kFace + QPointF(26, 92));
    p.drawPath(nose);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(kFace + QPointF(-8, 70), 10, 7);

    // A wide, open smile.
    const QPointF m = kFace + QPointF(0, 170);
    QPainterPath mouth;
    mouth.moveTo(m + QPointF(-110, -22));
    // With the upper lip's control at +6 and the lower cubic's controls at +70, the opening at the
    // centre runs from about −8 to +47 around m.
    mouth.quadTo(m + QPointF(0, 6), m + QPointF(110, -22));
    mouth.cubicTo(m + QPointF(96, 70), m + QPointF(-96, 70), m + QPointF(-110, -22));
    mouth.closeSubpath();
    p.fillPath(mouth, QColor(120, 30, 40));
    p.save();
    // While clipped to the mouth, the rectangle becomes a row of teeth along the upper lip and the
    // ellipse, whose top is at +24, a tongue in the lower part.
    p.setClipPath(mouth);
    p.fillRect(QRectF(m.x() - 120, m.y() - 30, 240, 42), QColor(255, 255, 250));
    p.setBrush(QColor(240, 110, 120));
    p.drawEllipse(m + QPointF(0, 58), 64, 34);
    p.restore();
    // The outline is stroked after the clip is restored, so it lies over the teeth and tongue
    // edges.
    p.setPen(QPen(QColor(110, 30, 40), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    for (int side : {-1, 1})
        p.drawArc(QRectF(m.x() + side * 118 - 16, m.y() - 40, 32, 32), side < 0 ? 200 * 16 : -20 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    (void)who;
}

void DrawBeard(QPainter& p, const Person& who)
{
    if (!who.beard)
        return;
    // The beard is drawn after the face and before the eyes, nose and mouth, which paint over it.
    const qreal x = kFace.x();
    const qreal y = kFace.y();
    QPainterPath beard;
    beard.moveTo(x - kFaceRx + 6, y + 30);
    // The outer edge hugs the jaw from y + 30 on each side and drops to y + kFaceRy + 80 (1005),
    // below the chin at 925.
    beard.cubicTo(x - kFaceRx + 10, y + 240, x - 140, y + kFaceRy + 70, x, y + kFaceRy + 80);
    beard.cubicTo(x + 140, y + kFaceRy + 70, x + kFaceRx - 10, y + 240, x + kFaceRx - 6, y + 30);
    beard.cubicTo(x + 170, y + 120, x + 140, y + 110, x + 90, y + 120);
    // The inner edge runs back along y + 120 with a quadratic dip to y + 96 in the middle, forming
    // the moustache line.
    beard.quadTo(x, y + 96, x - 90, y + 120);
    beard.cubicTo(x - 140, y + 110, x - 170, y + 120, x - kFaceRx + 6, y + 30);
    beard.closeSubpath();
    QRadialGradient fill(QPointF(x, y + 200), 300);
    fill.setColorAt(0.0, who.hair.lighter(120));
    fill.setColorAt(1.0, who.hair.darker(120));
    p.fillPath(beard, fill);
    Rng rng(who.seed + 13);
    p.setPen(QPen(who.hair.lighter(150), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 120; ++i) {
        const QPointF a(x + rng.range(-200, 200), y + rng.range(130, kFaceRy + 60));
        // Random points outside the beard shape are skipped, so fewer than 120 strokes are usually
        // drawn.
        if (!beard.contains(a))
            continue;
        p.drawLine(a, a + QPointF(rng.range(-6, 6), 14));
    }
    p.setPen(Qt::NoPen);
}

void DrawHairFront(QPainter& p, const Person& who)
{
    const qreal x = kFace.x();
    const qreal y = kFace.y();
    switch (who.hairStyle) {
    case HairStyle::Curly: {
        Rng rng(who.seed + 3);
        for (int i = 0; i < 46; ++i) {
            // Curls are placed on arcs above the forehead: at a = π/2 the centre's y is 640 −
            // 176.7 minus 40 to 170, so about 293 to 423.
            const qreal a = rng.range(M_PI * 0.08, M_PI * 0.92);
            const QPointF c(x + std::cos(a) * kFaceRx * rng.range(0.55, 1.1),
                            y - kFaceRy * 0.62 - std::sin(a) * rng.range(40, 170));
            const qreal r = rng.range(48, 84);
            // Each curl's gradient centre is offset up-left by a fraction of its radius, so curls
            // look lit from the upper left.
            QRadialGradient curl(c - QPointF(r * 0.3, r * 0.35), r * 1.1);
            curl.setColorAt(0.0, who.hair.lighter(135));
            curl.setColorAt(0.7, who.hair);
            curl.setColorAt(1.0, who.hair.darker(130));
            p.setBrush(curl);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, r, r);
        }
        break;
    }
    case HairStyle::Short: {
        QPainterPath cap;
        cap.moveTo(x - kFaceRx - 8, y + 10);
        // The cap goes from the left temple at y + 10 over the head to the right temple, then back
        // along a hairline whose high point is (x − 40, y − 200).
        cap.cubicTo(x - kFaceRx - 30, y - kFaceRy - 150, x + kFaceRx + 30, y - kFaceRy - 170, x + kFaceRx + 8, y + 10);
        cap.cubicTo(x + kFaceRx - 20, y - 120, x + 60, y - 180, x - 40, y - 200);
        cap.cubicTo(x - 120, y - 150, x - kFaceRx + 20, y - 130, x - kFaceRx - 8, y + 10);
        cap.closeSubpath();
        QLinearGradient fill(x, y - kFaceRy - 80, x, y);
        fill.setColorAt(0.0, who.hair.lighter(130));
        fill.setColorAt(1.0, who.hair.darker(120));
        p.fillPath(cap, fill);
        p.setPen(QPen(who.hair.lighter(170), 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Five highlight strokes 50 apart along the top of the head.
        for (int i = 0; i < 5; ++i) {
            QPainterPath strand;
            strand.moveTo(x - 150 + i * 50, y - kFaceRy - 10);
            strand.quadTo(x - 110 + i * 50, y - kFaceRy - 50, x - 40 + i * 50, y - kFaceRy - 40);
            p.drawPath(strand);
        }
        p.setPen(Qt::NoPen);
        break;
    }
    case HairStyle::Bun: {
        // The bun centre is 110 above the head's top; it is drawn before the cap so the cap covers
        // its base.
        const QPointF bun(x, y - kFaceRy - 110);
        QRadialGradient bunFill(bun - QPointF(30, 30), 150);
        bunFill.setColorAt(0.0, who.hair.lighter(115));
        bunFill.setColorAt(1.0, who.hair.darker(125));
        p.setBrush(bunFill);
        p.setPen(Qt::NoPen);
        p.drawEllipse(bun, 130, 110);
        QPainterPath cap;
        cap.moveTo(x - kFaceRx - 14, y + 40);
        cap.cubicTo(x - kFaceRx - 40, y - kFaceRy - 130, x + kFaceRx + 40, y - kFaceRy - 130, x + kFaceRx + 14, y + 40);
        cap.cubicTo(x + kFaceRx - 30, y - 140, x + 60, y - 190, x, y - 170);
        // Both halves of the inner edge meet at (x, y − 170), forming a centre parting.
        cap.cubicTo(x - 60, y - 190, x - kFaceRx + 30, y - 140, x - kFaceRx - 14, y + 40);
        cap.closeSubpath();
        QLinearGradient fill(x - kFaceRx, y - kFaceRy, x + kFaceRx, y);
        fill.setColorAt(0.0, who.hair.lighter(118));
        fill.setColorAt(1.0, who.hair.darker(118));
        p.fillPath(cap, fill);
        p.setPen(QPen(who.hair.darker(135), 4));
        p.setBrush(Qt::NoBrush);
        // Seven strands fan out from the parting; the ends spread 85 per step and sit 10 higher
        // per step away from the middle.
        for (int i = -3; i <= 3; ++i) {
            QPainterPath strand;
            strand.moveTo(x + i * 8, y - 175);
            strand.quadTo(x + i * 70, y - kFaceRy - 10, x + i * 85, y - 40 - std::abs(i) * 10);
            p.drawPath(strand);
        }
        p.setPen(Qt::NoPen);
        break;
    }
    }
}

void DrawGlasses(QPainter& p, const Person& who)
{
    if (!who.glasses)
        return;
    const QColor frame(40, 30, 30);
    // Lenses get a faint white brush so they tint the eyes without hiding them.
    p.setBrush(QColor(255, 255, 255, 30));
    p.setPen(QPen(frame, 11));
    for (int side : {-1, 1})
        p.drawEllipse(QPointF(kFace.x() + side * 100, kFace.y() - 8), 84, 74);
    p.setBrush(Qt::NoBrush);
    // The bridge is the upper arc (20° to 160°) of a small box over the nose between the lenses.
    p.drawArc(QRectF(kFace.x() - 28, kFace.y() - 44, 56, 40), 20 * 16, 140 * 16);
    // Temple arms run from each lens's outer edge (100 + 84 = 184 from the centre) to the face
    // edge at 235.
    p.drawLine(QPointF(kFace.x() - 184, kFace.y() - 20), QPointF(kFace.x() - kFaceRx, kFace.y() - 30));
    p.drawLine(QPointF(kFace.x() + 184, kFace.y() - 20), QPointF(kFace.x() + kFaceRx, kFace.y() - 30));
    p.setPen(QPen(QColor(255, 255, 255, 140), 8, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1})
        p.drawArc(QRectF(kFace.x() + side * 100 - 62, kFace.y() - 64, 124, 112), 100 * 16, 50 * 16);
    p.setPen(Qt::NoPen);
}

// Draws one portrait on a 1200×1500 picture in back-to-front order; swapping steps changes what
// covers what (hair behind the head, beard under the features, glasses on top).
QImage DrawPerson(const Person& who)
{
    const QSize size(1200, 1500);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawBackground(p, size, who);
    DrawHairBack(p, who);
    DrawBody(p, size, who);
    DrawEars(p, who);
    DrawFace(p, who);
    DrawBeard(p, who);
    DrawEyes(p, who);
    DrawNoseAndMouth(p, who);
    DrawHairFront(p, who);
    DrawGlasses(p, who);
    // The vignette goes over everything that was painted, with strength 90.
    DrawVignette(p, QRectF(0, 0, size.width(), size.height()), 90);
    p.end();
    // Grain uses the person's seed, the same value that placed the background lights.
    AddGrain(image, 3, who.seed);
    return image;
}

}  // namespace

QImage DrawCurlyRedhead()
{
    Person who;
    // Curly red hair with freckles and earrings; the remaining flags keep their false defaults.
    who.backgroundTop = QColor(255, 214, 90);
    who.backgroundBottom = QColor(255, 150, 60);
    who.skin = QColor(250, 212, 180);
    who.hair = QColor(214, 84, 30);
    who.hairStyle = HairStyle::Curly;
    who.iris = QColor(60, 140, 210);
    who.shirt = QColor(30, 170, 160);
    who.freckles = true;
    who.earrings = true;
    who.seed = 201;
    return DrawPerson(who);
}

QImage DrawBeardedFriend()
{
    Person who;
    // Short dark hair with glasses and a beard.
    who.backgroundTop = QColor(120, 200, 255);
    who.backgroundBottom = QColor(60, 110, 220);
    who.skin = QColor(176, 118, 80);
    who.hair = QColor(48, 34, 28);
    who.hairStyle = HairStyle::Short;
    who.iris = QColor(110, 70, 40);
    who.shirt = QColor(250, 196, 40);
    who.glasses = true;
    who.beard = true;
    who.seed = 203;
    return DrawPerson(who);
}

QImage DrawGrandma()
{
    Person who;
    // Grey bun with glasses and pearls.
    who.backgroundTop = QColor(220, 190, 255);
    who.backgroundBottom = QColor(160, 120, 220);
    who.skin = QColor(246, 210, 190);
    who.hair = QColor(214, 214, 222);
    who.hairStyle = HairStyle::Bun;
    who.iris = QColor(90, 150, 110);
    who.shirt = QColor(236, 110, 150);
    who.glasses = true;
    who.pearls = true;
    who.seed = 205;
    return DrawPerson(who);
}

}  // namespace pj::contentgen
