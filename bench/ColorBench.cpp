// The cost of colour management on a 24-megapixel (6000 x 4000) camera
// photo: its decode without a profile, the same photo in Adobe RGB with its
// profile (decode and conversion to sRGB), the conversion alone, and the
// quarter-size reduced decode of the tagged photo (converted after the
// reduction, so a sixteenth of the pixels).

#include "imaging/ColorManagement.h"
#include "imaging/Imaging.h"

#include "BenchPictures.h"

#include <benchmark/benchmark.h>

#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using pj::imaging::Bitmap;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage cameraLike()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor(200, 60, 40));
    g.setColorAt(0.5, QColor(40, 170, 60));
    g.setColorAt(1, QColor(50, 80, 200));
    p.fillRect(img.rect(), g);
    p.end();
    pj::bench::AddSensorNoise(img, 777u);  // so that it encodes like a photo
    return img;
}

struct Files {
    QTemporaryDir dir;
    QString plain, adobe;
    QImage pixels;
    Files()
    {
        pixels = cameraLike();
        plain = dir.filePath(QStringLiteral("plain.jpg"));
        adobe = dir.filePath(QStringLiteral("adobe.jpg"));
        QImageWriter(plain, "jpg").write(pixels);
        QImage tagged = pixels;
        tagged.setColorSpace(QColorSpace::AdobeRgb);
        QImageWriter(adobe, "jpg").write(tagged);
    }
};

Files& files()
{
    static Files f;
    return f;
}

void BM_DecodeWithoutProfile(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Bitmap::decodeFile(files().plain));
}
BENCHMARK(BM_DecodeWithoutProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAdobeRgbToSrgb(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Bitmap::decodeFile(files().adobe));
}
BENCHMARK(BM_DecodeAdobeRgbToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertAdobeRgbToSrgb(benchmark::State& state)
{
    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    for (auto _ : state) {
        state.PauseTiming();
        QImage copy = files().pixels.copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pj::imaging::ConvertProfileToSrgb(copy, icc));
    }
}
BENCHMARK(BM_ConvertAdobeRgbToSrgb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAdobeRgbQuarterSize(benchmark::State& state)
{
    int used = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Bitmap::decodeFileReduced(files().adobe, 4, &used));
}
BENCHMARK(BM_DecodeAdobeRgbQuarterSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
