// The face search of the "Smart fit" option on a 24-megapixel camera photo,
// against the full decode of the same JPEG that putting the photo into a hole
// does anyway. "ratio FaceDetect/FullDecode: 0.3" means the search adds 30 %
// to the wait for the decode. The search is timed as the worker runs it: the
// reduction of the decoded photo to its grey search copy plus the detector,
// built once beforehand as the window does at start-up.
//
// The photo is skimage's astronaut (python3-skimage), her head and shoulders
// enlarged into a 6000 x 4000 picture with sensor noise, so that a face is
// really found; without the package the same picture is made without her.
//
// "ratio FaceDetectSmall/FullDecode" is the same for a 6000 x 4000 photo
// whose only face is 1/30 of its long side (200 pixels), off to the left:
// the first search finds nothing there, so the finer pass runs too. This is
// the longest a search takes; a photo without any face costs the same.

#include "faces/FaceDetect.h"
#include "imaging/Imaging.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using pj::imaging::Bitmap;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
const char* const kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

struct Photo {
    QTemporaryDir dir;
    QString path;
    bool hasFace = false;

    explicit Photo(bool smallFace = false)
    {
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        {
            QPainter p(&img);
            QLinearGradient wall(0, 0, kWidth, kHeight);
            wall.setColorAt(0, QColor(180, 170, 150));
            wall.setColorAt(1, QColor(90, 100, 120));
            p.fillRect(img.rect(), wall);
            const QImage astronaut(QString::fromLatin1(kAstronaut));
            if (!astronaut.isNull() && smallFace) {
                // The whole portrait, scaled so that her face is 1/30 of the
                // long side, at the left a third of the way down.
                const QRectF face = pj::DetectFace(astronaut);
                if (!face.isEmpty()) {
                    const double k = kWidth / 30.0 / face.height();
                    p.setRenderHint(QPainter::SmoothPixmapTransform);
                    p.drawImage(QRectF(600, 1300, astronaut.width() * k, astronaut.height() * k), astronaut);
                    hasFace = true;
                }
            } else if (!astronaut.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // Her head and shoulders, so that the face is a good share of the picture.
                p.drawImage(QRectF(1800, 100, 3800, 3800), astronaut, QRectF(100, 0, 312, 312));
                hasFace = true;
            }
        }
        quint32 state = 2024u;
        for (int y = 0; y < kHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                const int n = int((state >> 24) % 9) - 4;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                               std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        path = dir.filePath(QStringLiteral("camera.jpg"));
        if (!img.save(path, "JPEG", 90))
            path.clear();
    }
};

Photo& photo()
{
    static Photo p;
    return p;
}

Photo& smallFacePhoto()
{
    static Photo p(true);
    return p;
}

struct Timings {
    std::map<std::string, std::vector<double>> seconds;

    double median(const std::string& name) const
    {
        const auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    ~Timings()
    {
        const double detect = median("FaceDetect");
        const double decode = median("FaceFullDecode");
        if (detect > 0 && decode > 0)
            std::printf("ratio FaceDetect/FullDecode: %.2f\n", detect / decode);
        const double small = median("FaceDetectSmall");
        if (small > 0 && decode > 0)
            std::printf("ratio FaceDetectSmall/FullDecode: %.2f\n", small / decode);
        std::fflush(stdout);
    }
};

Timings& timings()
{
    static Timings t;
    return t;
}

const bool registered = [] {
    // The full decode of the 24-megapixel JPEG, as FitPhotoIntoHole does it.
    benchmark::RegisterBenchmark("FaceFullDecode", [](benchmark::State& st) {
        const Photo& p = photo();
        for (auto _ : st) {
            QElapsedTimer clock;
            clock.start();
            const Bitmap decoded = Bitmap::decodeFile(p.path);
            if (decoded.isNull()) {
                st.SkipWithError("the photo did not decode");
                return;
            }
            benchmark::DoNotOptimize(decoded.image().constBits());
            timings().seconds["FaceFullDecode"].push_back(double(clock.nsecsElapsed()) * 1e-9);
        }
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    // The search on the decoded photo: search copy plus detector.
    benchmark::RegisterBenchmark("FaceDetect", [](benchmark::State& st) {
        const Photo& p = photo();
        const Bitmap decoded = Bitmap::decodeFile(p.path);
        pj::WarmUpFaceDetector();
        (void)pj::DetectFace(QImage(64, 64, QImage::Format_RGB32));  // this thread's own copy
        for (auto _ : st) {
            QElapsedTimer clock;
            clock.start();
            const QRectF face = pj::DetectFace(decoded.image());
            timings().seconds["FaceDetect"].push_back(double(clock.nsecsElapsed()) * 1e-9);
            if (p.hasFace && face.isEmpty()) {
                st.SkipWithError("the astronaut's face was not found");
                return;
            }
            benchmark::DoNotOptimize(face);
        }
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    // The same on the photo whose only face is 1/30 of its long side.
    benchmark::RegisterBenchmark("FaceDetectSmall", [](benchmark::State& st) {
        const Photo& p = smallFacePhoto();
        const Bitmap decoded = Bitmap::decodeFile(p.path);
        pj::WarmUpFaceDetector();
        (void)pj::DetectFace(QImage(64, 64, QImage::Format_RGB32));
        for (auto _ : st) {
            QElapsedTimer clock;
            clock.start();
            const QRectF face = pj::DetectFace(decoded.image());
            timings().seconds["FaceDetectSmall"].push_back(double(clock.nsecsElapsed()) * 1e-9);
            if (p.hasFace && face.isEmpty()) {
                st.SkipWithError("the small face was not found");
                return;
            }
            benchmark::DoNotOptimize(face);
        }
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    return true;
}();

}  // namespace
