// The slider knob: its drag limits, where the pointer is read, and that it
// still looks and reports like a picture button.

#include "ControlEvents.h"
#include "shell/controls/HotLook.h"
#include "shell/controls/TMybar.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pj::test;
using pj::makeHotLook;
using pj::TMybar;

// An 11 x 12 knob: bright rim, black outline, grey face.
QImage knobPicture()
{
    QImage image(11, 12, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 10; ++x)
            image.setPixel(x, y, (x == 1 || x == 9) ? qRgb(0, 0, 0) : qRgb(90, 90, 90));
    return image;
}

// A knob on a panel, driven by a pointer given in panel pixels the way the
// window system would: each event is in knob pixels at the knob's place now.
class KnobDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(300, 40);
        knob = new TMybar(&panel);
        knob->SetNormalPicture(knobPicture());
        knob->move(50, 10);
    }

    QPoint local(int panelX) const { return QPoint(panelX - knob->x(), 5); }
    void pressAt(int panelX) { press(knob, local(panelX)); }
    void moveAt(int panelX) { moveTo(knob, local(panelX)); }
    void releaseAt(int panelX) { release(knob, local(panelX)); }
    // Sweeps the pointer one pixel at a time, as a real drag reports it.
    void sweep(int fromX, int toX)
    {
        const int step = toX > fromX ? 1 : -1;
        for (int x = fromX; x != toX; x += step)
            moveAt(x + step);
    }

    QWidget panel;
    TMybar* knob = nullptr;
};

TEST_F(KnobDrag, StartsWithItsDesignedValues)
{
    EXPECT_EQ(knob->MaxPositions(), 110);
    EXPECT_EQ(knob->MinPositions(), 10);
    EXPECT_EQ(knob->Positions(), 50);
    EXPECT_EQ(knob->Origin(), 0) << "placed after construction";
    EXPECT_EQ(knob->Offset(), 1);
    EXPECT_FALSE(knob->Dragging());
    EXPECT_EQ(knob->GripX(), 0);
}

TEST_F(KnobDrag, FollowsThePointer)
{
    pressAt(55);
    EXPECT_TRUE(knob->Dragging());
    EXPECT_EQ(knob->GripX(), 5);
    sweep(55, 75);
    EXPECT_EQ(knob->x(), 70);
    EXPECT_EQ(knob->Offset(), 70);
    sweep(75, 60);
    EXPECT_EQ(knob->x(), 55);
    EXPECT_EQ(knob->y(), 10) << "a horizontal knob";
    EXPECT_EQ(knob->GripX(), 5) << "the grip stays where the button went down";
}

TEST_F(KnobDrag, RightStopsBeforeLeft110)
{
    pressAt(55);
    sweep(55, 250);
    EXPECT_EQ(knob->x(), 109);
    EXPECT_EQ(knob->Offset(), 109);
}

TEST_F(KnobDrag, LeftStopsAt11)
{
    pressAt(55);
    sweep(55, 0);
    EXPECT_EQ(knob->x(), 11);
    EXPECT_EQ(knob->Offset(), 11);
}

TEST_F(KnobDrag, StepBeyondTheLimitIsRefusedWhole)
{
    pressAt(55);
    moveAt(55 + 100);  // candidate 150: not below 110
    EXPECT_EQ(knob->x(), 50);
    moveAt(55 + 59);   // candidate 109
    EXPECT_EQ(knob->x(), 109);
}

TEST_F(KnobDrag, PointerLeftOfTheKnobDoesNotMoveIt)
{
    // Read as unsigned, x = -3 is far right of the knob: no step is accepted.
    pressAt(55);
    moveTo(knob, QPoint(-3, 5));
    EXPECT_EQ(knob->x(), 50);
    moveTo(knob, QPoint(0, 5));  // still over the knob: one step of -5
    EXPECT_EQ(knob->x(), 45);
}

TEST_F(KnobDrag, RightLimitFollowsMaxPositionsButNotMinPositions)
{
    knob->SetMaxPositions(60);
    knob->SetMinPositions(40);
    pressAt(55);
    sweep(55, 200);
    EXPECT_EQ(knob->x(), 59);
    sweep(200, 0);
    EXPECT_EQ(knob->x(), 11) << "the left limit is fixed, whatever MinPositions says";
}

TEST_F(KnobDrag, NothingMovesWithoutAPressOrAfterTheRelease)
{
    moveAt(70);
    EXPECT_EQ(knob->x(), 50);
    pressAt(55);
    sweep(55, 65);
    releaseAt(65);
    EXPECT_FALSE(knob->Dragging());
    moveAt(90);
    EXPECT_EQ(knob->x(), 60);
}

TEST_F(KnobDrag, RightButtonDoesNotDrag)
{
    press(knob, local(55), Qt::RightButton);
    EXPECT_FALSE(knob->Dragging());
    moveTo(knob, local(70), Qt::RightButton);
    EXPECT_EQ(knob->x(), 50);
}

TEST_F(KnobDrag, DisabledKnobDoesNotDrag)
{
    knob->setEnabled(false);
    pressAt(55);
    sweep(55, 70);
    EXPECT_FALSE(knob->Dragging());
    EXPECT_EQ(knob->x(), 50);
}

TEST_F(KnobDrag, PressAndReleaseLeaveTheLookAlone)
{
    const QImage hot = makeHotLook(knobPicture());
    sendEnter(knob);
    EXPECT_TRUE(imagesNear(knob->Picture(), hot));
    pressAt(55);
    EXPECT_TRUE(imagesNear(knob->Picture(), hot)) << "no plain look while the knob is held";
    sweep(55, 60);
    releaseAt(60);
    EXPECT_TRUE(imagesNear(knob->Picture(), hot));
    sendLeave(knob);
    EXPECT_TRUE(imagesNear(knob->Picture(), knobPicture()));
}

TEST_F(KnobDrag, ReportsEventsWithThePointerWhereItWasBeforeTheStep)
{
    SignalLog log(knob);
    pressAt(55);
    moveAt(58);  // knob pixels (8,5), read before the knob moves to 53
    releaseAt(58);
    EXPECT_EQ(knob->x(), 53);
    EXPECT_EQ(log.text(), "down left (5,5) | move (8,5) | click | up left (5,5)");
}

TEST(KnobOrigin, IsWhereTheKnobWasCreated)
{
    QWidget panel;
    TMybar knob(&panel);
    knob.move(64, 10);
    EXPECT_EQ(knob.Origin(), 0);
    knob.SetNormalPicture(knobPicture());
    press(&knob, QPoint(5, 5));
    moveTo(&knob, QPoint(6, 5));
    EXPECT_EQ(knob.x(), 65);
    EXPECT_EQ(knob.Offset(), 65) << "offset is measured from the origin, not from the designed place";
}

}  // namespace
