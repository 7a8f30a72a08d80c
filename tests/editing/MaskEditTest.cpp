// Mask edits kept for undo: the changed rectangle found against an
// independent scan, and the before and after pixels put back exactly.

#include "editing/MaskEdit.h"
#include "editing/MaskTools.h"
#include "composition/Geometry.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace pj {
namespace {

// The bounding box of differing pixels, pixel by pixel.
QRect scannedRect(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

struct RectCase {
    const char* name;
    std::vector<QRect> changes;  // filled black on a white mask
};

class ChangedRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(ChangedRectTest, MatchesAPixelScan)
{
    QImage before(97, 61, QImage::Format_BGR888);
    before.fill(Qt::white);
    QImage after = before.copy();
    {
        QPainter p(&after);
        for (const QRect& r : GetParam().changes)
            p.fillRect(r, Qt::black);
    }
    EXPECT_EQ(ChangedRect(before, after), scannedRect(before, after));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ChangedRectTest,
    ::testing::Values(RectCase{"Nothing", {}}, RectCase{"OnePixelInTheMiddle", {QRect(40, 30, 1, 1)}},
                      RectCase{"TopLeftCorner", {QRect(0, 0, 2, 2)}},
                      RectCase{"BottomRightCorner", {QRect(95, 59, 2, 2)}},
                      RectCase{"WholeRow", {QRect(0, 10, 97, 1)}},
                      // Later rows reach further left and right than the first one.
                      RectCase{"WideningDownwards", {QRect(40, 5, 3, 1), QRect(20, 20, 2, 1), QRect(80, 50, 5, 1)}},
                      RectCase{"TwoFarApart", {QRect(1, 1, 1, 1), QRect(90, 55, 1, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangedRect, OtherSizeOrFormatIsNoRectangle)
{
    QImage a(10, 10, QImage::Format_BGR888);
    a.fill(Qt::white);
    QImage b(11, 10, QImage::Format_BGR888);
    b.fill(Qt::black);
    EXPECT_TRUE(ChangedRect(a, b).isEmpty());
    EXPECT_TRUE(ChangedRect(a, a.convertToFormat(QImage::Format_ARGB32)).isEmpty());
}

// A 24-bit mask on a canvas that shows it 1:1.
class MaskEditRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = Bitmap::createArgb(200, 100);
        state.Screen = &screen;
        state.HoleMask[2] = Bitmap::createRgb24(200, 100);
        state.TemplateScale = 1;
        state.ViewStepX = state.ViewStepY = 1;
        state.CurrentHole = 2;
        state.BrushSize = 10;
    }
    QImage mask() const { return state.HoleMask[2].image().copy(); }

    Bitmap screen;
    CompositionState state;
    MaskEditRecorder recorder;
};

TEST_F(MaskEditRecorderTest, AStrokeKeepsOnlyItsRectangleAndPutsBothSidesBack)
{
    const QImage before = mask();
    recorder.begin(state, 2);
    for (int x = 30; x <= 90; x += 3)
        PaintMaskDab(state, QPoint(x, 40), false);
    const std::optional<MaskRectEdit> edit = recorder.finish(state);
    ASSERT_TRUE(edit.has_value());
    const QImage after = mask();
    EXPECT_EQ(edit->hole, 2);
    EXPECT_EQ(edit->rect, scannedRect(before, after));
    // Far less than the mask: the rest of it is not kept.
    EXPECT_LT(edit->bytes(), qint64(before.sizeInBytes()) / 4);

    ASSERT_TRUE(ApplyMaskRectEdit(state, *edit, false));
    EXPECT_TRUE(test::imagesNear(mask(), before));
    ASSERT_TRUE(ApplyMaskRectEdit(state, *edit, true));
    EXPECT_TRUE(test::imagesNear(mask(), after));
}

TEST_F(MaskEditRecorderTest, SmoothEdgeIsOneEditOfTheBlurredArea)
{
    QPainter(&state.HoleMask[2].image()).fillRect(QRect(50, 20, 40, 40), Qt::black);
    const QImage before = mask();
    recorder.begin(state, 2);
    SmoothMaskEdge(state);
    const std::optional<MaskRectEdit> edit = recorder.finish(state);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->rect, scannedRect(before, mask()));
    ASSERT_TRUE(ApplyMaskRectEdit(state, *edit, false));
    EXPECT_TRUE(test::imagesNear(mask(), before));
}

TEST_F(MaskEditRecorderTest, NothingChangedKeepsNothing)
{
    recorder.begin(state, 2);
    EXPECT_FALSE(recorder.finish(state).has_value());
    // Painting white on white changes no pixel either.
    recorder.begin(state, 2);
    PaintMaskDab(state, QPoint(20, 20), true);
    EXPECT_FALSE(recorder.finish(state).has_value());
}

TEST_F(MaskEditRecorderTest, AMaskOfAnotherSizeIsLeftAlone)
{
    recorder.begin(state, 2);
    PaintMaskDab(state, QPoint(20, 20), false);
    const std::optional<MaskRectEdit> edit = recorder.finish(state);
    ASSERT_TRUE(edit.has_value());
    // Another template's masks: the edit does not fit and writes nothing.
    state.HoleMask[2] = Bitmap::createRgb24(120, 80);
    const QImage other = mask();
    EXPECT_FALSE(ApplyMaskRectEdit(state, *edit, false));
    EXPECT_TRUE(test::imagesNear(mask(), other));
}

}  // namespace
}  // namespace pj
