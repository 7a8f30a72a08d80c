// The Edit page inside a hand-built shell: step 3 after a template with two
// holes and two photos, the placement buttons, the colour knobs, the hole
// selectors and the way back to the hub.

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/RepeatTimer.h"
#include "editing/ColorAdjustment.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/pages/AdjustmentPanel.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/EditPage.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/flow/Workflow.h"
#include "settings/Settings.h"
#include "support/PageShellFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace pj {

// Readable failures: knob lefts and adjustments by name.
inline void PrintTo(const KnobLefts& k, std::ostream* os)
{
    *os << "{brightness " << k.brightness << ", contrast " << k.contrast << ", saturation " << k.saturation << "}";
}
// gtest looks up PrintTo by argument-dependent lookup in namespace pj. setprecision(9) prints
// enough digits that two floats differing only in their last bits show as different numbers in a
// failure message.
inline void PrintTo(const ColorAdjustment& a, std::ostream* os)
{
    *os << std::setprecision(9) << "{contrast " << a.Contrast << ", brightness " << a.Brightness << ", saturation "
        << a.Saturation << "}";
}

namespace {

// The template picture and both hole masks are drawn at this size, so the hole rectangles below
// share the scene's pixel space.
constexpr QSize kTemplateSize(600, 300);
// The travel that the adjustment panel is expected to report. The tests pass the same value to
// PhotoAdjustmentFromKnobs and KnobLeftsForPhotoAdjustment, so their expected adjustments use the
// panel's own scale.
constexpr int kTravel = 105;

// Every pixel differs from its neighbours, so any move, zoom, turn or flip
// of the photo shows on the canvas.
QImage gradient(QSize size)
{
    // A worked pixel: at (10, 2) the colour is red (70 + 2) = 72, green (10 + 30) = 40 and blue
    // (20 + 40) = 60.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256));
    return img;
}

// SetUp writes a small library into the temporary root: config.ini, one template whose two holes
// are packed into a mask container, and two photos. It then builds the shell and clicks through to
// the Edit page. root, controls, state, main, navigation, edit and the other members used here
// come from PageShellFixture.
class EditStep : public test::PageShellFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The folder names must match the Template1 entries written into config.ini below, or the
        // shell finds no template or photos.
        for (const char* sub : {"/PhotoTemplates/MyTemplate", "/PhotoTemplates/MyPhoto", "/Mask"})
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1String(sub)));
        QFile config(root.path() + QStringLiteral("/config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
        config.close();

        // Two holes: (100, 75)..(250, 225) and (400, 50)..(500, 150).
        const QString picture = root.path() + QStringLiteral("/PhotoTemplates/MyTemplate/a.png");
        QImage scene(kTemplateSize, QImage::Format_RGB32);
        scene.fill(QColor(200, 60, 40));
        ASSERT_TRUE(scene.save(picture));
        // Each mask is a full-size RGB24 bitmap with one black rectangle for its hole. QRect(100,
        // 75, 150, 150) covers x 100..249 and y 75..224, which is the first range in the comment
        // above with exclusive ends.
        const QString box = MaskContainerPath(picture);
        Bitmap first = Bitmap::createRgb24(kTemplateSize.width(), kTemplateSize.height());
        QPainter(&first.image()).fillRect(QRect(100, 75, 150, 150), Qt::black);
        Bitmap second = Bitmap::createRgb24(kTemplateSize.width(), kTemplateSize.height());
        QPainter(&second.image()).fillRect(QRect(400, 50, 100, 100), Qt::black);
        ASSERT_TRUE(WriteMaskPng(first, MaskFilePath(box, 1)));
        ASSERT_TRUE(WriteMaskPng(second, MaskFilePath(box, 2)));
        // Masks 1 and 2 are packed with an empty third path, and the call must report Ok.
        ASSERT_EQ(PackMaskContainer(box, MaskFilePath(box, 1), MaskFilePath(box, 2), QString()),
                  MaskContainerStatus::Ok);
        // With the loose mask files removed, the holes can only come from the packed container.
        QFile::remove(MaskFilePath(box, 1));
        QFile::remove(MaskFilePath(box, 2));
        // One landscape photo (400 x 300) and one portrait photo (300 x 400), so the two holes are
        // filled from differently shaped sources.
        ASSERT_TRUE(gradient(QSize(400, 300)).save(root.path() + QStringLiteral("/PhotoTemplates/MyPhoto/a.png")));
        ASSERT_TRUE(gradient(QSize(300, 400)).save(root.path() + QStringLiteral("/PhotoTemplates/MyPhoto/b.png")));

        buildShell();
        // Steps 1 and 2 with a photo in each hole, then step 3.
        clickButton("MyImage64");
        click("Image1");
        clickButton("MyImage5");
        clickButton("MyImage65");
        clickButton("MyImage82");
        click("Image6");
        clickButton("MyImage83");
        click("Image5");
        clickButton("MyImage14");
        // SetUp aborts here unless step 3 is open, so every test starts from the same composite.
        ASSERT_TRUE(main->isStepShown(3));
        clickButton("MyImage66");
        ASSERT_EQ(navigation->current(), PageIndex::Edit);
    }

    QWidget* widget(const char* name) const { return controls.widget(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(widget(name), Qt::LeftButton); }
    // The click must be reported as handled by the registry. The name is streamed into the failure
    // message so a missing control is easy to spot.
    void clickButton(const char* name) { ASSERT_TRUE(controls.click(QLatin1String(name))) << name; }
    AdjustmentPanel& knobs() { return edit->adjustments(); }

    // A knob dragged by dx pixels with the left button, then released.
    void dragKnob(const char* name, int dx)
    {
        QWidget* knob = widget(name);
        const QPoint grip(5, 6);
        // The grip point (5, 6) lies inside the knob. Each move event is sent relative to the knob
        // at its current position.
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, grip);
        // One pixel at a time; each step lands on the knob where it is now.
        for (int left = std::abs(dx); left > 0; --left) {
            // Because the knob follows the drag, the same point one pixel beside the grip asks for
            // one more pixel each time. For example, dx = -30 sends 30 moves at (4, 6).
            const QPoint at = grip + QPoint(dx > 0 ? 1 : -1, 0);
            // Move events carry no button of their own; the held left button is given in the
            // buttons field, which is what the knob reads as a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(knob->mapToGlobal(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(knob, &move);
        }
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, grip);
    }
};

TEST_F(EditStep, StepThreeShowsTheCurrentHoleWithCentredKnobs)
{
    EXPECT_EQ(state.CanvasMode, 2);
    EXPECT_EQ(state.CurrentHole, 1);
    // The selector for the current hole is hidden. MyImage80 later makes hole 1 current, and
    // MyImage79 and MyImage78 make holes 2 and 3 current.
    EXPECT_FALSE(shown("MyImage80"));
    EXPECT_TRUE(shown("MyImage79"));
    EXPECT_TRUE(shown("MyImage78"));
    // KnobLefts lists brightness, contrast and saturation, in that order. All three start at the
    // same left position.
    EXPECT_EQ(knobs().knobLefts(), (KnobLefts{76, 76, 76}));
    EXPECT_EQ(knobs().travel(), kTravel);
    EXPECT_EQ(widget("Panel6")->geometry(), QRect(16, 340, 149, 77));
    for (const char* name : {"MyImage44", "MyImage49", "MyImage50", "MyImage51", "MyImage52", "MyImage53",
                             "MyImage54", "MyImage55", "MyImage56", "MyImage57", "MyImage58"})
        EXPECT_TRUE(shown(name)) << name;
}

TEST_F(EditStep, EveryPlacementButtonStepsTheCurrentPhotoAndRedrawsTheCanvas)
{
    struct Case {
        const char* button;
        const char* what;
        std::function<bool(const PhotoPlacement& before, const PhotoPlacement& after)> changed;
    };
    const Case cases[] = {
        {"MyImage49", "enlarge", [](auto& b, auto& a) { return a.ZoomSteps == b.ZoomSteps + 1; }},
        {"MyImage50", "shrink", [](auto& b, auto& a) { return a.ZoomSteps == b.ZoomSteps - 1; }},
        {"MyImage51", "counterclockwise", [](auto& b, auto& a) { return a.RotationDegrees == b.RotationDegrees + 357; }},
        {"MyImage52", "clockwise", [](auto& b, auto& a) { return a.RotationDegrees == b.RotationDegrees + 3; }},
        {"MyImage53", "up", [](auto& b, auto& a) { return a.DrawY == b.DrawY - 3 && a.DrawX == b.DrawX; }},
        {"MyImage54", "down", [](auto& b, auto& a) { return a.DrawY == b.DrawY + 3 && a.DrawX == b.DrawX; }},
        {"MyImage55", "left", [](auto& b, auto& a) { return a.DrawX == b.DrawX - 3 && a.DrawY == b.DrawY; }},
        {"MyImage56", "right", [](auto& b, auto& a) { return a.DrawX == b.DrawX + 3 && a.DrawY == b.DrawY; }},
        {"MyImage44", "mirror", [](auto& b, auto& a) { return a.Mirrored != b.Mirrored; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from whatever the previous case left, so the predicates compare against
        // this copy rather than against fixed values.
        const PhotoPlacement before = state.Placement[1];
        const QImage canvasBefore = screen();
        // Only the press is sent: the step and the redraw must already show before the release.
        QTest::mousePress(widget(c.button), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_TRUE(c.changed(before, state.Placement[1]));
        EXPECT_NE(screen(), canvasBefore);
        // Every button except mirror is expected to keep repeating through the timer while it is
        // held.
        const bool repeats = std::string(c.what) != "mirror";
        EXPECT_EQ(timer->isActive(), repeats);
        QTest::mouseRelease(widget(c.button), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        EXPECT_FALSE(timer->isActive());
        EXPECT_EQ(state.RepeatAction, RepeatNone);
        // Hole 2's photo was not touched.
        EXPECT_EQ(state.Placement[2].ZoomSteps, 0.0f);
        EXPECT_EQ(state.Placement[2].RotationDegrees, 0.0f);
    }
}

TEST_F(EditStep, ARightPressMovesNothing)
{
    const QImage before = screen();
    // The press and release happen at the same point as the left-button cases, so only the button
    // differs.
    QTest::mousePress(widget("MyImage49"), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseRelease(widget("MyImage49"), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(state.Placement[1].ZoomSteps, 0.0f);
    EXPECT_EQ(screen(), before);
}

TEST_F(EditStep, KnobDragsStayOnTheTrackAndTheReleaseAdjustsOnlyTheCurrentHole)
{
    const QImage before = screen();
    // Bar4 moves the middle field (contrast). Later cases show that Bar5 moves brightness and Bar6
    // moves saturation.
    dragKnob("Bar4", 30);  // contrast up
    EXPECT_EQ(knobs().knobLefts(), (KnobLefts{76, 106, 76}));
    // The release converts the knobs with the panel's travel and builds hole 1's matrix from the
    // result. Hole 2 keeps its identity matrix and the centred adjustment.
    EXPECT_EQ(state.HoleAdjustment[1], PhotoAdjustmentFromKnobs({76, 106, 76}, kTravel));
    EXPECT_EQ(state.HoleColorMatrix[1], BuildAdjustmentMatrix(state.HoleAdjustment[1]));
    EXPECT_TRUE(state.HoleColorMatrix[2].isIdentity());
    EXPECT_EQ(state.HoleAdjustment[2], kCentredHoleAdjustment);
    EXPECT_NE(screen(), before);

    struct Case {
        const char* knob;
        int dx;
        KnobLefts expected;
    };
    // Far past either end: the knob stops at 127 on the right, 24 on the left.
    const Case cases[] = {
        {"Bar5", 200, {127, 106, 76}},
        {"Bar5", -300, {24, 106, 76}},
        {"Bar6", -300, {24, 106, 24}},
    };
    // The cases run in sequence, so each starts from where the last one left the knobs. For
    // example, Bar5 goes from 76 up to the 127 stop, then from 127 down to the 24 stop.
    for (const Case& c : cases) {
        dragKnob(c.knob, c.dx);
        EXPECT_EQ(knobs().knobLefts(), c.expected) << c.knob << " by " << c.dx;
        EXPECT_EQ(state.HoleAdjustment[1], PhotoAdjustmentFromKnobs(c.expected, kTravel));
    }
}

TEST_F(EditStep, TrackClicksPlaceTheKnobUnderThePointerEvenBeyondTheDragRange)
{
    struct Case {
        const char* area;
        QPoint at;
        bool applies;
        KnobLefts expected;
    };
    const Case cases[] = {
        {"Image23", {60, 6}, true, {79, 76, 76}},   // 60 + 24 - 5
        {"Image23", {1, 6}, true, {20, 76, 76}},    // left of the drag range
        {"Image25", {112, 7}, true, {20, 76, 133}}, // right of it: 112 + 26 - 5
        {"Image24", {0, 6}, false, {20, 76, 133}},  // on the area's edge: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // The matrix is reset before each click, so the check below sees only whether this click
        // applied an adjustment.
        state.HoleColorMatrix[1] = ColorMatrix::identity();
        QTest::mouseClick(widget(c.area), Qt::LeftButton, Qt::NoModifier, c.at);
        // Every case in the list expects the earlier cases' knob positions to carry over. The
        // Image24 edge click must leave {20, 76, 133} untouched.
        EXPECT_EQ(knobs().knobLefts(), c.expected);
        EXPECT_EQ(!state.HoleColorMatrix[1].isIdentity(), c.applies);
    }
    // The photo contrast of a knob at 20 is below zero: its pixels go black.
    EXPECT_NEAR(PhotoAdjustmentFromKnobs({20, 20, 20}, kTravel).Contrast, -0.0571429, 1e-6);
}

TEST_F(EditStep, AReleaseOnThePanelBackgroundAppliesTheKnobsAsTheyStand)
{
    ASSERT_TRUE(state.HoleColorMatrix[1].isIdentity());
    // Image30 is a different area from the three tracks. A release at (140, 70) on it applies the
    // knobs without moving any of them.
    QTest::mouseClick(widget("Image30"), Qt::LeftButton, Qt::NoModifier, QPoint(140, 70));
    EXPECT_EQ(state.HoleAdjustment[1], kCentredHoleAdjustment);
    // Centred knobs convert to kCentredHoleAdjustment, and its matrix is not the identity.
    // Applying untouched knobs therefore still changes hole 1's matrix.
    EXPECT_EQ(state.HoleColorMatrix[1], BuildAdjustmentMatrix(kCentredHoleAdjustment));
    EXPECT_FALSE(state.HoleColorMatrix[1].isIdentity());
}

TEST_F(EditStep, SelectingAHoleShowsItsCompositeAndPutsTheKnobsWhereItsValuesAre)
{
    dragKnob("Bar6", -30);  // hole 1 less saturated
    const KnobLefts hole1 = knobs().knobLefts();
    const QImage withHole1 = screen();

    clickButton("MyImage79");
    EXPECT_EQ(state.CurrentHole, 2);
    EXPECT_FALSE(shown("MyImage79"));
    EXPECT_TRUE(shown("MyImage80"));
    // Hole 2 still has the start values; the truncating inverse shows the
    // centred saturation knob one pixel left.
    EXPECT_EQ(knobs().knobLefts(), (KnobLefts{76, 76, 75}));
    EXPECT_NE(screen(), withHole1);

    // The steps now act on hole 2.
    QTest::mousePress(widget("MyImage56"), Qt::LeftButton);
    QTest::mouseRelease(widget("MyImage56"), Qt::LeftButton);
    EXPECT_EQ(state.Placement[2].DrawX, state.Placement[2].AnchorX);
    EXPECT_EQ(state.Placement[1].ZoomSteps, 0.0f);

    clickButton("MyImage80");
    EXPECT_EQ(state.CurrentHole, 1);
    const KnobLefts back = knobs().knobLefts();
    // Back on hole 1, the knobs are recomputed from the stored adjustment rather than restored
    // from where they were dragged. The truncating round trip may cost at most one pixel.
    EXPECT_EQ(back, KnobLeftsForPhotoAdjustment(state.HoleAdjustment[1], kTravel));
    EXPECT_LE(hole1.saturation - back.saturation, 1);
}

TEST_F(EditStep, AHoleWithoutAPhotoTakesEveryStepWithoutHarm)
{
    // Hole 3 exists in the state but has no photo in this composite.
    clickButton("MyImage78");
    ASSERT_EQ(state.CurrentHole, 3);
    for (const char* b : {"MyImage49", "MyImage50", "MyImage51", "MyImage52", "MyImage53", "MyImage44"}) {
        QTest::mousePress(widget(b), Qt::LeftButton);
        QTest::mouseRelease(widget(b), Qt::LeftButton);
    }
    QTest::mouseClick(widget("Image30"), Qt::LeftButton, Qt::NoModifier, QPoint(140, 70));
    EXPECT_FALSE(HasPhoto(state, 3));
    // The canvas stays at its 528 x 327 size after every step is applied to an empty hole.
    EXPECT_EQ(canvas->picture().size(), QSize(528, 327));
}

TEST_F(EditStep, CancelKeepsTheChangesAndOkKeepsTheComposite)
{
    QTest::mousePress(widget("MyImage49"), Qt::LeftButton);
    QTest::mouseRelease(widget("MyImage49"), Qt::LeftButton);
    // Bar5 is brightness, so +20 takes it from 76 to the 96 checked after returning to the page.
    dragKnob("Bar5", 20);
    const ColorMatrix adjusted = state.HoleColorMatrix[1];
    ASSERT_FALSE(adjusted.isIdentity());

    // This button goes back to the main page. The zoom step and the colour matrix survive the
    // trip.
    clickButton("MyImage58");
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    EXPECT_EQ(state.Placement[1].ZoomSteps, 1.0f);
    EXPECT_EQ(state.HoleColorMatrix[1], adjusted);

    // Back on the page the knobs are where they were left.
    clickButton("MyImage66");
    EXPECT_EQ(knobs().knobLefts(), (KnobLefts{96, 76, 76}));
    QTest::mousePress(widget("MyImage52"), Qt::LeftButton);
    QTest::mouseRelease(widget("MyImage52"), Qt::LeftButton);
    const QImage shownNow = screen();
    clickButton("MyImage57");
    EXPECT_EQ(navigation->current(), PageIndex::Main);
    // OK stores exactly the picture the canvas showed just before it, including the clockwise
    // step.
    EXPECT_EQ(canvases.PhotoStepResult.image(), shownNow);
}

TEST_F(EditStep, StepThreeMovesTheKnobsToTheCurrentHoleWhenTheyShowAnother)
{
    clickButton("MyImage79");
    // The contrast change is released on hole 2, so it is stored for hole 2 and not for hole 1.
    dragKnob("Bar4", 40);  // hole 2's contrast
    clickButton("MyImage57");
    // The photo page makes hole 1 current again.
    clickButton("MyImage65");
    clickButton("MyImage14");
    clickButton("MyImage66");
    ASSERT_EQ(state.CurrentHole, 1);
    // Hole 1 never changed; a release now must not give it hole 2's values.
    EXPECT_EQ(PhotoAdjustmentFromKnobs(knobs().knobLefts(), kTravel).Contrast,
              PhotoAdjustmentFromKnobs(KnobLeftsForPhotoAdjustment(kCentredHoleAdjustment, kTravel), kTravel).Contrast);
    QTest::mouseClick(widget("Image30"), Qt::LeftButton, Qt::NoModifier, QPoint(140, 70));
    // The release applies the knobs that are now shown to hole 1. The bound fails if hole 2's
    // raised contrast reached hole 1.
    EXPECT_LT(state.HoleAdjustment[1].Contrast, 1.02f);
}

}  // namespace
}  // namespace pj
