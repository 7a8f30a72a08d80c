// The webcam's frames in the composition: which hole they reach, when a tick
// renders, what "take the picture" leaves behind, and the indicator's period.

#include "composition/CompositeFixture.h"

#include "composition/Placement.h"
#include "library/SyntheticFrameSource.h"
#include "library/WebcamCapture.h"

#include <gtest/gtest.h>

namespace pj {
namespace {

using test::CompositeFixture;
using test::gradientImage;

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

class WebcamCaptureTest : public ::testing::Test {
protected:
    WebcamCaptureTest() : f(200, 150, gradientImage(200, 150))
    {
        f.paintHole(1, QRect(10, 10, 60, 60));
        f.paintHole(2, QRect(120, 20, 60, 60));
        f.showTemplate();
        f.beginPhotoStep();
        // Hole 1 holds a photo from a file, as after the photo step.
        f.state.CurrentHole = 1;
        EXPECT_TRUE(FitBitmapIntoHole(f.state, Bitmap(solid(80, 60, 0xFF0000FFu))));
        capture.setSource(&source);
        source.setRunning(false);
    }

    QRgb canvasAt(int x, int y) const { return f.canvas().pixel(x, y); }

    CompositeFixture f;
    SyntheticFrameSource source;
    WebcamCapture capture{f.state};
};

TEST_F(WebcamCaptureTest, PowerOnWithoutACameraReportsAndLeavesTheCameraOff)
{
    source.setConnectable(false, QStringLiteral("No camera detected"));
    QString error;
    EXPECT_EQ(capture.powerOn(&error), WebcamCapture::PowerOn::NotConnected);
    EXPECT_EQ(error, QStringLiteral("No camera detected"));
    EXPECT_FALSE(capture.isOn());
    const QImage before = f.canvas().copy();
    EXPECT_FALSE(capture.tick().rendered);
    EXPECT_EQ(f.canvas(), before);

    WebcamCapture none(f.state);
    EXPECT_EQ(none.powerOn(), WebcamCapture::PowerOn::NoCamera);
}

TEST_F(WebcamCaptureTest, OnlyATickWithANewFrameRenders)
{
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    const QImage before = f.canvas().copy();
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(capture.tick().rendered) << "tick " << i;
    EXPECT_EQ(f.canvas(), before);

    source.pushFrame(solid(64, 48, 0xFF00FF00u));
    EXPECT_TRUE(capture.tick().rendered);
    EXPECT_NE(f.canvas(), before);
    const QImage after = f.canvas().copy();
    // The same frame is not shown twice.
    EXPECT_FALSE(capture.tick().rendered);
    EXPECT_EQ(f.canvas(), after);
}

TEST_F(WebcamCaptureTest, SeveralFramesBetweenTwoTicksRenderTheNewestOnce)
{
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    source.pushFrame(solid(64, 48, 0xFF112233u));
    source.pushFrame(solid(64, 48, 0xFF445566u));
    EXPECT_TRUE(capture.tick().rendered);
    EXPECT_EQ(f.state.Placement[1].SourcePhoto.image().pixel(0, 0), 0xFF445566u);
    EXPECT_FALSE(capture.tick().rendered);
}

TEST_F(WebcamCaptureTest, FramesFollowTheNewlySelectedHole)
{
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    source.pushFrame(solid(64, 48, 0xFF00FF00u));
    ASSERT_TRUE(capture.tick().rendered);
    EXPECT_EQ(f.state.Placement[1].SourcePhoto.image().pixel(0, 0), 0xFF00FF00u);
    // A live frame is used at its own size, placed where hole 1's photo was.
    EXPECT_EQ(f.state.Placement[1].WorkingPhoto.size(), QSize(64, 48));

    SelectPhotoPageHole(f.state, 2);
    source.pushFrame(solid(64, 48, 0xFFFF0000u));
    ASSERT_TRUE(capture.tick().rendered);
    EXPECT_EQ(f.state.Placement[1].SourcePhoto.image().pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(f.state.Placement[2].SourcePhoto.image().pixel(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(HasPhoto(f.state, 2));
    // Hole 2 held no photo: its first frame takes a photo's place, so the
    // live picture shows inside the hole.
    EXPECT_EQ(canvasAt(125, 25), 0xFFFF0000u);
    EXPECT_EQ(canvasAt(15, 15), 0xFF00FF00u);
}

TEST_F(WebcamCaptureTest, TakingThePictureKeepsTheNewestFrameAsTheHolesPhoto)
{
    f.state.Placement[1].PhotoChosen = false;
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    source.pushFrame(solid(64, 48, 0xFF00FF00u));
    ASSERT_TRUE(capture.tick().rendered);
    // A frame that came after the last tick is the picture taken.
    source.pushFrame(solid(64, 48, 0xFF808000u));
    EXPECT_TRUE(capture.takePicture());
    EXPECT_FALSE(capture.isOn());
    EXPECT_FALSE(source.isActive());

    const PhotoPlacement& p = f.state.Placement[1];
    EXPECT_EQ(p.SourcePhoto.image().pixel(10, 10), 0xFF808000u);
    EXPECT_TRUE(p.PhotoChosen);
    EXPECT_GT(p.FitWidth, 0);
    EXPECT_EQ(canvasAt(15, 15), 0xFF808000u);

    // Frames after the picture was taken change nothing.
    const QImage taken = f.canvas().copy();
    source.pushFrame(solid(64, 48, 0xFFFFFFFFu));
    EXPECT_FALSE(capture.tick().rendered);
    EXPECT_EQ(f.canvas(), taken);

    // The frozen frame is a photo like any other: it zooms at full source
    // resolution.
    EnlargePhoto(f.state);
    EXPECT_EQ(f.state.Placement[1].WorkingPhoto.height(), 58);
}

TEST_F(WebcamCaptureTest, FrameStepsKeepTheHolesRotationAndMirror)
{
    RotatePhotoClockwise(f.state);
    MirrorPhoto(f.state);
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    QImage frame = solid(40, 40, 0xFF0000FFu);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            frame.setPixel(x, y, 0xFFFF0000u);
    source.pushFrame(frame);
    ASSERT_TRUE(capture.tick().rendered);
    const PhotoPlacement& p = f.state.Placement[1];
    EXPECT_EQ(p.RotationDegrees, 3);
    EXPECT_TRUE(p.Mirrored);
    // Turned by 3 degrees the 40 x 40 frame needs a larger box.
    EXPECT_GT(p.WorkingPhoto.width(), 40);
    // Mirrored, the red half is on the right.
    const QImage& w = p.WorkingPhoto.image();
    EXPECT_EQ(qRed(w.pixel(w.width() * 3 / 4, w.height() / 2)), 255);
    EXPECT_EQ(qBlue(w.pixel(w.width() / 4, w.height() / 2)), 255);
}

TEST_F(WebcamCaptureTest, TheIndicatorRingIsDueEveryPeriodOfTicks)
{
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    std::vector<int> rings;
    for (int tick = 1; tick <= 3 * WebcamCapture::kIndicatorPeriod; ++tick) {
        if (capture.tick().drawRing)
            rings.push_back(tick);
    }
    // The counter starts at 1 and the ring comes when it passes the period.
    EXPECT_EQ(rings, (std::vector<int>{1200, 2400, 3600}));
}

TEST_F(WebcamCaptureTest, ANullFrameIsNoFrame)
{
    const PhotoPlacement before = f.state.Placement[1];
    EXPECT_FALSE(PutLiveFrame(f.state, QImage()));
    EXPECT_EQ(f.state.Placement[1].SourcePhoto.image(), before.SourcePhoto.image());
    f.state.CurrentHole = 0;
    EXPECT_FALSE(PutLiveFrame(f.state, solid(4, 4, 0xFFFFFFFFu)));
}

TEST_F(WebcamCaptureTest, DisconnectStopsTheCameraAndLeavesTheHoleAlone)
{
    ASSERT_EQ(capture.powerOn(), WebcamCapture::PowerOn::Started);
    source.pushFrame(solid(64, 48, 0xFF00FF00u));
    const QImage before = f.state.Placement[1].SourcePhoto.image();
    capture.disconnect();
    EXPECT_FALSE(source.isActive());
    EXPECT_EQ(f.state.Placement[1].SourcePhoto.image(), before);
}

}  // namespace
}  // namespace pj
