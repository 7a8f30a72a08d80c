// The full-size save of a camera-sized composition: a 6000 x 4000 template
// with three holes and three 24-megapixel photos (one rotated, one zoomed),
// against a plain JPEG q90 encode of a 6000 x 4000 picture, in turn over
// interleaved rounds. "ratio SaveComposition/JpegEncode: 1.8" means the save
// costs 1.8 encodes;
// "peak SaveComposition MB" is the growth of the process's peak resident
// memory during one save.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "imaging/Encoders.h"
#include "imaging/Imaging.h"
#include "output/SaveComposition.h"

#include "BenchPictures.h"
#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using pj::imaging::Bitmap;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage photoLike(QColor top, QColor bottom, int seed)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor((seed * 40 + 17 * i) % 256, (seed * 90 + 23 * i) % 256, (31 * i) % 256, 180));
        p.drawEllipse(QPointF(kWidth * (0.08 * i + 0.04), kHeight * (0.2 + 0.05 * (i % 7))), 420, 380);
    }
    p.end();
    // Sensor noise, so that it encodes like a photo.
    pj::bench::AddSensorNoise(img, 12345u + quint32(seed));
    return img;
}

struct Scene {
    Bitmap screen;
    pj::CompositionState state;
    pj::CaptionSet captions;
    QTemporaryDir dir;
};

std::unique_ptr<Scene> makeScene()
{
    auto s = std::make_unique<Scene>();
    s->screen = Bitmap::createArgb(528, 327);
    s->screen.fill(0xFF000000u);
    pj::CompositionState& st = s->state;
    st.Screen = &s->screen;
    pj::AllocateCanvasBuffers(st);
    st.TemplatePicture = Bitmap(photoLike(QColor(200, 180, 120), QColor(40, 60, 90), 1));
    st.TemplateScale = pj::ComputeFitScale(kWidth, kHeight, 528, 327);
    pj::RecreateHoleMasks(st);
    pj::ResetTemplateColorMatrix(st);
    // Three soft-edged holes: grey rims of 24 pixels around black ellipses.
    pj::bench::PaintSoftHole(st.HoleMask[1].image(), QPointF(1200, 1500), 700, 900);
    pj::bench::PaintSoftHole(st.HoleMask[2].image(), QPointF(3000, 2200), 800, 1000);
    pj::bench::PaintSoftHole(st.HoleMask[3].image(), QPointF(4800, 1600), 650, 850);
    for (int hole = 1; hole <= pj::kHoleCount; ++hole)
        st.HoleBounds[hole] = pj::ComputeHoleBounds(st.HoleMask[hole]).box;
    pj::ResetView(st);
    pj::PreparePhotoStepLayers(st);
    const QColor tops[] = {QColor(90, 120, 200), QColor(220, 120, 90), QColor(90, 200, 120)};
    for (int hole = 1; hole <= pj::kHoleCount; ++hole) {
        pj::SelectPhotoPageHole(st, hole);
        pj::FitBitmapIntoHole(st, Bitmap(photoLike(tops[hole - 1], QColor(20, 20, 20), hole + 1)));
    }
    pj::SelectPhotoPageHole(st, 2);
    for (int i = 0; i < 10; ++i)
        pj::RotatePhotoClockwise(st);
    pj::SelectPhotoPageHole(st, 3);
    for (int i = 0; i < 8; ++i)
        pj::EnlargePhoto(st);
    pj::SelectPhotoPageHole(st, 1);
    s->captions.CaptionItems[1].Text = QStringLiteral("Greetings from the bench");
    return s;
}

Scene& scene()
{
    static std::unique_ptr<Scene> s = makeScene();
    return *s;
}

long readStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted(key);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

long gPeakMb = -1;

bool jpegEncode(Scene& s)
{
    return pj::imaging::encodeToFile(s.state.TemplatePicture.image(), s.dir.filePath(QStringLiteral("plain.jpg")),
                                     QStringLiteral("image/jpeg"), 90)
           == pj::imaging::Status::Ok;
}

bool save(Scene& s, const char* name, int format)
{
    return pj::SaveComposition(s.state, s.captions, s.dir.filePath(QString::fromLatin1(name)), format, 90).ok();
}

// The save's peak memory; its time is taken in the rounds below.
void BM_SaveComposition(benchmark::State& st)
{
    Scene& s = scene();
    for (auto _ : st) {
        const bool peakKnown = resetPeak();
        const long before = readStatusKb("VmRSS:");
        if (!save(s, "save.jpg", 1))
            st.SkipWithError("the save failed");
        const long peak = readStatusKb("VmHWM:");
        if (peakKnown && before >= 0 && peak >= 0)
            gPeakMb = std::max(gPeakMb, (peak - before) / 1024);
    }
}

BENCHMARK(BM_SaveComposition)->Unit(benchmark::kMillisecond)->Iterations(2);

// The encode, the save and the PNG save in turn, timed in the process's CPU:
// the save's conversions of the large picture go partly to Qt's thread pool.
const bool gSaveRounds = [] {
    using pj::bench::Clock;
    pj::bench::RegisterRounds(
        "SaveComposition+JpegEncode+SavePng rounds",
        [] {
            Scene& s = scene();
            return std::vector<pj::bench::Case>{{"JpegEncode", [&s] { return jpegEncode(s); }},
                                                {"SaveComposition", [&s] { return save(s, "save.jpg", 1); }},
                                                {"SavePng", [&s] { return save(s, "save.png", 3); }}};
        },
        {{"SaveComposition/JpegEncode", 1, 0, Clock::ProcessCpu}, {"SavePng/JpegEncode", 2, 0, Clock::ProcessCpu}},
        5);
    return true;
}();

struct SaveFigures {
    ~SaveFigures()
    {
        if (gPeakMb >= 0)
            std::printf("peak SaveComposition MB: %ld\n", gPeakMb);
    }
};
SaveFigures gFigures;

}  // namespace
