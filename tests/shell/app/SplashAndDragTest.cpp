// The splash window's fade and click, its panel lent as the About panel, and
// the drag strip that moves the main window by the pointer's travel.

#include "ProgramFolderFixture.h"

#include "shell/app/DragStrip.h"
#include "shell/app/TForm1.h"
#include "shell/app/TSplashForm.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace pj {
namespace {

// Turns the window's opacity (0.0 to 1.0) back into the 0 to 255 scale and rounds it, so a step of
// 17/255 reads back as exactly 17 despite floating-point error.
int opacityOf(const QWidget& w)
{
    return qRound(w.windowOpacity() * 255.0);
}

// Builds a mouse event with both the local point and its screen position mapped through the
// target, and delivers it synchronously with sendEvent, so its effect is visible as soon as this
// returns. `held` is the button state after the event: LeftButton on a press, NoButton on a
// release.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// A full left click: press then release at the same local point.
void clickAt(QWidget* target, QPoint local)
{
    sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// Fifteen steps of 17 reach 255 exactly (17 × 15 = 255), and the splash reports fading until the
// fifteenth step. After those steps the counter is expected at 16.
TEST(Splash, StartsTransparentAndFadesIn17PerTick)
{
    TSplashForm splash;
    EXPECT_EQ(opacityOf(splash), 0);
    EXPECT_TRUE(splash.fading());
    for (int tick = 1; tick <= 15; ++tick) {
        splash.fadeStep();
        ASSERT_EQ(opacityOf(splash), 17 * tick) << "tick " << tick;
        ASSERT_EQ(splash.fading(), tick < 15) << "tick " << tick;
    }
    EXPECT_EQ(opacityOf(splash), 255);
    EXPECT_EQ(splash.fadeCounter(), 16);
}

TEST(Splash, TimerFadesToFullOpacityAndStops)
{
    TSplashForm splash;
    // The 5-second deadline keeps a splash that never stops fading from hanging the test; each
    // pass runs events for up to 10 ms so the splash's own timer can fire.
    const QDeadlineTimer deadline(5000);
    while (splash.fading() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(splash.fading());
    EXPECT_EQ(opacityOf(splash), 255);
    // Further ticks would have kept counting; the stopped timer gives none.
    EXPECT_EQ(splash.fadeCounter(), 16);
}

TEST(Splash, HasTheDesignedShape)
{
    TSplashForm splash;
    EXPECT_EQ(splash.size(), QSize(529, 331));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash.panel()->geometry(), QRect(0, 0, 529, 331));
}

// The splash runs modally; a click on its picture, or on the badge, ends that.
class SplashClick : public ::testing::TestWithParam<QPoint> {};

TEST_P(SplashClick, ClosesTheModalSplash)
{
    TSplashForm splash;
    // The instance names call the child at (10,10) the picture and the one at (200,150) the badge;
    // the click then lands at (3,3) in that child's own coordinates.
    QWidget* target = splash.panel()->childAt(GetParam());
    ASSERT_NE(target, nullptr);
    // exec() blocks in its own loop, so the click is scheduled 50 ms ahead and runs from inside
    // that loop.
    QTimer::singleShot(50, &splash, [&] { clickAt(target, QPoint(3, 3)); });
    // A safety net so that a splash that ignores the click fails the test
    // instead of hanging it.
    QTimer::singleShot(5000, &splash, [&] { splash.done(-1); });
    EXPECT_EQ(splash.exec(), int(QDialog::Accepted));
    EXPECT_FALSE(splash.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Targets, SplashClick, ::testing::Values(QPoint(10, 10), QPoint(200, 150)),
                         [](const ::testing::TestParamInfo<QPoint>& info) {
                             return info.index == 0 ? std::string("Picture") : std::string("Badge");
                         });

TEST(Splash, PressWithoutReleaseDoesNotClose)
{
    TSplashForm splash;
    QWidget* picture = splash.panel()->childAt(QPoint(10, 10));
    ASSERT_NE(picture, nullptr);
    // Only a press is sent; the 300 ms timer then ends the dialog with -1, which exec returns
    // because the press alone did not accept it.
    QTimer::singleShot(50, &splash, [&] {
        sendMouse(picture, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    });
    QTimer::singleShot(300, &splash, [&] { splash.done(-1); });
    EXPECT_EQ(splash.exec(), -1);
}

TEST(Splash, LentPanelComesBackOnClickAndTheSplashStaysHidden)
{
    TSplashForm splash;
    QWidget host;
    host.resize(528, 331);
    // lendPanel reparents the splash panel into the host at its origin and shows it there, while
    // the splash itself stays hidden.
    splash.lendPanel(&host);
    EXPECT_EQ(splash.panel()->parentWidget(), &host);
    EXPECT_EQ(splash.panel()->pos(), QPoint(0, 0));
    EXPECT_FALSE(splash.panel()->isHidden());

    clickAt(splash.panel()->childAt(QPoint(10, 10)), QPoint(3, 3));
    EXPECT_EQ(splash.panel()->parentWidget(), &splash);
    // No label left under the host means the panel's children went back along with it.
    EXPECT_TRUE(host.findChildren<QLabel*>().isEmpty());
    EXPECT_FALSE(splash.isVisible());
}

// The drag strip moves the window by the pointer's travel from the grip.
class DragStripTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the program folder exists before the window reads it; the
        // window is then moved to the known start (100,80) that every position check counts from.
        test::ProgramFolderFixture::SetUp();
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->move(100, 80);
        // qobject_cast yields null if "Movebar" is missing or is not a DragStrip, which the next
        // line turns into a failure.
        strip = qobject_cast<DragStrip*>(window->controls().widget(QStringLiteral("Movebar")));
        ASSERT_NE(strip, nullptr);
    }

    // The pointer at a screen position, as the strip sees it now.
    QPoint local(QPoint global) const { return strip->mapFromGlobal(global); }

    void press(QPoint global)
    {
        sendMouse(strip, QEvent::MouseButtonPress, local(global), Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(QPoint global, Qt::MouseButtons held = Qt::LeftButton)
    {
        sendMouse(strip, QEvent::MouseMove, local(global), Qt::NoButton, held);
    }
    void release(QPoint global)
    {
        sendMouse(strip, QEvent::MouseButtonRelease, local(global), Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<TForm1> window;
    DragStrip* strip = nullptr;
};

TEST_F(DragStripTest, StripSitsAlongTheTop)
{
    // Geometry is in the window's coordinates: 16 px in from the left and top, 801 × 49.
    EXPECT_EQ(strip->geometry(), QRect(16, 16, 801, 49));
}

TEST_F(DragStripTest, MovesTheWindowByExactlyThePointerTravel)
{
    // The grip is strip point (100,20) in screen terms. Moving the pointer by (10,5) moves the
    // window from (100,80) to (110,85).
    const QPoint grip = strip->mapToGlobal(QPoint(100, 20));
    press(grip);
    moveTo(grip + QPoint(10, 5));
    EXPECT_EQ(window->pos(), QPoint(110, 85));
    // The pointer stays where it is while the window catches up: no drift.
    moveTo(grip + QPoint(10, 5));
    EXPECT_EQ(window->pos(), QPoint(110, 85));
    moveTo(grip + QPoint(13, 5));
    EXPECT_EQ(window->pos(), QPoint(113, 85));
    release(grip + QPoint(13, 5));
}

TEST_F(DragStripTest, ANewPressStartsANewGrip)
{
    const QPoint first = strip->mapToGlobal(QPoint(100, 20));
    press(first);
    moveTo(first + QPoint(10, 5));
    release(first + QPoint(10, 5));
    ASSERT_EQ(window->pos(), QPoint(110, 85));

    // The second grip starts from the window's new place (110,85): a travel of (-7,3) gives
    // (103,88), with no memory of the first grip.
    const QPoint second = strip->mapToGlobal(QPoint(400, 30));
    press(second);
    moveTo(second + QPoint(-7, 3));
    EXPECT_EQ(window->pos(), QPoint(103, 88));
}

TEST_F(DragStripTest, MovingWithoutTheLeftButtonDoesNothing)
{
    const QPoint grip = strip->mapToGlobal(QPoint(100, 20));
    // The release ends the grip, so later moves with no button or with the right button must leave
    // the window at (100,80).
    press(grip);
    release(grip);
    moveTo(grip + QPoint(10, 5), Qt::NoButton);
    moveTo(grip + QPoint(20, 5), Qt::RightButton);
    EXPECT_EQ(window->pos(), QPoint(100, 80));
}

}  // namespace
}  // namespace pj
