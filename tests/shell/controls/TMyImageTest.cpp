// The skinned picture button: its looks and their transitions, its events,
// the disabled state, captions and hints.

#include "ControlEvents.h"
#include "shell/controls/HotLook.h"
#include "shell/controls/TMyImage.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace pj::test;
using pj::CaptionFont;
using pj::makeHotLook;
using pj::TMyImage;

// The size of buttonFace. The look and click cases use it to place releases on the last pixel and
// just past the edges.
constexpr int kW = 24;
constexpr int kH = 12;

// A button face as the skins draw it: bright outside, black outline, grey face.
QImage buttonFace()
{
    QImage image(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Each column gets one grey level. Columns 0-1 and 22-23 are 255, columns 2 and 21 are
            // 0 and the rest are 100. For example, x = 21 gives black and x = 10 gives grey 100.
            int v = 100;
            if (x < 2 || x > 21)
                v = 255;
            else if (x == 2 || x == 21)
                v = 0;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Bounding box of the pixels in which two same-sized pictures differ.
QRect changedBox(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Starts as a null rect. Uniting with a null QRect yields the other rect, so identical
    // pictures return an empty box. Both pictures must be the same size, because b is read over
    // a's dimensions.
    QRect box;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                box |= QRect(col, row, 1, 1);
    return box;
}

// The default caption font at 96 dpi: 12 points are 16 pixels.
QFontMetrics defaultCaptionMetrics()
{
    // Bold Times New Roman at 16 pixels, matching the 12-point default the defaults test checks.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    font.setBold(true);
    return QFontMetrics(font);
}

// ---------------------------------------------------------------- defaults

TEST(TMyImageDefaults, AsConstructed)
{
    TMyImage button;
    EXPECT_FALSE(button.ShowText());
    EXPECT_TRUE(button.NormalPicture().isNull());
    EXPECT_TRUE(button.Picture().isNull());
    // The default caption text is not empty, but its content is not asserted.
    EXPECT_FALSE(button.Text().isEmpty());
    EXPECT_EQ(button.TextLefts(), 15);
    EXPECT_EQ(button.TextTops(), 5);
    EXPECT_EQ(button.TextFonts().font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(button.TextFonts().font.pointSize(), 12);
    EXPECT_TRUE(button.TextFonts().font.bold());
    EXPECT_EQ(button.TextFonts().color, QColor(255, 255, 255));
    // The pointing-hand cursor is part of the default state.
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(TMyImageDefaults, WithoutPictureShowsNothingAndLightsToNothing)
{
    TMyImage button;
    button.resize(10, 10);
    // Entering without a picture, and then asking for the lit look, must both leave Picture null.
    sendEnter(&button);
    EXPECT_TRUE(button.Picture().isNull());
    button.SetHotPicture();
    EXPECT_TRUE(button.Picture().isNull());
    QImage canvas = solid(QSize(10, 10), qRgb(1, 2, 3));
    // Without the window background: only what the control itself paints.
    button.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(imagesNear(canvas, solid(QSize(10, 10), qRgb(1, 2, 3))));
}

// ------------------------------------------------------------ pictures, size

TEST(TMyImagePictures, NormalPictureIsShownAndSizesTheControl)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    EXPECT_TRUE(imagesNear(button.NormalPicture(), buttonFace()));
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace()));
    // Setting a picture turns auto-size on, which resizes the control to the picture's 24 x 12.
    EXPECT_TRUE(button.AutoSize());
    EXPECT_EQ(button.size(), QSize(kW, kH));
}

TEST(TMyImagePictures, AssigningPictureGoesThroughTheSameSetter)
{
    TMyImage button;
    // SetPicture ends in the same state as SetNormalPicture: both pictures and the size follow the
    // image.
    button.SetPicture(buttonFace());
    EXPECT_TRUE(imagesNear(button.NormalPicture(), buttonFace()));
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace()));
    EXPECT_EQ(button.size(), QSize(kW, kH));
}

TEST(TMyImagePictures, EveryPictureAssignmentSwitchesAutoSizeOn)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    button.SetAutoSize(false);
    button.resize(50, 40);
    // With auto-size off, relighting does not resize the control, so it stays at 50 x 40.
    button.SetHotPicture();
    EXPECT_EQ(button.size(), QSize(50, 40)) << "without auto-size the control keeps its size";

    // A new normal picture turns auto-size back on and the control shrinks to 7 x 9.
    button.SetNormalPicture(solid(QSize(7, 9), qRgb(9, 9, 9)));
    EXPECT_TRUE(button.AutoSize());
    EXPECT_EQ(button.size(), QSize(7, 9));
}

TEST(TMyImagePictures, TheCallerKeepsItsOwnPicture)
{
    QImage face = buttonFace();
    TMyImage button;
    button.SetShow(true);
    button.SetNormalPicture(face);
    sendEnter(&button);
    press(&button, QPoint(5, 5));
    // Hovering and pressing redraw the looks. The caller's image must still equal a fresh
    // buttonFace afterwards.
    EXPECT_TRUE(imagesNear(face, buttonFace()));
}

TEST(TMyImagePictures, PaintsTheShownPicture)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    sendEnter(&button);
    QImage canvas = solid(QSize(kW, kH), qRgb(0, 0, 0));
    // After entering, rendering onto a black canvas must show the lit look over the whole 24 x 12.
    button.render(&canvas);
    EXPECT_TRUE(imagesNear(canvas, makeHotLook(buttonFace())));
}

// ------------------------------------------------------- looks, transitions

enum class Look { Normal, Hot };
// Both mouse buttons are covered. Each Step pairs an action and its point with the look expected
// right after it.
enum class Act { Enter, Leave, Press, Release, Move, DoubleClick, RightPress, RightRelease };

struct Step {
    Act act;
    QPoint at;
    Look expected;
};

struct LookCase {
    std::string name;
    std::vector<Step> steps;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class TMyImageLooks : public ::testing::TestWithParam<LookCase> {};

// Maps each action onto the ControlEvents helpers. Leave takes no point, and the right-button
// actions pass Qt::RightButton explicitly.
void perform(TMyImage* w, const Step& s)
{
    switch (s.act) {
    case Act::Enter: sendEnter(w, s.at); break;
    case Act::Leave: sendLeave(w); break;
    case Act::Press: press(w, s.at); break;
    case Act::Release: release(w, s.at); break;
    case Act::Move: moveTo(w, s.at); break;
    case Act::DoubleClick: doubleClick(w, s.at); break;
    case Act::RightPress: press(w, s.at, Qt::RightButton); break;
    case Act::RightRelease: release(w, s.at, Qt::RightButton); break;
    }
}

TEST_P(TMyImageLooks, FollowsThePointer)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    const QImage normal = buttonFace();
    const QImage hot = makeHotLook(buttonFace());
    // Guards the suite: if makeHotLook left the face unchanged, every normal/hot expectation below
    // would pass trivially.
    ASSERT_FALSE(changedBox(normal, hot).isEmpty());

    // Counted from 1, so a failure message names the step within its case.
    int n = 0;
    for (const Step& s : GetParam().steps) {
        perform(&button, s);
        ++n;
        if (s.expected == Look::Hot)
            EXPECT_TRUE(imagesNear(button.Picture(), hot)) << "step " << n << " should show the hot look";
        else
            EXPECT_TRUE(imagesNear(button.Picture(), normal)) << "step " << n << " should show the normal look";
    }
}

// kIn is well inside the face. kAny is the point given to Enter, where only the crossing matters.
const QPoint kIn(5, 5);
const QPoint kAny(1, 1);

// A left press always shows the plain look. A release lights the button only from column 1 and row
// 1 up to (kW-1, kH-1); column 0, row 0, negative points and points past the edge stay plain. A
// release inside lights even without a press, while right-button actions, double-clicks and moves
// keep the look. Each case's name becomes its test name, so names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Transitions, TMyImageLooks,
    ::testing::Values(
        LookCase{"HoverPressReleaseInside",
                 {{Act::Enter, kAny, Look::Hot},
                  {Act::Press, kIn, Look::Normal},
                  {Act::Release, kIn, Look::Hot},
                  {Act::Leave, kAny, Look::Normal}}},
        LookCase{"PressMoveOutReleaseStaysPlainUntilLeave",
                 {{Act::Enter, kAny, Look::Hot},
                  {Act::Press, kIn, Look::Normal},
                  {Act::Move, QPoint(40, 5), Look::Normal},
                  {Act::Release, QPoint(40, 5), Look::Normal},
                  {Act::Leave, kAny, Look::Normal},
                  {Act::Enter, kAny, Look::Hot}}},
        LookCase{"ReleaseOnColumnZeroIsOutside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(0, 5), Look::Normal}}},
        LookCase{"ReleaseOnRowZeroIsOutside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(5, 0), Look::Normal}}},
        LookCase{"ReleaseLeftOfTheControlIsOutside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(-1, 5), Look::Normal}}},
        LookCase{"ReleaseAboveTheControlIsOutside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(5, -3), Look::Normal}}},
        LookCase{"ReleaseOnTheLastPixelIsInside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(kW - 1, kH - 1), Look::Hot}}},
        LookCase{"ReleaseJustRightOfTheControlIsOutside",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Press, kIn, Look::Normal}, {Act::Release, QPoint(kW, 5), Look::Normal}}},
        LookCase{"ReleaseInsideWithoutPressLightsUp",
                 {{Act::Release, kIn, Look::Hot}}},
        LookCase{"RightButtonLeavesTheLookAlone",
                 {{Act::Enter, kAny, Look::Hot}, {Act::RightPress, kIn, Look::Hot}, {Act::RightRelease, kIn, Look::Hot},
                  {Act::Leave, kAny, Look::Normal}, {Act::RightPress, kIn, Look::Normal}}},
        LookCase{"DoubleClickPressLeavesTheLookAlone",
                 {{Act::Enter, kAny, Look::Hot},
                  {Act::Press, kIn, Look::Normal},
                  {Act::Release, kIn, Look::Hot},
                  {Act::DoubleClick, kIn, Look::Hot},
                  {Act::Release, kIn, Look::Hot}}},
        LookCase{"MovesLeaveTheLookAlone",
                 {{Act::Enter, kAny, Look::Hot}, {Act::Move, QPoint(7, 7), Look::Hot}, {Act::Move, QPoint(9, 2), Look::Hot}}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST(TMyImageSelected, SetHotPictureShowsTheButtonLit)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    // With no arguments, the shown picture becomes the lit look while NormalPicture keeps the
    // plain face.
    button.SetHotPicture();
    EXPECT_TRUE(imagesNear(button.Picture(), makeHotLook(buttonFace())));
    EXPECT_TRUE(imagesNear(button.NormalPicture(), buttonFace()));
}

TEST(TMyImageSelected, SetHotPictureIntoAnotherPicture)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    QImage target;
    // The two-argument form writes the lit look of the given source into the target and leaves
    // Picture as it was.
    button.SetHotPicture(button.NormalPicture(), target);
    EXPECT_TRUE(imagesNear(target, makeHotLook(buttonFace())));
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace())) << "the shown picture is not touched";
}

// ------------------------------------------------------------------ events

TEST(TMyImageEvents, ClickRaisedBeforeTheButtonUp)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    sendEnter(&button);
    press(&button, kIn);
    release(&button, QPoint(6, 7));
    sendLeave(&button);
    // The click comes between down and up. The up reports its own point, (6,7), not where the
    // press was.
    EXPECT_EQ(log.text(), "enter | down left (5,5) | click | up left (6,7) | leave");
}

struct ClickCase {
    std::string name;
    QPoint releaseAt;
    bool clicks;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class TMyImageClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TMyImageClicks, ReleaseDecides)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    // Each case presses at (5,5) and varies only the release point.
    press(&button, kIn);
    release(&button, GetParam().releaseAt);
    // Checks for the literal "click" line, so the order of the events is not part of this check.
    EXPECT_EQ(log.lines.contains(QStringLiteral("click")), GetParam().clicks) << log.text();
}

// Inside the 24 x 12 control the click region is columns 0 to 23 and rows 0 to 11. kW and kH
// themselves are outside, as are -1 on either axis.
INSTANTIATE_TEST_SUITE_P(ReleasePoints, TMyImageClicks,
                         ::testing::Values(ClickCase{"Inside", QPoint(5, 5), true},
                                           // The look stays plain here, but the control's
                                           // own client area includes column and row 0.
                                           ClickCase{"OnColumnZero", QPoint(0, 5), true},
                                           ClickCase{"OnRowZero", QPoint(5, 0), true},
                                           ClickCase{"LastPixel", QPoint(kW - 1, kH - 1), true},
                                           ClickCase{"RightOfControl", QPoint(kW, 5), false},
                                           ClickCase{"BelowControl", QPoint(5, kH), false},
                                           ClickCase{"LeftOfControl", QPoint(-1, 5), false},
                                           ClickCase{"AboveControl", QPoint(5, -1), false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

TEST(TMyImageEvents, NoClickWithoutAPressOnTheControl)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    // A release with no prior press still reports its up but no click. The look cases show that
    // the same release lights the button.
    release(&button, kIn);
    EXPECT_EQ(log.text(), "up left (5,5)");
}

TEST(TMyImageEvents, RightButtonRaisesDownAndUpButNoClick)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    press(&button, kIn, Qt::RightButton);
    release(&button, kIn, Qt::RightButton);
    // Right-button events report down and up with "right" and never a click.
    EXPECT_EQ(log.text(), "down right (5,5) | up right (5,5)");
}

TEST(TMyImageEvents, DoubleClickIsNotASecondClick)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    press(&button, kIn);
    release(&button, kIn);
    doubleClick(&button, kIn);
    release(&button, kIn);
    // The double-click is logged as "dblclick" followed by a "down". The release after it raises
    // no second click.
    EXPECT_EQ(log.text(), "down left (5,5) | click | up left (5,5) | dblclick | down left (5,5) | up left (5,5)");
}

TEST(TMyImageEvents, PointerMovesAreReportedWithOrWithoutAButton)
{
    TMyImage button;
    button.SetNormalPicture(buttonFace());
    SignalLog log(&button);
    // Moves are reported with their raw point even outside the control, with negative coordinates
    // and with a button held.
    moveTo(&button, QPoint(3, 4), Qt::NoButton);
    moveTo(&button, QPoint(30, -2), Qt::LeftButton);
    EXPECT_EQ(log.text(), "move (3,4) | move (30,-2)");
}

// ---------------------------------------------------------------- disabled

class TMyImageDisabled : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.SetNormalPicture(buttonFace());
        // The expected lit look, computed once for the tests that disable a button after lighting
        // it.
        hot = makeHotLook(buttonFace());
    }

    TMyImage button;
    QImage hot;
};

TEST_F(TMyImageDisabled, RaisesNothingAndKeepsItsPlainLook)
{
    // Disabled before any pointer event, so nothing is delivered: the log stays empty and the look
    // stays plain throughout.
    button.setEnabled(false);
    SignalLog log(&button);
    sendEnter(&button);
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace())) << "a disabled button does not light up";
    press(&button, kIn);
    release(&button, kIn);
    doubleClick(&button, kIn);
    release(&button, kIn);
    moveTo(&button, QPoint(3, 3));
    sendLeave(&button);
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace()));
}

TEST_F(TMyImageDisabled, KeepsTheLitLookItHad)
{
    sendEnter(&button);
    // Disabling while lit freezes that look. The later leave, press and release change nothing.
    button.setEnabled(false);
    sendLeave(&button);
    press(&button, kIn);
    release(&button, QPoint(40, 40));
    EXPECT_TRUE(imagesNear(button.Picture(), hot));
}

TEST_F(TMyImageDisabled, EnablingChangesNothingUntilTheNextPointerEvent)
{
    sendEnter(&button);
    button.setEnabled(false);
    sendLeave(&button);
    // Enabling again does not refresh the look. Only the next pointer event, here a leave, brings
    // the plain face back.
    button.setEnabled(true);
    EXPECT_TRUE(imagesNear(button.Picture(), hot));
    sendLeave(&button);
    EXPECT_TRUE(imagesNear(button.Picture(), buttonFace()));
}

TEST_F(TMyImageDisabled, RightButtonIsNotDeliveredEither)
{
    button.setEnabled(false);
    SignalLog log(&button);
    press(&button, kIn, Qt::RightButton);
    release(&button, kIn, Qt::RightButton);
    // Right-button events are dropped too while disabled.
    EXPECT_EQ(log.text(), "");
}

// ----------------------------------------------------------------- captions

class TMyImageCaption : public ::testing::Test {
protected:
    // A black 80 x 32 picture, so every changed pixel is caption ink.
    static constexpr QSize kSize{80, 32};

    void SetUp() override
    {
        button.SetNormalPicture(solid(kSize, qRgb(0, 0, 0)));
        // A single upright stroke, so the changed box is the letter's ink alone.
        button.writeTexta(QStringLiteral("I"));
        button.SetShow(true);
    }

    // The ink box is the difference between the shown picture and the untouched normal picture.
    QRect captionBox() const { return changedBox(button.Picture(), button.NormalPicture()); }

    TMyImage button;
};

TEST_F(TMyImageCaption, DrawnWithItsCellTopLeftAtTextLeftsTextTops)
{
    const QRect box = captionBox();
    ASSERT_FALSE(box.isEmpty());
    const QFontMetrics m = defaultCaptionMetrics();
    // TextTops is the top of the text cell, not the baseline. With the default 5, the baseline is
    // 5 plus the font ascent.
    const int baseline = button.TextTops() + m.ascent();
    // "I" starts at the pen position plus a small side bearing and stands on
    // the baseline, cap height tall.
    EXPECT_GE(box.left(), button.TextLefts());
    // Up to 3 pixels are allowed for the letter's left side bearing.
    EXPECT_LE(box.left(), button.TextLefts() + 3);
    // The ink's last row sits just above the baseline row, with one pixel of tolerance. Its top
    // lies one cap height above the baseline.
    EXPECT_NEAR(box.bottom(), baseline - 1, 1);
    EXPECT_NEAR(box.top(), baseline - m.capHeight(), 1);
}

TEST_F(TMyImageCaption, DefaultCaptionIsWhite)
{
    const QImage shown = button.Picture();
    bool sawWhite = false;
    const QRect box = captionBox();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = shown.pixel(x, y);
            // White on black antialiases only to greys, so every ink pixel has equal channels. At
            // least one pixel must be fully white.
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "caption pixel " << x << "," << y;
            sawWhite = sawWhite || c == qRgb(255, 255, 255);
        }
    EXPECT_TRUE(sawWhite);
}

TEST_F(TMyImageCaption, MovingItRedrawsAtOnceAtTheNewPlaceOnly)
{
    const QRect before = captionBox();
    button.SetTextLeft(button.TextLefts() + 7);
    // The box moves by exactly the offsets. Any old ink left behind would widen the union and
    // break the equality.
    EXPECT_EQ(captionBox(), before.translated(7, 0));
    button.SetTextTop(button.TextTops() + 4);
    EXPECT_EQ(captionBox(), before.translated(7, 4));
}

TEST_F(TMyImageCaption, NoGhostOfTheOldCaptionAfterPressAndLeave)
{
    // Press and leave redraw the caption on the plain look; a later change of
    // caption, place or font must not leave the old one behind.
    sendEnter(&button);
    press(&button, QPoint(5, 5));
    sendLeave(&button);
    // Press and leave redraw the caption without ever painting into the normal picture.
    EXPECT_TRUE(imagesNear(button.NormalPicture(), solid(kSize, qRgb(0, 0, 0))));

    button.writeTexta(QStringLiteral("WWW"));
    sendEnter(&button);
    sendLeave(&button);
    button.writeTexta(QStringLiteral("I"));
    button.SetTextLeft(30);

    // A fresh button set straight to the final state is the reference. Leftover "WWW" ink or the
    // caption at its old place would make the pictures differ.
    TMyImage fresh;
    fresh.SetNormalPicture(solid(kSize, qRgb(0, 0, 0)));
    fresh.writeTexta(QStringLiteral("I"));
    fresh.SetTextLeft(30);
    fresh.SetShow(true);
    EXPECT_TRUE(imagesNear(button.Picture(), fresh.Picture()));
}

TEST_F(TMyImageCaption, RepeatedPressesDoNotThickenIt)
{
    // Redrawing antialiased text over itself would darken its edges, so five full
    // hover-press-release-leave cycles must reproduce the first picture exactly.
    const QImage first = button.Picture();
    for (int i = 0; i < 5; ++i) {
        sendEnter(&button);
        press(&button, QPoint(5, 5));
        release(&button, QPoint(5, 5));
        sendLeave(&button);
    }
    EXPECT_TRUE(imagesNear(button.Picture(), first));
}

TEST_F(TMyImageCaption, HotLookCarriesTheCaptionOverTheTintedFace)
{
    const QImage face = buttonFace();
    button.SetNormalPicture(face);
    button.SetTextLeft(4);
    // A negative TextTop puts part of the caption above the top edge. It is still drawn, clipped.
    button.SetTextTop(-3);
    sendEnter(&button);
    const QImage hot = makeHotLook(face);
    const QRect box = changedBox(button.Picture(), hot);
    ASSERT_FALSE(box.isEmpty());
    // Outside the caption the look is exactly the tinted face.
    QImage masked = button.Picture().convertToFormat(QImage::Format_RGB32);
    QImage expected = hot.convertToFormat(QImage::Format_RGB32);
    // The caption box is masked in both images, so every pixel outside it must equal the plain
    // tinted face.
    QPainter(&masked).fillRect(box, Qt::magenta);
    QPainter(&expected).fillRect(box, Qt::magenta);
    EXPECT_TRUE(imagesNear(masked, expected));

    QImage target;
    // The two-argument SetHotPicture also draws the caption, matching what entering showed.
    button.SetHotPicture(face, target);
    EXPECT_TRUE(imagesNear(target, button.Picture()));
}

TEST_F(TMyImageCaption, HiddenWhenShowTextIsOff)
{
    // Turning the caption off clears it at once, and a later enter and leave do not bring it back.
    button.SetShow(false);
    EXPECT_TRUE(captionBox().isEmpty());
    sendEnter(&button);
    sendLeave(&button);
    EXPECT_TRUE(captionBox().isEmpty());
}

TEST_F(TMyImageCaption, NoBackgroundBoxBehindTheText)
{
    const QImage grey = solid(kSize, qRgb(100, 100, 100));
    button.SetNormalPicture(grey);
    // Two strokes with spaces between them make one wide box whose middle column lies in the gap.
    button.writeTexta(QStringLiteral("I        I"));
    const QRect box = captionBox();
    // Requires a real gap, so the centre column cannot fall on either stroke.
    ASSERT_GT(box.width(), 20);
    // The middle of the gap between the two letters keeps the face colour.
    const int mid = box.center().x();
    for (int y = box.top(); y <= box.bottom(); ++y)
        EXPECT_TRUE(pixelNear(button.Picture(), mid, y, qRgb(100, 100, 100)));
}

TEST_F(TMyImageCaption, FontAndColourComeFromTextFonts)
{
    QFont big(QStringLiteral("Times New Roman"));
    // 18 points against the default 12, in red. Antialiasing over black only varies the red
    // channel, so green and blue stay 0 across the box.
    big.setPointSize(18);
    big.setBold(true);
    const int smallHeight = captionBox().height();
    button.SetTextFont(CaptionFont{big, QColor(255, 0, 0)});
    const QRect box = captionBox();
    EXPECT_GT(box.height(), smallHeight);
    const QImage shown = button.Picture();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = shown.pixel(x, y);
            EXPECT_EQ(qGreen(c), 0);
            EXPECT_EQ(qBlue(c), 0);
        }
}

TEST_F(TMyImageCaption, SameSizeWhateverResolutionThePictureCarries)
{
    const QImage atDefault = button.Picture();
    QImage lowDpi = solid(kSize, qRgb(0, 0, 0));
    lowDpi.setDotsPerMeterX(2835);  // 72 dpi
    lowDpi.setDotsPerMeterY(2835);
    // The caption's size must not depend on the picture's dots per metre: the result equals the
    // default-resolution one.
    button.SetNormalPicture(lowDpi);
    EXPECT_TRUE(imagesNear(button.Picture(), atDefault));
}

TEST_F(TMyImageCaption, ClippedByThePictureEdges)
{
    // Starting at 85 on an 80-wide picture leaves nothing visible.
    button.SetTextLeft(kSize.width() + 5);
    EXPECT_TRUE(captionBox().isEmpty());
    // Starting at -3 keeps the visible part, so the ink begins at column 0.
    button.SetTextLeft(-3);
    const QRect box = captionBox();
    EXPECT_EQ(box.left(), 0) << "the visible part of a caption cut at the left edge is kept";
}

TEST_F(TMyImageCaption, DrawnOnPalettePicturesToo)
{
    // An Indexed8 copy of the black face. SetText draws into the image it is given.
    QImage indexed = solid(kSize, qRgb(0, 0, 0)).convertToFormat(QImage::Format_Indexed8);
    button.SetText(indexed);
    // changedBox converts both sides to RGB32, so any difference means ink landed in the palette
    // image.
    EXPECT_FALSE(changedBox(indexed, solid(kSize, qRgb(0, 0, 0))).isEmpty());
}

// -------------------------------------------------- captions fitted to faces

// A 64 x 26 button as the skin draws them: a light outside, a one-pixel black
// outline around a mid-grey face (columns 2 to 61, rows 2 to 23).
QImage skinButton()
{
    // The rim fill at (1,1) leaves a black outline one pixel wide. The inner face, columns 2 to 61
    // and rows 2 to 23, is filled with (82, 56, 194).
    QImage image(64, 26, QImage::Format_RGB32);
    image.fill(qRgb(255, 250, 240));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(1, 1, 62, 24), Qt::black);
    p.fillRect(QRect(2, 2, 60, 22), QColor(82, 56, 194));
    return image;
}

QFont skinCaptionFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    // The designed caption size of 16 pixels, which short captions keep.
    font.setPixelSize(16);
    return font;
}

// shrinks means the caption ends below 16 pixels. fits means its ink lies within the face, at 9
// pixels or more.
struct FitCase {
    const char* text;
    bool shrinks;
    bool fits;
};

class TMyImageCaptionFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TMyImageCaptionFit, ALongCaptionShrinksOntoTheFaceAShortOneStaysPut)
{
    const FitCase c = GetParam();
    const QImage face = skinButton();
    TMyImage button;
    button.SetNormalPicture(face);
    button.SetTextFont(CaptionFont{skinCaptionFont(), Qt::white});
    button.SetTextLeft(8);
    button.SetTextTop(2);
    button.writeTexta(QString::fromUtf8(c.text));
    button.SetShow(true);

    // The ink is everything that differs from the plain face.
    const QRect ink = changedBox(button.Picture(), face);
    ASSERT_FALSE(ink.isEmpty());
    // An unshrunk caption stays at 16 pixels, starting at its designed x of 8 plus up to 2 pixels
    // of bearing.
    if (!c.shrinks) {
        EXPECT_EQ(button.CaptionPixelSize(), 16);
        EXPECT_GE(ink.left(), 8) << "drawn where it was designed";
        EXPECT_LE(ink.left(), 10);
    } else {
        EXPECT_LT(button.CaptionPixelSize(), 16);
        EXPECT_GE(button.CaptionPixelSize(), 9) << "never below the readable least";
    }
    if (c.fits) {
        // On the face only, and centred on it when it was moved.
        EXPECT_TRUE(QRect(2, 2, 60, 22).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                       << ink.height();
        if (c.shrinks) {
            // Centring allows the left margin from column 2 and the right margin to column 61 to
            // differ by at most 3. For example, ink from 10 to 53 leaves 8 on each side.
            EXPECT_LE(std::abs((ink.left() - 2) - (61 - ink.right())), 3);
        }
    } else {
        // Still too wide at the smallest size: the caption is drawn at 9 pixels and may overrun
        // the face.
        EXPECT_EQ(button.CaptionPixelSize(), 9) << "too long even at the least: drawn at the least";
    }

    // The lit look carries the same caption at the same place.
    sendEnter(&button);
    // The lit look must carry ink at exactly the same box as the plain look.
    EXPECT_EQ(changedBox(button.Picture(), makeHotLook(face)), ink);
}

INSTANTIATE_TEST_SUITE_P(Texts, TMyImageCaptionFit,
                         ::testing::Values(FitCase{"OK", false, true}, FitCase{"Cancel", false, true},
                                           FitCase{"Bearbeiten", true, true}, FitCase{"Abbrechen!", true, true},
                                           FitCase{"Speichern unter", true, false},
                                           FitCase{"Donaudampfschifffahrtsgesellschaft", true, false}),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             // Test names keep only letters and digits, so "Abbrechen!" becomes
                             // Abbrechen and "Speichern unter" becomes Speichernunter.
                             std::string name;
                             for (const char* t = info.param.text; *t; ++t)
                                 if (std::isalnum(static_cast<unsigned char>(*t)))
                                     name += *t;
                             return name;
                         });

// A picture without an outline around the caption's start is no button
// face: the caption is drawn as designed and clipped by the picture's edge.
TEST(TMyImageCaptionFitPlain, APlainPictureKeepsTheDesignedSize)
{
    TMyImage button;
    // A flat grey 40 x 20 picture has no outline near the caption's start.
    button.SetNormalPicture(solid(QSize(40, 20), qRgb(100, 100, 100)));
    button.SetTextFont(CaptionFont{skinCaptionFont(), Qt::white});
    button.SetTextLeft(4);
    button.writeTexta(QStringLiteral("Bearbeiten"));
    button.SetShow(true);
    // With no face to fit, the caption keeps 16 pixels and runs to the last column, 39, where the
    // picture clips it.
    EXPECT_EQ(button.CaptionPixelSize(), 16);
    EXPECT_EQ(changedBox(button.Picture(), button.NormalPicture()).right(), 39);
}

// -------------------------------------------------------------------- hints

struct HintCase {
    // Pairs a hint with its test name.
    std::string name;
    QString hint;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const HintCase& c, std::ostream* os)
{
    *os << c.name;
}

class TMyImageHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(TMyImageHints, ShownAsPlainText)
{
    TMyImage button;
    button.SetHint(GetParam().hint);
    EXPECT_EQ(button.Hint(), GetParam().hint);
    QTextDocument shown;
    // The tooltip is parsed as HTML. Its plain text must equal the hint, so markup-like text and
    // ampersands must appear literally.
    shown.setHtml(button.toolTip());
    EXPECT_EQ(shown.toPlainText().toStdString(), GetParam().hint.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Texts, TMyImageHints,
                         ::testing::Values(HintCase{"Simple", QStringLiteral("Zoom +")},
                                           HintCase{"HashAndDigits", QStringLiteral("Select 1# Mask")},
                                           HintCase{"LooksLikeMarkup", QStringLiteral("<b>Close</b>")},
                                           HintCase{"Ampersand", QStringLiteral("Cut & paste &amp;")},
                                           HintCase{"AccentedLetters", QStringLiteral("Sélectionner le modèle")}),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return info.param.name; });

TEST(TMyImageHint, EmptyHintShowsNoTooltip)
{
    TMyImage button;
    button.SetHint(QStringLiteral("Help"));
    // Clearing a previous hint must leave no tooltip at all.
    button.SetHint(QString());
    EXPECT_TRUE(button.toolTip().isEmpty());
}

}  // namespace
