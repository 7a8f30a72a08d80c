// The headless renderer: a batch of 20 photos into a 6000 x 4000 template
// with three holes on one thread and on two, and one composition with three
// photos against a bare JPEG q90 encode of the picture it writes: the render
// (full-size render and encode, the file already open) and the whole run of
// picjester-render (read the file, decode template, masks and photos, render,
// encode).
// "ratio Render/JpegEncode: 1.9" means the render costs 1.9 encodes;
// "ratio Batch1/Batch2" is how much the second core gains.

#include "caption/CaptionItem.h"
#include "document/BatchRender.h"
#include "document/CompositionFile.h"
#include "imaging/Encoders.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "output/SaveComposition.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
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

// A picture that encodes like a photo: gradients, shapes and sensor noise.
QImage photoLike(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor((seed * 53) % 256, (seed * 97 + 60) % 256, 200));
    g.setColorAt(1, QColor(30, (seed * 31) % 256, 40));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        p.setBrush(QColor((seed * 40 + 17 * i) % 256, (seed * 90 + 23 * i) % 256, (31 * i) % 256, 180));
        p.drawEllipse(QPointF(w * (0.09 * i + 0.05), h * (0.2 + 0.06 * (i % 7))), w / 14.0, h / 10.0);
    }
    p.end();
    quint32 r = 12345u + quint32(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            r = r * 1664525u + 1013904223u;
            const int n = int((r >> 24) & 7) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

QImage holeMask(QPointF centre, double rx, double ry)
{
    QImage m(kTemplateWidth, kTemplateHeight, QImage::Format_RGB888);
    m.fill(Qt::white);
    QPainter p(&m);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int rim = 24; rim >= 0; rim -= 4) {
        p.setBrush(QColor(rim * 10, rim * 10, rim * 10));
        p.drawEllipse(centre, rx + rim, ry + rim);
    }
    return m;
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
    photoLike(kTemplateWidth, kTemplateHeight, 1).save(f->templatePath, "JPEG", 92);
    const QString m1 = d.filePath(QStringLiteral("m1.png")), m2 = d.filePath(QStringLiteral("m2.png")),
                  m3 = d.filePath(QStringLiteral("m3.png"));
    holeMask(QPointF(1200, 1500), 700, 900).save(m1);
    holeMask(QPointF(3000, 2200), 800, 1000).save(m2);
    holeMask(QPointF(4800, 1600), 650, 850).save(m3);
    pj::PackMaskContainer(d.filePath(QStringLiteral("stage.pjt")), m1, m2, m3);
    // Phone-camera photos of 12 megapixels.
    for (int i = 0; i < kPhotoCount; ++i) {
        const QString photo = d.filePath(QStringLiteral("photo%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        photoLike(4000, 3000, i + 7).save(photo, "JPEG", 90);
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

double gRenderSeconds = 0, gToolSeconds = 0, gEncodeSeconds = 0, gBatch1 = 0, gBatch2 = 0;

void BM_Render(benchmark::State& st)
{
    Files& f = files();
    pj::CompositionReadResult read = pj::ReadCompositionFile(f.composition, pj::kBatchCanvasSize);
    if (!read.ok) {
        st.SkipWithError("the composition did not open");
        return;
    }
    const QString out = f.dir.filePath(QStringLiteral("render-only.jpg"));
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const pj::SaveResult saved =
            pj::SaveComposition(*read.composition.state, read.composition.captions, out, 1, 90);
        total += t.nsecsElapsed() / 1e9;
        if (!saved.ok())
            st.SkipWithError("the render failed");
    }
    gRenderSeconds = total / double(st.iterations());
}

void BM_RenderComposition(benchmark::State& st)
{
    Files& f = files();
    const QString out = f.dir.filePath(QStringLiteral("render.jpg"));
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        pj::CompositionReadResult read =
            pj::ReadCompositionFile(f.composition, pj::kBatchCanvasSize, pj::CanvasDrawing::Skip);
        if (!read.ok) {
            st.SkipWithError("the composition did not open");
            return;
        }
        const pj::SaveResult saved =
            pj::SaveComposition(*read.composition.state, read.composition.captions, out, 1, 90);
        total += t.nsecsElapsed() / 1e9;
        if (!saved.ok())
            st.SkipWithError("the render failed");
    }
    gToolSeconds = total / double(st.iterations());
}

void BM_RenderJpegEncode(benchmark::State& st)
{
    Files& f = files();
    // The picture the render writes, encoded bare.
    pj::CompositionReadResult read = pj::ReadCompositionFile(f.composition, pj::kBatchCanvasSize);
    const pj::Bitmap picture = pj::RenderFullSize(*read.composition.state, read.composition.captions);
    QImage opaque = picture.image();
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    const QString out = f.dir.filePath(QStringLiteral("bare.jpg"));
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        pj::imaging::encodeToFile(opaque, out, QStringLiteral("image/jpeg"), 90);
        total += t.nsecsElapsed() / 1e9;
    }
    gEncodeSeconds = total / double(st.iterations());
}

void BM_RenderBatch(benchmark::State& st)
{
    Files& f = files();
    const int threads = int(st.range(0));
    const QString outDir = f.dir.filePath(QStringLiteral("batch%1").arg(threads));
    QDir().mkpath(outDir);
    std::vector<pj::BatchJob> jobs;
    for (const QString& photo : f.photos)
        jobs.push_back({{photo}, QDir(outDir).filePath(QFileInfo(photo).completeBaseName() + QStringLiteral(".jpg"))});
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        const int failed = pj::RunBatch(pj::LoadBatchTemplate(f.templatePath, QString(), pj::BatchMasks::ForRenderingOnly), jobs, QString(), 1, 90, threads, {});
        total += t.nsecsElapsed() / 1e9;
        if (failed != 0)
            st.SkipWithError("a photo of the batch failed");
    }
    (threads == 1 ? gBatch1 : gBatch2) = total / double(st.iterations());
}

}  // namespace

BENCHMARK(BM_RenderJpegEncode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderComposition)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderBatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

struct RenderFigures {
    ~RenderFigures()
    {
        if (gEncodeSeconds > 0 && gRenderSeconds > 0)
            std::printf("ratio Render/JpegEncode: %.2f\n", gRenderSeconds / gEncodeSeconds);
        if (gEncodeSeconds > 0 && gToolSeconds > 0)
            std::printf("ratio ToolRun/JpegEncode: %.2f\n", gToolSeconds / gEncodeSeconds);
        if (gBatch1 > 0 && gBatch2 > 0)
            std::printf("ratio Batch1/Batch2: %.2f (20 photos: %.1f s on one thread, %.1f s on two)\n",
                        gBatch1 / gBatch2, gBatch1, gBatch2);
    }
};
static RenderFigures gRenderFigures;
