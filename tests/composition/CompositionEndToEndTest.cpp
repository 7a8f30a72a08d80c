// One photo step on the real canvas size, headless: a two-hole template and
// two photos read from files, fitted, moved and turned; the canvas must show
// each photo in its own hole and the template everywhere else.

#include "CompositeFixture.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace pj {
namespace {

using test::CompositeFixture;

// A photo in two halves, left and right.
QImage halves(int w, int h, QRgb left, QRgb right)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, w / 2, h), QColor(left));
    p.fillRect(QRect(w / 2, 0, w - w / 2, h), QColor(right));
    return img;
}

QImage sceneTemplate()
{
    QImage img(1200, 800, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(80, 120, 200));
    sky.setColorAt(1, QColor(200, 220, 240));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 40));
    p.drawEllipse(QRect(-200, 620, 1600, 500));  // a hill along the bottom
    return img;
}

struct Hole {
    QRect core;  // black, template pixels
    QRgb left, right;
};

TEST(CompositionEndToEnd, TwoPhotosFittedMovedAndTurnedInTheirHoles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString templatePath = dir.filePath("scene.png");
    const QString photo1Path = dir.filePath("portrait.jpg");
    const QString photo2Path = dir.filePath("landscape.png");
    ASSERT_TRUE(sceneTemplate().save(templatePath, "PNG"));
    const Hole hole1{QRect(200, 200, 300, 400), qRgb(230, 120, 30), qRgb(120, 40, 160)};
    const Hole hole2{QRect(650, 450, 400, 250), qRgb(20, 140, 160), qRgb(240, 220, 40)};
    ASSERT_TRUE(halves(600, 800, hole1.left, hole1.right).save(photo1Path, "JPEG", 95));
    ASSERT_TRUE(halves(800, 500, hole2.left, hole2.right).save(photo2Path, "PNG"));

    const Bitmap templ = Bitmap::decodeFile(templatePath);
    ASSERT_FALSE(templ.isNull());
    CompositeFixture f(528, 327, templ.image());
    CompositionState& s = f.state;
    ASSERT_NEAR(s.TemplateScale, 800.0 / 327, 1e-4);
    // Each hole: a black core with a soft grey rim of 6 pixels.
    int holeNumber = 1;
    for (const Hole& h : {hole1, hole2}) {
        f.paintHole(holeNumber, h.core.adjusted(-6, -6, 6, 6), 160);
        f.paintHole(holeNumber, h.core, 0);
        ++holeNumber;
    }
    f.showTemplate();
    const QImage templateShown = f.canvas().copy();
    f.beginPhotoStep();

    auto canvasRect = [&](QRect templateRect, int grow) {
        const QPointF a = TemplateToCanvas(s, templateRect.topLeft());
        const QPointF b = TemplateToCanvas(s, templateRect.bottomRight() + QPoint(1, 1));
        return QRectF(a, b).toAlignedRect().adjusted(-grow, -grow, grow, grow);
    };
    const QRect hole1Canvas = canvasRect(hole1.core, 0);
    const QRect hole2Canvas = canvasRect(hole2.core, 0);

    // Photo 1 into hole 1: hole 2 still shows the template.
    ASSERT_TRUE(FitPhotoIntoHole(s, photo1Path));
    EXPECT_TRUE(test::pixelNear(f.canvas(), hole2Canvas.center().x(), hole2Canvas.center().y(),
                                templateShown.pixel(hole2Canvas.center()), 2));

    SelectPhotoPageHole(s, 2);
    EXPECT_EQ(s.CurrentHole, 2);
    ASSERT_TRUE(FitPhotoIntoHole(s, photo2Path));
    MovePhotoRight(s);
    RotatePhotoClockwise(s);

    EXPECT_TRUE(HasPhoto(s, 1));
    EXPECT_TRUE(HasPhoto(s, 2));
    EXPECT_FALSE(HasPhoto(s, 3));
    EXPECT_EQ(s.Placement[2].RotationDegrees, 3);
    EXPECT_EQ(s.Placement[1].RotationDegrees, 0);

    // Inside each hole's core: the photo's left half left of the hole's
    // centre line and its right half right of it (a band about the line is
    // left out: the move and the 3-degree turn shift it by a few pixels).
    const QImage& canvas = f.canvas();
    const struct {
        QRect area;
        const Hole* hole;
        int shift;
    } inside[] = {{hole1Canvas.adjusted(5, 5, -5, -5), &hole1, 0}, {hole2Canvas.adjusted(5, 5, -5, -5), &hole2, 3}};
    for (const auto& in : inside) {
        const double mid = in.area.center().x() + 0.5 + in.shift;
        int checked = 0;
        for (int y = in.area.top(); y <= in.area.bottom(); y += 3) {
            for (int x = in.area.left(); x <= in.area.right(); x += 3) {
                if (std::abs(x - mid) < 12)
                    continue;
                const QRgb expected = x < mid ? in.hole->left : in.hole->right;
                ASSERT_TRUE(test::pixelNear(canvas, x, y, expected, 12)) << "hole with left colour "
                                                                          << test::describe(in.hole->left).toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 500);
    }

    // Outside both holes (and their rims): the template as it was shown.
    const QRect keepOut1 = canvasRect(hole1.core.adjusted(-6, -6, 6, 6), 2);
    const QRect keepOut2 = canvasRect(hole2.core.adjusted(-6, -6, 6, 6), 2);
    int outside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (keepOut1.contains(x, y) || keepOut2.contains(x, y))
                continue;
            ASSERT_TRUE(test::pixelNear(canvas, x, y, templateShown.pixel(x, y), 2));
            ++outside;
        }
    }
    EXPECT_GT(outside, 528 * 327 / 2);
}

}  // namespace
}  // namespace pj
