// Fitting a photo into a hole and the placement steps: zoom, rotation,
// mirroring, moves, press-and-hold and the keyboard variant.

#include "CompositeFixture.h"

#include "composition/DeferredDrawing.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "composition/RepeatTimer.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace pj {
namespace {

using test::CompositeFixture;
using test::FakeRepeatTimer;
using test::imagesNear;

// turned() multiplies degrees by this factor before taking cos and sin, so it turns the anchor
// angles into radians for the expected values.
constexpr double kRad = 6.28318530914 / 360.0;

// The four quarter colours are far apart, so pixelNear with a tolerance of 2 can never mistake one
// quarter for another.
const QRgb kTopLeft = qRgb(220, 30, 30);
const QRgb kTopRight = qRgb(30, 200, 30);
const QRgb kBottomLeft = qRgb(30, 30, 220);
const QRgb kBottomRight = qRgb(230, 230, 20);

// A photo in four coloured quarters: any flip, turn or shift shows.
QImage quarters(int w, int h)
{
    // ARGB32 with opaque colours, so any alpha 0 found in a working photo comes from the transform
    // and not from the source.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? (x < w / 2 ? kTopLeft : kTopRight) : (x < w / 2 ? kBottomLeft : kBottomRight));
    return img;
}

// Uses the same split as quarters() but on fractional source coordinates, so the geometry check
// can ask which colour a point mapped back into the source should have.
QRgb quarterAt(double u, double v, double w, double h)
{
    return v < h / 2 ? (u < w / 2 ? kTopLeft : kTopRight) : (u < w / 2 ? kBottomLeft : kBottomRight);
}

// The 400 x 400 template on a 200 x 200 canvas: TemplateScale 2, fitted at
// (0, 0), so view units are canvas pixels.
class PlacementTest : public ::testing::Test {
protected:
    // A 200 x 200 canvas and a 400 x 400 grey template, which the fit rule scales by 2.
    PlacementTest() : f(200, 200, test::solidImage(400, 400, qRgb(128, 128, 128)))
    {
        // Left 50, Top 50, Right 150, Bottom 150.
        f.paintHole(1, QRect(50, 50, 101, 101));
        f.showTemplate();
        f.beginPhotoStep();
    }

    // Returns a reference, so tests can read or change a hole's placement in place; the hole
    // defaults to 1.
    PhotoPlacement& p(int hole = 1) { return f.state.Placement[hole]; }

    // Fits a 400 x 300 quartered photo: 100 x 75 at (0, 0), centre (50, 50).
    void fitLandscape()
    {
        // An ASSERT inside a void helper returns only from the helper, so a failed fit here does
        // not stop the calling test by itself.
        ASSERT_TRUE(FitBitmapIntoHole(f.state, Bitmap(quarters(400, 300))));
        ASSERT_EQ(p().WorkingPhoto.size(), QSize(100, 75));
    }

    // Checks the working photo against the source seen through the inverse of
    // the designed mapping: mirror, then un-rotate about the centre, then the
    // stretch from the source onto the truncated scaled rectangle. Only
    // pixels well inside one quarter are compared.
    void expectWorkingPhotoMatchesGeometry(int hole = 1)
    {
        const PhotoPlacement& pl = p(hole);
        const QImage& work = pl.WorkingPhoto.image();
        const double sw = pl.SourcePhoto.width(), sh = pl.SourcePhoto.height();
        // Truncation matches the integer rectangle the photo is stretched onto; a ScaledWidth of
        // 113.33 gives rw = 113.
        const double rx = std::trunc(pl.BoundsOffsetX), ry = std::trunc(pl.BoundsOffsetY);
        const double rw = std::trunc(pl.ScaledWidth), rh = std::trunc(pl.ScaledHeight);
        // The pivot in working-bitmap coordinates: PivotX plus the offset of the turned bounds.
        const double cx = pl.PivotX + pl.BoundsOffsetX, cy = pl.PivotY + pl.BoundsOffsetY;
        const double a = pl.RotationDegrees * std::numbers::pi / 180.0;
        int checked = 0;
        for (int y = 0; y < work.height(); ++y) {
            for (int x = 0; x < work.width(); ++x) {
                // Samples are taken at pixel centres (+0.5); a mirrored bitmap is reflected back
                // first because the mirror is the last step of the forward mapping.
                const double wx = (pl.Mirrored ? work.width() - x - 0.5 : x + 0.5) - cx;
                const double wy = y + 0.5 - cy;
                // Turning (wx, wy) by minus the angle about the centre undoes the forward
                // rotation.
                const double qx = wx * std::cos(a) + wy * std::sin(a) + cx;
                const double qy = -wx * std::sin(a) + wy * std::cos(a) + cy;
                // For the plain landscape fit, qx - rx = 50 in a 100-wide rectangle of a 400-wide
                // source gives u = 200, the vertical seam between the quarters.
                const double u = (qx - rx) / rw * sw, v = (qy - ry) / rh * sh;
                // Three working pixels expressed in source pixels (3 * 400 / 100 = 12 for the
                // landscape fit); points this near an edge or a seam are skipped because filtering
                // blends colours there.
                const double margin = 3 * sw / rw;
                if (u < margin || v < margin || u > sw - margin || v > sh - margin || std::abs(u - sw / 2) < margin
                    || std::abs(v - sh / 2) < margin)
                    continue;
                ASSERT_TRUE(test::pixelNear(work, x, y, quarterAt(u, v, sw, sh), 2))
                    << "rotation " << pl.RotationDegrees << (pl.Mirrored ? " mirrored" : "");
                ++checked;
            }
        }
        // At least a third of the bitmap must really have been compared, so skipping cannot make
        // the check pass on its own.
        EXPECT_GT(checked, work.width() * work.height() / 3);
    }

    CompositeFixture f;
};

// --- Fitting ----------------------------------------------------------------

struct FitCase {
    const char* name;
    QRect hole;  // template pixels
    QSize photo;
    QSize working;
    float drawX, drawY, centreX, centreY;
    // Hole 1's top-left template corner (50, 50) maps to canvas (25, 25) at scale 2; (27, 27) lies
    // two pixels inside it.
    QRgb atHoleCorner;  // canvas (27, 27), just inside the hole's top-left corner
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, PhotoFitsTheDoubledHoleBox)
{
    const FitCase c = GetParam();
    // Each case builds its own fixture because the hole rectangle differs from case to case.
    CompositeFixture f(200, 200, test::solidImage(400, 400, qRgb(128, 128, 128)));
    ASSERT_EQ(ComputeFitRect(f.state), QRectF(0, 0, 200, 200));
    f.paintHole(1, c.hole);
    f.beginPhotoStep();
    PhotoPlacement& p = f.state.Placement[1];
    // A non-zero rotation and zoom are planted beforehand, so the checks below show that a fit
    // resets both to 0.
    p.RotationDegrees = 30;  // a new photo starts unrotated
    p.ZoomSteps = 4;

    ASSERT_TRUE(FitBitmapIntoHole(f.state, Bitmap(quarters(c.photo.width(), c.photo.height()))));

    EXPECT_EQ(p.WorkingPhoto.size(), c.working);
    EXPECT_EQ(p.FitWidth, float(c.working.width()));
    EXPECT_EQ(p.ScaledWidth, float(c.working.width()));
    EXPECT_EQ(p.FitHeight, float(c.working.height()));
    EXPECT_EQ(p.ScaledHeight, float(c.working.height()));
    EXPECT_EQ(p.ZoomSteps, 0);
    EXPECT_EQ(p.RotationDegrees, 0);
    EXPECT_NEAR(double(p.DrawX), c.drawX, 1e-4);
    EXPECT_NEAR(double(p.DrawY), c.drawY, 1e-4);
    // The anchor starts at the draw position, narrowed to float.
    EXPECT_EQ(p.AnchorX, float(p.DrawX));
    EXPECT_EQ(p.AnchorY, float(p.DrawY));
    EXPECT_NEAR(f.state.HoleCenterX[1], c.centreX, 1e-4);
    EXPECT_NEAR(f.state.HoleCenterY[1], c.centreY, 1e-4);
    // At fit time FitCenter takes the same centre as HoleCenter.
    EXPECT_EQ(f.state.FitCenterX[1], f.state.HoleCenterX[1]);
    EXPECT_EQ(f.state.FitCenterY[1], f.state.HoleCenterY[1]);
    EXPECT_EQ(p.SourcePhoto.size(), c.photo);
    EXPECT_TRUE(HasPhoto(f.state, 1));

    const QImage& w = p.WorkingPhoto.image();
    EXPECT_TRUE(test::pixelNear(w, w.width() / 4, w.height() / 4, kTopLeft, 2));
    EXPECT_TRUE(test::pixelNear(w, w.width() * 3 / 4, w.height() / 4, kTopRight, 2));
    EXPECT_TRUE(test::pixelNear(w, w.width() / 4, w.height() * 3 / 4, kBottomLeft, 2));
    EXPECT_TRUE(test::pixelNear(w, w.width() * 3 / 4, w.height() * 3 / 4, kBottomRight, 2));
    // The fit renders at once.
    EXPECT_TRUE(test::pixelNear(f.canvas(), 27, 27, c.atHoleCorner, 2));
}

// Flat hole: its 100 x 50 box doubled is 200 x 100 template pixels, 100 x 50 on the canvas; by
// width the photo would be 100 x 75, too high, so its height becomes 50 and its width 66.67,
// truncated to 66. Panorama: 800 x 100 at width 100 is 12.5 high, truncated to 12, and drawn from
// y 0 it ends above row 27, so the template shows there.
INSTANTIATE_TEST_SUITE_P(
    Photos, FitTest,
    ::testing::Values(
        FitCase{"Landscape", QRect(50, 50, 101, 101), QSize(400, 300), QSize(100, 75), 0, 0, 50, 50, kTopLeft},
        FitCase{"Portrait", QRect(50, 50, 101, 101), QSize(300, 400), QSize(75, 100), 0, 0, 50, 50, kTopLeft},
        FitCase{"Square", QRect(50, 50, 101, 101), QSize(200, 200), QSize(100, 100), 0, 0, 50, 50, kTopLeft},
        // A flat hole: by width the photo would be too high, so the height
        // decides (f = 6).
        FitCase{"LandscapeInFlatHole", QRect(50, 50, 101, 51), QSize(400, 300), QSize(66, 50), 0, 12.5f, 50, 37.5f,
                kTopLeft},
        // Too flat to reach the hole's corner: the template shows there.
        FitCase{"WidePanorama", QRect(50, 50, 101, 101), QSize(800, 100), QSize(100, 12), 0, 0, 50, 50,
                qRgb(128, 128, 128)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, FitIntoAMirroredHoleShowsThePhotoMirrored)
{
    // The mirror flag is set before the fit and survives it, so pixel (20, 15), in the left half
    // of the 100 x 75 bitmap, shows the top-right colour.
    p().Mirrored = true;
    fitLandscape();
    EXPECT_TRUE(p().Mirrored);
    EXPECT_TRUE(test::pixelNear(p().WorkingPhoto.image(), 20, 15, kTopRight, 2));
}

TEST_F(PlacementTest, UndecodableFileLeavesTheHoleAsItWas)
{
    fitLandscape();
    // A move first, so the state that must be preserved is not just the plain fit.
    MovePhotoRight(f.state);
    const QImage photoBefore = p().WorkingPhoto.image().copy();
    const QImage canvasBefore = f.canvas().copy();
    const long double drawX = p().DrawX;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath("photo.jpg");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no picture at all", 25);
    }
    const QString empty = dir.filePath("empty.png");
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A file of non-image bytes, an empty file and a missing path must each fail without touching
    // the photo, the draw position, the fit width (100 from the landscape fit) or the canvas.
    for (const QString& path : {garbage, empty, dir.filePath("missing.jpg")}) {
        EXPECT_FALSE(FitPhotoIntoHole(f.state, path)) << path.toStdString();
        EXPECT_TRUE(imagesNear(p().WorkingPhoto.image(), photoBefore));
        EXPECT_EQ(p().DrawX, drawX);
        EXPECT_EQ(p().FitWidth, 100);
        EXPECT_TRUE(imagesNear(f.canvas(), canvasBefore));
    }

    // Into an empty hole: it stays empty.
    SelectPhotoPageHole(f.state, 2);
    EXPECT_FALSE(FitPhotoIntoHole(f.state, garbage));
    EXPECT_FALSE(HasPhoto(f.state, 2));
    EXPECT_EQ(p(2).FitWidth, 0);
}

// A photo far larger than its hole draws it is decoded at what the hole
// needs (four times its fitted size on a side, in the template's pixels):
// the working photo is the one the whole photo makes, and a photo within
// that keeps all its pixels.
TEST_F(PlacementTest, APhotoIsDecodedAtTheSizeItsHoleDrawsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QSize photo;
        QSize decoded;  // the hole's box doubled is 200 template pixels
    };
    // The box doubled is 200 template pixels and four times that is 800, so a 2000 x 1500 photo is
    // decoded at 800 x 600 with its shape kept, while 600 x 450 already fits and keeps every
    // pixel.
    for (const Case& c : {Case{QSize(2000, 1500), QSize(800, 600)}, Case{QSize(600, 450), QSize(600, 450)}}) {
        SCOPED_TRACE(c.photo.width());
        // Smooth, so that where the two are sampled makes no difference.
        QImage photo(c.photo, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / photo.width(), y * 255 / photo.height(), 128));
        const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(c.photo.width()));
        ASSERT_TRUE(photo.save(path));
        // PhotoDecodeSize only computes the size, without fitting anything, so it can be checked
        // on its own.
        EXPECT_EQ(PhotoDecodeSize(f.state, 1, c.photo), c.decoded);

        // Fitting the full image from memory gives the reference working photo; loading the file,
        // decoded smaller, must give the same size and pixels within 8.
        ASSERT_TRUE(FitBitmapIntoHole(f.state, Bitmap(photo)));
        const QImage fromWhole = p().WorkingPhoto.image().copy();
        ASSERT_TRUE(FitPhotoIntoHole(f.state, path));
        // A tolerance of 1 allows for rounding in the reduced decode.
        EXPECT_NEAR(p().SourcePhoto.width(), c.decoded.width(), 1);
        EXPECT_NEAR(p().SourcePhoto.height(), c.decoded.height(), 1);
        EXPECT_EQ(p().WorkingPhoto.size(), fromWhole.size());
        EXPECT_TRUE(imagesNear(p().WorkingPhoto.image(), fromWhole, 8));
    }
    // Without a hole to fit into, nothing is known to be drawn smaller.
    EXPECT_EQ(PhotoDecodeSize(f.state, 3, QSize(2000, 1500)), QSize(2000, 1500));
}

// --- Zoom -------------------------------------------------------------------

TEST_F(PlacementTest, EnlargeAddsTheStepToTheShorterSideAndKeepsThePivotInPlace)
{
    fitLandscape();
    // The shorter side (75) grows by ZoomStepPixels (10) to 85, and the width keeps the ratio: 85
    // * 100 / 75 = 113.33, truncated to 113 for the bitmap. The pivot is HoleCenter (50, 50) minus
    // the anchor (0, 0).
    EnlargePhoto(f.state);

    EXPECT_EQ(p().ZoomSteps, 1);
    EXPECT_NEAR(p().ScaledWidth, 113.33, 0.01);
    EXPECT_FLOAT_EQ(p().ScaledHeight, 85);
    EXPECT_EQ(p().WorkingPhoto.size(), QSize(113, 85));
    EXPECT_EQ(p().PivotX, 50);
    EXPECT_EQ(p().PivotY, 50);
    // The photo point under the pivot stays where it was on the canvas.
    EXPECT_NEAR(double(p().DrawX) + 50.0 * 113 / 100, 0 + 50, 1e-4);
    EXPECT_NEAR(double(p().DrawY) + 50.0 * 85 / 75, 0 + 50, 1e-4);
    EXPECT_EQ(p().AnchorX, float(p().DrawX));
    // The step records its repeat code even when no timer is passed.
    EXPECT_EQ(f.state.RepeatAction, RepeatEnlarge);
    expectWorkingPhotoMatchesGeometry();
}

struct ShrinkCase {
    QSize working;
    bool shrinks;
    QSize after;
};

class ShrinkLimitTest : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkLimitTest, ShrinkStopsAtTwentyPixels)
{
    const ShrinkCase c = GetParam();
    CompositeFixture f(200, 200, test::solidImage(400, 400, qRgb(128, 128, 128)));
    f.paintHole(1, QRect(50, 50, 101, 101));
    f.beginPhotoStep();
    // Sets a working photo of exactly the case's size at (10, 10), so the limit is tested directly
    // on that size.
    f.putPhoto(1, quarters(c.working.width(), c.working.height()), 10, 10);
    FakeRepeatTimer timer;

    ShrinkPhoto(f.state, &timer);

    const PhotoPlacement& p = f.state.Placement[1];
    EXPECT_EQ(p.WorkingPhoto.size(), c.after);
    EXPECT_EQ(p.ZoomSteps, c.shrinks ? -1 : 0);
    EXPECT_EQ(f.state.RepeatAction, c.shrinks ? RepeatShrink : RepeatNone);
    EXPECT_EQ(timer.starts, c.shrinks ? 1 : 0);
}

// 21 x 40: the shorter side 21 drops by 10 to 11, and 40 * 11 / 21 = 20.95 truncates to 20; a
// photo with either side already at 20 is refused, and then no repeat code is set and the timer is
// not started.
INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkLimitTest,
                         ::testing::Values(ShrinkCase{QSize(20, 40), false, QSize(20, 40)},
                                           ShrinkCase{QSize(40, 20), false, QSize(40, 20)},
                                           ShrinkCase{QSize(21, 40), true, QSize(11, 20)},
                                           ShrinkCase{QSize(40, 21), true, QSize(20, 11)},
                                           ShrinkCase{QSize(21, 21), true, QSize(11, 11)}),
                         [](const auto& info) {
                             return std::to_string(info.param.working.width()) + "x"
                                 + std::to_string(info.param.working.height());
                         });

// --- Rotation ---------------------------------------------------------------

struct RotationCase {
    const char* name;
    std::vector<int> steps;  // +1 clockwise, -1 counterclockwise
    float degrees;
};

class RotationStepTest : public PlacementTest, public ::testing::WithParamInterface<RotationCase> {};

// The angle is never wrapped: counterclockwise adds 357, so 3 + 357 = 360 and 357 + 357 = 714.
TEST_P(RotationStepTest, StepsAddThreeOrThreeHundredFiftySevenDegrees)
{
    const RotationCase c = GetParam();
    fitLandscape();
    for (const int step : c.steps) {
        if (step > 0)
            RotatePhotoClockwise(f.state);
        else
            RotatePhotoCounterclockwise(f.state);
    }
    EXPECT_EQ(p().RotationDegrees, c.degrees);
    // The repeat code comes from the last step taken.
    EXPECT_EQ(f.state.RepeatAction, c.steps.back() > 0 ? RepeatClockwise : RepeatCounterclockwise);
    expectWorkingPhotoMatchesGeometry();
}

INSTANTIATE_TEST_SUITE_P(Steps, RotationStepTest,
                         ::testing::Values(RotationCase{"Clockwise", {1}, 3}, RotationCase{"Counterclockwise", {-1}, 357},
                                           RotationCase{"BackAndForth", {1, -1}, 360},
                                           RotationCase{"TwiceCounterclockwise", {-1, -1}, 714},
                                           RotationCase{"ThirtyClockwise", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, CounterclockwiseStepTurnsTheOtherWayThanClockwise)
{
    fitLandscape();
    RotatePhotoCounterclockwise(f.state);
    // At -3 degrees the photo's top-right corner is the highest point, so
    // the top row of the working bitmap is covered at its right end only.
    const QImage& w = p().WorkingPhoto.image();
    // Alpha at the top row tells which corner of the turned photo rose above the others, and so
    // which way it turned.
    EXPECT_GT(qAlpha(w.pixel(w.width() - 10, 0)), 0);
    EXPECT_EQ(qAlpha(w.pixel(2, 0)), 0);

    RotatePhotoClockwise(f.state);
    RotatePhotoClockwise(f.state);
    const QImage& w3 = p().WorkingPhoto.image();
    // 357 + 3 + 3 = 363, and the corner pattern flips to the left end.
    EXPECT_EQ(p().RotationDegrees, 363);
    EXPECT_GT(qAlpha(w3.pixel(10, 0)), 0);
    EXPECT_EQ(qAlpha(w3.pixel(w3.width() - 2, 0)), 0);
}

struct QuarterTurnCase {
    const char* name;
    float centreX, centreY;  // HoleCenter, which with the anchor gives the pivot
};

class QuarterTurnTest : public PlacementTest, public ::testing::WithParamInterface<QuarterTurnCase> {};

TEST_P(QuarterTurnTest, WidthAndHeightSwapWhereverThePivotLies)
{
    const QuarterTurnCase c = GetParam();
    fitLandscape();
    // The pivot is HoleCenter minus the anchor, so these centres put it at the hole centre, at the
    // anchor, far outside the photo and at fractional coordinates.
    f.state.HoleCenterX[1] = c.centreX;
    f.state.HoleCenterY[1] = c.centreY;
    // The step is raised to 90 degrees so that one press makes a quarter turn, swapping 100 x 75
    // into about 75 x 100.
    f.state.RotateStepDegrees = 90;
    RotatePhotoClockwise(f.state);

    EXPECT_EQ(p().RotationDegrees, 90);
    EXPECT_NEAR(p().WorkingPhoto.width(), 75, 1);
    EXPECT_NEAR(p().WorkingPhoto.height(), 100, 1);
    expectWorkingPhotoMatchesGeometry();
}

INSTANTIATE_TEST_SUITE_P(Pivots, QuarterTurnTest,
                         ::testing::Values(QuarterTurnCase{"HoleCentre", 50, 50}, QuarterTurnCase{"Anchor", 0, 0},
                                           QuarterTurnCase{"FarOutside", 300, -80},
                                           QuarterTurnCase{"Fractional", 33.7f, 61.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The standard rotation of a point about the origin by the given angle, used to predict the anchor
// after each turn.
QPointF turned(QPointF a, double degrees)
{
    const double r = degrees * kRad;
    return QPointF(a.x() * std::cos(r) - a.y() * std::sin(r), a.x() * std::sin(r) + a.y() * std::cos(r));
}

TEST_F(PlacementTest, ZoomAfterAMoveAtAngleZeroKeepsTheAnchorUnturned)
{
    fitLandscape();
    MovePhotoRight(f.state);
    MovePhotoDown(f.state);
    EXPECT_EQ(p().AnchorX, 3);
    EXPECT_EQ(p().AnchorY, 3);
    // Moves change the anchor but not LastAnchorX, so the next zoom or turn sees that the photo
    // has moved.
    EXPECT_EQ(p().LastAnchorX, 0);  // moves leave it, so the next step sees a moved photo
    EnlargePhoto(f.state);
    // The pivot is 50 - 3 = 47 on both axes.
    EXPECT_EQ(p().PivotX, 47);
    EXPECT_EQ(p().PivotY, 47);
    // The anchor scales about the pivot: 3 + (1 - 1.13) * 47 = -3.11 across, and likewise with 85
    // / 75 down.
    EXPECT_NEAR(p().AnchorX, 3 + (1 - 113.0 / 100) * 47, 1e-4);
    EXPECT_NEAR(p().AnchorY, 3 + (1 - 85.0 / 75) * 47, 1e-4);
}

TEST_F(PlacementTest, RotationAfterAMoveTurnsTheAnchorBackAndForth)
{
    fitLandscape();
    MovePhotoRight(f.state);
    MovePhotoDown(f.state);
    // Turned back by 0 at the start, forward by the new 3 degrees at the end.
    RotatePhotoClockwise(f.state);
    EXPECT_EQ(p().PivotX, 47);
    EXPECT_EQ(p().PivotY, 47);
    // LastAnchor keeps the unturned anchor the turn started from.
    EXPECT_EQ(p().LastAnchorX, 3);
    const QPointF a1 = turned(QPointF(3, 3), 3);
    EXPECT_NEAR(p().AnchorX, a1.x(), 1e-4);
    EXPECT_NEAR(p().AnchorY, a1.y(), 1e-4);

    // At 3 degrees: back by 3 at the start, forward by 6 at the end.
    MovePhotoLeft(f.state);
    // The expected unturned anchor: the moved anchor turned back by the current 3 degrees.
    const QPointF b = turned(QPointF(p().AnchorX, p().AnchorY), -3);
    RotatePhotoClockwise(f.state);
    EXPECT_NEAR(p().LastAnchorX, b.x(), 1e-4);
    EXPECT_NEAR(p().LastAnchorY, b.y(), 1e-4);
    // The pivot is truncated to an int after the float subtraction.
    EXPECT_EQ(p().PivotX, int(50 - float(b.x())));
    EXPECT_EQ(p().PivotY, int(50 - float(b.y())));
    const QPointF a2 = turned(b, 6);
    EXPECT_NEAR(p().AnchorX, a2.x(), 1e-4);
    EXPECT_NEAR(p().AnchorY, a2.y(), 1e-4);

    // Not moved since: the next step turns the anchor back to the same
    // unturned point and forward by the new angle.
    RotatePhotoClockwise(f.state);
    EXPECT_NEAR(p().LastAnchorX, b.x(), 1e-4);
    EXPECT_NEAR(p().LastAnchorY, b.y(), 1e-4);
    const QPointF a3 = turned(b, 9);
    EXPECT_NEAR(p().AnchorX, a3.x(), 1e-4);
    EXPECT_NEAR(p().AnchorY, a3.y(), 1e-4);
}

// --- Mirror and move --------------------------------------------------------

TEST_F(PlacementTest, MirrorTwiceGivesBackTheSamePixels)
{
    fitLandscape();
    // A turn first, so the mirror is checked on a turned bitmap and not only on the plain fit.
    RotatePhotoClockwise(f.state);
    const QImage before = p().WorkingPhoto.image().copy();

    MirrorPhoto(f.state);
    EXPECT_TRUE(p().Mirrored);
    // mirrored(true, false) flips horizontally only.
    EXPECT_TRUE(imagesNear(p().WorkingPhoto.image(), before.mirrored(true, false)));
    MirrorPhoto(f.state);
    EXPECT_FALSE(p().Mirrored);
    EXPECT_TRUE(imagesNear(p().WorkingPhoto.image(), before));
}

TEST_F(PlacementTest, MirroredPhotoStaysMirroredThroughZoomAndRotation)
{
    fitLandscape();
    MirrorPhoto(f.state);
    EnlargePhoto(f.state);
    RotatePhotoClockwise(f.state);
    expectWorkingPhotoMatchesGeometry();
}

struct MoveCase {
    const char* name;
    void (*move)(CompositionState&, RepeatTimer*);
    int code;
    int dx, dy;
};

class MoveTest : public PlacementTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, ArrowStepMovesDrawAndAnchor)
{
    const MoveCase c = GetParam();
    fitLandscape();
    FakeRepeatTimer timer;
    c.move(f.state, &timer);
    EXPECT_EQ(double(p().DrawX), c.dx);
    EXPECT_EQ(double(p().DrawY), c.dy);
    EXPECT_EQ(p().AnchorX, c.dx);
    EXPECT_EQ(p().AnchorY, c.dy);
    EXPECT_EQ(f.state.RepeatAction, c.code);
    EXPECT_EQ(timer.starts, 1);
    // Rendered: the photo's top-left corner follows the move.
    EXPECT_TRUE(test::pixelNear(f.canvas(), 50 + c.dx - 20, 50 + c.dy - 20, kTopLeft, 2));
}

INSTANTIATE_TEST_SUITE_P(Directions, MoveTest,
                         ::testing::Values(MoveCase{"Up", MovePhotoUp, RepeatUp, 0, -3},
                                           MoveCase{"Down", MovePhotoDown, RepeatDown, 0, 3},
                                           MoveCase{"Left", MovePhotoLeft, RepeatLeft, -3, 0},
                                           MoveCase{"Right", MovePhotoRight, RepeatRight, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Press and hold ---------------------------------------------------------

TEST_F(PlacementTest, HeldEnlargeStepsAtThePressAndAtEveryTickUntilTheRelease)
{
    fitLandscape();
    FakeRepeatTimer timer;
    // The press takes one step at once; three ticks bring ZoomSteps to 4, so the height is 75 + 4
    // * 10 = 115.
    EnlargePhoto(f.state, &timer);
    EXPECT_EQ(p().ZoomSteps, 1);
    EXPECT_TRUE(timer.active);
    for (int tick = 0; tick < 3; ++tick)
        RunRepeatAction(f.state, &timer);
    EXPECT_EQ(p().ZoomSteps, 4);
    EXPECT_EQ(p().WorkingPhoto.height(), 75 + 40);

    ReleasePlacementButton(f.state, &timer);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.stops, 1);
    EXPECT_EQ(f.state.RepeatAction, RepeatNone);
    // Once released, the repeat code is RepeatNone, so a late tick changes nothing.
    RunRepeatAction(f.state, &timer);  // a tick already queued does nothing
    EXPECT_EQ(p().ZoomSteps, 4);
}

TEST_F(PlacementTest, HeldShrinkStopsStepppingByItself)
{
    fitLandscape();
    FakeRepeatTimer timer;
    ShrinkPhoto(f.state, &timer);
    int ticks = 0;
    float lastSteps = p().ZoomSteps;
    int unchangedTicks = 0;
    // The loop ends after three ticks in a row with no change, or after 100 ticks, so a shrink
    // that never stops cannot hang the test.
    while (unchangedTicks < 3 && ticks < 100) {
        RunRepeatAction(f.state, &timer);
        ++ticks;
        unchangedTicks = p().ZoomSteps == lastSteps ? unchangedTicks + 1 : 0;
        lastSteps = p().ZoomSteps;
    }
    ASSERT_EQ(unchangedTicks, 3) << "shrinking never stopped";
    const QSize last = p().WorkingPhoto.size();
    EXPECT_TRUE(last.width() <= 20 || last.height() <= 20) << last.width() << "x" << last.height();
    // One step earlier it was still larger than 20 x 20: 75 - 10 k > 20.
    EXPECT_EQ(p().ZoomSteps, -6);
    EXPECT_TRUE(timer.active);  // the timer runs on until the release
    ReleasePlacementButton(f.state, &timer);
    EXPECT_FALSE(timer.active);
}

TEST_F(PlacementTest, HeldMoveRepeatsTheSameDirection)
{
    fitLandscape();
    FakeRepeatTimer timer;
    MovePhotoLeft(f.state, &timer);
    RunRepeatAction(f.state, &timer);
    RunRepeatAction(f.state, &timer);
    // A press and two ticks, each 3 pixels left: -9.
    EXPECT_EQ(double(p().DrawX), -9);
    EXPECT_EQ(double(p().DrawY), 0);
    ReleasePlacementButton(f.state, &timer);
    EXPECT_EQ(f.state.RepeatAction, RepeatNone);
}

TEST_F(PlacementTest, MirrorDoesNotRepeat)
{
    fitLandscape();
    FakeRepeatTimer timer;
    MovePhotoLeft(f.state, &timer);
    ReleasePlacementButton(f.state, &timer);
    MirrorPhoto(f.state);
    EXPECT_EQ(f.state.RepeatAction, RepeatNone);
    // Only the move started the timer; the mirror leaves no repeat code and starts no timer.
    EXPECT_EQ(timer.starts, 1);
}

TEST_F(PlacementTest, RealRepeatTimerRunsTheHeldStepOnItsTicks)
{
    fitLandscape();
    // A real timer; the spy waits up to 5 seconds for at least one tick.
    PlacementRepeatTimer timer(f.state);
    QSignalSpy stepped(&timer, &PlacementRepeatTimer::stepped);
    MovePhotoRight(f.state, &timer);
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(stepped.wait(5000));
    ReleasePlacementButton(f.state, &timer);
    EXPECT_FALSE(timer.isActive());
    // One step for the press plus one for each tick counted, 3 pixels each.
    EXPECT_EQ(double(p().DrawX), 3.0 * (1 + stepped.count()));
}

// Steps run through the coalescer take effect at once and are drawn once,
// within a frame, however many came; a flush with nothing pending draws nothing.
TEST_F(PlacementTest, CoalescedStepsAreDrawnOnceWithinAFrame)
{
    fitLandscape();
    DeferredDrawing drawing(f.state);
    QSignalSpy drawn(&drawing, &DeferredDrawing::drawn);
    const QImage before = f.screen.image().copy();
    // The 20 even indices enlarge and the 20 odd ones move right, so ZoomSteps reaches 20.
    for (int i = 0; i < 40; ++i)
        drawing.run([&] { RunKeyboardStep(f.state, i % 2 ? RepeatRight : RepeatEnlarge, nullptr); });
    EXPECT_EQ(p().ZoomSteps, 20);
    EXPECT_TRUE(drawing.pending());
    // The screen is unchanged right after the steps: drawing waits until the frame.
    EXPECT_EQ(f.screen.image(), before);
    ASSERT_TRUE(drawn.wait(2000));
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_FALSE(drawing.pending());
    EXPECT_NE(f.screen.image(), before);
    // A flush with nothing pending emits no second drawn signal.
    drawing.flush();
    EXPECT_EQ(drawn.count(), 1);
}

// --- Keyboard ---------------------------------------------------------------

struct KeyCase {
    const char* name;
    RepeatCode action;
    double drawX, drawY;
    float degrees;
    float scaledHeight;
};

class KeyboardStepTest : public PlacementTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardStepTest, KeyStepsByOnePixelOneDegreeAndOneMoreZoomPixel)
{
    const KeyCase c = GetParam();
    fitLandscape();
    FakeRepeatTimer timer;
    // A button is still held when the key comes; its move is taken back.
    MovePhotoDown(f.state, &timer);
    p().DrawY = 0;
    p().AnchorY = 0;

    RunKeyboardStep(f.state, c.action, &timer);

    // The key step stops the timer of the button still held.
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(p().RotationDegrees, c.degrees);
    EXPECT_FLOAT_EQ(p().ScaledHeight, c.scaledHeight);
    // The draw position is checked only for pure moves, because a zoom or a turn moves it too.
    if (c.degrees == 0 && c.scaledHeight == 75) {
        EXPECT_EQ(double(p().DrawX), c.drawX);
        EXPECT_EQ(double(p().DrawY), c.drawY);
    }
    // Keys step by 1 pixel, 1 degree and 11 zoom pixels, yet the step sizes read 3, 3 and 10
    // afterwards, so a key step leaves the button step sizes as they were.
    EXPECT_EQ(f.state.MoveStepPixels, 3);
    EXPECT_EQ(f.state.RotateStepDegrees, 3);
    EXPECT_EQ(f.state.ZoomStepPixels, 10);
}

// Home gives 75 + 11 = 86, End gives 75 - 11 = 64, and PageUp turns by 359 from 0.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardStepTest,
                         ::testing::Values(KeyCase{"Up", RepeatUp, 0, -1, 0, 75}, KeyCase{"Down", RepeatDown, 0, 1, 0, 75},
                                           KeyCase{"Left", RepeatLeft, -1, 0, 0, 75},
                                           KeyCase{"Right", RepeatRight, 1, 0, 0, 75},
                                           KeyCase{"PageDown", RepeatClockwise, 0, 0, 1, 75},
                                           KeyCase{"PageUp", RepeatCounterclockwise, 0, 0, 359, 75},
                                           KeyCase{"Home", RepeatEnlarge, 0, 0, 0, 86},
                                           KeyCase{"End", RepeatShrink, 0, 0, 0, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Webcam frames ----------------------------------------------------------

TEST_F(PlacementTest, LiveFrameIsUsedAtItsOwnSize)
{
    fitLandscape();
    // The source is replaced by a 64 x 48 frame, which LiveFrameStep uses at its own size as the
    // new fit size.
    p().SourcePhoto = Bitmap(quarters(64, 48));
    LiveFrameStep(f.state);
    EXPECT_EQ(p().WorkingPhoto.size(), QSize(64, 48));
    EXPECT_EQ(p().FitWidth, 64);
    EXPECT_EQ(p().FitHeight, 48);
    expectWorkingPhotoMatchesGeometry();

    EnlargePhoto(f.state);
    // 48 + 10 = 58: zoom steps from the frame's size.
    EXPECT_EQ(p().WorkingPhoto.height(), 58);
}

// --- Holes without a photo --------------------------------------------------

using Step = void (*)(CompositionState&);

struct EmptyCase {
    const char* name;
    Step step;
};

class EmptyHoleStepTest : public PlacementTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyHoleStepTest, StepOnAHoleWithoutAPhotoLeavesItEmpty)
{
    const EmptyCase c = GetParam();
    fitLandscape();
    SelectPhotoPageHole(f.state, 3);  // hole 3 has no mask and no photo
    const QImage canvasBefore = f.canvas().copy();
    const QImage photo1Before = p(1).WorkingPhoto.image().copy();

    // The step runs twice, so a second step on an already stepped empty hole is covered too.
    c.step(f.state);
    c.step(f.state);

    EXPECT_FALSE(HasPhoto(f.state, 3));
    const Bitmap& work = p(3).WorkingPhoto;
    // The empty hole's working bitmap stays allocated and is never made null.
    EXPECT_FALSE(work.isNull());
    // Hole 3's fit sizes are 0, so these checks catch any infinity or NaN a step might derive from
    // them.
    EXPECT_TRUE(std::isfinite(double(p(3).DrawX)) && std::isfinite(double(p(3).DrawY)));
    EXPECT_TRUE(std::isfinite(p(3).AnchorX) && std::isfinite(p(3).AnchorY));
    EXPECT_TRUE(std::isfinite(p(3).ScaledWidth) && std::isfinite(p(3).ScaledHeight));
    EXPECT_TRUE(HasPhoto(f.state, 1));
    EXPECT_TRUE(imagesNear(p(1).WorkingPhoto.image(), photo1Before));
    // Rebuilding and rendering from scratch must still show the canvas as it was before.
    RebuildLayers(f.state);
    RenderComposite(f.state);
    EXPECT_TRUE(imagesNear(f.canvas(), canvasBefore));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EmptyHoleStepTest,
    ::testing::Values(EmptyCase{"Enlarge", [](CompositionState& s) { EnlargePhoto(s); }},
                      EmptyCase{"Shrink", [](CompositionState& s) { ShrinkPhoto(s); }},
                      EmptyCase{"Clockwise", [](CompositionState& s) { RotatePhotoClockwise(s); }},
                      EmptyCase{"Counterclockwise", [](CompositionState& s) { RotatePhotoCounterclockwise(s); }},
                      EmptyCase{"LiveFrame", [](CompositionState& s) { LiveFrameStep(s); }},
                      EmptyCase{"Mirror", [](CompositionState& s) { MirrorPhoto(s); }},
                      EmptyCase{"Rebuild", [](CompositionState& s) { RebuildWorkingPhoto(s, 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer counts a canvas-sized working photo as no photo, but the
// steps must not get stuck on a photo that happens to reach that size.
TEST_F(PlacementTest, PhotoOfExactlyTheCanvasSizeCanStillBeZoomedAndTurned)
{
    // A 200 x 200 photo equals the canvas size, so HasPhoto reports the hole as empty.
    f.putPhoto(1, quarters(200, 200), 0, 0);
    f.state.HoleCenterX[1] = f.state.HoleCenterY[1] = 100;
    ASSERT_FALSE(HasPhoto(f.state, 1));
    EnlargePhoto(f.state);
    // 200 + 10 on both sides of a square photo gives 210.
    EXPECT_EQ(p().WorkingPhoto.size(), QSize(210, 210));
    ShrinkPhoto(f.state);
    EXPECT_EQ(p().WorkingPhoto.size(), QSize(200, 200));
    RotatePhotoClockwise(f.state);
    EXPECT_EQ(p().RotationDegrees, 3);
    expectWorkingPhotoMatchesGeometry();
}

// Before the start-up buffers exist the photos are null bitmaps.
TEST(EmptyState, StepsWithoutAnyBitmapsDoNothing)
{
    // The screen is set but no canvas buffers are allocated, so every photo bitmap is still null.
    Bitmap screen = Bitmap::createArgb(30, 20);
    CompositionState s;
    s.Screen = &screen;
    FakeRepeatTimer timer;
    EnlargePhoto(s, &timer);
    ShrinkPhoto(s, &timer);
    RotatePhotoClockwise(s, &timer);
    RotatePhotoCounterclockwise(s, &timer);
    LiveFrameStep(s);
    EXPECT_FALSE(RebuildWorkingPhoto(s, 1));
    EXPECT_FALSE(FitBitmapIntoHole(s, Bitmap(quarters(40, 30))));  // no template to fit into
    EXPECT_FALSE(HasPhoto(s, 1));
    EXPECT_EQ(s.Placement[1].FitWidth, 0);
    EXPECT_EQ(timer.starts, 0);
}

// Keys in bursts. 'H' Home (enlarge), 'E' End (shrink), 'C' clockwise, 'A'
// counterclockwise, 'U' 'D' 'L' 'R' the arrows, 'M' the mirror button; a
// number before a letter repeats it.
struct BurstCase {
    const char* name;
    const char* keys;
};

void pressKeys(CompositionState& s, const char* keys)
{
    // Digits build up a count, so "35H" enlarges 35 times, and a letter with no digits before it
    // runs once.
    int count = 0;
    for (const char* c = keys; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            count = count * 10 + (*c - '0');
            continue;
        }
        for (int i = 0; i < std::max(count, 1); ++i) {
            switch (*c) {
            case 'H': RunKeyboardStep(s, RepeatEnlarge, nullptr); break;
            case 'E': RunKeyboardStep(s, RepeatShrink, nullptr); break;
            case 'C': RunKeyboardStep(s, RepeatClockwise, nullptr); break;
            case 'A': RunKeyboardStep(s, RepeatCounterclockwise, nullptr); break;
            case 'U': RunKeyboardStep(s, RepeatUp, nullptr); break;
            case 'D': RunKeyboardStep(s, RepeatDown, nullptr); break;
            case 'L': RunKeyboardStep(s, RepeatLeft, nullptr); break;
            case 'R': RunKeyboardStep(s, RepeatRight, nullptr); break;
            case 'M': MirrorPhoto(s); break;
            default: break;
            }
        }
        // The count is reset after each letter, so it applies only to the letter that follows it.
        count = 0;
    }
}

class BurstTest : public PlacementTest, public ::testing::WithParamInterface<BurstCase> {
protected:
    // A second fixture with the same template and hole; its photo step begins in fitBoth.
    BurstTest() : other(200, 200, test::solidImage(400, 400, qRgb(128, 128, 128)))
    {
        other.paintHole(1, QRect(50, 50, 101, 101));
        other.showTemplate();
    }

    // Hole 2 holds a photo too, so that the layers around hole 1 matter.
    static void fitBoth(CompositeFixture& c, const Bitmap& photo)
    {
        c.paintHole(2, QRect(200, 220, 150, 120));
        c.beginPhotoStep();
        SelectPhotoPageHole(c.state, 2);
        // Hole 2 is fitted first and hole 1 last, which leaves hole 1 selected for the keys.
        ASSERT_TRUE(FitBitmapIntoHole(c.state, photo));
        SelectPhotoPageHole(c.state, 1);
        ASSERT_TRUE(FitBitmapIntoHole(c.state, photo));
    }

    CompositeFixture other;
};

// The same keys pressed one at a time, each drawn, and as one burst drawn
// once at the end reach the same placement and the same canvas.
TEST_P(BurstTest, ABurstDrawnOnceReachesWhatSinglePressesReach)
{
    const Bitmap photo(quarters(1200, 900));
    fitBoth(f, photo);
    fitBoth(other, photo);

    pressKeys(f.state, GetParam().keys);
    // With DeferDrawing set, steps change the placement but do not draw; the first flush draws and
    // returns true, and the second finds nothing and returns false.
    other.state.DeferDrawing = true;
    const QImage before = other.screen.image().copy();
    pressKeys(other.state, GetParam().keys);
    EXPECT_EQ(other.screen.image(), before) << "a deferred step drew";
    other.state.DeferDrawing = false;
    EXPECT_TRUE(FlushDeferredDrawing(other.state));
    EXPECT_FALSE(FlushDeferredDrawing(other.state)) << "nothing was left to draw";

    // Hole 3 is empty in both (its blank bitmaps are each fixture's own).
    for (int h = 1; h <= 2; ++h) {
        const PhotoPlacement& a = f.state.Placement[h];
        const PhotoPlacement& b = other.state.Placement[h];
        // Equal cache keys show that both holes still hold the image data of the one shared photo,
        // with no copy made along the way.
        EXPECT_EQ(a.SourcePhoto.image().cacheKey(), b.SourcePhoto.image().cacheKey()) << h;
        EXPECT_EQ(a.DrawX, b.DrawX) << h;
        EXPECT_EQ(a.DrawY, b.DrawY) << h;
        EXPECT_EQ(a.FitDrawX, b.FitDrawX) << h;
        EXPECT_EQ(a.FitDrawY, b.FitDrawY) << h;
        EXPECT_EQ(a.AnchorX, b.AnchorX) << h;
        EXPECT_EQ(a.AnchorY, b.AnchorY) << h;
        EXPECT_EQ(a.LastAnchorX, b.LastAnchorX) << h;
        EXPECT_EQ(a.LastAnchorY, b.LastAnchorY) << h;
        EXPECT_EQ(a.PivotX, b.PivotX) << h;
        EXPECT_EQ(a.PivotY, b.PivotY) << h;
        EXPECT_EQ(a.ScalePivotX, b.ScalePivotX) << h;
        EXPECT_EQ(a.ScalePivotY, b.ScalePivotY) << h;
        EXPECT_EQ(a.ZoomSteps, b.ZoomSteps) << h;
        EXPECT_EQ(a.ScaledWidth, b.ScaledWidth) << h;
        EXPECT_EQ(a.ScaledHeight, b.ScaledHeight) << h;
        EXPECT_EQ(a.RotationDegrees, b.RotationDegrees) << h;
        EXPECT_EQ(a.Mirrored, b.Mirrored) << h;
        // WorkingPhotoSize gives the size of the whole working photo, which can differ from the
        // stored bitmap once that bitmap keeps only what the canvas shows.
        EXPECT_EQ(WorkingPhotoSize(a), WorkingPhotoSize(b)) << h;
    }
    EXPECT_TRUE(imagesNear(other.screen.image(), f.screen.image()));
}

// However far the photo is zoomed, a step draws no more than the canvas
// holds, and the canvas shows what the whole working photo would show.
TEST_P(BurstTest, AZoomedPhotoKeepsOnlyWhatTheCanvasShows)
{
    const Bitmap photo(quarters(1200, 900));
    fitBoth(f, photo);
    pressKeys(f.state, GetParam().keys);
    PhotoPlacement& pl = p();
    const QSize whole = WorkingPhotoSize(pl);
    const qint64 canvas = qint64(f.state.CanvasWidth()) * f.state.CanvasHeight();
    // However large the whole photo grows, the stored working bitmap holds at most twice the
    // canvas area.
    EXPECT_LE(qint64(pl.WorkingPhoto.width()) * pl.WorkingPhoto.height(), 2 * canvas);
    EXPECT_FALSE(pl.WorkingStale);

    const QImage shown = f.screen.image().copy();
    // Drawing the whole working photo over its full frame and rendering it must give the same
    // canvas within 1, so the trimmed bitmap loses nothing that is visible.
    SetWholeWorkingPhoto(pl, DrawWorkingPhotoArea(f.state, 1, pl.WorkingFrame, QRect(QPoint(), whole)));
    ASSERT_EQ(pl.WorkingPhoto.size(), whole);
    RenderComposite(f.state);
    EXPECT_TRUE(imagesNear(shown, f.screen.image(), 1));
}

// "OffTheCanvasAndBack" enlarges 30 times, moves 400 steps right, far off the canvas, and 400
// back, then enlarges twice more.
INSTANTIATE_TEST_SUITE_P(Keys, BurstTest,
                         ::testing::Values(BurstCase{"Moves", "5L3U2R"}, BurstCase{"ZoomIn", "40H"},
                                           BurstCase{"ZoomTurnMove", "35H7C30L12U3E"},
                                           BurstCase{"TurnZoomMirror", "20A30HM25R9D"},
                                           BurstCase{"MirrorThenMoveOut", "45HM150L150U"},
                                           BurstCase{"OffTheCanvasAndBack", "30H400R400L2H"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pj
