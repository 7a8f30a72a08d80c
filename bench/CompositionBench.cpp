// Timings of the composite renderer and the placement steps on the real
// 528 x 327 canvas, each against plain copies of as many canvas-sized
// bitmaps as the operation passes over (see CopyReference.h), so that the
// figures read the same on
// any machine: "ratio RenderComposite/memcpy: 3.2" means the render costs 3.2
// times copying its share of canvas-sized bitmaps. Every "ratio" line of the
// benchmarks comes from interleaved rounds (see Rounds.h) and is printed once
// all of them have run.

#include "composition/CompositionState.h"
#include "composition/DeferredDrawing.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "editing/Zoom.h"
#include "imaging/Imaging.h"

#include "CopyReference.h"
#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using pj::CompositionState;
using pj::imaging::Bitmap;

constexpr int kCanvasWidth = 528;
constexpr int kCanvasHeight = 327;

// How many canvas-sized bitmap passes each operation makes, which is what its
// memcpy reference copies.
//
// RenderComposite 5: two full-canvas draws of the prepared layers (under and
//   over), two draws of the current photo (counted as canvas-sized: a photo
//   can cover the canvas) and one full-canvas draw of the colour-adjusted
//   temporary.
// RebuildLayers 12: for each of the two other holes a copy of the background,
//   the draw of its photo and the per-pixel cut (3 each, 6); the under layer's
//   fill, background and two cut-outs (4); the over layer's copy of the under
//   layer and its per-pixel cut (2).
// EnlargePhoto 7: one resampled draw of the source photo into a working
//   bitmap of at most canvas size, its copy into the working photo (2), then
//   RenderComposite (5).
// FitPhotoIntoHole 88: decoding writes the 4000 x 3000 picture, 69.5 canvas
//   sizes (70); the scaled draw (1); RebuildLayers (12) and RenderComposite (5).
const std::map<std::string, int> kPasses = {
    {"RenderComposite", 5},
    {"RebuildLayers", 12},
    {"EnlargePhoto", 7},
    {"FitPhotoIntoHole", 88},
};

// Cheap repeatable noise.
struct Noise {
    quint32 state = 12345u;
    int next(int amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % quint32(2 * amplitude + 1)) - amplitude;
    }
};

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// A camera-like picture: sky and ground gradients, a few soft shapes and
// sensor noise, so that it compresses like a real photo.
QImage makePhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(70, 110, 190));
    sky.setColorAt(1, QColor(210, 220, 235));
    p.fillRect(QRectF(0, 0, w, h * 0.6), sky);
    QLinearGradient ground(0, h * 0.6, 0, h);
    ground.setColorAt(0, QColor(90, 130, 60));
    ground.setColorAt(1, QColor(50, 70, 30));
    p.fillRect(QRectF(0, h * 0.6, w, h * 0.4), ground);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        const QPointF c(w * (0.1 + 0.07 * i), h * (0.3 + 0.04 * (i % 5)));
        QRadialGradient blob(c, h * 0.12);
        blob.setColorAt(0, QColor(200 - 12 * i, 80 + 9 * i, 60 + 11 * i, 230));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(blob);
        p.drawEllipse(c, h * 0.12, h * 0.12);
    }
    p.end();
    Noise noise;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const int n = noise.next(6);
            line[x] = qRgb(clampByte(qRed(c) + n + noise.next(3)), clampByte(qGreen(c) + n + noise.next(3)),
                           clampByte(qBlue(c) + n + noise.next(3)));
        }
    }
    return img;
}

// A mask with an elliptic hole whose edge fades over the outer 12 % of its
// radius, as templates are drawn.
void paintSoftHole(Bitmap& mask, QRect box)
{
    QImage& img = mask.image();
    const double cx = box.center().x(), cy = box.center().y();
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* line = img.scanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
            if (r >= 1.0)
                continue;
            const int grey = r < 0.88 ? 0 : clampByte(int((r - 0.88) / 0.12 * 255));
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uchar(grey);
        }
    }
}

// The picture being composed: a 2400 x 1600 template with three soft holes,
// the 12-megapixel photo fitted into each, hole 1 current.
struct Scene {
    QTemporaryDir dir;
    QString photoPath;
    Bitmap screen;
    CompositionState state;

    Scene()
    {
        photoPath = dir.filePath("camera.jpg");
        if (!makePhoto(4000, 3000).save(photoPath, "JPEG", 90))
            std::fprintf(stderr, "could not write %s\n", qPrintable(photoPath));

        screen = Bitmap::createArgb(kCanvasWidth, kCanvasHeight);
        screen.fill(0xFF000000u);
        state.Screen = &screen;
        pj::AllocateCanvasBuffers(state);
        state.TemplatePicture = Bitmap(makePhoto(2400, 1600));
        state.TemplateScale = pj::ComputeFitScale(2400, 1600, kCanvasWidth, kCanvasHeight);
        pj::RecreateHoleMasks(state);
        paintSoftHole(state.HoleMask[1], QRect(300, 300, 600, 900));
        paintSoftHole(state.HoleMask[2], QRect(1000, 250, 600, 700));
        paintSoftHole(state.HoleMask[3], QRect(1700, 600, 550, 800));
        pj::ResetTemplateColorMatrix(state);
        pj::ResetView(state);
        {
            QPainter p(&screen.image());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(pj::ComputeFitRect(state), state.TemplatePicture.image());
        }
        for (int hole = 1; hole <= pj::kHoleCount; ++hole)
            state.HoleBounds[hole] = pj::ComputeHoleBounds(state.HoleMask[hole]).box;
        state.CurrentHole = 1;
        pj::PreparePhotoStepLayers(state);
        for (int hole = 3; hole >= 1; --hole) {
            pj::SelectPhotoPageHole(state, hole);
            pj::FitPhotoIntoHole(state, photoPath);
        }
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The Edit page with a 24-megapixel photo in each of the three holes, hole 1
// current: the placement steps as keys give them, each drawn in full.
struct BigPhotoScene {
    Bitmap screen;
    CompositionState state;

    BigPhotoScene()
    {
        screen = Bitmap::createArgb(kCanvasWidth, kCanvasHeight);
        screen.fill(0xFF000000u);
        state.Screen = &screen;
        pj::AllocateCanvasBuffers(state);
        state.TemplatePicture = Bitmap(makePhoto(2400, 1600));
        state.TemplateScale = pj::ComputeFitScale(2400, 1600, kCanvasWidth, kCanvasHeight);
        pj::RecreateHoleMasks(state);
        paintSoftHole(state.HoleMask[1], QRect(300, 300, 600, 900));
        paintSoftHole(state.HoleMask[2], QRect(1000, 250, 600, 700));
        paintSoftHole(state.HoleMask[3], QRect(1700, 600, 550, 800));
        pj::ResetTemplateColorMatrix(state);
        pj::ResetView(state);
        for (int hole = 1; hole <= pj::kHoleCount; ++hole)
            state.HoleBounds[hole] = pj::ComputeHoleBounds(state.HoleMask[hole]).box;
        state.CurrentHole = 1;
        pj::PreparePhotoStepLayers(state);
        const Bitmap photo(makePhoto(6000, 4000));
        for (int hole = 3; hole >= 1; --hole) {
            pj::SelectPhotoPageHole(state, hole);
            pj::FitBitmapIntoHole(state, photo);
        }
        state.CanvasMode = 2;
    }

    // Home, PgDn, left, End, PgUp, right: six steps that come back to the
    // same placement.
    void mixedSteps()
    {
        for (pj::RepeatCode step : {pj::RepeatEnlarge, pj::RepeatClockwise, pj::RepeatLeft, pj::RepeatShrink,
                                    pj::RepeatCounterclockwise, pj::RepeatRight})
            pj::RunKeyboardStep(state, step, nullptr);
    }
};

double gMaxStallMs = 0, gMaxStallCpuMs = 0, gBurstDraws = 0;

// Six steps at the fit and six with the photo zoomed 150 steps, in turn,
// timed in the process's CPU: Qt scales large pictures partly on its pool.
void BM_PlacementStep(benchmark::State& st)
{
    for (auto _ : st) {
        auto atFit = std::make_shared<BigPhotoScene>();
        auto zoomed = std::make_shared<BigPhotoScene>();
        for (int i = 0; i < 150; ++i)
            pj::RunKeyboardStep(zoomed->state, pj::RepeatEnlarge, nullptr);
        const pj::bench::RoundTimes times = pj::bench::RunRounds(
            {{"PlacementStep", [atFit] { atFit->mixedSteps(); return true; }},
             {"PlacementStepZoomed", [zoomed] { zoomed->mixedSteps(); return true; }}},
            7, 0.05, pj::bench::Cores::One);
        const pj::bench::Ratio r = pj::bench::RoundRatio(times, 1, 0, pj::bench::Clock::ProcessCpu);
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        char note[128];
        std::snprintf(note, sizeof note, "(%.2f ms and %.2f ms for six steps)", median(times.processCpu[1]) * 1e3,
                      median(times.processCpu[0]) * 1e3);
        pj::bench::AddRatio("PlacementStepZoomed/PlacementStep", r, pj::bench::Clock::ProcessCpu, note);
    }
}

// 500 keys arriving together (as a window system delivers a backlog): each
// handler takes its step at once, the canvas is drawn once per frame. The
// stall is the longest time the event loop did not come back, measured by a
// zero-interval timer that notes every turn of the loop.
class KeyBurst : public QObject {
public:
    KeyBurst(CompositionState& state) : state_(state), drawing_(state)
    {
        QObject::connect(&drawing_, &pj::DeferredDrawing::drawn, [this] { ++draws; });
    }

    void run(int keys)
    {
        // Home three times as often as the rest, as when enlarging a lot.
        const int kinds[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        quint32 r = 99u;
        for (int i = 0; i < keys; ++i) {
            r = r * 1664525u + 1013904223u;
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + kinds[(r >> 16) % 14])));
        }
        remaining_ = keys;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        double lastCpu = threadCpuMs();
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxStallMs = std::max(maxStallMs, (now - last) / 1e6);
            last = now;
            // The same gap in this thread's CPU time: what the work itself
            // costs, whatever else the machine is running.
            const double cpu = threadCpuMs();
            maxStallCpuMs = std::max(maxStallCpuMs, cpu - lastCpu);
            lastCpu = cpu;
            if (remaining_ == 0 && !drawing_.pending())
                loop_.quit();
        });
        heartbeat.start();
        loop_.exec();
    }

    double maxStallMs = 0, maxStallCpuMs = 0;
    int draws = 0;

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

protected:
    void customEvent(QEvent* e) override
    {
        const int kind = int(e->type()) - QEvent::User;
        static const pj::RepeatCode codes[] = {pj::RepeatEnlarge,  pj::RepeatClockwise, pj::RepeatCounterclockwise,
                                               pj::RepeatUp,       pj::RepeatDown,      pj::RepeatLeft,
                                               pj::RepeatRight,    pj::RepeatShrink,    pj::RepeatEnlarge};
        drawing_.run([&] {
            if (kind >= 9)
                pj::SelectEditPageHole(state_, kind - 8);
            else
                pj::RunKeyboardStep(state_, codes[kind], nullptr);
        });
        --remaining_;
    }

private:
    CompositionState& state_;
    pj::DeferredDrawing drawing_;
    QEventLoop loop_;
    int remaining_ = 0;
};

void BM_EventLoopStall(benchmark::State& st)
{
    BigPhotoScene sc;
    for (int i = 0; i < 150; ++i)
        pj::RunKeyboardStep(sc.state, pj::RepeatEnlarge, nullptr);
    double worst = 0, worstCpu = 0, draws = 0;
    for (auto _ : st) {
        KeyBurst burst(sc.state);
        burst.run(500);
        worst = std::max(worst, burst.maxStallMs);
        worstCpu = std::max(worstCpu, burst.maxStallCpuMs);
        draws += burst.draws;
    }
    gMaxStallMs = worst;
    gMaxStallCpuMs = worstCpu;
    gBurstDraws = draws / double(st.iterations());
    st.counters["draws"] = gBurstDraws;
}

BENCHMARK(BM_PlacementStep)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EventLoopStall)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

struct PlacementFigures {
    ~PlacementFigures()
    {
        if (gMaxStallMs > 0)
            std::printf("max EventLoopStall ms: %.1f (500 mixed keys, %.0f draws; longest in CPU time %.1f ms)\n",
                        gMaxStallMs, gBurstDraws, gMaxStallCpuMs);
    }
};
static PlacementFigures gPlacementFigures;

// Each operation and its memcpy reference in turn, timed in the process's CPU
// (Qt draws and converts large pictures partly on its thread pool).
void registerBenchmarks()
{
    pj::bench::RegisterRounds(
        "RenderComposite+RebuildLayers+EnlargePhoto+FitPhotoIntoHole+memcpy rounds",
        [] {
            std::vector<pj::bench::Case> cases;
            // A drag step: the photo moves by a pixel, then the composite is drawn.
            cases.push_back({"RenderComposite", [] {
                                 CompositionState& s = scene().state;
                                 static int step = 1;
                                 s.Placement[s.CurrentHole].DrawX += step;
                                 step = -step;
                                 pj::RenderComposite(s);
                                 return true;
                             }});
            cases.push_back({"RebuildLayers", [] {
                                 pj::RebuildLayers(scene().state);
                                 return true;
                             }});
            // One zoom step; the zoom level and position are put back each
            // time so that every run does the same step.
            cases.push_back({"EnlargePhoto", [] {
                                 CompositionState& s = scene().state;
                                 pj::PhotoPlacement& p = s.Placement[s.CurrentHole];
                                 const pj::PhotoPlacement saved = p;
                                 pj::EnlargePhoto(s);
                                 p.ZoomSteps = saved.ZoomSteps;
                                 p.DrawX = saved.DrawX;
                                 p.DrawY = saved.DrawY;
                                 p.AnchorX = saved.AnchorX;
                                 p.AnchorY = saved.AnchorY;
                                 p.LastAnchorX = saved.LastAnchorX;
                                 p.LastAnchorY = saved.LastAnchorY;
                                 return true;
                             }});
            cases.push_back({"FitPhotoIntoHole", [] {
                                 Scene& sc = scene();
                                 return pj::FitPhotoIntoHole(sc.state, sc.photoPath);
                             }});
            for (const char* op : {"RenderComposite", "RebuildLayers", "EnlargePhoto", "FitPhotoIntoHole"}) {
                auto ref = std::make_shared<pj::bench::CopyReference>(kPasses.at(op));
                cases.push_back({std::string("memcpy/") + op, [ref] {
                                     ref->run();
                                     return true;
                                 }});
            }
            return cases;
        },
        {{"RenderComposite/memcpy", 0, 4, pj::bench::Clock::ProcessCpu},
         {"RebuildLayers/memcpy", 1, 5, pj::bench::Clock::ProcessCpu},
         {"EnlargePhoto/memcpy", 2, 6, pj::bench::Clock::ProcessCpu},
         {"FitPhotoIntoHole/memcpy", 3, 7, pj::bench::Clock::ProcessCpu}});
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the big-folder case drives real pages
    pj::imaging::startup();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    scene();  // the files and the scene are made once, before any timing

    benchmark::RunSpecifiedBenchmarks();
    std::fflush(stdout);
    pj::bench::PrintRatios();
    benchmark::Shutdown();
    pj::imaging::shutdown();
    return 0;
}
