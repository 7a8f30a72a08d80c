// The headless renderer: a batch of 20 photos into a 6000 x 4000 template
// with three holes on one thread and on two, and one composition with three
// photos against a bare JPEG q90 encode of the picture it writes: the render
// (full-size render and encode, the file already open) and the whole run of
// picjester-render (read the file, decode template, masks and photos, render,
// encode).
// "ratio Render/JpegEncode: 1.9" means the render costs 1.9 encodes;
// "ratio Batch1/Batch2" is how much the second core gains. Each ratio comes
// from interleaved rounds of the cases it compares.

#include "caption/CaptionItem.h"
#include "document/BatchRender.h"
#include "document/CompositionFile.h"
#include "imaging/Encoders.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "output/SaveComposition.h"

#include "BenchPictures.h"
#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTemplateWidth = 6000;
constexpr int kTemplateHeight = 4000;
constexpr int kPhotoCount = 20;

QImage holeMask(QPointF centre, double rx, double ry)
{
    return pj::bench::SoftHoleMask(QSize(kTemplateWidth, kTemplateHeight), centre, rx, ry);
}

struct Files {
    QTemporaryDir dir;
    QString templatePath;
    QStringList photos;
    QString composition;
};

std::unique_ptr<Files> makeFiles()
{
    auto f = std::make_unique<Files>();
    const QDir d(f->dir.path());
    f->templatePath = d.filePath(QStringLiteral("stage.jpg"));
    pj::bench::PhotoLike(kTemplateWidth, kTemplateHeight, 1).save(f->templatePath, "JPEG", 92);
    const QString m1 = d.filePath(QStringLiteral("m1.png")), m2 = d.filePath(QStringLiteral("m2.png")),
                  m3 = d.filePath(QStringLiteral("m3.png"));
    holeMask(QPointF(1200, 1500), 700, 900).save(m1);
    holeMask(QPointF(3000, 2200), 800, 1000).save(m2);
    holeMask(QPointF(4800, 1600), 650, 850).save(m3);
    pj::PackMaskContainer(d.filePath(QStringLiteral("stage.pjt")), m1, m2, m3);
    // Phone-camera photos of 12 megapixels.
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString photo = d.filePath(QStringLiteral("photo%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        pj::bench::PhotoLike(4000, 3000, i + 7).save(photo, "JPEG", 90);
        f->photos.append(photo);
    }
    // One composition with a photo in each hole, kept as a file.
    const pj::BatchTemplate tmpl = pj::LoadBatchTemplate(f->templatePath);
    pj::Bitmap canvas;
    pj::CompositionState state;
    pj::BuildBatchComposition(tmpl, f->photos.mid(0, 3), state, canvas, nullptr);
    f->composition = d.filePath(QStringLiteral("three.pjc"));
    pj::WriteCompositionFile(state, pj::BatchCaptions(QStringLiteral("Greetings from the bench")), f->composition);
    return f;
}

Files& files()
{
    static std::unique_ptr<Files> f = makeFiles();
    return *f;
}

// The render: the composition already read, rendered full size and encoded.
struct RenderCases {
    RenderCases() : read(pj::ReadCompositionFile(files().composition, pj::kBatchCanvasSize))
    {
        if (!read.ok)
            return;
        // The picture the render writes, for the bare encode.
        const pj::Bitmap picture = pj::RenderFullSize(*read.composition.state, read.composition.captions);
        bare = picture.image();
        bare.reinterpretAsFormat(QImage::Format_RGB32);
    }

    bool render() const
    {
        return read.ok
               && pj::SaveComposition(*read.composition.state, read.composition.captions,
                                      files().dir.filePath(QStringLiteral("render-only.jpg")), 1, 90)
                      .ok();
    }

    bool encode() const
    {
        return !bare.isNull()
               && pj::imaging::encodeToFile(bare, files().dir.filePath(QStringLiteral("bare.jpg")),
                                            QStringLiteral("image/jpeg"), 90)
                      == pj::imaging::Status::Ok;
    }

    // The whole run of picjester-render on the composition file.
    static bool toolRun()
    {
        Files& f = files();
        pj::CompositionReadResult r =
            pj::ReadCompositionFile(f.composition, pj::kBatchCanvasSize, pj::CanvasDrawing::Skip);
        return r.ok
               && pj::SaveComposition(*r.composition.state, r.composition.captions,
                                      f.dir.filePath(QStringLiteral("render.jpg")), 1, 90)
                      .ok();
    }

    pj::CompositionReadResult read;
    QImage bare;
};

// The 20 photos, one output each, on `threads` threads.
bool runBatch(int threads)
{
    Files& f = files();
    const QString outDir = f.dir.filePath(QStringLiteral("batch%1").arg(threads));
    QDir().mkpath(outDir);
    std::vector<pj::BatchJob> jobs;
    for (const QString& photo : f.photos)
        jobs.push_back({{photo}, QDir(outDir).filePath(QFileInfo(photo).completeBaseName() + QStringLiteral(".jpg"))});
    return pj::RunBatch(pj::LoadBatchTemplate(f.templatePath, QString(), pj::BatchMasks::ForRenderingOnly), jobs,
                        QString(), 1, 90, threads, {})
           == 0;
}

// The render and the bare encode are timed in the process's CPU (Qt scales
// and converts large pictures partly on its thread pool); the whole run
// reads the masks on threads of their own, so it is compared in wall time.
const bool gRenderRounds = [] {
    using pj::bench::Clock;
    pj::bench::RegisterRounds(
        "Render+ToolRun+RenderJpegEncode rounds",
        [] {
            auto c = std::make_shared<RenderCases>();
            return std::vector<pj::bench::Case>{{"JpegEncode", [c] { return c->encode(); }},
                                                {"Render", [c] { return c->render(); }},
                                                {"ToolRun", [] { return RenderCases::toolRun(); }}};
        },
        {{"Render/JpegEncode", 1, 0, Clock::ProcessCpu}, {"ToolRun/JpegEncode", 2, 0, Clock::Wall}});
    return true;
}();

// What the second thread gains: wall time, one thread against two, in turn.
void BM_RenderBatch(benchmark::State& st)
{
    for (auto _ : st) {
        const pj::bench::RoundTimes times =
            pj::bench::RunRounds({{"Batch1", [] { return runBatch(1); }}, {"Batch2", [] { return runBatch(2); }}}, 5);
        if (!times.ok) {
            st.SkipWithError("a photo of the batch failed");
            return;
        }
        const pj::bench::Ratio r = pj::bench::RoundRatio(times, 0, 1, pj::bench::Clock::Wall);
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        char note[128];
        std::snprintf(note, sizeof note, "(20 photos: %.1f s on one thread, %.1f s on two)", median(times.wall[0]),
                      median(times.wall[1]));
        pj::bench::AddRatio("Batch1/Batch2", r, pj::bench::Clock::Wall, note);
    }
}

BENCHMARK(BM_RenderBatch)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
