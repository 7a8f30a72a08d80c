// The face search of the "Smart fit" option on a 24-megapixel camera photo,
// against the full decode of the same JPEG that putting the photo into a hole
// does anyway. "ratio FaceDetect/FullDecode: 0.3" means the search adds 30 %
// to the wait for the decode. The search is timed as the worker runs it: the
// reduction of the decoded photo to its grey search copy plus the detector,
// built once beforehand as the window does at start-up. The decode and the
// searches are timed in turn over interleaved rounds.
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

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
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

bool fullDecode(const Photo& p)
{
    const Bitmap decoded = Bitmap::decodeFile(p.path);
    benchmark::DoNotOptimize(decoded.image().constBits());
    return !decoded.isNull();
}

// The search on the decoded photo: search copy plus detector. A face that is
// there and not found fails the case.
bool detect(const Photo& p, const Bitmap& decoded)
{
    const QRectF face = pj::DetectFace(decoded.image());
    benchmark::DoNotOptimize(face);
    if (p.hasFace && face.isEmpty()) {
        std::fprintf(stderr, "the face in %s was not found\n", qPrintable(p.path));
        return false;
    }
    return true;
}

// The full decode of the 24-megapixel JPEG as FitPhotoIntoHole does it, and
// the two searches, in turn. The search for a large face runs on the calling
// thread; the finer pass for a small one on two, so that one is compared in
// wall time.
const bool registered = [] {
    using pj::bench::Clock;
    pj::bench::RegisterRounds(
        "FaceFullDecode+FaceDetect+FaceDetectSmall rounds",
        [] {
            pj::WarmUpFaceDetector();
            auto large = std::make_shared<Bitmap>(Bitmap::decodeFile(photo().path));
            auto small = std::make_shared<Bitmap>(Bitmap::decodeFile(smallFacePhoto().path));
            return std::vector<pj::bench::Case>{
                {"FullDecode", [] { return fullDecode(photo()); }},
                {"FaceDetect", [large] { return detect(photo(), *large); }},
                {"FaceDetectSmall", [small] { return detect(smallFacePhoto(), *small); }}};
        },
        {{"FaceDetect/FullDecode", 1, 0, Clock::ThreadCpu}, {"FaceDetectSmall/FullDecode", 2, 0, Clock::Wall}});
    return true;
}();

}  // namespace
