// The webcam's live picture with the smart fit on: frames of a portrait that
// moves across the camera's view, at the camera's 30 frames a second. The
// face is found within a few frames, then stays in the hole while the person
// moves, without jumps from frame to frame; the searches run in a worker
// every few frames only.

#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "faces/FaceDetect.h"
#include "faces/FaceFit.h"
#include "library/WebcamCapture.h"
#include "placement/FaceFollow.h"

#include "faces/SamplePhotos.h"

#include <QThread>

namespace {

using pj::imaging::Bitmap;

// A 640 x 480 camera frame: a grey room with the astronaut's head and
// shoulders, 360 pixels square (as close as one sits to a webcam), its left
// edge at `x`.
QImage cameraFrame(const QImage& portrait, double x)
{
    QImage frame(640, 480, QImage::Format_ARGB32);
    frame.fill(QColor(120, 118, 110));
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(x, 60, 360, 360), portrait, QRectF(100, 0, 312, 312));
    return frame;
}

class LiveFixture : public pj::test::CompositeFixture {
public:
    LiveFixture() : CompositeFixture(528, 327, pj::test::solidImage(1056, 654, 0xFF406080u))
    {
        paintHole(1, QRect(400, 100, 240, 260));
        beginPhotoStep();
    }
    QRectF holeBox() const { return pj::HoleBoxOnCanvas(state, 1); }
    // Where the face the follower placed by shows on the canvas.
    QRectF faceOnCanvas(const pj::FaceFollower& follower) const
    {
        const pj::PhotoPlacement& p = state.Placement[1];
        const QRectF f = follower.shownFace();
        return QRectF(double(p.DrawX) + f.x() * p.FitWidth, double(p.DrawY) + f.y() * p.FitHeight,
                      f.width() * p.FitWidth, f.height() * p.FitHeight);
    }
};

TEST(FaceFollow, TheFaceStaysInTheHoleWhileThePersonMoves)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage portrait(astronaut);
    pj::WarmUpFaceDetector();  // as the window does at start-up
    LiveFixture f;
    pj::FaceFollower follower;
    constexpr int kFrames = 75;  // two and a half seconds
    int placed = 0, firstPlaced = -1;
    double largestStep = 0;
    QPointF previous;
    for (int n = 0; n < kFrames; ++n) {
        // Across the view and back: 0 .. 250 pixels, 5 pixels a frame.
        const double x = n < 50 ? 5.0 * n : 250 - 5.0 * (n - 50);
        ASSERT_TRUE(pj::PutLiveFrame(f.state, cameraFrame(portrait, x)));
        if (follower.frameShown(f.state)) {
            ++placed;
            if (firstPlaced < 0)
                firstPlaced = n;
            const QRectF face = f.faceOnCanvas(follower);
            EXPECT_TRUE(f.holeBox().contains(face.center())) << "frame " << n;
            if (placed > 1)
                largestStep = std::max(largestStep, QLineF(previous, face.center()).length());
            previous = face.center();
        }
        QThread::msleep(33);
    }
    ASSERT_GE(firstPlaced, 0) << "the face was never found";
    EXPECT_LE(firstPlaced, 30) << "found late";
    EXPECT_EQ(placed, kFrames - firstPlaced) << "once found, every frame is placed by it";
    // The search runs every few frames, never on every one.
    EXPECT_LE(follower.searchesStarted(), kFrames / pj::FaceFollower::kSearchEvery + 1);
    EXPECT_GE(follower.searchesStarted(), 5);
    // Smooth: the face moves a few canvas pixels a frame at most.
    EXPECT_LT(largestStep, 12.0);
}

// The user adjusts the live picture while the face is followed: Enlarge
// twice, and the zoom (and the place the user's steps left) stays while the
// person goes on moving; the picture is no longer placed by the face.
TEST(FaceFollow, TheUsersZoomStaysWhileTheFaceMoves)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage portrait(astronaut);
    pj::WarmUpFaceDetector();
    LiveFixture f;
    pj::FaceFollower follower;
    int n = 0;
    bool followed = false;
    for (; n < 40 && !followed; ++n) {
        ASSERT_TRUE(pj::PutLiveFrame(f.state, cameraFrame(portrait, 4.0 * n)));
        followed = follower.frameShown(f.state);
        QThread::msleep(33);
    }
    ASSERT_TRUE(followed) << "the face was never found";
    pj::EnlargePhoto(f.state);
    pj::EnlargePhoto(f.state);
    const pj::PhotoPlacement mine = f.state.Placement[1];
    ASSERT_EQ(mine.ZoomSteps, 2);
    for (int k = 0; k < 30; ++k, ++n) {
        ASSERT_TRUE(pj::PutLiveFrame(f.state, cameraFrame(portrait, 4.0 * n)));
        EXPECT_FALSE(follower.frameShown(f.state)) << "frame " << k << " was placed by the face";
        const pj::PhotoPlacement& now = f.state.Placement[1];
        ASSERT_EQ(now.ZoomSteps, mine.ZoomSteps) << "frame " << k;
        EXPECT_EQ(now.FitWidth, mine.FitWidth) << "frame " << k;
        EXPECT_EQ(pj::WorkingPhotoSize(now), pj::WorkingPhotoSize(mine)) << "frame " << k;
        // A live frame lays the photo out again from its anchor (a float):
        // the draw position keeps to within a rounding of where it was.
        EXPECT_NEAR(double(now.DrawX), double(mine.DrawX), 0.01) << "frame " << k;
        EXPECT_NEAR(double(now.DrawY), double(mine.DrawY), 0.01) << "frame " << k;
        QThread::msleep(33);
    }
}

// A face that goes away: after a few searches without it, the live picture
// is no longer placed by the old face; reset forgets it at once.
TEST(FaceFollow, ALostFaceIsLetGo)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage portrait(astronaut);
    LiveFixture f;
    pj::FaceFollower follower;
    int n = 0;
    for (; n < 40 && follower.shownFace().isEmpty(); ++n) {
        pj::PutLiveFrame(f.state, cameraFrame(portrait, 100));
        follower.frameShown(f.state);
        QThread::msleep(33);
    }
    ASSERT_FALSE(follower.shownFace().isEmpty());
    QImage empty(640, 480, QImage::Format_ARGB32);
    empty.fill(QColor(120, 118, 110));
    bool let = false;
    for (int k = 0; k < 60 && !let; ++k) {
        pj::PutLiveFrame(f.state, empty);
        let = !follower.frameShown(f.state);
        QThread::msleep(33);
    }
    EXPECT_TRUE(let);
    EXPECT_TRUE(follower.shownFace().isEmpty());
    follower.reset();
    EXPECT_FALSE(follower.searching());
}

}  // namespace
