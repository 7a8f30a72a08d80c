// The zoom levels, their fits, and what zooming does to placed photos.

#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "editing/MaskTools.h"
#include "editing/Zoom.h"

#include <gtest/gtest.h>

namespace pj::test {
namespace {

struct FitCase {
    const char* name;
    HoleBox box;  // Right, Bottom, Left, Top
    bool tight;
    ViewFit expected;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

// Both fits are called with scale 1 on the 100 x 50 canvas. The four float checks pin the exact
// view, and the containment checks below must hold for every row. Example, TallTight: the box
// centre is (45, 25), and the expected view 62 x 31 at (14, 9.5) is centred there, since 14 + 31 =
// 45 and 9.5 + 15.5 = 25. Every expected view is twice as wide as tall.
TEST_P(FitTest, FitsAroundTheBox)
{
    const FitCase& c = GetParam();
    const ViewFit f = c.tight ? TightFit(c.box, 1.0f, 100, 50) : LooseFit(c.box, 1.0f, 100, 50);
    EXPECT_FLOAT_EQ(f.x, c.expected.x);
    EXPECT_FLOAT_EQ(f.y, c.expected.y);
    EXPECT_FLOAT_EQ(f.width, c.expected.width);
    EXPECT_FLOAT_EQ(f.height, c.expected.height);
    // The view keeps the canvas's aspect (up to the margins) and holds the box.
    EXPECT_LE(f.x, float(c.box.Left));
    EXPECT_GE(f.x + f.width, float(c.box.Right));
    EXPECT_LE(f.y, float(c.box.Top));
    EXPECT_GE(f.y + f.height, float(c.box.Bottom));
}

// Canvas 100 x 50, scale 1. Tall box 40..50 x 10..40, wide box 20..60 x 20..30.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FitTest,
    ::testing::Values(FitCase{"TallTight", {50, 40, 40, 10}, true, {14.0f, 9.5f, 62.0f, 31.0f}},
                      FitCase{"TallLoose", {50, 40, 40, 10}, false, {5.0f, 5.0f, 80.0f, 40.0f}},
                      FitCase{"WideTight", {60, 30, 20, 20}, true, {19.0f, 14.5f, 42.0f, 21.0f}},
                      FitCase{"WideLoose", {60, 30, 20, 20}, false, {10.0f, 10.0f, 60.0f, 30.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

class MaskZoomTest : public ::testing::Test {
protected:
    // Mask view (CanvasMode 1) on a 100 x 100 canvas with two holes and no photos: hole 1 is tall,
    // 10 x 30 at (40, 20), and hole 2 is wide, 40 x 10 at (10, 70).
    MaskZoomTest() : f(100, 100, gradientImage(100, 100))
    {
        f.state.CanvasMode = 1;
        f.paintHole(1, QRect(40, 20, 10, 30));
        f.paintHole(2, QRect(10, 70, 40, 10));
    }
    CompositionState& s() { return f.state; }
    CompositeFixture f;
};

// Walks ZoomFit from 1 (whole template) to 2 (loose) to 3 (tight) and back again. ZoomState
// records the last step: 1 and 2 on the way in, 3 and 4 on the way out.
TEST_F(MaskZoomTest, StepsInAndOutBetweenTheLimits)
{
    const float wholeX = s().ViewX, wholeW = s().ViewWidth;
    // At the outer limit ZoomOut returns false and leaves ZoomFit and the view exactly as they
    // were.
    EXPECT_FALSE(ZoomOut(s())) << "Zoom - at the whole template";
    EXPECT_EQ(s().ZoomFit, 1);
    EXPECT_EQ(s().ViewX, wholeX);

    ZoomIn(s());
    EXPECT_EQ(s().ZoomFit, 2);
    EXPECT_EQ(s().ZoomState, 1);
    // The expected loose view is recomputed from hole 1's mask bounds, using the state's
    // TemplateScale over the 100 x 100 canvas. ViewStepX is that view's width spread over the 100
    // canvas pixels.
    const ViewFit loose = LooseFit(ComputeHoleBounds(s().HoleMask[1]).box, s().TemplateScale, 100, 100);
    EXPECT_FLOAT_EQ(s().ViewX, loose.x);
    EXPECT_FLOAT_EQ(s().ViewStepX, loose.width / 100);

    ZoomIn(s());
    EXPECT_EQ(s().ZoomFit, 3);
    EXPECT_EQ(s().ZoomState, 2);
    const float tightX = s().ViewX, tightW = s().ViewWidth;
    EXPECT_FALSE(ZoomIn(s())) << "Zoom + at the tight fit";
    EXPECT_EQ(s().ZoomFit, 3);
    EXPECT_EQ(s().ViewX, tightX);
    EXPECT_EQ(s().ViewWidth, tightW);

    // Coming back out must land exactly on the whole-template view saved at the start. EXPECT_EQ
    // is used, with no tolerance.
    ZoomOut(s());
    EXPECT_EQ(s().ZoomFit, 2);
    EXPECT_EQ(s().ZoomState, 3);
    ZoomOut(s());
    EXPECT_EQ(s().ZoomFit, 1);
    EXPECT_EQ(s().ZoomState, 4);
    EXPECT_EQ(s().ViewX, wholeX);
    EXPECT_EQ(s().ViewWidth, wholeW);
}

// After two ZoomIn calls hole 1 is shown tight. Setting CurrentHole alone moves nothing.
// ReapplyMaskView refits the tight view to hole 2's bounds, and ZoomFit stays 3.
TEST_F(MaskZoomTest, ReapplyMaskViewBringsTheLastStepToTheNewHole)
{
    ZoomIn(s());
    ZoomIn(s());  // ZoomState 2: in to tight
    s().CurrentHole = 2;
    ReapplyMaskView(s());
    const ViewFit tight = TightFit(ComputeHoleBounds(s().HoleMask[2]).box, s().TemplateScale, 100, 100);
    EXPECT_FLOAT_EQ(s().ViewX, tight.x);
    EXPECT_FLOAT_EQ(s().ViewY, tight.y);
    EXPECT_EQ(s().ZoomFit, 3);
}

TEST_F(MaskZoomTest, ZoomRedrawsTheMaskViewOnTheCanvas)
{
    // The whole-template view is drawn first so the copy has a baseline. ZoomIn returning true
    // must leave a different canvas.
    RedrawMaskView(s());
    const QImage whole = f.canvas().copy();
    EXPECT_TRUE(ZoomIn(s()));
    EXPECT_NE(f.canvas(), whole);
}

// Edit page: photos in holes 1 and 3, hole 2 drawn but empty.
class EditZoomTest : public ::testing::Test {
protected:
    EditZoomTest() : f(100, 100, gradientImage(100, 100)) {}
    // Holes are painted before showTemplate and beginPhotoStep. Photos are then fitted into hole 3
    // and then hole 1 in Edit page mode 2, so hole 2 is drawn but stays empty. SelectHole(1)
    // leaves hole 1 current.
    void SetUp() override
    {
        f.paintHole(1, QRect(40, 20, 20, 30));
        f.paintHole(2, QRect(10, 70, 40, 10));
        f.paintHole(3, QRect(70, 60, 20, 20));
        f.showTemplate();
        f.beginPhotoStep();
        s().CanvasMode = 2;
        for (int hole : {3, 1}) {
            s().CurrentHole = hole;
            ASSERT_TRUE(FitBitmapIntoHole(s(), Bitmap(gradientImage(40, 30))));
        }
        SelectHole(s(), 1);
    }
    CompositionState& s() { return f.state; }
    CompositeFixture f;
};

TEST_F(EditZoomTest, PhotosGrowWithTheZoomAndComeBack)
{
    // The fitted size and position are recorded at the whole-template view. Zooming in enlarges
    // the working photo and raises HoleMagnifyX above 1. Zooming back out returns the magnify to
    // exactly 1, and size and position to within one pixel.
    const QSize fitted = s().Placement[1].WorkingPhoto.size();
    const long double drawX = s().Placement[1].DrawX, drawY = s().Placement[1].DrawY;
    ZoomIn(s());
    EXPECT_GT(s().Placement[1].WorkingPhoto.width(), fitted.width());
    EXPECT_GT(s().HoleMagnifyX[1], 1.0L);
    ZoomIn(s());
    const int tight = s().Placement[1].WorkingPhoto.width();
    EXPECT_GT(tight, fitted.width());
    ZoomOut(s());
    ZoomOut(s());
    EXPECT_EQ(s().ZoomFit, 1);
    EXPECT_EQ(s().ZoomState, 4);
    EXPECT_EQ(s().HoleMagnifyX[1], 1.0L);
    EXPECT_NEAR(s().Placement[1].WorkingPhoto.width(), fitted.width(), 1);
    EXPECT_NEAR(double(s().Placement[1].DrawX), double(drawX), 1.0);
    EXPECT_NEAR(double(s().Placement[1].DrawY), double(drawY), 1.0);
}

TEST_F(EditZoomTest, HoleWithoutPhotoStaysEmptyThroughEveryStep)
{
    // Three ZoomIn calls exceed the two steps available, so the last one is refused at the tight
    // fit, and likewise the last ZoomOut. The empty hole keeps FitWidth 0 through every step, and
    // the two filled holes keep their photos.
    ASSERT_FALSE(HasPhoto(s(), 2));
    for (int i = 0; i < 3; ++i)
        ZoomIn(s());
    for (int i = 0; i < 3; ++i)
        ZoomOut(s());
    EXPECT_FALSE(HasPhoto(s(), 2));
    EXPECT_EQ(s().Placement[2].FitWidth, 0.0f);
    EXPECT_TRUE(HasPhoto(s(), 1));
    EXPECT_TRUE(HasPhoto(s(), 3));
}

// Hole 3 is selected while zoomed tight. It moves to the front of HoleOrder, ZoomFit and ZoomState
// are kept, ZoomRedraw is set, and the view is refitted tight to hole 3's HoleBounds.
TEST_F(EditZoomTest, HoleSelectionKeepsTheZoomState)
{
    ZoomIn(s());
    ZoomIn(s());
    ASSERT_EQ(s().ZoomState, 2);
    SelectEditPageHole(s(), 3);
    EXPECT_EQ(s().CurrentHole, 3);
    EXPECT_EQ(s().HoleOrder[0], 3);
    EXPECT_EQ(s().ZoomFit, 3);
    EXPECT_EQ(s().ZoomState, 2);
    EXPECT_TRUE(s().ZoomRedraw);
    const ViewFit tight = TightFit(s().HoleBounds[3], s().TemplateScale, 100, 100);
    EXPECT_FLOAT_EQ(s().ViewX, tight.x);
    EXPECT_FLOAT_EQ(s().ViewY, tight.y);
}

// At the whole template, selecting a hole changes CurrentHole but leaves ZoomFit 1, ZoomState 4
// and the view where they were.
TEST_F(EditZoomTest, HoleSelectionAtTheWholeTemplateStaysThere)
{
    const float viewX = s().ViewX;
    SelectEditPageHole(s(), 3);
    EXPECT_EQ(s().CurrentHole, 3);
    EXPECT_EQ(s().ZoomFit, 1);
    EXPECT_EQ(s().ZoomState, 4);
    EXPECT_FLOAT_EQ(s().ViewX, viewX);
}

// Keys with hole switches between them, zoomed in on the Edit page: taken as
// one burst with the drawing deferred and drawn once, they reach the view,
// the placements and the canvas that the same keys reach one at a time.
TEST(EditBurst, HoleSwitchesInABurstReachWhatSinglePressesReach)
{
    // build gives both fixtures three holes, a 400 x 300 photo in each, hole 1 selected and one
    // ZoomIn step to the loose view. The two fixtures therefore start identical.
    auto build = [](CompositeFixture& c) {
        c.paintHole(1, QRect(40, 20, 20, 30));
        c.paintHole(2, QRect(10, 70, 40, 10));
        c.paintHole(3, QRect(70, 60, 20, 20));
        c.showTemplate();
        c.beginPhotoStep();
        c.state.CanvasMode = 2;
        for (int hole : {3, 2, 1}) {
            c.state.CurrentHole = hole;
            ASSERT_TRUE(FitBitmapIntoHole(c.state, Bitmap(gradientImage(400, 300))));
        }
        SelectHole(c.state, 1);
        ZoomIn(c.state);
    };
    // Digits switch holes; letters are Home, Page Down, Left, Up, End.
    const char* keys = "HHHHHHHHHHHHHHHHHHHH2HHHHHHHHHHHHHHHPPL3HHHHHHHHHHHHHHUUE1HHHHHHHHHHHHP2LLL3";
    // press replays the key string in order. Any character other than the five letters is read as
    // a hole number, and the string holds only the digits 1 to 3 besides those letters.
    auto press = [&](CompositionState& s) {
        for (const char* k = keys; *k; ++k) {
            switch (*k) {
            case 'H': RunKeyboardStep(s, RepeatEnlarge, nullptr); break;
            case 'E': RunKeyboardStep(s, RepeatShrink, nullptr); break;
            case 'P': RunKeyboardStep(s, RepeatClockwise, nullptr); break;
            case 'L': RunKeyboardStep(s, RepeatLeft, nullptr); break;
            case 'U': RunKeyboardStep(s, RepeatUp, nullptr); break;
            default: SelectEditPageHole(s, *k - '0'); break;
            }
        }
    };
    CompositeFixture one(100, 100, gradientImage(100, 100));
    CompositeFixture burst(100, 100, gradientImage(100, 100));
    build(one);
    build(burst);
    press(one.state);
    // DeferDrawing is on only while the burst replays. FlushDeferredDrawing must then draw once
    // and report success before anything is compared.
    burst.state.DeferDrawing = true;
    press(burst.state);
    burst.state.DeferDrawing = false;
    ASSERT_TRUE(FlushDeferredDrawing(burst.state));

    const CompositionState& a = one.state;
    const CompositionState& b = burst.state;
    EXPECT_EQ(a.CurrentHole, b.CurrentHole);
    EXPECT_EQ(a.ViewX, b.ViewX);
    EXPECT_EQ(a.ViewY, b.ViewY);
    EXPECT_EQ(a.ViewWidth, b.ViewWidth);
    EXPECT_EQ(a.ZoomState, b.ZoomState);
    // Every hole is compared, not just the current one, with exact equality even on long double
    // positions. The burst must give the same values bit for bit, and the final screens must match
    // pixel for pixel.
    for (int h = 1; h <= kHoleCount; ++h) {
        EXPECT_EQ(a.Placement[h].DrawX, b.Placement[h].DrawX) << h;
        EXPECT_EQ(a.Placement[h].DrawY, b.Placement[h].DrawY) << h;
        EXPECT_EQ(a.Placement[h].AnchorX, b.Placement[h].AnchorX) << h;
        EXPECT_EQ(a.Placement[h].ZoomSteps, b.Placement[h].ZoomSteps) << h;
        EXPECT_EQ(a.Placement[h].RotationDegrees, b.Placement[h].RotationDegrees) << h;
        EXPECT_EQ(WorkingPhotoSize(a.Placement[h]), WorkingPhotoSize(b.Placement[h])) << h;
        EXPECT_EQ(a.HoleMagnifyX[h], b.HoleMagnifyX[h]) << h;
    }
    EXPECT_EQ(one.screen.image(), burst.screen.image());
}

}  // namespace
}  // namespace pj::test
