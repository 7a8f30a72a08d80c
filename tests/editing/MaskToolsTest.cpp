// The mask tools on a template shown 1:1 on its canvas, so canvas and mask
// pixels coincide until a test zooms.

#include "composition/CompositeFixture.h"
#include "editing/DabTool.h"
#include "editing/LassoTool.h"
#include "editing/MaskTools.h"
#include "editing/Zoom.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace pj::test {
namespace {

// Hole pixels are those whose blue byte is not 255, so white means outside the hole.
struct MaskBox {
    QRect box;    // bounding box of the hole pixels (blue != 255)
    int count = 0;
    int greys = 0;  // pixels neither black nor white
};

MaskBox inspect(const Bitmap& mask)
{
    MaskBox r;
    // After converting to BGR888 the first byte of each three-byte pixel is blue, which is why
    // line[3 * x] is read.
    const QImage img = mask.image().convertToFormat(QImage::Format_BGR888);
    // Start values that any hit replaces. If nothing is found rr stays −1 and the box stays a null
    // QRect.
    int l = img.width(), t = img.height(), rr = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            const int blue = line[3 * x];
            if (blue != 255) {
                ++r.count;
                l = std::min(l, x); t = std::min(t, y); rr = std::max(rr, x); b = std::max(b, y);
            }
            if (blue != 0 && blue != 255)
                ++r.greys;
        }
    }
    if (rr >= 0)
        r.box = QRect(QPoint(l, t), QPoint(rr, b));
    return r;
}

class MaskToolsTest : public ::testing::Test {
protected:
    // Mask view at 1:1 (CanvasMode 1) with a 15-pixel brush. RedrawMaskView must run after the
    // mode is set so the canvas shows the mask.
    MaskToolsTest() : f(100, 100, gradientImage(100, 100))
    {
        f.state.CanvasMode = 1;
        f.state.BrushSize = 15;
        RedrawMaskView(f.state);
    }
    CompositionState& s() { return f.state; }

    // A clicked polygon: press and release at each corner, then a press on the start.
    void clickLasso(LassoTool& tool, const std::vector<QPoint>& corners, QPoint closeAt)
    {
        for (QPoint p : corners) {
            tool.move(p, false);
            tool.press(p, true);
            tool.release(p, false);
        }
        tool.move(closeAt, false);
        tool.press(closeAt, true);
        tool.release(closeAt, false);
    }

    CompositeFixture f;
};

TEST_F(MaskToolsTest, LassoWithFewerThanThreePointsFillsNothingAndResets)
{
    LassoTool lasso(s(), false);
    lasso.press({10, 10}, true);
    lasso.release({10, 10}, false);
    // Only one point exists when it closes, fewer than three. Nothing is filled and the lasso
    // resets, leaving its start marker at −10.
    lasso.press({12, 12}, true);  // closes: within 4 pixels after a release
    EXPECT_EQ(inspect(s().HoleMask[1]).count, 0);
    EXPECT_EQ(s().LassoCount, 0);
    EXPECT_TRUE(s().LassoAwaitingStart);
    EXPECT_FALSE(s().LassoUnderWay);
    EXPECT_FALSE(s().LassoCanClose);
    EXPECT_EQ(s().LassoStartX, -10);
}

TEST_F(MaskToolsTest, PressNearStartBeforeFirstReleaseOnlyAppends)
{
    LassoTool lasso(s(), false);
    lasso.press({10, 10}, true);
    // No release has happened yet, so a press within reach of the start adds a second point
    // instead of closing.
    lasso.press({12, 11}, true);
    EXPECT_EQ(s().LassoCount, 2);
    EXPECT_TRUE(s().LassoUnderWay);
    EXPECT_FALSE(s().LassoAwaitingStart);
    EXPECT_EQ(inspect(s().HoleMask[1]).count, 0);
}

TEST_F(MaskToolsTest, FreehandDragEndingAtStartClosesOnlyOnAFurtherPress)
{
    LassoTool lasso(s(), false);
    lasso.press({20, 20}, true);
    for (QPoint p : {QPoint(60, 20), QPoint(60, 60), QPoint(20, 60), QPoint(21, 22)})
        lasso.move(p, true);
    // The release arms the close (LassoCanClose). The drag ending beside the start is not enough
    // on its own.
    lasso.release({21, 22}, false);
    EXPECT_EQ(inspect(s().HoleMask[1]).count, 0) << "the drag alone must not close";
    EXPECT_TRUE(s().LassoCanClose);
    lasso.press({21, 21}, true);
    const MaskBox hole = inspect(s().HoleMask[1]);
    EXPECT_GT(hole.count, 1000);
    EXPECT_EQ(hole.greys, 0) << "a lasso writes only black and white";
    EXPECT_EQ(s().LassoCount, 0);
}

TEST_F(MaskToolsTest, AddThenSubtractLasso)
{
    LassoTool add(s(), false);
    // The square spans 20..80, about 60·60 = 3600 pixels; the tolerance allows for edge rows.
    clickLasso(add, {{20, 20}, {80, 20}, {80, 80}, {20, 80}}, {21, 21});
    const MaskBox added = inspect(s().HoleMask[1]);
    EXPECT_NEAR(added.box.left(), 20, 1);
    EXPECT_NEAR(added.box.right(), 80, 1);
    EXPECT_NEAR(added.count, 60 * 60, 200);

    LassoTool subtract(s(), true);
    // Cutting away x ≥ 50 leaves 20..50 by 60 rows, about 1800 pixels.
    clickLasso(subtract, {{50, 10}, {90, 10}, {90, 90}, {50, 90}}, {51, 11});
    const MaskBox left = inspect(s().HoleMask[1]);
    EXPECT_NEAR(left.box.right(), 50, 1);
    EXPECT_NEAR(left.count, 30 * 60, 150);
    // Only the current hole's mask changes.
    EXPECT_EQ(inspect(s().HoleMask[2]).count, 0);
}

TEST_F(MaskToolsTest, FullOutlineRefusesPointsButStillCloses)
{
    LassoTool lasso(s(), false);
    lasso.press({20, 20}, true);
    lasso.move({80, 20}, true);
    lasso.move({80, 80}, true);
    lasso.release({80, 80}, false);
    // Fill the rest of the outline with the last point.
    while (s().AppendLassoPoint(80, 80)) {
    }
    EXPECT_EQ(s().LassoCount, kMaxLassoPoints);
    lasso.press({50, 90}, true);
    EXPECT_EQ(s().LassoCount, kMaxLassoPoints);
    lasso.release({50, 90}, false);
    // A full outline cannot take the press at (50, 90), yet a later press near the start still
    // fills it.
    lasso.press({21, 21}, true);
    EXPECT_EQ(s().LassoCount, 0);
    EXPECT_GT(inspect(s().HoleMask[1]).count, 1000) << "the triangle 20,20 - 80,20 - 80,80 is filled";
}

struct DabCase {
    int size;
    QRect box;  // mask pixels a dab at (40, 40) may cover
};

class DabBoxTest : public MaskToolsTest, public ::testing::WithParamInterface<DabCase> {};

TEST_P(DabBoxTest, DabFillsItsBoxOnly)
{
    s().BrushSize = GetParam().size;
    const QRectF box = DabMaskBox(s(), {40, 40});
    EXPECT_EQ(box.toRect(), GetParam().box);
    PaintMaskDab(s(), {40, 40}, false);
    const MaskBox hole = inspect(s().HoleMask[1]);
    ASSERT_GT(hole.count, 0);
    EXPECT_TRUE(GetParam().box.contains(hole.box)) << hole.box.x() << "," << hole.box.y() << " " << hole.box.width();
    // Allows the filled area to be one pixel narrower than the brush.
    EXPECT_GE(hole.box.width(), GetParam().size - 1);
    EXPECT_EQ(hole.greys, 0);
    // The eraser takes the same box away again.
    PaintMaskDab(s(), {40, 40}, true);
    EXPECT_EQ(inspect(s().HoleMask[1]).count, 0);
}

// Each expected box is a square of side size around (40, 40). For 15: 40 − 7.5 = 32.5, which
// toRect rounds to 33.
INSTANTIATE_TEST_SUITE_P(Sizes, DabBoxTest,
                         ::testing::Values(DabCase{5, QRect(38, 38, 5, 5)}, DabCase{10, QRect(35, 35, 10, 10)},
                                           DabCase{15, QRect(33, 33, 15, 15)}, DabCase{20, QRect(30, 30, 20, 20)}));

TEST_F(MaskToolsTest, DabShowsOnCanvasThroughTheHoleTint)
{
    const QRgb before = f.canvas().pixel(40, 40);
    PaintMaskDab(s(), {40, 40}, false);
    EXPECT_EQ(f.canvas().pixel(40, 40), s().HoleTint[1].image().pixel(40, 40));
    EXPECT_NE(f.canvas().pixel(40, 40), before);
    // Away from the dab the canvas still equals the saved template view, so only the dabbed area
    // was redrawn.
    EXPECT_EQ(f.canvas().pixel(10, 10), s().TemplateViewCopy.image().pixel(10, 10)) << "outside the dab";
}

TEST_F(MaskToolsTest, ZoomedDabCoversFewerMaskPixels)
{
    s().BrushSize = 20;
    PaintMaskDab(s(), {50, 50}, false);
    const int whole = inspect(s().HoleMask[1]).count;
    PaintMaskDab(s(), {50, 50}, true);
    ASSERT_EQ(inspect(s().HoleMask[1]).count, 0);

    // An empty mask zooms onto the middle of the template.
    ZoomIn(s());
    ZoomIn(s());
    // ViewStepX below 1 shrinks the dab's box in mask pixels to size · TemplateScale · ViewStepX,
    // as checked at the end.
    ASSERT_LT(s().ViewStepX, 1.0f);
    PaintMaskDab(s(), {50, 50}, false);
    const int zoomed = inspect(s().HoleMask[1]).count;
    EXPECT_GT(zoomed, 0);
    EXPECT_LT(zoomed, whole);
    EXPECT_NEAR(DabMaskBox(s(), {50, 50}).width(), 20 * s().TemplateScale * s().ViewStepX, 1e-3);
}

TEST_F(MaskToolsTest, SmoothEdgeTwiceSpreadsFurtherThanOnce)
{
    f.paintHole(1, QRect(30, 30, 40, 40));
    SmoothMaskEdge(s());
    const MaskBox once = inspect(s().HoleMask[1]);
    SmoothMaskEdge(s());
    const MaskBox twice = inspect(s().HoleMask[1]);
    EXPECT_GT(once.greys, 0);
    EXPECT_LT(once.box.left(), 30);
    // One smoothing pass spreads grey at most four pixels past the hole's left edge at 30.
    EXPECT_GE(once.box.left(), 30 - 4);
    EXPECT_LT(twice.box.left(), once.box.left());
    EXPECT_GT(twice.greys, once.greys);
}

TEST_F(MaskToolsTest, OutlineFollowsThePointerAndLeavingParksIt)
{
    DabTool brush(s(), ToolBrush);
    const QImage before = f.canvas().copy();
    brush.move({40, 40}, false);
    EXPECT_NE(f.canvas(), before);
    EXPECT_EQ(s().BrushOutlineX, 40);
    brush.move({60, 60}, false);
    // Leaving erases the drawn outline and parks its position at −100, −100.
    brush.leave();
    EXPECT_EQ(f.canvas(), before) << "erased outlines leave the canvas as it was";
    EXPECT_EQ(s().BrushOutlineX, -100);
    EXPECT_EQ(s().BrushOutlineY, -100);
    // Parking again with nothing drawn must not touch the canvas.
    ParkBrushOutline(s());
    EXPECT_EQ(f.canvas(), before) << "leaving with no outline drawn changes nothing";
}

TEST_F(MaskToolsTest, BrushDragPaintsAlongThePath)
{
    DabTool brush(s(), ToolBrush);
    s().BrushSize = 5;
    brush.press({20, 50}, true);
    for (int x = 22; x <= 80; x += 2)
        brush.move({x, 50}, true);
    brush.release({80, 50}, false);
    const MaskBox hole = inspect(s().HoleMask[1]);
    // A 5-pixel brush dragged from 20 to 80 reaches about 2.5 pixels past each end.
    EXPECT_NEAR(hole.box.left(), 18, 1);
    EXPECT_NEAR(hole.box.right(), 82, 1);
    EXPECT_LE(hole.box.height(), 5);
    EXPECT_EQ(s().BrushOutlineX, -100) << "no outline while painting";
}

TEST_F(MaskToolsTest, BlurBrushBlursTheWholeMaskPerDab)
{
    f.paintHole(1, QRect(30, 30, 40, 40));
    DabTool blur(s(), ToolBlur);
    // A single press far from the hole still greys the hole's edge.
    blur.press({5, 5}, true);  // far from the hole: the whole mask is blurred anyway
    EXPECT_GT(inspect(s().HoleMask[1]).greys, 0);
}

TEST(MaskToolsTable, CursorsAndSizes)
{
    EXPECT_STREQ(MaskToolCursorName(ToolAddLasso), "Cur_plus");
    EXPECT_STREQ(MaskToolCursorName(ToolSubtractLasso), "Cur_minus");
    EXPECT_STREQ(MaskToolCursorName(ToolBrush), "Cur_brush");
    EXPECT_STREQ(MaskToolCursorName(ToolBlur), "Cur_blur");
    EXPECT_STREQ(MaskToolCursorName(ToolEraser), "Cur_clear");
    EXPECT_EQ(BrushSizeOfButton(1), 5);
    EXPECT_EQ(BrushSizeOfButton(4), 20);
    // Button 5 is outside the table and gives size 0; tool 0 below gives no tool.
    EXPECT_EQ(BrushSizeOfButton(5), 0);
    EXPECT_EQ(MakeMaskTool(*std::make_unique<CompositionState>(), 0), nullptr);
}

}  // namespace
}  // namespace pj::test
