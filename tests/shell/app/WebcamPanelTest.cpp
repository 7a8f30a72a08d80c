// The webcam panel in the real window: power on without a camera, synthetic
// frames through the preview tick into the current hole, the indicator ring,
// "Config" and leaving the page.

#include "ProgramFolderFixture.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "faces/FaceDetect.h"
#include "faces/SamplePhotos.h"
#include "library/SyntheticFrameSource.h"
#include "shell/app/TForm1.h"
#include "shell/files/CompositionFileController.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/pages/WebcamPanel.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace pj {
namespace {

using test::MessageBoxCatcher;

// The window is created but not shown in SetUp; each test shows the window and the panel only
// where visibility matters. camera stays null until the panel first asks its factory for a source.
class WebcamPanelTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        // The panel belongs to the window, so this pointer is valid for as long as window lives.
        panel = &window->webcam();
    }

    // A synthetic camera that the test keeps a pointer to.
    void useSyntheticCamera(bool running = false, QList<FrameFormat> formats = {{QSize(160, 120), 30, 30, "RGB"}})
    {
        // Each time the panel creates a source, camera is pointed at the newest one. In a format,
        // the two numbers after the size are the lowest and highest frame rate, as the expected
        // text in the Config test shows.
        panel->setSourceFactory([this, running, formats] {
            auto s = std::make_unique<SyntheticFrameSource>(formats);
            s->setRunning(running);
            camera = s.get();
            return s;
        });
    }

    // A template filling the canvas with two holes, hole 1 holding a photo,
    // as the Edit page finds it.
    void composeTwoHoles()
    {
        CompositionState& s = window->state();
        // The order matters: the template and its fitting scale come first, then the masks are
        // made to match it, then the holes are painted into the masks. Only after that can the
        // bounds be computed from the masks, the view reset and the layers prepared, before the
        // photo is fitted into hole 1.
        QImage templ(528, 327, QImage::Format_ARGB32);
        templ.fill(0xFF406080u);
        s.TemplatePicture = Bitmap(templ);
        s.TemplateScale = ComputeFitScale(528, 327, s.CanvasWidth(), s.CanvasHeight());
        RecreateHoleMasks(s);
        ResetTemplateColorMatrix(s);
        // The tests later read canvas pixels at (40, 40) in hole 1 and (350, 90) in hole 2.
        for (auto [hole, area] : {std::pair{1, QRect(20, 20, 100, 100)}, std::pair{2, QRect(300, 40, 100, 100)}}) {
            QPainter p(&s.HoleMask[hole].image());
            p.fillRect(area, Qt::black);
        }
        for (int hole = 1; hole <= kHoleCount; ++hole)
            s.HoleBounds[hole] = ComputeHoleBounds(s.HoleMask[hole]).box;
        ResetView(s);
        PreparePhotoStepLayers(s);
        s.CurrentHole = 1;
        QImage photo(80, 60, QImage::Format_ARGB32);
        photo.fill(0xFF0000FFu);
        ASSERT_TRUE(FitBitmapIntoHole(s, Bitmap(photo)));
    }

    // Reads the picture as the canvas holds it, without drawing it first.
    QRgb canvasAt(int x, int y) { return window->canvas().picture().image().pixel(x, y); }

    std::unique_ptr<TForm1> window;
    WebcamPanel* panel = nullptr;
    SyntheticFrameSource* camera = nullptr;
};

TEST_F(WebcamPanelTest, StartsHiddenWithOnlyThePowerButtonEnabled)
{
    // Panel4 is hidden until the panel is shown; the leaving-the-page test checks that show makes
    // it visible and hide hides it again.
    QWidget* panel4 = window->controls().widget(QStringLiteral("Panel4"));
    ASSERT_NE(panel4, nullptr);
    EXPECT_TRUE(panel4->isHidden());
    EXPECT_TRUE(panel->powerButton()->isEnabled());
    EXPECT_FALSE(panel->takeButton()->isEnabled());
    EXPECT_FALSE(panel->configButton()->isEnabled());
    EXPECT_EQ(panel->powerButton()->geometry(), QRect(17, 19, 38, 34));
    EXPECT_EQ(panel->takeButton()->pos(), QPoint(61, 19));
    EXPECT_EQ(panel->configButton()->pos(), QPoint(106, 19));
    EXPECT_EQ(panel->powerButton()->Hint(), QStringLiteral("Video carmera power on"));
    EXPECT_EQ(panel->takeButton()->Hint(), QStringLiteral("Take pictures!"));
    EXPECT_EQ(panel->configButton()->Hint(), QStringLiteral("Config"));
}

// This machine has no camera: the program's own Qt Multimedia camera is used.
TEST_F(WebcamPanelTest, PowerOnWithoutACameraWarnsAndTakePicturesEnablesPowerAgain)
{
    // Shown, because isVisible is false for any widget whose window is hidden.
    window->show();
    panel->show();
    {
        MessageBoxCatcher boxes;
        // No factory is set here, so the panel falls back to its default camera.
        panel->WebcamPowerOn();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], window->texts().slot(TextSlot::WebcamMessage));
        EXPECT_EQ(boxes.titles[0], QStringLiteral("Warning"));
        EXPECT_EQ(boxes.icons[0], QMessageBox::Warning);
    }
    // The camera never started, so Panel5, which the live-frame test sees while the camera is
    // active, stays hidden.
    EXPECT_FALSE(window->controls().widget(QStringLiteral("Panel5"))->isVisible());
    // The camera stays off, but the buttons stay as switched.
    EXPECT_FALSE(panel->powerButton()->isEnabled());
    EXPECT_TRUE(panel->takeButton()->isEnabled());
    EXPECT_TRUE(panel->configButton()->isEnabled());

    // MyImage41 is the Take pictures button, as this test's name and the live-frame test show.
    EXPECT_TRUE(window->controls().click(QStringLiteral("MyImage41")));
    EXPECT_TRUE(panel->powerButton()->isEnabled());
    EXPECT_FALSE(panel->takeButton()->isEnabled());
    EXPECT_FALSE(panel->configButton()->isEnabled());
}

TEST_F(WebcamPanelTest, LiveFramesReachTheNewlySelectedHoleAndTakePicturesFreezesTheLast)
{
    composeTwoHoles();
    useSyntheticCamera();
    window->show();
    panel->show();
    // MyImage39 powers the camera on.
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage39")));
    ASSERT_TRUE(camera->isActive());
    QTimer* tick = nullptr;
    // The preview tick is found as the window's timer with an interval of 1 ms. It may not be
    // found, in which case the last check is skipped.
    for (QTimer* t : window->findChildren<QTimer*>()) {
        if (t->interval() == 1)
            tick = t;
    }
    EXPECT_TRUE(window->controls().widget(QStringLiteral("Panel5"))->isVisible());

    QImage green(160, 120, QImage::Format_ARGB32);
    green.fill(0xFF00FF00u);
    camera->pushFrame(green);
    // The spy is made before any wait runs, and the test expects the first frame's frameShown to
    // arrive within that wait.
    QSignalSpy shown(panel, &WebcamPanel::frameShown);
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_EQ(canvasAt(40, 40), 0xFF00FF00u);

    window->state().CurrentHole = 2;
    // Switches the live target to hole 2. The red frame must land there, while hole 1 keeps the
    // green frame it already has.
    SelectPhotoPageHole(window->state(), 2);
    QImage red = green;
    red.fill(0xFFFF0000u);
    camera->pushFrame(red);
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_EQ(canvasAt(350, 90), 0xFFFF0000u);
    EXPECT_EQ(canvasAt(40, 40), 0xFF00FF00u);

    QImage last = green;
    last.fill(0xFF123456u);
    camera->pushFrame(last);
    // The last frame is pushed with no wait before Take pictures, and it must still be the one
    // frozen into hole 2 and stored as its chosen source photo.
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage41")));
    EXPECT_FALSE(camera->isActive());
    EXPECT_FALSE(window->controls().widget(QStringLiteral("Panel5"))->isVisible());
    EXPECT_EQ(canvasAt(350, 90), 0xFF123456u);
    const PhotoPlacement& p = window->state().Placement[2];
    EXPECT_TRUE(p.PhotoChosen);
    EXPECT_EQ(p.SourcePhoto.image().pixel(0, 0), 0xFF123456u);
    if (tick) {
        EXPECT_FALSE(tick->isActive());
    }
}

// With the smart fit on, the live picture follows the face in view until the
// user adjusts it: Enlarge twice while the person moves across the camera's
// view, and the zoom, the size and the place the steps left stay, frame
// after frame.
TEST_F(WebcamPanelTest, TheUsersZoomStaysWhileTheFaceMoves)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage portrait(astronaut);
    // A grey room with the astronaut's head and shoulders, left edge at x.
    auto frameAt = [&portrait](double x) {
        QImage frame(640, 480, QImage::Format_ARGB32);
        frame.fill(QColor(120, 118, 110));
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(x, 60, 360, 360), portrait, QRectF(100, 0, 312, 312));
        return frame;
    };
    WarmUpFaceDetector();
    composeTwoHoles();
    useSyntheticCamera(false, {{QSize(640, 480), 30, 30, "RGB"}});
    window->show();
    panel->show();
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage39")));
    ASSERT_TRUE(camera->isActive());
    QSignalSpy shown(panel, &WebcamPanel::frameShown);
    const PhotoPlacement& live = window->state().Placement[1];
    int n = 0;
    // Up to 60 frames are sent until a face rect appears. Each frame waits for its display and
    // then about 33 ms, keeping a pace of roughly thirty frames a second.
    for (; n < 60 && live.FaceRect.isEmpty(); ++n) {
        camera->pushFrame(frameAt(4.0 * n));
        ASSERT_TRUE(shown.wait(2000));
        QTest::qWait(33);
    }
    ASSERT_FALSE(live.FaceRect.isEmpty()) << "the face was never followed";
    // Followed: the face fit moves the picture as the person moves.
    const long double followedX = live.DrawX;
    // Twelve more frames move the person 48 pixels, so DrawX must change if the face is followed.
    for (int k = 0; k < 12; ++k, ++n) {
        camera->pushFrame(frameAt(4.0 * n));
        ASSERT_TRUE(shown.wait(2000));
        QTest::qWait(33);
    }
    EXPECT_NE(live.DrawX, followedX) << "the face was not followed";

    TMyImage* enlarge = window->controls().button(QStringLiteral("MyImage49"));
    ASSERT_NE(enlarge, nullptr);
    // Two Enlarge clicks with no wait between them; ZoomSteps must be 2 afterwards.
    for (int i = 0; i < 2; ++i) {
        emit enlarge->mouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        emit enlarge->mouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    ASSERT_EQ(live.ZoomSteps, 2);
    // A copy of the placement as the user left it. Over the next 30 frames the person moves
    // another 120 pixels, and zoom, fit width, working size and drawing position must all stay
    // within 0.01.
    const PhotoPlacement mine = live;
    for (int k = 0; k < 30; ++k, ++n) {
        camera->pushFrame(frameAt(4.0 * n));
        ASSERT_TRUE(shown.wait(2000));
        ASSERT_EQ(live.ZoomSteps, mine.ZoomSteps) << "frame " << k;
        EXPECT_EQ(live.FitWidth, mine.FitWidth) << "frame " << k;
        EXPECT_EQ(WorkingPhotoSize(live), WorkingPhotoSize(mine)) << "frame " << k;
        EXPECT_NEAR(double(live.DrawX), double(mine.DrawX), 0.01) << "frame " << k;
        EXPECT_NEAR(double(live.DrawY), double(mine.DrawY), 0.01) << "frame " << k;
        QTest::qWait(33);
    }
    // The frames still came in: the picture in the hole is live.
    EXPECT_NE(live.SourcePhoto.image().cacheKey(), mine.SourcePhoto.image().cacheKey());
}

TEST_F(WebcamPanelTest, AtThirtyFramesASecondTheTickRendersNoMoreThanTheFramesThatCame)
{
    composeTwoHoles();
    // running is true, so the source delivers frames by itself from the moment it starts.
    useSyntheticCamera(true);
    window->show();
    panel->show();
    QSignalSpy shown(panel, &WebcamPanel::frameShown);
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage39")));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 400)
        QTest::qWait(20);
    panel->WebcamTakePicture();
    const int frames = camera->framesDelivered();
    // At least three frames must arrive during the 400 ms.
    EXPECT_GE(frames, 3);
    EXPECT_GE(shown.count(), 1);
    // At most one render per frame that arrived, however many times the 1 ms tick fired.
    EXPECT_LE(shown.count(), frames);
}

TEST_F(WebcamPanelTest, TheRingIsDrawnOnThePowerButtonEvery1200Ticks)
{
    composeTwoHoles();
    useSyntheticCamera();
    panel->show();
    panel->WebcamPowerOn();
    const QImage before = panel->powerButton()->Picture().copy();
    // After 1199 ticks the button is still unchanged; only the 1200th tick draws the ring.
    for (int i = 0; i < 1199; ++i)
        panel->WebcamTick();
    EXPECT_EQ(panel->powerButton()->Picture(), before);
    panel->WebcamTick();
    const QImage ringed = panel->powerButton()->Picture();
    EXPECT_NE(ringed, before);
    // White at the ring, the rest of the button as it was.
    EXPECT_EQ(ringed.pixel(3, 8) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(ringed.pixel(30, 28), before.pixel(30, 28));
    // The ring is drawn on Picture only; NormalPicture keeps the button's plain picture.
    EXPECT_EQ(panel->powerButton()->NormalPicture(), before);
}

TEST_F(WebcamPanelTest, ConfigOffersTheCamerasFormatsAndSelectsTheChosenOne)
{
    useSyntheticCamera(false, {{QSize(640, 480), 30, 30, "YUYV"}, {QSize(1280, 720), 5, 10, "MJPG"}});
    QList<FrameFormat> offered;
    // Starts at -2 so that it can be told apart from the chooser never being called and from -1,
    // the chooser's cancel answer.
    int offeredCurrent = -2;
    panel->setFormatChooser([&](QWidget*, const QList<FrameFormat>& formats, int current) {
        offered = formats;
        offeredCurrent = current;
        return 1;
    });
    window->show();
    panel->show();
    panel->WebcamPowerOn();
    ASSERT_TRUE(window->controls().click(QStringLiteral("MyImage40")));
    ASSERT_EQ(offered.size(), 2);
    // The first format was in use when Config opened; choosing 1 must switch the camera to the
    // second format.
    EXPECT_EQ(offeredCurrent, 0);
    EXPECT_EQ(camera->currentFormat(), 1);
    EXPECT_EQ(describeFrameFormat(offered[0]), QStringLiteral("640 x 480, 30 fps (YUYV)"));
    // A single rate is shown when the lowest and highest rates are equal, and "low-high" when they
    // differ.
    EXPECT_EQ(describeFrameFormat(offered[1]), QStringLiteral("1280 x 720, 5-10 fps (MJPG)"));

    // Cancel changes nothing.
    panel->setFormatChooser([](QWidget*, const QList<FrameFormat>&, int) { return -1; });
    panel->WebcamConfig();
    EXPECT_EQ(camera->currentFormat(), 1);
}

TEST_F(WebcamPanelTest, LeavingThePageStopsTheTickButTheCloseButtonDisconnects)
{
    composeTwoHoles();
    useSyntheticCamera();
    window->show();
    panel->show();
    panel->WebcamPowerOn();
    QWidget* panel4 = window->controls().widget(QStringLiteral("Panel4"));
    EXPECT_TRUE(panel4->isVisible());

    // Hiding the panel hides Panel4 but leaves the camera running.
    panel->hide();
    EXPECT_TRUE(panel4->isHidden());
    EXPECT_TRUE(camera->isActive());
    const QImage before = window->canvas().picture().image().copy();
    camera->pushFrame(QImage(64, 48, QImage::Format_ARGB32));
    QTest::qWait(30);
    // A frame that arrives while the panel is hidden must change no pixel of the canvas.
    EXPECT_EQ(window->canvas().picture().image(), before);

    // The camera's pictures are not kept: the question before unsaved work
    // is lost gets "Don't save".
    window->compositionFiles().setQuestion([](QWidget*) { return CompositionFileController::Answer::Discard; });
    // Closing the window must stop the camera; the Discard answer lets the close go ahead.
    window->close();
    EXPECT_FALSE(camera->isActive());
}

TEST_F(WebcamPanelTest, ACameraThatFailsWhileOnWarnsAndStops)
{
    composeTwoHoles();
    useSyntheticCamera();
    panel->show();
    panel->WebcamPowerOn();
    MessageBoxCatcher boxes;
    // A source that fails while on must produce exactly one warning, with the webcam message, and
    // turn the capture off.
    camera->fail(QStringLiteral("unplugged"));
    EXPECT_EQ(boxes.texts, QStringList{window->texts().slot(TextSlot::WebcamMessage)});
    EXPECT_FALSE(panel->capture().isOn());
}

}  // namespace
}  // namespace pj
