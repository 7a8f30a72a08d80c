// The composition record: start-up values, canvas-sized buffers, the lasso
// point store and the placement backup of a photo step.

#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using namespace pj;
using pj::test::pixelNear;

TEST(StartUp, ScalarFieldsTakeTheirInitialValues)
{
    // A default-built record with no canvas attached, so every value checked below comes from the
    // constructor alone and nothing has been allocated yet.
    const CompositionState s;
    EXPECT_EQ(s.TemplateScale, 0.0f);
    EXPECT_EQ(s.ViewWidth, 0.0f);
    EXPECT_EQ(s.ViewStepX, 0.0f);
    EXPECT_EQ(s.CanvasMode, 1);
    EXPECT_EQ(s.CurrentHole, 1);
    EXPECT_EQ(s.MoveStepPixels, 3);
    EXPECT_EQ(s.RotateStepDegrees, 3);
    EXPECT_EQ(s.ZoomStepPixels, 10);
    EXPECT_EQ(s.MaskTool, 0);
    EXPECT_EQ(s.BrushOutlineX, -100);
    EXPECT_EQ(s.BrushOutlineY, -100);
    EXPECT_FALSE(s.LassoEnabled);
    EXPECT_TRUE(s.LassoAwaitingStart);
    EXPECT_FALSE(s.LassoUnderWay);
    EXPECT_EQ(s.LassoStartX, -10);
    EXPECT_EQ(s.LassoStartY, -10);
    EXPECT_EQ(s.LassoCount, 0);
    // The lasso arrays already have kMaxLassoPoints slots while LassoCount is 0, so appending
    // fills existing slots and never grows the vectors; the size check after the refused append
    // relies on this.
    EXPECT_EQ(s.LassoPointsX.size(), size_t(kMaxLassoPoints));
    EXPECT_EQ(s.LassoPointsY.size(), size_t(kMaxLassoPoints));
    // Per-hole data is read at indices 1 to kHoleCount, so hole numbers are 1-based here, like
    // CurrentHole starting at 1.
    for (int h = 1; h <= kHoleCount; ++h) {
        EXPECT_EQ(s.HoleMagnifyX[h], 1.0L);
        EXPECT_EQ(s.HoleMagnifyY[h], 1.0L);
        EXPECT_FALSE(s.Placement[h].PhotoChosen);
        EXPECT_FALSE(s.Placement[h].Mirrored);
    }
    // Only holes 1, 2 and 3 are given fixed overlay colours in this check.
    EXPECT_EQ(s.HoleOverlayColor[1], 0x800000FFu);
    EXPECT_EQ(s.HoleOverlayColor[2], 0x80FFFF00u);
    EXPECT_EQ(s.HoleOverlayColor[3], 0x8080FF80u);
}

TEST(StartUp, CanvasBuffersAreCanvasSizedAndTransparent)
{
    // AllocateCanvasBuffers takes the canvas size from the bitmap behind s.Screen, so Screen must
    // be set before the call; 528 x 327 is the size every buffer is expected to get.
    Bitmap screen = Bitmap::createArgb(528, 327);
    CompositionState s;
    s.Screen = &screen;
    // A non-identity entry is planted in hole 2's colour matrix first, so the identity check
    // further down shows that allocation resets every hole's matrix.
    s.HoleColorMatrix[2].at(1, 1) = 3;
    AllocateCanvasBuffers(s);

    const QSize canvas(528, 327);
    for (Bitmap* b : {&s.UnderLayer, &s.OverLayer, &s.BackgroundLayer, &s.TemplateViewCopy}) {
        EXPECT_EQ(b->size(), canvas);
        EXPECT_EQ(b->pixelFormat(), imaging::PixelFormat::Argb32);
        // Comparing an interior pixel with 0 checks that each layer starts fully transparent.
        EXPECT_TRUE(pixelNear(b->image(), 300, 200, 0));
    }
    for (int h = 1; h <= kHoleCount; ++h) {
        for (Bitmap* b : {&s.HoleTint[h], &s.Placement[h].SourcePhoto, &s.Placement[h].WorkingPhoto, &s.HoleViewMask[h]}) {
            EXPECT_EQ(b->size(), canvas) << "hole " << h;
            // The far corner (527, 326) is the last pixel of a 528 x 327 canvas, so a buffer even
            // one pixel short would fail here.
            EXPECT_TRUE(pixelNear(b->image(), 527, 326, 0));
        }
        // Hole masks are not allocated with the canvas buffers; they stay null until a template is
        // loaded.
        EXPECT_TRUE(s.HoleMask[h].isNull());
        EXPECT_TRUE(s.HoleColorMatrix[h].isIdentity());
        // A canvas-sized working photo counts as no photo, so freshly allocated holes all read as
        // empty.
        EXPECT_FALSE(HasPhoto(s, h));
    }
    EXPECT_EQ(s.CanvasBuffer.size(), canvas);
    // Unlike the ARGB layers, the canvas buffer is stored as 24-bit RGB.
    EXPECT_EQ(s.CanvasBuffer.pixelFormat(), imaging::PixelFormat::Rgb24);
}

// --- lasso points ----------------------------------------------------------------

TEST(Lasso, AppendStopsAtTheArrayBound)
{
    CompositionState s;
    // Point i is stored as (i, -i), so every slot holds a distinct pair and the last slot's values
    // expose an off-by-one.
    for (int i = 0; i < kMaxLassoPoints; ++i)
        ASSERT_TRUE(s.AppendLassoPoint(i, -i)) << "point " << i;
    EXPECT_EQ(s.LassoCount, kMaxLassoPoints);
    EXPECT_EQ(s.LassoPointsX[kMaxLassoPoints - 1], kMaxLassoPoints - 1);
    EXPECT_EQ(s.LassoPointsY[kMaxLassoPoints - 1], -(kMaxLassoPoints - 1));

    // One more is refused and nothing moves.
    EXPECT_FALSE(s.AppendLassoPoint(7, 7));
    EXPECT_EQ(s.LassoCount, kMaxLassoPoints);
    EXPECT_EQ(s.LassoPointsX.size(), size_t(kMaxLassoPoints));
    EXPECT_EQ(s.LassoPointsX[kMaxLassoPoints - 1], kMaxLassoPoints - 1);

    // A fresh lasso starts over.
    s.LassoCount = 0;
    // Setting LassoCount back to 0 is enough to start over: the earlier points stay in the arrays
    // but are overwritten from slot 0.
    EXPECT_TRUE(s.AppendLassoPoint(5, 6));
    EXPECT_EQ(s.LassoPointsX[0], 5);
    EXPECT_EQ(s.LassoPointsY[0], 6);
}

TEST(Lasso, BrokenCountIsRefusedNotWrittenThrough)
{
    CompositionState s;
    // Both a negative count and one beyond the bound are refused, so AppendLassoPoint checks the
    // range before it indexes the arrays.
    s.LassoCount = -3;
    EXPECT_FALSE(s.AppendLassoPoint(1, 1));
    s.LassoCount = kMaxLassoPoints + 10;
    EXPECT_FALSE(s.AppendLassoPoint(1, 1));
}

// --- placement backup --------------------------------------------------------------

namespace {
// Distinct values per hole and field so that a swapped field shows.
float valueOf(int hole, int field)
{
    // Hole 2, field 7 gives 207.25; the quarter fraction is exact in float, so the equality checks
    // hold exactly.
    return float(hole * 100 + field) + 0.25f;
}

// With offset 55.5, hole 1 field 1 becomes 101.25 + 55.5 = 156.75, a value that differs in every
// field from the one that was backed up.
void setBackedUpFields(CompositionState& s, int hole, float offset)
{
    PhotoPlacement& p = s.Placement[hole];
    p.FitWidth = valueOf(hole, 1) + offset;
    p.FitHeight = valueOf(hole, 2) + offset;
    p.ZoomSteps = valueOf(hole, 3) + offset;
    p.ScaledHeight = valueOf(hole, 4) + offset;
    p.ScaledWidth = valueOf(hole, 5) + offset;
    p.DrawX = valueOf(hole, 6) + offset;
    p.DrawY = valueOf(hole, 7) + offset;
    p.AnchorX = valueOf(hole, 8) + offset;
    p.AnchorY = valueOf(hole, 9) + offset;
    s.HoleCenterX[hole] = valueOf(hole, 10) + offset;
    s.HoleCenterY[hole] = valueOf(hole, 11) + offset;
    s.FitCenterX[hole] = valueOf(hole, 12) + offset;
    s.FitCenterY[hole] = valueOf(hole, 13) + offset;
}
}  // namespace

TEST(PlacementBackup, RestoresTheThirteenValuesOfEveryHole)
{
    CompositionState s;
    for (int h = 1; h <= kHoleCount; ++h)
        setBackedUpFields(s, h, 0);
    TakePlacementBackup(s);

    for (int h = 1; h <= kHoleCount; ++h) {
        setBackedUpFields(s, h, 55.5f);
        // These four fields are not among the thirteen backed up; they are changed here so the
        // checks at the end can show that the restore leaves them alone.
        s.Placement[h].RotationDegrees = 30;
        s.Placement[h].Mirrored = true;
        s.Placement[h].PivotX = 12;
        s.Placement[h].FitDrawX = 99;
    }
    RestorePlacementBackup(s);

    for (int h = 1; h <= kHoleCount; ++h) {
        const PhotoPlacement& p = s.Placement[h];
        EXPECT_EQ(p.FitWidth, valueOf(h, 1));
        EXPECT_EQ(p.FitHeight, valueOf(h, 2));
        EXPECT_EQ(p.ZoomSteps, valueOf(h, 3));
        EXPECT_EQ(p.ScaledHeight, valueOf(h, 4));
        EXPECT_EQ(p.ScaledWidth, valueOf(h, 5));
        // DrawX and DrawY are long double, while the expected value is the float widened, because
        // the backup keeps them in float precision.
        EXPECT_EQ(p.DrawX, (long double)valueOf(h, 6));
        EXPECT_EQ(p.DrawY, (long double)valueOf(h, 7));
        EXPECT_EQ(p.AnchorX, valueOf(h, 8));
        EXPECT_EQ(p.AnchorY, valueOf(h, 9));
        EXPECT_EQ(s.HoleCenterX[h], valueOf(h, 10));
        EXPECT_EQ(s.HoleCenterY[h], valueOf(h, 11));
        EXPECT_EQ(s.FitCenterX[h], valueOf(h, 12));
        EXPECT_EQ(s.FitCenterY[h], valueOf(h, 13));
        // Not part of the backup: left as they were changed.
        EXPECT_EQ(p.RotationDegrees, 30);
        EXPECT_TRUE(p.Mirrored);
        EXPECT_EQ(p.PivotX, 12);
        EXPECT_EQ(p.FitDrawX, 99);
    }
}

TEST(PlacementBackup, DrawPositionIsKeptAsASingleFloat)
{
    CompositionState s;
    // 1.1 has no exact binary form, so 1.1f and 1.1L differ; the equality and inequality after the
    // restore show the value went through float.
    s.Placement[1].DrawX = 1.1L;
    s.Placement[1].DrawY = -123456.789L;
    TakePlacementBackup(s);
    s.Placement[1].DrawX = 0;
    s.Placement[1].DrawY = 0;
    RestorePlacementBackup(s);
    EXPECT_EQ(s.Placement[1].DrawX, (long double)1.1f);
    EXPECT_NE(s.Placement[1].DrawX, 1.1L);
    EXPECT_EQ(s.Placement[1].DrawY, (long double)-123456.789f);
}
