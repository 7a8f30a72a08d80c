#include "faces/FaceDetect.h"
#include "imaging/Imaging.h"

#include "SamplePhotos.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

using pj::DetectFace;
using pj::imaging::Bitmap;

// Where the astronaut's face is in skimage's 512 x 512 astronaut.png: the
// detector's box runs from the brows to the chin, about (179, 83) 88 x 88.
// The mission patch on her suit is a weak false detection the confidence
// floor must keep out.
const QRectF kAstronautFace(179, 83, 88, 88);

void expectNear(const QRectF& found, const QRectF& expected)
{
    const double tolerance = expected.height() * 0.2;
    EXPECT_NEAR(found.center().x(), expected.center().x(), tolerance) << "centre x";
    EXPECT_NEAR(found.center().y(), expected.center().y(), tolerance) << "centre y";
    EXPECT_NEAR(found.height(), expected.height(), expected.height() * 0.3) << "size";
}

TEST(FaceDetect, FindsTheAstronautsFaceAndNotTheBadgeOnHerSuit)
{
    PJ_REQUIRE_SAMPLE(path, "astronaut.png");
    const Bitmap photo = Bitmap::decodeFile(path);
    ASSERT_FALSE(photo.isNull());
    const QRectF face = DetectFace(photo.image());
    ASSERT_FALSE(face.isEmpty());
    expectNear(face, kAstronautFace);
}

// A camera-sized picture is searched on its reduced copy; the face comes
// back in the big picture's own pixels, also in a grey or palette one. A face
// of at least a tenth of the long side is found on the first copy; smaller
// ones, down to 1/30, by the finer pass.
TEST(FaceDetect, FaceInABigPhotoComesBackInItsPixels)
{
    PJ_REQUIRE_SAMPLE(path, "astronaut.png");
    const QImage astronaut(path);
    const struct {
        const char* name;
        QImage::Format format;
        QSize size;
        double scale;
        QPointF at;
    } cases[] = {
        {"colour 3000 x 2000", QImage::Format_RGB32, {3000, 2000}, 3.8, {1000, 20}},
        {"grey 2400 x 3200", QImage::Format_Grayscale8, {2400, 3200}, 4.4, {100, 900}},
        {"palette 1400 x 1100", QImage::Format_Indexed8, {1400, 1100}, 2.1, {300, 10}},
        // 100 of 3000 pixels (1/30), bottom right; 110 of 2600 (1/24), grey.
        {"colour 3000 x 2000, face 1/30", QImage::Format_RGB32, {3000, 2000}, 100.0 / 88, {2300, 1350}},
        {"grey 1800 x 2600, face 1/24", QImage::Format_Grayscale8, {1800, 2600}, 110.0 / 88, {40, 1500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage big(c.size, QImage::Format_RGB32);
        big.fill(QColor(128, 128, 128));
        {
            QPainter p(&big);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(c.at, QSizeF(astronaut.size()) * c.scale), astronaut);
        }
        big = big.convertToFormat(c.format);
        const QImage copy = pj::FaceSearchCopy(big);
        EXPECT_EQ(std::max(copy.width(), copy.height()), pj::kFaceSearchLongSide);
        const QRectF face = DetectFace(big);
        ASSERT_FALSE(face.isEmpty());
        expectNear(face, QRectF(c.at + kAstronautFace.topLeft() * c.scale, kAstronautFace.size() * c.scale));
    }
}

TEST(FaceDetect, PhotosWithoutAFaceGiveNone)
{
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    PJ_REQUIRE_SAMPLE(rocket, "rocket.jpg");
    EXPECT_TRUE(DetectFace(QImage(coffee)).isEmpty());
    EXPECT_TRUE(DetectFace(QImage(rocket)).isEmpty());
    QImage gradient(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    EXPECT_TRUE(DetectFace(gradient).isEmpty());
    // Large photos without a face go through the finer pass too, and still
    // give none.
    for (const QString& path : {coffee, rocket}) {
        const QImage photo(path);
        EXPECT_TRUE(DetectFace(photo.scaled(photo.size() * 5, Qt::KeepAspectRatio, Qt::SmoothTransformation)).isEmpty())
            << path.toStdString();
    }
    EXPECT_TRUE(DetectFace(QImage()).isEmpty());
    EXPECT_TRUE(DetectFace(QImage(1, 1, QImage::Format_RGB32)).isEmpty());
}

// A camera-like wall: a gradient from beige (skin-coloured, so colour alone
// would not rule it out) to blue-grey, with sensor noise.
QImage noisyWall(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    {
        QPainter p(&img);
        QLinearGradient wall(0, 0, size.width(), size.height());
        wall.setColorAt(0, QColor(180, 170, 150));
        wall.setColorAt(1, QColor(90, 100, 120));
        p.fillRect(img.rect(), wall);
    }
    quint32 state = 7u;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int((state >> 24) % 9) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// The finer pass looks only around places that can hold a face: on a plain
// wall the parts it searches hold the small face and are a small share of the
// photo, in colour and in black and white; a wall alone, or a photo no larger
// than the first copy, gets no finer pass; a picture busy all over is searched
// whole. The face is still found.
TEST(FaceDetect, FinerPassLooksOnlyWhereAFaceCanBe)
{
    PJ_REQUIRE_SAMPLE(path, "astronaut.png");
    const QImage astronaut(path);
    enum class Expect { FaceParts, None, Whole };
    const struct {
        const char* name;
        QSize size;
        bool withAstronaut;
        QImage::Format format;
        Expect expect;
    } cases[] = {
        {"1/30 face on a wall", {3000, 2000}, true, QImage::Format_RGB32, Expect::FaceParts},
        {"1/30 face on a wall, black and white", {3000, 2000}, true, QImage::Format_Grayscale8, Expect::FaceParts},
        {"1/30 face on a wall, portrait", {2000, 3000}, true, QImage::Format_RGB32, Expect::FaceParts},
        {"the wall alone", {3000, 2000}, false, QImage::Format_RGB32, Expect::None},
        {"the wall alone, black and white", {3000, 2000}, false, QImage::Format_Grayscale8, Expect::None},
        {"small photo", {800, 600}, true, QImage::Format_RGB32, Expect::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage photo = noisyWall(c.size);
        // The face 1/30 of the long side, a third of the way down, right of centre.
        const double scale = std::max(c.size.width(), c.size.height()) / 30.0 / kAstronautFace.height();
        const QPointF at(c.size.width() * 0.55, c.size.height() * 0.3);
        const QRectF face(at + kAstronautFace.topLeft() * scale, kAstronautFace.size() * scale);
        if (c.withAstronaut) {
            QPainter p(&photo);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(at, QSizeF(astronaut.size()) * scale), astronaut);
        }
        photo = photo.convertToFormat(c.format);
        const std::vector<QRect> parts = pj::FineSearchParts(photo);
        if (c.expect == Expect::None) {
            EXPECT_TRUE(parts.empty()) << parts.size() << " parts";
            if (!c.withAstronaut) {
                EXPECT_TRUE(DetectFace(photo).isEmpty());
            }
            continue;
        }
        ASSERT_FALSE(parts.empty());
        // Only around the portrait pasted onto the wall (its suit, flag and
        // face all show detail), never out on the wall.
        const double reach = std::max(c.size.width(), c.size.height()) / 10.0;
        const QRectF around =
            QRectF(at, QSizeF(astronaut.size()) * scale).adjusted(-reach, -reach, reach, reach);
        double area = 0;
        bool holdsFace = false;
        for (const QRect& r : parts) {
            area += double(r.width()) * r.height();
            holdsFace = holdsFace || QRectF(r).contains(face);
            EXPECT_TRUE(around.contains(QRectF(r)));
        }
        EXPECT_TRUE(holdsFace);
        EXPECT_LT(area, 0.25 * c.size.width() * c.size.height());
        const QRectF found = DetectFace(photo);
        ASSERT_FALSE(found.isEmpty());
        expectNear(found, face);
    }

    // Detail all over in grey: nothing to rule out, the whole photo.
    QImage busy(2400, 1600, QImage::Format_Grayscale8);
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.scanLine(y)[x] = uchar(((x / 5) % 2 + (y / 7) % 2) * 100);
    const std::vector<QRect> whole = pj::FineSearchParts(busy);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole.front(), busy.rect());
}

// The search copy is the mean of the pixels (or of a regular sample of them)
// each of its pixels covers: a picture of two flat halves stays two flat
// halves, and a small photo is searched at its own size.
TEST(FaceDetect, SearchCopyAveragesAndNeverEnlarges)
{
    QImage halves(2400, 1200, QImage::Format_ARGB32);
    halves.fill(QColor(0, 0, 0));
    QPainter(&halves).fillRect(QRect(1200, 0, 1200, 1200), QColor(255, 255, 255));
    const QImage copy = pj::FaceSearchCopy(halves);
    ASSERT_EQ(copy.size(), QSize(800, 400));
    EXPECT_EQ(copy.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(copy.pixel(100, 200)), 0);
    EXPECT_EQ(qGray(copy.pixel(700, 200)), 255);
    EXPECT_EQ(pj::FaceSearchCopy(QImage(640, 480, QImage::Format_RGB32)).size(), QSize(640, 480));
}

// The orientation a camera writes into EXIF is applied by the decoder before
// the search: the face is found in the picture as it is drawn.
TEST(FaceDetect, ExifRotatedPhotoIsSearchedUpright)
{
    PJ_REQUIRE_SAMPLE(path, "astronaut.png");
    const QImage astronaut = QImage(path).copy(0, 0, 512, 400);  // not square, so a turn shows
    QTemporaryDir dir;
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const QString file = dir.filePath(QStringLiteral("turned%1.jpg").arg(orientation));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pj::test::exifRotatedJpeg(astronaut, orientation));
        out.close();
        QImageReader stored(file);
        stored.setAutoTransform(false);
        EXPECT_EQ(stored.size(), orientation == 3 ? astronaut.size() : astronaut.size().transposed());
        const Bitmap photo = Bitmap::decodeFile(file);
        ASSERT_EQ(photo.size(), astronaut.size());
        const QRectF face = DetectFace(photo.image());
        ASSERT_FALSE(face.isEmpty());
        expectNear(face, kAstronautFace);
    }
}

}  // namespace

namespace {

// The search riding on a reduced decode: the first pass and the first look run
// on the reduced picture; the finer decode is asked for once, and only when a
// small face may be somewhere; the faces come back in the reduced picture's
// pixels.
TEST(FaceDetect, SearchOnAReducedDecodeAsksForMorePixelsOnlyWhereNeeded)
{
    PJ_REQUIRE_SAMPLE(path, "astronaut.png");
    const QImage astronaut(path);
    const QSize full(6000, 4000);
    const struct {
        const char* name;
        double faceShare;  // of the long side; 0 for no face
        int finerCalls;
    } cases[] = {
        {"large face: the first pass decides", 1.0 / 6, 0},
        {"1/30 face: one finer decode", 1.0 / 30, 1},
        {"the wall alone: no finer decode", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage photo = noisyWall(full);
        QRectF face;
        if (c.faceShare > 0) {
            const double scale = full.width() * c.faceShare / kAstronautFace.height();
            const QPointF at(full.width() * 0.4, full.height() * 0.2);
            face = QRectF(at + kAstronautFace.topLeft() * scale, kAstronautFace.size() * scale);
            QPainter p(&photo);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(at, QSizeF(astronaut.size()) * scale), astronaut);
        }
        // What a 1/8 DCT decode gives: 750 x 500.
        const QImage coarse = photo.scaled(full / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int calls = 0;
        QSize asked;
        const std::vector<QRectF> faces = pj::DetectFacesOnDecode(coarse, full.width(), [&](QSize least) {
            ++calls;
            asked = least;
            return photo.scaled(full / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        });
        EXPECT_EQ(calls, c.finerCalls);
        if (calls > 0) {
            // Enough for the finer copy, no more than the next eighth.
            EXPECT_GE(std::max(asked.width(), asked.height()), pj::kFaceSearchFineLongSide);
            EXPECT_LE(std::max(asked.width(), asked.height()), full.width() / 2);
        }
        if (face.isEmpty()) {
            EXPECT_TRUE(faces.empty());
            continue;
        }
        ASSERT_FALSE(faces.empty());
        const QRectF inCoarse(face.x() / 8, face.y() / 8, face.width() / 8, face.height() / 8);
        expectNear(faces.front(), inCoarse);
    }
    // A finer decode that fails leaves the photo faceless, nothing worse.
    QImage photo = noisyWall(full);
    {
        const double scale = full.width() / 30.0 / kAstronautFace.height();
        QPainter p(&photo);
        p.drawImage(QRectF(QPointF(2400, 800), QSizeF(astronaut.size()) * scale), astronaut);
    }
    const QImage coarse = photo.scaled(full / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(pj::DetectFacesOnDecode(coarse, full.width(), [](QSize) { return QImage(); }).empty());
}

}  // namespace
