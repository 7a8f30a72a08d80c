// The layered composite and the Mask page's tinted view, checked pixel by
// pixel against values computed here from the masks and colours.

#include "CompositeFixture.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <functional>

namespace pj {
namespace {

using test::CompositeFixture;
using test::imagesNear;
using test::over;
using test::pixelNear;

// --- TintHole ---------------------------------------------------------------

struct TintCase {
    const char* name;
    bool tint;
    bool invertAlpha;
};

class TintHoleTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TintHoleTest, CutsAndTintsByTheGreenByte)
{
    const TintCase c = GetParam();
    const int greens[] = {255, 0, 128, 254, 1};
    const QRgb bases[] = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(60, 70, 80), qRgb(1, 2, 3), qRgb(255, 255, 255)};
    const QRgb outBefore = qRgba(5, 6, 7, 77);
    const QRgb tintColor = 0x800000FFu;
    const int n = int(std::size(greens));

    Bitmap mask = Bitmap::createArgb(n, 1);
    Bitmap base = Bitmap::createArgb(n, 1);
    Bitmap out = Bitmap::createArgb(n, 1);
    for (int x = 0; x < n; ++x) {
        mask.image().setPixel(x, 0, qRgb(greens[x], greens[x], greens[x]));
        base.image().setPixel(x, 0, bases[x]);
        out.image().setPixel(x, 0, outBefore);
    }

    TintHole(mask, c.tint, tintColor, c.invertAlpha, out, base);

    for (int x = 0; x < n; ++x) {
        QRgb expected;
        if (greens[x] == 255) {
            // Untouched, except that without invertAlpha the (opaque) base
            // was drawn over it first.
            expected = c.invertAlpha ? outBefore : bases[x];
        } else {
            int r = qRed(bases[x]), g = qGreen(bases[x]), b = qBlue(bases[x]);
            if (c.tint) {
                r = int(qRed(tintColor) * 0.5 + 0.5 * r);
                g = int(qGreen(tintColor) * 0.5 + 0.5 * g);
                b = int(qBlue(tintColor) * 0.5 + 0.5 * b);
            }
            expected = qRgba(r, g, b, c.invertAlpha ? 255 - greens[x] : greens[x]);
        }
        EXPECT_EQ(out.image().pixel(x, 0), expected)
            << "pixel " << x << " (mask green " << greens[x] << "): got " << test::describe(out.image().pixel(x, 0)).toStdString()
            << " expected " << test::describe(expected).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, TintHoleTest,
                         ::testing::Values(TintCase{"CutOut", false, true}, TintCase{"HoleMadeTransparent", false, false},
                                           TintCase{"TintedCutOut", true, true}, TintCase{"TintedTransparent", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- View masks -------------------------------------------------------------

// A 60 x 20 template on a 60 x 40 canvas is fitted by its width, leaving
// black bars of 10 rows above and below.
TEST(BuildViewMask, ShowsTheHoleThroughTheViewAndWhiteOutsideTheTemplate)
{
    CompositeFixture f(60, 40, test::solidImage(60, 20, qRgb(90, 90, 90)));
    ASSERT_FLOAT_EQ(f.state.TemplateScale, 1.0f);
    f.paintHole(1, QRect(10, 5, 10, 10));
    f.paintHole(1, QRect(40, 0, 5, 20), 100);  // a grey band touching the template's top and bottom

    BuildViewMask(f.state, 1);

    QImage expected(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            int v = 255;
            if (x >= 10 && x < 20 && y >= 15 && y < 25)
                v = 0;
            if (x >= 40 && x < 45 && y >= 10 && y < 30)
                v = 100;
            expected.setPixel(x, y, qRgb(v, v, v));
        }
    }
    EXPECT_TRUE(imagesNear(f.state.HoleViewMask[1].image(), expected));
}

// --- The photo composite ----------------------------------------------------

// Template 60 x 20 on the 60 x 40 canvas; hole 1 at template (5..20, 2..12),
// hole 2 at (30..45, 4..16), so canvas y = template y + 10.
class EmptyHolesTest : public ::testing::Test {
protected:
    EmptyHolesTest() : f(60, 40, test::gradientImage(60, 20))
    {
        f.paintHole(1, QRect(5, 2, 16, 11));
        f.paintHole(2, QRect(30, 4, 16, 13));
    }
    static bool inHole2(int x, int y) { return x >= 30 && x <= 45 && y >= 14 && y <= 26; }
    CompositeFixture f;
};

TEST_F(EmptyHolesTest, CanvasShowsTheTemplateAsWhenTheStepBegan)
{
    f.showTemplate();
    const QImage before = f.canvas().copy();

    f.beginPhotoStep();
    RebuildLayers(f.state);
    f.screen.fill(0xFF00FF00u);  // anything the render fails to cover shows up green
    RenderComposite(f.state);

    EXPECT_TRUE(imagesNear(f.canvas(), before));
}

// The snapshot stands in for the photo of the other empty holes; the current
// hole's own area comes from the background layer.
TEST_F(EmptyHolesTest, OtherEmptyHolesShowTheSnapshotAndTheCurrentOneTheTemplate)
{
    f.showTemplate();
    const QImage templateShown = f.canvas().copy();
    {
        QPainter p(&f.screen.image());
        p.fillRect(QRect(0, 0, 60, 40), QColor(255, 0, 255));  // the snapshot differs everywhere
    }
    f.beginPhotoStep();
    RebuildLayers(f.state);
    RenderComposite(f.state);

    QImage expected = templateShown.copy();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (inHole2(x, y))
                expected.setPixel(x, y, qRgb(255, 0, 255));
    EXPECT_TRUE(imagesNear(f.canvas(), expected));
}

struct GreyCase {
    int grey;
    int photoAlpha;  // how much of the photo shows over the template
};

class GreyMaskTest : public ::testing::TestWithParam<GreyCase> {};

TEST_P(GreyMaskTest, MaskGreyDecidesHowMuchOfThePhotoShows)
{
    const GreyCase c = GetParam();
    const QRgb templ = qRgb(30, 160, 90);
    const QRgb photo = qRgb(220, 40, 10);
    CompositeFixture f(40, 40, test::solidImage(40, 40, templ));
    f.paintHole(1, QRect(10, 10, 20, 20), c.grey);
    f.showTemplate();
    f.beginPhotoStep();
    f.putPhoto(1, test::solidImage(30, 30, photo), 5, 5);
    RebuildLayers(f.state);
    RenderComposite(f.state);

    EXPECT_TRUE(pixelNear(f.canvas(), 20, 20, over(photo, c.photoAlpha, templ), 1));
    // Under the photo but outside the hole: the template alone.
    EXPECT_TRUE(pixelNear(f.canvas(), 7, 7, templ, 0));
}

INSTANTIATE_TEST_SUITE_P(Greys, GreyMaskTest,
                         ::testing::Values(GreyCase{0, 255}, GreyCase{64, 191}, GreyCase{128, 127}, GreyCase{200, 55},
                                           GreyCase{254, 1}, GreyCase{255, 0}),
                         [](const auto& info) { return "Grey" + std::to_string(info.param.grey); });

// The plain photo is drawn first and the colour-adjusted one over it, so a
// partly transparent photo pixel is laid on twice.
TEST(RenderComposite, PartlyTransparentPhotoPixelsAreLaidOnTwice)
{
    const QRgb templ = qRgb(30, 160, 90);
    const QRgb photo = qRgb(220, 40, 10);
    CompositeFixture f(40, 40, test::solidImage(40, 40, templ));
    f.paintHole(1, QRect(0, 0, 40, 40));
    f.showTemplate();
    f.beginPhotoStep();
    f.putPhoto(1, test::solidImage(20, 20, qRgba(220, 40, 10, 128)), 10, 10);
    RebuildLayers(f.state);
    RenderComposite(f.state);
    EXPECT_TRUE(pixelNear(f.canvas(), 20, 20, over(photo, 128, over(photo, 128, templ)), 2));
}

// Holes 1 and 2 overlap at canvas (20..30, 10..25); hole 3 lies apart.
struct OverlapCase {
    int current;
    QRgb overlapColour;
};

class OverlappingHolesTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlappingHolesTest, LowerHoleNumberLiesOnTopUnlessTheOtherIsCurrent)
{
    const OverlapCase c = GetParam();
    const QRgb templ = qRgb(100, 100, 100);
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    CompositeFixture f(60, 40, test::solidImage(60, 40, templ));
    f.paintHole(1, QRect(5, 5, 26, 21));
    f.paintHole(2, QRect(20, 10, 26, 21));
    f.paintHole(3, QRect(48, 30, 10, 9));
    f.showTemplate();
    f.beginPhotoStep();
    f.putPhoto(1, test::solidImage(58, 38, red), 1, 1);
    f.putPhoto(2, test::solidImage(58, 38, green), 1, 1);
    f.putPhoto(3, test::solidImage(58, 38, blue), 1, 1);

    SelectHole(f.state, c.current);
    RebuildLayers(f.state);
    RenderComposite(f.state);

    EXPECT_TRUE(pixelNear(f.canvas(), 25, 15, c.overlapColour)) << "overlap";
    EXPECT_TRUE(pixelNear(f.canvas(), 8, 8, red)) << "hole 1 alone";
    EXPECT_TRUE(pixelNear(f.canvas(), 40, 28, green)) << "hole 2 alone";
    EXPECT_TRUE(pixelNear(f.canvas(), 52, 34, blue)) << "hole 3";
    EXPECT_TRUE(pixelNear(f.canvas(), 2, 36, templ)) << "under the photos, outside every hole";
}

INSTANTIATE_TEST_SUITE_P(CurrentHole, OverlappingHolesTest,
                         ::testing::Values(OverlapCase{3, qRgb(255, 0, 0)}, OverlapCase{2, qRgb(0, 255, 0)},
                                           OverlapCase{1, qRgb(255, 0, 0)}),
                         [](const auto& info) { return "Current" + std::to_string(info.param.current); });

// The working photo is drawn at its draw position truncated toward zero, and
// clipped at the canvas edges.
struct PositionCase {
    const char* name;
    long double x, y;
    int ix, iy;
};

class PhotoPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PhotoPositionTest, DrawPositionIsTruncatedTowardZero)
{
    const PositionCase c = GetParam();
    const QRgb templ = qRgb(12, 34, 56);
    CompositeFixture f(40, 40, test::solidImage(40, 40, templ));
    f.paintHole(1, QRect(0, 0, 40, 40));
    f.showTemplate();
    f.beginPhotoStep();
    const QImage photo = test::gradientImage(10, 10);
    f.putPhoto(1, photo, c.x, c.y);
    RebuildLayers(f.state);
    RenderComposite(f.state);

    QImage expected = test::solidImage(40, 40, templ);
    for (int v = 0; v < 10; ++v)
        for (int u = 0; u < 10; ++u)
            if (expected.valid(c.ix + u, c.iy + v))
                expected.setPixel(c.ix + u, c.iy + v, photo.pixel(u, v));
    EXPECT_TRUE(imagesNear(f.canvas(), expected));
}

INSTANTIATE_TEST_SUITE_P(Positions, PhotoPositionTest,
                         ::testing::Values(PositionCase{"Whole", 7, 3, 7, 3}, PositionCase{"Fractions", 7.9L, 3.5L, 7, 3},
                                           PositionCase{"NegativeFractions", -0.7L, -3.5L, 0, -3},
                                           PositionCase{"PastTheRightAndBottom", 35.2L, 36.9L, 35, 36},
                                           PositionCase{"WhollyOutside", -25, 50, -25, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hole's colour matrix applies to its photo, whether the photo is the
// current one or baked into the under layer.
struct MatrixCase {
    const char* name;
    int current;
    float alphaShift;  // translation of the alpha column
};

class HoleColourMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(HoleColourMatrixTest, PhotoIsDrawnThroughItsHolesMatrix)
{
    const MatrixCase c = GetParam();
    const QRgb templ = qRgb(40, 40, 40);
    const QRgb photo = qRgb(200, 80, 40);
    CompositeFixture f(40, 20, test::solidImage(40, 20, templ));
    f.paintHole(1, QRect(0, 0, 20, 20));
    f.paintHole(2, QRect(20, 0, 20, 20));
    f.showTemplate();
    f.beginPhotoStep();
    // The photo of hole 1 leaves columns 0..1 of its hole uncovered.
    f.putPhoto(1, test::solidImage(16, 16, photo), 2, 2);
    f.putPhoto(2, test::solidImage(16, 16, photo), 22, 2);
    ColorMatrix m = ColorMatrix::identity();
    m.at(0, 0) = 0.5f;       // red halved
    m.at(4, 2) = 0.2f;       // blue raised by 51
    m.at(4, 3) = c.alphaShift;
    f.state.HoleColorMatrix[1] = m;
    f.state.HoleColorMatrix[2] = m;
    SelectHole(f.state, c.current);
    RebuildLayers(f.state);
    RenderComposite(f.state);

    const QRgb adjusted = qRgb(100, 80, 91);
    EXPECT_TRUE(pixelNear(f.canvas(), 10, 10, adjusted, 1)) << "hole 1";
    EXPECT_TRUE(pixelNear(f.canvas(), 30, 10, adjusted, 1)) << "hole 2";
    if (c.current == 1 && c.alphaShift > 0) {
        // Transparent pixels around the current photo pass through the
        // matrix too and gain its blue and alpha.
        EXPECT_TRUE(pixelNear(f.canvas(), 0, 10, over(qRgb(0, 0, 51), 128, templ), 1));
    } else {
        EXPECT_TRUE(pixelNear(f.canvas(), 0, 10, templ, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Matrices, HoleColourMatrixTest,
                         ::testing::Values(MatrixCase{"CurrentHole", 1, 0.0f}, MatrixCase{"OtherHole", 2, 0.0f},
                                           MatrixCase{"CurrentHoleAlphaRaised", 1, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Between two renders the photo, its matrix or another hole change in place;
// the next render must show the change, never pixels kept from before.
TEST(RenderComposite, ShowsChangesMadeBetweenRenders)
{
    const QRgb templ = qRgb(40, 40, 40);
    CompositeFixture f(40, 30, test::solidImage(40, 30, templ));
    f.paintHole(1, QRect(0, 0, 20, 20));
    f.paintHole(2, QRect(20, 0, 20, 20));
    f.showTemplate();
    f.beginPhotoStep();
    const QImage photo = test::gradientImage(16, 16);
    f.putPhoto(1, photo, 2, 2);
    f.putPhoto(2, test::solidImage(16, 16, qRgb(0, 0, 200)), 22, 2);
    RebuildLayers(f.state);
    RenderComposite(f.state);
    ASSERT_TRUE(pixelNear(f.canvas(), 2, 2, photo.pixel(0, 0)));
    ASSERT_TRUE(pixelNear(f.canvas(), 0, 25, templ));

    MirrorPhoto(f.state);
    EXPECT_TRUE(pixelNear(f.canvas(), 2, 2, photo.pixel(15, 0))) << "mirrored in place";

    ColorMatrix m = ColorMatrix::zero();
    m.at(4, 0) = 1.0f;  // every pixel red
    m.at(4, 3) = 1.0f;
    f.state.HoleColorMatrix[1] = m;
    RenderComposite(f.state);
    EXPECT_TRUE(pixelNear(f.canvas(), 5, 5, qRgb(255, 0, 0))) << "matrix changed";

    f.state.Placement[2].WorkingPhoto.fill(0xFF00C800u);
    RebuildLayers(f.state);
    RenderComposite(f.state);
    EXPECT_TRUE(pixelNear(f.canvas(), 30, 10, qRgb(0, 200, 0))) << "other hole's photo changed in place";

    f.state.TemplatePicture.image().fill(qRgb(90, 10, 10));
    f.state.BackgroundLayer = BuildBackgroundLayer(f.state, false);
    RebuildLayers(f.state);
    RenderComposite(f.state);
    EXPECT_TRUE(pixelNear(f.canvas(), 0, 25, qRgb(90, 10, 10))) << "template changed";
}

// --- Bookkeeping for the final render ---------------------------------------

TEST(RenderComposite, FitDrawEqualsDrawWithTheViewReset)
{
    // 1200 x 800 on the real canvas: fitted at x = 18.75.
    CompositeFixture f(528, 327, test::solidImage(1200, 800, qRgb(1, 2, 3)));
    f.paintHole(1, QRect(100, 100, 300, 300));
    f.showTemplate();
    f.beginPhotoStep();
    ASSERT_NEAR(ComputeFitRect(f.state).x(), 18.75, 1e-4);
    for (const long double x : {30.3L, -12.7L, 0.1L, 400.03L}) {
        f.putPhoto(1, test::solidImage(50, 40, qRgb(9, 9, 9)), x, x / 3);
        RenderComposite(f.state);
        EXPECT_EQ(f.state.Placement[1].FitDrawX, f.state.Placement[1].DrawX) << double(x);
        EXPECT_EQ(f.state.Placement[1].FitDrawY, f.state.Placement[1].DrawY) << double(x);
    }
}

TEST(RenderComposite, FitDrawTakesTheDrawPositionBackToTheUnzoomedView)
{
    CompositeFixture f(528, 327, test::solidImage(1200, 800, qRgb(1, 2, 3)));
    f.paintHole(1, QRect(100, 100, 300, 300));
    f.beginPhotoStep();
    // A view zoomed by 2 x 1.5 onto the hole, as the canvas zoom leaves it.
    f.state.ViewX = 40;
    f.state.ViewY = 25;
    f.state.HoleMagnifyX[1] = 2;
    f.state.HoleMagnifyY[1] = 1.5L;
    f.putPhoto(1, test::solidImage(50, 40, qRgb(9, 9, 9)), 100, 60);
    RenderComposite(f.state);

    const long double fx = 18.75L, fy = 0;
    EXPECT_NEAR(double(f.state.Placement[1].FitDrawX), double((fx * 2 + (2 * 40 + 100)) / 2), 1e-4);
    EXPECT_NEAR(double(f.state.Placement[1].FitDrawY), double((fy * 1.5L + (1.5L * 25 + 60)) / 1.5L), 1e-4);
    EXPECT_NE(f.state.Placement[1].FitDrawX, f.state.Placement[1].DrawX);
}

// --- The Mask page's view ---------------------------------------------------

TEST(MaskOverlay, HolesAreTintedHalfWayTowardsTheirColour)
{
    const QRgb white = qRgb(255, 255, 255);
    CompositeFixture f(40, 20, test::solidImage(40, 20, white));
    f.paintHole(1, QRect(2, 2, 8, 8));
    f.paintHole(2, QRect(6, 6, 8, 8));   // overlaps hole 1 at (6..9, 6..9)
    f.paintHole(3, QRect(20, 2, 8, 8));
    f.paintHole(3, QRect(30, 5, 1, 1), 128);
    RenderTemplateView(f.state);
    RenderMaskOverlay(f.state);

    const QImage& c = f.canvas();
    EXPECT_TRUE(pixelNear(c, 3, 3, qRgb(127, 127, 255))) << "hole 1 over white";
    EXPECT_TRUE(pixelNear(c, 7, 7, qRgb(255, 255, 127))) << "hole 2 lies over hole 1";
    EXPECT_TRUE(pixelNear(c, 12, 12, qRgb(255, 255, 127))) << "hole 2 alone";
    EXPECT_TRUE(pixelNear(c, 22, 4, qRgb(191, 255, 191))) << "hole 3";
    EXPECT_TRUE(pixelNear(c, 30, 5, over(qRgb(191, 255, 191), 127, white), 1)) << "grey edge of hole 3";
    EXPECT_TRUE(pixelNear(c, 35, 15, white)) << "outside the holes";
}

TEST(MaskOverlay, TemplateViewFeedsTheBufferAndTheBrushTextures)
{
    const QImage templ = test::gradientImage(40, 20);
    CompositeFixture f(40, 30, templ);  // fitted by width, 5 rows of black above and below
    RenderTemplateView(f.state);

    QImage shown(40, 30, QImage::Format_ARGB32);
    shown.fill(Qt::black);
    {
        QPainter p(&shown);
        p.drawImage(0, 5, templ);
    }
    EXPECT_EQ(f.state.CanvasBuffer.pixelFormat(), imaging::PixelFormat::Rgb24);
    EXPECT_TRUE(imagesNear(f.state.CanvasBuffer.image(), shown));
    EXPECT_TRUE(imagesNear(f.state.TemplateViewCopy.image(), shown));
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        const QRgb tint = f.state.HoleOverlayColor[hole];
        EXPECT_TRUE(pixelNear(f.state.HoleTint[hole].image(), 7, 11, over(tint, 128, shown.pixel(7, 11)), 1))
            << "hole " << hole;
        EXPECT_TRUE(pixelNear(f.state.HoleTint[hole].image(), 7, 1, over(tint, 128, qRgb(0, 0, 0)), 1))
            << "hole " << hole;
    }
}

}  // namespace
}  // namespace pj
