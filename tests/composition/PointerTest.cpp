// Dragging the current hole's photo on the canvas.

#include "composition/CompositeFixture.h"
#include "composition/Pointer.h"

#include <gtest/gtest.h>

namespace pj::test {
namespace {

class PointerTest : public ::testing::Test {
protected:
    // Every test starts from the same scene: hole 1 covers the whole 100 x 100 template, and a 20
    // x 20 red photo sits at (10, 10) over the template colour.
    PointerTest() : f(100, 100, solidImage(100, 100, 0xFF204060u))
    {
        f.paintHole(1, QRect(0, 0, 100, 100));
        f.showTemplate();
        f.beginPhotoStep();
        f.state.CanvasMode = 2;
        f.putPhoto(1, solidImage(20, 20, 0xFFFF0000u), 10, 10);
        RebuildLayers(f.state);
        RenderComposite(f.state);
    }
    PhotoPlacement& photo() { return f.state.Placement[1]; }
    CompositeFixture f;
};

TEST_F(PointerTest, DragMovesByWholePixelsKeepingTheGrabbedPoint)
{
    // The grab offset is the pointer minus the photo's draw position: 15 - 10 = 5 on each axis.
    PhotoGrab(f.state, 15, 15);
    EXPECT_EQ(f.state.DragGrabX, 5);
    EXPECT_EQ(f.state.DragGrabY, 5);
    // Pointer minus grab: (45 - 5, 25 - 5) puts the photo at (40, 20).
    EXPECT_TRUE(PhotoDragStep(f.state, 45, 25));
    EXPECT_EQ(double(photo().DrawX), 40.0);
    EXPECT_EQ(double(photo().DrawY), 20.0);
    EXPECT_FLOAT_EQ(photo().AnchorX, 40.0f);
    EXPECT_FLOAT_EQ(photo().AnchorY, 20.0f);
    // The composite shows the photo at its new place.
    EXPECT_EQ(f.canvas().pixel(41, 21), 0xFFFF0000u);
    // (12, 12) was red before the drag and now shows the template again.
    EXPECT_EQ(f.canvas().pixel(12, 12), 0xFF204060u);
}

TEST_F(PointerTest, GrabOutsideThePhotoStillDragsIt)
{
    // The grab offset (80, 80) lies outside the photo, and the drag still applies it: (80 - 80, 95
    // - 80) gives (0, 15).
    PhotoGrab(f.state, 90, 90);
    EXPECT_TRUE(PhotoDragStep(f.state, 80, 95));
    EXPECT_EQ(double(photo().DrawX), 0.0);
    EXPECT_EQ(double(photo().DrawY), 15.0);
}

TEST_F(PointerTest, LessThanAWholePixelDoesNotRender)
{
    photo().AnchorX = 10.6f;  // a fractional anchor, as zoom steps leave it
    PhotoGrab(f.state, 20, 20);
    f.screen.fill(0xFF000000u);  // a render would paint over this
    // A pointer that has not moved yields no whole-pixel step, so the call returns false and
    // leaves the canvas unrendered.
    EXPECT_FALSE(PhotoDragStep(f.state, 20, 20));
    EXPECT_EQ(f.canvas().pixel(50, 50), 0xFF000000u);
    EXPECT_TRUE(PhotoDragStep(f.state, 21, 20));
    // With a grab offset of 20 - 10 = 10, the new X is 21 - 10 = 11.
    EXPECT_EQ(double(photo().DrawX), 11.0);
    EXPECT_NE(f.canvas().pixel(50, 50), 0xFF000000u);
}

}  // namespace
}  // namespace pj::test
