// The small operations over the composition record: fit rule, view reset,
// coordinate mappings, hole bounds, hole selection and the empty-hole test.

#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "composition/MaskCoverage.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pj;

namespace {

// A record with its canvas picture, laid out as on the main window.
class StateFixture : public ::testing::Test {
protected:
    StateFixture() : screen(Bitmap::createArgb(528, 327))
    {
        state.Screen = &screen;
    }

    void loadTemplate(int w, int h)
    {
        state.TemplatePicture = Bitmap::createRgb24(w, h, qRgb(90, 90, 90));
        state.TemplateScale = ComputeFitScale(w, h, state.CanvasWidth(), state.CanvasHeight());
        RecreateHoleMasks(state);
    }

    Bitmap screen;
    CompositionState state;
};

}  // namespace

// --- fit rule ---------------------------------------------------------------------

struct FitCase {
    const char* name;
    int templateWidth, templateHeight;
    float scale;
    QRectF rect;
};

class FitRule : public StateFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRule, ScaleAndRectangle)
{
    const FitCase& c = GetParam();
    loadTemplate(c.templateWidth, c.templateHeight);
    EXPECT_NEAR(state.TemplateScale, c.scale, 1e-4);
    const QRectF r = ComputeFitRect(state);
    EXPECT_NEAR(r.x(), c.rect.x(), 1e-3);
    EXPECT_NEAR(r.y(), c.rect.y(), 1e-3);
    EXPECT_NEAR(r.width(), c.rect.width(), 1e-3);
    EXPECT_NEAR(r.height(), c.rect.height(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FitRule,
    ::testing::Values(
        // Square: fitted by its height.
        FitCase{"square_1000", 1000, 1000, 1000.0f / 327, QRectF(100.5, 0, 327, 327)},
        // Wide: fitted by its width.
        FitCase{"wide_2000x500", 2000, 500, 2000.0f / 528, QRectF(0, 97.5, 528, 132)},
        // Landscape that would be too tall by its width: fitted by its height.
        FitCase{"landscape_1200x800", 1200, 800, 800.0f / 327, QRectF(18.75, 0, 490.5, 327)},
        // Portrait: always by its height.
        FitCase{"portrait_600x900", 600, 900, 900.0f / 327, QRectF(155, 0, 218, 327)},
        // Exactly the canvas: one template pixel per canvas pixel.
        FitCase{"canvas_sized", 528, 327, 1.0f, QRectF(0, 0, 528, 327)},
        // Smaller than the canvas: enlarged to fit.
        FitCase{"small_264x100", 264, 100, 0.5f, QRectF(0, 63.5, 528, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateFixture, FitRectFollowsTheCanvasSize)
{
    loadTemplate(1000, 1000);
    EXPECT_NEAR(ComputeFitRect(state).x(), 100.5, 1e-3);

    // The canvas is read when used, never remembered.
    screen = Bitmap::createArgb(600, 400);
    const QRectF r = ComputeFitRect(state);
    EXPECT_NEAR(r.x(), 100, 1e-3);
    EXPECT_NEAR(r.y(), 0, 1e-3);
    EXPECT_NEAR(r.width(), 400, 1e-3);
    EXPECT_NEAR(r.height(), 400, 1e-3);
    EXPECT_EQ(state.CanvasWidth(), 600);
    EXPECT_EQ(state.CanvasHeight(), 400);

    Bitmap other = Bitmap::createArgb(200, 800);
    state.Screen = &other;
    // A square template is fitted by its height even when that overflows a
    // narrow canvas on both sides.
    const QRectF tall = ComputeFitRect(state);
    EXPECT_NEAR(tall.x(), -300, 1e-3);
    EXPECT_NEAR(tall.y(), 0, 1e-3);
    EXPECT_NEAR(tall.width(), 800, 1e-3);
}

TEST(FitScale, ZeroWithoutATemplateOrCanvas)
{
    EXPECT_EQ(ComputeFitScale(0, 0, 528, 327), 0.0f);
    EXPECT_EQ(ComputeFitScale(100, 100, 0, 0), 0.0f);
    CompositionState s;  // no canvas attached
    EXPECT_EQ(s.CanvasWidth(), 0);
    EXPECT_TRUE(ComputeFitRect(s).isNull());
}

// --- view reset and mappings ------------------------------------------------------

TEST_F(StateFixture, ResetViewShowsTheWholeTemplateUnzoomed)
{
    loadTemplate(1000, 1000);
    state.ViewX = 7;
    state.ViewY = 9;
    state.ViewWidth = 100;
    state.ViewHeight = 50;
    state.ViewStepX = 0.3f;
    state.ViewStepY = 0.2f;
    ResetView(state);
    EXPECT_NEAR(state.ViewX, -100.5f, 1e-4);
    EXPECT_NEAR(state.ViewY, 0.0f, 1e-4);
    EXPECT_EQ(state.ViewWidth, 528.0f);
    EXPECT_EQ(state.ViewHeight, 327.0f);
    EXPECT_EQ(state.ViewStepX, 1.0f);
    EXPECT_EQ(state.ViewStepY, 1.0f);

    // The template's corners land on the fit rectangle's corners.
    const QPointF topLeft = TemplateToCanvas(state, QPointF(0, 0));
    const QPointF bottomRight = TemplateToCanvas(state, QPointF(1000, 1000));
    EXPECT_NEAR(topLeft.x(), 100.5, 1e-3);
    EXPECT_NEAR(topLeft.y(), 0, 1e-3);
    EXPECT_NEAR(bottomRight.x(), 427.5, 1e-2);
    EXPECT_NEAR(bottomRight.y(), 327, 1e-2);

    // Drawn through the view, the source rectangle is the whole canvas seen in
    // template pixels, starting left of the template.
    const QRectF src = ViewSourceRect(state);
    EXPECT_NEAR(src.x(), -100.5 * 1000.0 / 327, 1e-2);
    EXPECT_NEAR(src.y(), 0, 1e-3);
    EXPECT_NEAR(src.width(), 528 * 1000.0 / 327, 1e-2);
    EXPECT_NEAR(src.height(), 1000, 1e-2);
}

TEST_F(StateFixture, ResetViewOfAWideTemplateCentresItVertically)
{
    loadTemplate(2000, 500);
    ResetView(state);
    EXPECT_NEAR(state.ViewX, 0.0f, 1e-4);
    EXPECT_NEAR(state.ViewY, -97.5f, 1e-3);
    const QPointF p = CanvasToTemplate(state, QPointF(0, 97.5));
    EXPECT_NEAR(p.x(), 0, 1e-3);
    EXPECT_NEAR(p.y(), 0, 1e-2);
}

struct ViewCase {
    const char* name;
    float viewX, viewY, stepX, stepY;
};

class Mappings : public StateFixture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(Mappings, AreInverseOfEachOther)
{
    const ViewCase& c = GetParam();
    loadTemplate(1200, 800);
    state.ViewX = c.viewX;
    state.ViewY = c.viewY;
    state.ViewStepX = c.stepX;
    state.ViewStepY = c.stepY;
    state.ViewWidth = c.stepX * state.CanvasWidth();
    state.ViewHeight = c.stepY * state.CanvasHeight();
    const double s = state.TemplateScale;
    for (const QPointF canvas : {QPointF(0, 0), QPointF(17.5, 3), QPointF(264, 163.5), QPointF(527, 326), QPointF(-20, 400)}) {
        const QPointF t = CanvasToTemplate(state, canvas);
        // The formula, written out.
        EXPECT_NEAR(t.x(), (canvas.x() * c.stepX + c.viewX) * s, 1e-3);
        EXPECT_NEAR(t.y(), (canvas.y() * c.stepY + c.viewY) * s, 1e-3);
        const QPointF back = TemplateToCanvas(state, t);
        EXPECT_NEAR(back.x(), canvas.x(), 1e-3);
        EXPECT_NEAR(back.y(), canvas.y(), 1e-3);
    }
    for (const QPointF tp : {QPointF(0, 0), QPointF(600, 400), QPointF(1199, 799)}) {
        const QPointF back = CanvasToTemplate(state, TemplateToCanvas(state, tp));
        EXPECT_NEAR(back.x(), tp.x(), 1e-2);
        EXPECT_NEAR(back.y(), tp.y(), 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, Mappings,
                         ::testing::Values(ViewCase{"unzoomed", -18.75f, 0, 1, 1},
                                           ViewCase{"zoomed_in", 120.25f, 80.5f, 0.25f, 0.25f},
                                           ViewCase{"uneven_steps", -3, 40, 0.5f, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- hole bounds -------------------------------------------------------------------

namespace {
Bitmap whiteMask(int w, int h)
{
    return Bitmap::createRgb24(w, h, qRgb(255, 255, 255));
}
}  // namespace

struct EmptyMaskCase {
    int width, height;
    HoleBox box;  // Right, Bottom, Left, Top
};

class EmptyMask : public ::testing::TestWithParam<EmptyMaskCase> {};

TEST_P(EmptyMask, GivesTheMiddleBoxAndNotFound)
{
    const EmptyMaskCase& c = GetParam();
    const HoleBoundsResult r = ComputeHoleBounds(whiteMask(c.width, c.height));
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.box.Right, c.box.Right);
    EXPECT_EQ(r.box.Bottom, c.box.Bottom);
    EXPECT_EQ(r.box.Left, c.box.Left);
    EXPECT_EQ(r.box.Top, c.box.Top);
}

// 90 and 170 are sizes where a careless double product truncates one short
// (90 * 0.7 = 62.99999...).
INSTANTIATE_TEST_SUITE_P(Sizes, EmptyMask,
                         ::testing::Values(EmptyMaskCase{100, 50, {70, 35, 30, 15}},
                                           EmptyMaskCase{90, 170, {63, 119, 27, 51}},
                                           EmptyMaskCase{1000, 1000, {700, 700, 300, 300}},
                                           EmptyMaskCase{7, 3, {4, 2, 2, 0}}));

struct HoleCase {
    const char* name;
    std::vector<QPoint> pixels;
    QRgb colour;
    HoleBox box;
};

class HoleBounds : public ::testing::TestWithParam<HoleCase> {};

TEST_P(HoleBounds, BoxOfThePixelsWhoseBlueIsNot255)
{
    const HoleCase& c = GetParam();
    Bitmap mask = whiteMask(40, 30);
    for (const QPoint p : c.pixels)
        mask.image().setPixel(p, c.colour);
    const HoleBoundsResult r = ComputeHoleBounds(mask);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.box.Right, c.box.Right);
    EXPECT_EQ(r.box.Bottom, c.box.Bottom);
    EXPECT_EQ(r.box.Left, c.box.Left);
    EXPECT_EQ(r.box.Top, c.box.Top);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, HoleBounds,
    ::testing::Values(HoleCase{"only_column_0", {{0, 5}, {0, 9}, {0, 7}}, qRgb(0, 0, 0), {0, 9, 0, 5}},
                      HoleCase{"grey_blue_254", {{7, 3}}, qRgb(255, 255, 254), {7, 3, 7, 3}},
                      HoleCase{"corners", {{39, 29}, {0, 0}}, qRgb(0, 0, 0), {39, 29, 0, 0}},
                      HoleCase{"scattered", {{12, 20}, {30, 4}, {5, 11}}, qRgb(128, 128, 128), {30, 20, 5, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoleBoundsBytes, OnlyTheBlueByteCounts)
{
    // Black in red and green but blue 255: outside the hole.
    Bitmap mask = whiteMask(20, 20);
    mask.image().setPixel(4, 4, qRgb(0, 0, 255));
    EXPECT_FALSE(ComputeHoleBounds(mask).found);

    // A mask held in another format is read by its blue channel too.
    Bitmap argb = mask.converted(imaging::PixelFormat::Argb32);
    argb.image().setPixel(11, 13, qRgb(255, 255, 200));
    const HoleBoundsResult r = ComputeHoleBounds(argb);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.box.Left, 11);
    EXPECT_EQ(r.box.Top, 13);
}

TEST(HoleBoundsBytes, NewTemplateMasksAreEmpty)
{
    CompositionState s;
    s.TemplatePicture = Bitmap::createRgb24(300, 200, qRgb(0, 0, 0));
    RecreateHoleMasks(s);
    for (int h = 1; h <= kHoleCount; ++h) {
        ASSERT_EQ(s.HoleMask[h].size(), QSize(300, 200));
        EXPECT_EQ(s.HoleMask[h].pixelFormat(), imaging::PixelFormat::Rgb24);
        EXPECT_FALSE(ComputeHoleBounds(s.HoleMask[h]).found) << "hole " << h;
    }
}

// The save's layers take their alpha from the green byte, the hole's bounds
// from the blue one; one scan serves both, whatever the mask's storage.
class CoverageByStorage : public ::testing::TestWithParam<QImage::Format> {};

TEST_P(CoverageByStorage, EachByteGivesItsOwnBox)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(3, 4, qRgb(255, 255, 10));   // blue only
    image.setPixel(25, 15, qRgb(255, 10, 255));  // green only
    const Bitmap mask(image.convertToFormat(GetParam()));
    // Asked about both bytes in turn, the kept boxes must not stand in for
    // each other.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(MaskCoverage(mask, MaskByte::Blue), QRect(3, 4, 1, 1)) << "pass " << pass;
        EXPECT_EQ(MaskCoverage(mask, MaskByte::Green), QRect(25, 15, 1, 1)) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CoverageByStorage,
                         ::testing::Values(QImage::Format_BGR888, QImage::Format_RGB888, QImage::Format_RGB32,
                                           QImage::Format_ARGB32));

TEST(Coverage, AGreyMaskIsBothBytesAndAWhiteOneIsEmpty)
{
    QImage grey(50, 40, QImage::Format_Grayscale8);
    grey.fill(255);
    EXPECT_TRUE(MaskCoverage(Bitmap(grey), MaskByte::Green).isEmpty());
    // A run of white longer than the eight bytes skipped at a time, then
    // covered pixels at both ends of a row.
    grey.setPixel(9, 30, qRgb(100, 100, 100));
    grey.setPixel(49, 30, qRgb(0, 0, 0));
    const Bitmap mask(grey);
    EXPECT_EQ(MaskCoverage(mask, MaskByte::Blue), QRect(QPoint(9, 30), QPoint(49, 30)));
    EXPECT_EQ(MaskCoverage(mask, MaskByte::Green), QRect(QPoint(9, 30), QPoint(49, 30)));
}

// --- hole selection -----------------------------------------------------------------

TEST(SelectHole, MovesTheHoleToTheFront)
{
    CompositionState s;
    using Order = std::array<int, 3>;
    EXPECT_EQ(s.HoleOrder, (Order{1, 2, 3}));
    EXPECT_EQ(s.CurrentHole, 1);

    struct Step {
        int select;
        Order after;
    };
    const Step steps[] = {
        {3, {3, 1, 2}}, {1, {1, 3, 2}}, {1, {1, 3, 2}}, {2, {2, 1, 3}}, {1, {1, 2, 3}}, {2, {2, 1, 3}}, {3, {3, 2, 1}},
    };
    for (const Step& st : steps) {
        SelectHole(s, st.select);
        EXPECT_EQ(s.CurrentHole, st.select);
        EXPECT_EQ(s.HoleOrder, st.after) << "after selecting " << st.select;
    }
}

TEST(SelectHole, IgnoresNumbersThatAreNoHole)
{
    CompositionState s;
    SelectHole(s, 2);
    for (const int bad : {0, 4, -1}) {
        SelectHole(s, bad);
        EXPECT_EQ(s.CurrentHole, 2);
        EXPECT_EQ(s.HoleOrder, (std::array<int, 3>{2, 1, 3}));
    }
}

TEST(ColorMatrices, TemplateMatrixStartsZeroAndResetsToIdentity)
{
    CompositionState s;
    EXPECT_EQ(s.TemplateColorMatrix, ColorMatrix::zero());
    for (int h = 1; h <= kHoleCount; ++h)
        EXPECT_TRUE(s.HoleColorMatrix[h].isIdentity());
    s.TemplateColorMatrix.at(0, 0) = 0.5f;
    ResetTemplateColorMatrix(s);
    EXPECT_TRUE(s.TemplateColorMatrix.isIdentity());
}

// --- empty-hole test ----------------------------------------------------------------

TEST_F(StateFixture, CanvasSizedWorkingPhotoCountsAsEmpty)
{
    AllocateCanvasBuffers(state);
    for (int h = 1; h <= kHoleCount; ++h)
        EXPECT_FALSE(HasPhoto(state, h)) << "hole " << h;

    state.Placement[2].WorkingPhoto = Bitmap::createArgb(300, 200);
    EXPECT_TRUE(HasPhoto(state, 2));
    EXPECT_FALSE(HasPhoto(state, 1));

    // Exactly canvas-sized, even if painted, is empty.
    state.Placement[3].WorkingPhoto = Bitmap::createArgb(528, 327);
    state.Placement[3].WorkingPhoto.fill(qRgb(255, 0, 0));
    EXPECT_FALSE(HasPhoto(state, 3));

    // The canvas size is read at the moment of the test.
    screen = Bitmap::createArgb(300, 200);
    EXPECT_FALSE(HasPhoto(state, 2));
    EXPECT_TRUE(HasPhoto(state, 3));

    EXPECT_FALSE(HasPhoto(state, 0));
    EXPECT_FALSE(HasPhoto(state, 4));
}
