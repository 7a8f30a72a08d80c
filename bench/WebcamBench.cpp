// The webcam preview's cost: a tick without a new frame, a tick with one
// (the one composite render a frame costs), and the CPU share of the whole
// preview over two seconds of real time with the 1 ms tick and a synthetic
// camera, at 30 frames a second and with no frames at all.

#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "faces/FaceDetect.h"
#include "placement/FaceFollow.h"
#include "library/SyntheticFrameSource.h"
#include "library/WebcamCapture.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include <ctime>
#include <memory>
#include <vector>

namespace {

using pj::CompositionState;
using pj::imaging::Bitmap;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The real canvas with a template and two holes, hole 1 holding a photo.
struct Scene {
    Bitmap screen = Bitmap::createArgb(528, 327);
    CompositionState state;

    Scene()
    {
        screen.fill(0xFF000000u);
        state.Screen = &screen;
        pj::AllocateCanvasBuffers(state);
        QImage templ(1600, 1000, QImage::Format_ARGB32);
        templ.fill(0xFF607080u);
        state.TemplatePicture = Bitmap(templ);
        state.TemplateScale = pj::ComputeFitScale(1600, 1000, 528, 327);
        pj::RecreateHoleMasks(state);
        pj::ResetTemplateColorMatrix(state);
        {
            QPainter p(&state.HoleMask[1].image());
            p.setBrush(Qt::black);
            p.drawEllipse(QRect(200, 150, 500, 600));
        }
        for (int h = 1; h <= pj::kHoleCount; ++h)
            state.HoleBounds[h] = pj::ComputeHoleBounds(state.HoleMask[h]).box;
        pj::ResetView(state);
        pj::PreparePhotoStepLayers(state);
        state.CurrentHole = 1;
        QImage photo(1200, 900, QImage::Format_ARGB32);
        photo.fill(0xFF3366CCu);
        pj::FitBitmapIntoHole(state, Bitmap(photo));
    }
};

void BM_WebcamTickWithoutNewFrame(benchmark::State& st)
{
    Scene scene;
    pj::SyntheticFrameSource camera({{QSize(640, 480), 30, 30, QStringLiteral("ARGB32")}});
    camera.setRunning(false);
    pj::WebcamCapture capture(scene.state);
    capture.setSource(&camera);
    capture.powerOn();
    for (auto _ : st)
        benchmark::DoNotOptimize(capture.tick());
}
BENCHMARK(BM_WebcamTickWithoutNewFrame);

void BM_WebcamTickWithFrame(benchmark::State& st)
{
    Scene scene;
    const QSize size(int(st.range(0)), int(st.range(1)));
    pj::SyntheticFrameSource camera({{size, 30, 30, QStringLiteral("ARGB32")}});
    camera.setRunning(false);
    pj::WebcamCapture capture(scene.state);
    capture.setSource(&camera);
    capture.powerOn();
    const QImage a = camera.makeFrame(1), b = camera.makeFrame(2);
    int n = 0;
    for (auto _ : st) {
        camera.pushFrame(++n % 2 ? a : b);
        benchmark::DoNotOptimize(capture.tick());
    }
}
BENCHMARK(BM_WebcamTickWithFrame)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMillisecond);

// Two seconds of the live preview as the program runs it: a 1 ms precise
// timer ticking the capture, the camera delivering at its own rate.
void BM_WebcamPreviewCpuShare(benchmark::State& st)
{
    const bool frames = st.range(0) != 0;
    for (auto _ : st) {
        Scene scene;
        pj::SyntheticFrameSource camera({{QSize(640, 480), 30, 30, QStringLiteral("ARGB32")}});
        camera.setRunning(frames);
        pj::WebcamCapture capture(scene.state);
        capture.setSource(&camera);
        capture.powerOn();
        int ticks = 0, renders = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (capture.tick().rendered)
                ++renders;
        });
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        tick.start();
        loop.exec();
        tick.stop();
        const double cpu = processCpuSeconds() - cpu0;
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        st.counters["cpu_percent"] = 100.0 * cpu / seconds;
        st.counters["ticks_per_s"] = ticks / seconds;
        st.counters["frames_per_s"] = camera.framesDelivered() / seconds;
        st.counters["renders_per_s"] = renders / seconds;
    }
}
BENCHMARK(BM_WebcamPreviewCpuShare)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Three seconds of the live preview with "Smart fit" on: a 30 frames a second
// camera showing skimage's astronaut (python3-skimage) moving across the
// view, the face searched every few frames in a worker and the live picture
// placed by it. frames_per_s is how many camera frames reached the canvas,
// placed_per_s how many of them were placed by the face; both stay at the
// camera's rate when the search never holds up the preview.
void BM_WebcamFollowFace(benchmark::State& st)
{
    const QImage astronaut(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    if (astronaut.isNull()) {
        st.SkipWithError("python3-skimage's astronaut.png is not installed");
        return;
    }
    // 60 frames of her head and shoulders moving 5 pixels a frame, made
    // beforehand so that drawing them costs the preview nothing.
    std::vector<QImage> frames;
    for (int n = 0; n < 60; ++n) {
        QImage frame(640, 480, QImage::Format_ARGB32);
        frame.fill(QColor(120, 118, 110));
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double x = n < 30 ? 5.0 * n : 150 - 5.0 * (n - 30);
        p.drawImage(QRectF(60 + x, 60, 360, 360), astronaut, QRectF(100, 0, 312, 312));
        frames.push_back(frame);
    }
    pj::WarmUpFaceDetector();
    for (auto _ : st) {
        Scene scene;
        pj::SyntheticFrameSource camera({{QSize(640, 480), 30, 30, QStringLiteral("ARGB32")}});
        camera.setRunning(false);
        pj::WebcamCapture capture(scene.state);
        capture.setSource(&camera);
        capture.powerOn();
        pj::FaceFollower follower;
        int shown = 0, placed = 0, pushed = 0;
        QTimer cameraClock;
        cameraClock.setTimerType(Qt::PreciseTimer);
        cameraClock.setInterval(33);
        QObject::connect(&cameraClock, &QTimer::timeout,
                         [&] { camera.pushFrame(frames[size_t(pushed++ % int(frames.size()))]); });
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (capture.tick().rendered) {
                ++shown;
                placed += follower.frameShown(scene.state) ? 1 : 0;
            }
        });
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        cameraClock.start();
        tick.start();
        loop.exec();
        tick.stop();
        cameraClock.stop();
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        st.counters["camera_per_s"] = pushed / seconds;
        st.counters["frames_per_s"] = shown / seconds;
        st.counters["placed_per_s"] = placed / seconds;
        st.counters["searches_per_s"] = follower.searchesStarted() / seconds;
    }
}
BENCHMARK(BM_WebcamFollowFace)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
