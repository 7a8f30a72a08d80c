// Happy scenes: a beach in the sun and a birthday cake.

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

// Four overlapping puffs and a flat rectangle base, all scaled by s, make a cloud about 400*s
// wide.
void DrawCloud(QPainter& p, QPointF c, qreal s)
{
    QPainterPath cloud;
    cloud.addEllipse(c + QPointF(-120, 0) * s, 90 * s, 60 * s);
    cloud.addEllipse(c + QPointF(-30, -40) * s, 100 * s, 80 * s);
    cloud.addEllipse(c + QPointF(70, -20) * s, 90 * s, 70 * s);
    cloud.addEllipse(c + QPointF(140, 10) * s, 70 * s, 50 * s);
    cloud.addRect(QRectF(c.x() - 120 * s, c.y(), 260 * s, 60 * s));
    // The winding rule plus simplified merges the overlapping pieces into one outline. Overlaps
    // are then filled once, and the vertical gradient runs across a single shape.
    cloud.setFillRule(Qt::WindingFill);
    cloud = cloud.simplified();
    // The gradient spans from the top of the tallest puff (c.y - 120*s) to the bottom of the base
    // rectangle (c.y + 60*s).
    QLinearGradient g(0, c.y() - 120 * s, 0, c.y() + 60 * s);
    g.setColorAt(0.0, QColor(255, 255, 255));
    g.setColorAt(1.0, QColor(220, 232, 245));
    p.fillPath(cloud, g);
}

void DrawPalm(QPainter& p, QPointF base, qreal s, std::uint32_t seed)
{
    // Trunk: a curved stack of rings.
    QPointF top = base;
    const int rings = 16;
    for (int i = 0; i < rings; ++i) {
        const qreal t = static_cast<qreal>(i) / rings;
        // t runs from 0 to 15/16, so the trunk rises to about 581*s and bends sideways along a
        // sine.
        const QPointF at = base + QPointF(std::sin(t * 1.6) * 160 * s, -t * 620 * s);
        // The width tapers from 40*s at the base to about 26.9*s at the last ring.
        const qreal w = (40 - 14 * t) * s;
        QLinearGradient g(at.x() - w, 0, at.x() + w, 0);
        g.setColorAt(0.0, QColor(120, 80, 40));
        g.setColorAt(0.5, QColor(190, 140, 80));
        g.setColorAt(1.0, QColor(110, 70, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(at, w, 26 * s);
        // After the loop, top holds the last ring's centre, where the fronds and coconuts are
        // anchored.
        top = at;
    }
    // The frond jitter has its own Rng seeded by the caller, so the same seed always gives the
    // same palm.
    Rng rng(seed);
    for (int i = 0; i < 8; ++i) {
        // The angles step by 24 degrees from -170 to -2, each jittered by up to 6 degrees. Rotated
        // this far, the fronds fan across the upper side from left to right.
        const qreal angle = -170 + i * 24 + rng.range(-6, 6);
        const qreal length = rng.range(300, 380) * s;
        p.save();
        p.translate(top);
        p.rotate(angle);
        QPainterPath frond;
        frond.moveTo(0, 0);
        // Two quadratic curves bound a blade lying along the x axis. The rotation above then
        // points it outward from the crown.
        frond.quadTo(length * 0.5, -60 * s, length, 40 * s);
        frond.quadTo(length * 0.5, 10 * s, 0, 0);
        QPainterPath leaflets;
        for (int k = 1; k < 10; ++k) {
            const qreal x = length * k / 10.0;
            // Each leaflet starts on a curve that roughly follows the blade's upper edge and hangs
            // down and forward from it.
            const qreal y = -60 * s * std::sin(k / 10.0 * M_PI) + 40 * s * (k / 10.0) * (k / 10.0);
            leaflets.moveTo(x, y);
            leaflets.lineTo(x + 30 * s, y + 70 * s);
            leaflets.lineTo(x + 50 * s, y + 60 * s);
            leaflets.closeSubpath();
        }
        // The hue ranges over 100..124 and the lightness over 80..109, so neighbouring fronds
        // differ slightly.
        const QColor green = QColor::fromHsl(100 + rng.below(25), 150, 80 + rng.below(30));
        p.fillPath(frond, green);
        p.fillPath(leaflets, green.darker(110));
        p.restore();
    }
    for (int i = 0; i < 3; ++i) {
        // The three coconuts sit at x offsets of -30*s, 0 and +30*s, with the middle one 10*s
        // lower.
        const QPointF c = top + QPointF((i - 1) * 30 * s, 30 * s + (i % 2) * 10 * s);
        QRadialGradient g(c - QPointF(8, 8) * s, 34 * s);
        g.setColorAt(0.0, QColor(150, 100, 50));
        g.setColorAt(1.0, QColor(70, 40, 16));
        p.setBrush(g);
        p.drawEllipse(c, 28 * s, 28 * s);
    }
}

void DrawBeachBall(QPainter& p, QPointF c, qreal r)
{
    const QColor colours[] = {QColor(240, 60, 60), QColor(255, 255, 255), QColor(250, 200, 40), QColor(255, 255, 255),
                              QColor(60, 130, 240), QColor(255, 255, 255)};
    DrawSoftShadow(p, EllipsePath(c + QPointF(20, r * 0.9), r * 0.9, r * 0.25), QPointF(0, 0), 12,
                   QColor(120, 80, 40, 120));
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        // Pie angles are in sixteenths of a degree. Six wedges of 60 degrees start at i*60 and
        // fill the circle.
        p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), i * 60 * 16, 60 * 16);
    }
    // The centre is offset toward the upper left for a highlight. The shading fades to clear by
    // the middle, then darkens toward the rim.
    QRadialGradient shade(c - QPointF(r * 0.35, r * 0.4), r * 1.3);
    shade.setColorAt(0.0, QColor(255, 255, 255, 110));
    shade.setColorAt(0.5, QColor(255, 255, 255, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 90));
    p.setBrush(shade);
    p.drawEllipse(c, r, r);
}

}  // namespace

QImage DrawBeach()
{
    // Layout: sky down to the horizon at 560, sea to 960, and sand below a shoreline that wanders
    // between 826 and 894.
    const QSize size(1800, 1200);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal horizon = 560;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(70, 160, 240));
    sky.setColorAt(1.0, QColor(190, 230, 255));
    p.fillRect(QRectF(0, 0, size.width(), horizon), sky);
    DrawGlow(p, QPointF(1400, 200), 320, QColor(255, 250, 200, 200));
    p.setBrush(QColor(255, 236, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(1400, 200), 95, 95);
    DrawCloud(p, QPointF(420, 170), 1.1);
    DrawCloud(p, QPointF(950, 300), 0.7);
    DrawCloud(p, QPointF(1650, 420), 0.6);
    // Sea with wave lines and a little boat.
    QLinearGradient sea(0, horizon, 0, 880);
    sea.setColorAt(0.0, QColor(20, 110, 180));
    sea.setColorAt(1.0, QColor(40, 200, 210));
    p.fillRect(QRectF(0, horizon, size.width(), 400), sea);
    // Fixed seeds make the beach identical on every run.
    Rng rng(401);
    p.setPen(QPen(QColor(255, 255, 255, 120), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 40; ++i) {
        const qreal y = rng.range(horizon + 20, 850);
        const qreal x = rng.range(0, size.width());
        // Nearer waves are wider, giving perspective: y = 850 gives 102.5, and y = 580 gives 35.
        const qreal w = 30 + (y - horizon) * 0.25;
        // The arc runs from 30 to 150 degrees, the upper part of the ellipse, so each wave reads
        // as a crest.
        p.drawArc(QRectF(x, y, w, w * 0.3), 30 * 16, 120 * 16);
    }
    p.setPen(Qt::NoPen);
    QPainterPath hull;
    hull.moveTo(1020, 600);
    hull.lineTo(1120, 600);
    hull.lineTo(1100, 620);
    hull.lineTo(1040, 620);
    hull.closeSubpath();
    p.fillPath(hull, QColor(240, 240, 245));
    QPainterPath sail;
    sail.moveTo(1070, 596);
    sail.lineTo(1070, 500);
    sail.lineTo(1120, 590);
    sail.closeSubpath();
    p.fillPath(sail, QColor(250, 110, 90));
    // Sand with a wavy shoreline and a band of foam.
    QPainterPath beach;
    beach.moveTo(0, 860);
    // The shoreline is sampled every 20 pixels and includes x = 1800. It is the sum of a slow and
    // a fast sine.
    for (int x = 0; x <= size.width(); x += 20)
        beach.lineTo(x, 860 + 24 * std::sin(x / 230.0) + 10 * std::sin(x / 71.0));
    beach.lineTo(size.width(), size.height());
    beach.lineTo(0, size.height());
    beach.closeSubpath();
    p.setPen(QPen(QColor(255, 255, 255, 200), 18, Qt::SolidLine, Qt::RoundCap));
    // The outline is stroked 6 pixels higher before the sand is drawn. The sand then covers the
    // stroke's lower part, leaving a white band of foam along the shore.
    p.drawPath(beach.translated(0, -6));
    p.setPen(Qt::NoPen);
    p.save();
    // The colourised noise is clipped to the beach, so it only tints the sand.
    p.setClipPath(beach);
    p.drawImage(0, 0, Colorize(NoiseImage(size, 90, 4, 403), {{0.0, QColor(226, 190, 130)},
                                                             {1.0, QColor(250, 226, 170)}}));
    p.restore();
    // Umbrella and towel.
    p.fillPath(RoundedPath(QRectF(1180, 960, 420, 170), 14), QColor(60, 170, 230));
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(1200 + i * 84, 960, 36, 170), QColor(255, 255, 255, 150));
    p.setPen(QPen(QColor(230, 230, 230), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1420, 1060), QPointF(1380, 700));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(i % 2 == 0 ? QColor(240, 70, 80) : QColor(255, 250, 240));
        // Six wedges of 26.7 degrees from 10 degrees cover about 10 to 170 degrees, the top half
        // of the ellipse, forming the canopy.
        p.drawPie(QRectF(1140, 580, 480, 260), (10 + i * 26.7) * 16, 26.7 * 16);
    }
    DrawPalm(p, QPointF(220, 1150), 1.15, 405);
    DrawBeachBall(p, QPointF(900, 1040), 80);
    // A starfish.
    p.fillPath(StarPath(QPointF(620, 1110), 5, 52, 22, -60), QColor(250, 130, 80));
    // Gulls.
    p.setPen(QPen(QColor(60, 70, 90), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& g : {QPointF(700, 160), QPointF(780, 200), QPointF(1120, 120)}) {
        QPainterPath wing;
        wing.moveTo(g + QPointF(-34, 0));
        wing.quadTo(g + QPointF(-16, -20), g);
        wing.quadTo(g + QPointF(16, -20), g + QPointF(34, 0));
        p.drawPath(wing);
    }
    // The painter ends before AddGrain alters the image's pixels.
    p.end();
    AddGrain(image, 3, 407);
    return image;
}

QImage DrawBirthdayCake()
{
    const QSize size(1500, 1500);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 1080);
    wall.setColorAt(0.0, QColor(120, 200, 255));
    wall.setColorAt(1.0, QColor(190, 230, 255));
    p.fillRect(QRectF(0, 0, 1500, 1080), wall);
    QLinearGradient table(0, 1080, 0, 1500);
    table.setColorAt(0.0, QColor(255, 170, 190));
    table.setColorAt(1.0, QColor(230, 110, 140));
    p.fillRect(QRectF(0, 1080, 1500, 420), table);
    // Translucent white stripes, 30 wide every 60 pixels, make a striped tablecloth.
    for (int x = 0; x < 1500; x += 60)
        p.fillRect(QRectF(x, 1080, 30, 420), QColor(255, 255, 255, 40));

    // Bunting across the top.
    Rng rng(411);
    const QColor flags[] = {QColor(250, 80, 110), QColor(255, 200, 50), QColor(80, 200, 130), QColor(110, 130, 250),
                            QColor(250, 140, 60)};
    QPainterPath string;
    string.moveTo(-20, 80);
    // The string sags to y = 200 at its middle: 0.25*80 + 0.5*320 + 0.25*80.
    string.quadTo(750, 320, 1520, 80);
    p.setPen(QPen(QColor(90, 90, 120), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        // Flag centres run from 1/24 to 23/24, so t ± 0.025 stays inside 0..1. Each flag spans a
        // twentieth of the string's length.
        const qreal t = (i + 0.5) / 12.0;
        const QPointF a = string.pointAtPercent(t - 0.025);
        const QPointF b = string.pointAtPercent(t + 0.025);
        QPainterPath flag;
        flag.moveTo(a);
        flag.lineTo(b);
        flag.lineTo((a + b) / 2 + QPointF(0, 110));
        flag.closeSubpath();
        // i % 5 cycles through the five flag colours.
        p.fillPath(flag, flags[i % 5]);
    }
    // Balloons.
    for (const auto& [c, colour] : {std::pair{QPointF(200, 420), QColor(250, 80, 110)},
                                    std::pair{QPointF(1300, 380), QColor(255, 200, 50)},
                                    std::pair{QPointF(1180, 560), QColor(110, 130, 250)}}) {
        p.setPen(QPen(QColor(120, 120, 140), 3));
        p.setBrush(Qt::NoBrush);
        QPainterPath line;
        // The string starts 130 below the centre, just under the balloon's vertical radius of 125.
        line.moveTo(c + QPointF(0, 130));
        line.cubicTo(c + QPointF(30, 300), c + QPointF(-30, 420), c + QPointF(10, 620));
        p.drawPath(line);
        p.setPen(Qt::NoPen);
        QRadialGradient g(c - QPointF(30, 40), 140);
        g.setColorAt(0.0, colour.lighter(140));
        g.setColorAt(1.0, colour.darker(120));
        p.setBrush(g);
        p.drawEllipse(c, 100, 125);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(c + QPointF(-40, -50), 16, 26);
    }

    // Plate and a two-tier cake.
    DrawSoftShadow(p, EllipsePath(QPointF(750, 1230), 480, 110), QPointF(0, 16), 20, QColor(120, 40, 60, 140));
    p.fillPath(EllipsePath(QPointF(750, 1220), 480, 110), QColor(250, 250, 252));
    p.fillPath(EllipsePath(QPointF(750, 1214), 400, 84), QColor(232, 234, 240));
    // The lambda captures rng by reference, so tiers, sprinkles and confetti draw from one
    // sequence. Changing the order or number of draws changes the rest of the picture.
    auto tier = [&](qreal cx, qreal top, qreal w, qreal h, const QColor& sponge, const QColor& icing) {
        // ry sets how flat the tier's top and bottom ellipses are: a half-width of 330 gives 52.8.
        const qreal ry = w * 0.16;
        QPainterPath side;
        side.moveTo(cx - w, top);
        side.lineTo(cx - w, top + h);
        // Starting at 180 degrees and sweeping 180 passes through the bottom, giving the tier its
        // rounded front edge.
        side.arcTo(QRectF(cx - w, top + h - ry, 2 * w, 2 * ry), 180, 180);
        side.lineTo(cx + w, top);
        side.closeSubpath();
        QLinearGradient g(cx - w, 0, cx + w, 0);
        g.setColorAt(0.0, sponge.darker(115));
        g.setColorAt(0.4, sponge.lighter(110));
        g.setColorAt(1.0, sponge.darker(125));
        p.fillPath(side, g);
        // Dripping icing.
        QPainterPath drip;
        drip.moveTo(cx - w, top);
        const int drops = 9;
        for (int i = 0; i < drops; ++i) {
            const qreal x0 = cx - w + 2 * w * i / drops;
            const qreal x1 = cx - w + 2 * w * (i + 1) / drops;
            // Each drop hangs 40 plus a sine arch (deepest mid-tier) plus 10 to 60 random pixels
            // below the top. It then rises back to the arch at the next drop boundary.
            const qreal depth = top + 40 + ry * std::sin(M_PI * (i + 0.5) / drops) + rng.range(10, 60);
            drip.cubicTo(QPointF(x0, depth), QPointF(x1, depth), QPointF(x1, top + ry * std::sin(M_PI * (i + 1.0) / drops)));
        }
        drip.lineTo(cx + w, top);
        drip.closeSubpath();
        p.fillPath(drip, icing);
        // The top ellipse is painted after the drips, hiding their upper ends under a single icing
        // surface.
        p.fillPath(EllipsePath(QPointF(cx, top), w, ry), icing.lighter(105));
        // Sprinkles.
        for (int i = 0; i < 40; ++i) {
            // Sprinkles land within 90 percent of the half-width and at least 80 below the top, on
            // the tier's side.
            const QPointF s(cx + rng.range(-w * 0.9, w * 0.9), top + rng.range(80, h));
            p.save();
            p.translate(s);
            p.rotate(rng.range(0, 180));
            // below(5) yields 0..4 because unit() is below 1, so the index stays in range.
            p.fillPath(RoundedPath(QRectF(-10, -3, 20, 6), 3), flags[rng.below(5)]);
            p.restore();
        }
    };
    // The lower tier is drawn first so the upper tier overlaps it. The upper tier's rounded bottom
    // (930 plus 35.2) covers the lower tier's top.
    tier(750, 930, 330, 260, QColor(250, 170, 200), QColor(255, 250, 245));
    tier(750, 720, 220, 210, QColor(170, 120, 80), QColor(255, 210, 230));
    // The greeting sits at y = 1100 on the lower tier's side. A 12-pixel light stroke under the
    // fill gives the letters a 6-pixel halo.
    const QPainterPath greeting = CentredText(QStringLiteral("Happy Birthday!"), MakeFont(fonts::kScript, 84), 750, 1100);
    p.setPen(QPen(QColor(255, 250, 245), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(greeting);
    p.setPen(Qt::NoPen);
    p.fillPath(greeting, QColor(220, 40, 100));

    // Candles with glowing flames.
    for (int i = 0; i < 5; ++i) {
        const qreal x = 610 + i * 70;
        // Alternate candles stand 16 pixels lower.
        const qreal top = 600 + (i % 2) * 16;
        p.fillRect(QRectF(x - 12, top, 24, 140), QColor(255, 255, 255));
        p.save();
        // The clip trims the slanted stripes to the candle. Starting 20 above the top ensures the
        // first stripe covers the upper corner.
        p.setClipRect(QRectF(x - 12, top, 24, 140));
        for (qreal y = top - 20; y < top + 140; y += 34) {
            QPainterPath stripe;
            stripe.moveTo(x - 12, y);
            stripe.lineTo(x + 12, y + 14);
            stripe.lineTo(x + 12, y + 28);
            stripe.lineTo(x - 12, y + 14);
            stripe.closeSubpath();
            p.fillPath(stripe, flags[i % 5]);
        }
        p.restore();
        const QPointF flame(x, top - 40);
        DrawGlow(p, flame, 90, QColor(255, 220, 120, 150));
        QPainterPath fire;
        fire.moveTo(flame + QPointF(0, -38));
        fire.cubicTo(flame + QPointF(22, -4), flame + QPointF(18, 26), flame + QPointF(0, 28));
        fire.cubicTo(flame + QPointF(-18, 26), flame + QPointF(-22, -4), flame + QPointF(0, -38));
        QRadialGradient g(flame + QPointF(0, 10), 36);
        g.setColorAt(0.0, QColor(255, 255, 220));
        g.setColorAt(0.6, QColor(255, 200, 60));
        g.setColorAt(1.0, QColor(255, 120, 30));
        p.fillPath(fire, g);
    }
    // Confetti on the table.
    for (int i = 0; i < 90; ++i) {
        const QPointF c(rng.range(0, 1500), rng.range(1100, 1500));
        // Pieces whose centre lies within 1.05 of the plate ellipse (radii 480 by 110 around 750,
        // 1220) are skipped. For example, (750, 1300) gives 0.73 and is skipped. Its random draws
        // are still used up.
        if (std::hypot((c.x() - 750) / 480, (c.y() - 1220) / 110) < 1.05)
            continue;
        p.save();
        p.translate(c);
        p.rotate(rng.range(0, 180));
        p.fillRect(QRectF(-9, -5, 18, 10), flags[rng.below(5)]);
        p.restore();
    }
    // The painter ends before AddGrain alters the image's pixels.
    p.end();
    AddGrain(image, 3, 413);
    return image;
}

}  // namespace pj::contentgen
