// Saving through the encoder table: exact MIME types, JPEG quality, GIF
// palettes, round trips and failed saves.

#include "imaging/Encoders.h"
#include "imaging/Imaging.h"
#include "imaging/ReducedDecode.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cmath>

using namespace pj::imaging;
using pj::test::imagesNear;
using pj::test::pixelNear;

namespace {

// Six flat colours in bands: at most 256 colours, so a GIF must keep them
// exactly. Colours with low bits set catch palettes that drop precision.
QImage sixColours(int w, int h)
{
    static const QRgb colours[6] = {qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(255, 0, 0),
                                    qRgb(13, 171, 99),   qRgb(250, 7, 250), qRgb(127, 129, 131)};
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colours[(x / 7 + y / 5) % 6]);
    return img;
}

// Smooth colour everywhere: far more than 256 colours.
QImage photoLike(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         qRgb(255 * x / (w - 1), 255 * y / (h - 1),
                              int(127.5 + 127.5 * std::sin(x * 0.11) * std::cos(y * 0.07))));
    return img;
}

// Random noise compresses badly, which makes the JPEG quality visible.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 s = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            img.setPixel(x, y, s | 0xFF000000u);
        }
    return img;
}

class EncoderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

QImage readBack(const QString& file)
{
    QImageReader reader(file);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(EncoderTable, HasExactlyTheFiveTypes)
{
    const std::vector<QString> expected = {"image/jpeg", "image/bmp", "image/png", "image/tiff", "image/gif"};
    EXPECT_EQ(encoderMimeTypes(), expected);
    for (const QString& mime : expected)
        EXPECT_TRUE(hasEncoder(mime)) << mime.toStdString();
}

// --- round trips ------------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    const char* mime;
    const char* fileName;
    const char* readAs;  // Qt's name of the format the file must hold
    int tolerance;
};

class RoundTrip : public EncoderTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, WritesThatFormatAndReadsBackTheSamePicture)
{
    const RoundTripCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    Bitmap picture(sixColours(70, 45));
    const QString file = path(QString::fromLatin1(c.fileName));
    ASSERT_TRUE(picture.save(file, QString::fromLatin1(c.mime), 95)) << statusText(picture.status()).toStdString();
    EXPECT_EQ(picture.status(), Status::Ok);

    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray(c.readAs));
    Bitmap back = Bitmap::decodeFile(file);
    ASSERT_FALSE(back.isNull()) << statusText(back.status()).toStdString();
    EXPECT_EQ(back.size(), QSize(70, 45));
    if (c.tolerance == 0) {
        EXPECT_TRUE(imagesNear(back.image(), picture.image()));
    } else {
        // A lossy codec smears the band edges; the middle of each band holds.
        const QImage got = back.image().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(pixelNear(got, 3, 2, picture.image().pixel(3, 2), c.tolerance));
        EXPECT_TRUE(pixelNear(got, 24, 22, picture.image().pixel(24, 22), c.tolerance));
        EXPECT_TRUE(pixelNear(got, 59, 42, picture.image().pixel(59, 42), c.tolerance));
    }
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.fileName)});
}

INSTANTIATE_TEST_SUITE_P(Types, RoundTrip,
                         ::testing::Values(RoundTripCase{"jpeg", "image/jpeg", "out.jpg", "jpeg", 40},
                                           RoundTripCase{"bmp", "image/bmp", "out.bmp", "bmp", 0},
                                           RoundTripCase{"png", "image/png", "out.png", "png", 0},
                                           RoundTripCase{"tiff", "image/tiff", "out.tif", "tiff", 0},
                                           RoundTripCase{"gif", "image/gif", "out.gif", "gif", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncoderTest, PngKeepsHalfTransparentPixelsUnpremultiplied)
{
    QImage img(4, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(200, 100, 50, 128));
    img.setPixel(1, 0, qRgba(255, 255, 255, 1));
    img.setPixel(2, 0, qRgba(0, 0, 0, 0));
    img.setPixel(3, 0, qRgba(17, 34, 51, 255));
    Bitmap b(img);
    ASSERT_TRUE(b.save(path("alpha.png"), QStringLiteral("image/png")));
    EXPECT_TRUE(imagesNear(readBack(path("alpha.png")), img));
}

// --- JPEG quality --------------------------------------------------------------------

TEST_F(EncoderTest, JpegQualityChangesTheFile)
{
    Bitmap b(noise(160, 120));
    ASSERT_TRUE(b.save(path("q1.jpg"), QStringLiteral("image/jpeg"), 1));
    ASSERT_TRUE(b.save(path("q100.jpg"), QStringLiteral("image/jpeg"), 100));
    const qint64 low = QFileInfo(path("q1.jpg")).size();
    const qint64 high = QFileInfo(path("q100.jpg")).size();
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 3 * low) << "quality 1: " << low << " bytes, quality 100: " << high << " bytes";

    // Out-of-range qualities are held to 1..100, not refused.
    ASSERT_TRUE(b.save(path("q0.jpg"), QStringLiteral("image/jpeg"), 0));
    ASSERT_TRUE(b.save(path("q500.jpg"), QStringLiteral("image/jpeg"), 500));
    EXPECT_EQ(QFileInfo(path("q0.jpg")).size(), low);
    EXPECT_EQ(QFileInfo(path("q500.jpg")).size(), high);
}

TEST_F(EncoderTest, JpegReadsBackCloseToThePicture)
{
    const QImage img = photoLike(120, 90);
    Bitmap b(img);
    ASSERT_TRUE(b.save(path("photo.jpg"), QStringLiteral("image/jpeg"), 95));
    const QImage back = readBack(path("photo.jpg"));
    ASSERT_EQ(back.size(), img.size());
    EXPECT_TRUE(imagesNear(back, img, 16));
}

// --- GIF -----------------------------------------------------------------------------

namespace {
struct ColourError {
    double mean = 0;
    int worst = 0;
};

ColourError colourError(const QImage& got, const QImage& want)
{
    ColourError e;
    double total = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                total += std::abs(d);
                e.worst = std::max(e.worst, std::abs(d));
            }
        }
    e.mean = total / (3.0 * want.width() * want.height());
    return e;
}
}  // namespace

TEST_F(EncoderTest, GifOfManyColoursStaysWithinAPaletteTolerance)
{
    // Colours spread through the whole cube: 256 entries cannot be close to
    // all of them, but every pixel must get a near one.
    const QImage img = photoLike(200, 150);
    Bitmap b(img);
    ASSERT_TRUE(b.save(path("many.gif"), QStringLiteral("image/gif")));
    const QImage back = readBack(path("many.gif"));
    ASSERT_EQ(back.size(), img.size());
    const ColourError e = colourError(back, img);
    EXPECT_LT(e.mean, 11.0);
    EXPECT_LE(e.worst, 64);
}

TEST_F(EncoderTest, GifOfTwoRampsIsCloseEverywhere)
{
    // A grey ramp over a red ramp: 511 colours along two lines, which a
    // 256-entry palette follows within a few levels.
    QImage img(256, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 256; ++x)
            img.setPixel(x, y, y < 20 ? qRgb(x, x, x) : qRgb(x, 0, 0));
    Bitmap b(img);
    ASSERT_TRUE(b.save(path("ramps.gif"), QStringLiteral("image/gif")));
    const QImage back = readBack(path("ramps.gif"));
    ASSERT_EQ(back.size(), img.size());
    const ColourError e = colourError(back, img);
    // Black sits in both ramps, so its palette entry is shared: 6 there.
    EXPECT_LE(e.mean, 1.8) << "worst " << e.worst;
    EXPECT_LE(e.worst, 6) << "mean " << e.mean;
}

TEST_F(EncoderTest, GifKeepsWhiteWhite)
{
    // Quantising on 5 bits per channel would give back 248, 248, 248.
    QImage img = photoLike(64, 64);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    Bitmap b(img);
    ASSERT_TRUE(b.save(path("white.gif"), QStringLiteral("image/gif")));
    const QImage back = readBack(path("white.gif"));
    EXPECT_TRUE(pixelNear(back, 30, 5, qRgb(255, 255, 255), 2));
}

TEST_F(EncoderTest, GifOfATransparentPictureIsStillWritten)
{
    Bitmap b = Bitmap::createArgb(16, 16);
    ASSERT_TRUE(b.save(path("clear.gif"), QStringLiteral("image/gif")));
    EXPECT_EQ(readBack(path("clear.gif")).size(), QSize(16, 16));
}

// --- refusals and failures -----------------------------------------------------------

class UnknownType : public EncoderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownType, IsRefusedAndWritesNothing)
{
    Bitmap b(sixColours(10, 10));
    const QString file = path("refused.jpg");
    EXPECT_FALSE(b.save(file, QString::fromLatin1(GetParam())));
    EXPECT_EQ(b.status(), Status::UnknownEncoder);
    EXPECT_FALSE(hasEncoder(QString::fromLatin1(GetParam())));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mimes, UnknownType,
                         ::testing::Values("image/JPEG", "image/jpg", "IMAGE/PNG", "image/gif ", "jpeg", "", "image/webp"));

TEST_F(EncoderTest, SaveIntoAMissingFolderFailsAndLeavesNothing)
{
    Bitmap b(sixColours(10, 10));
    const QString file = path("no/such/folder/out.png");
    EXPECT_FALSE(b.save(file, QStringLiteral("image/png")));
    EXPECT_EQ(b.status(), Status::WriteFailed);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(path("no")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(EncoderTest, FailedSaveLeavesThePreviousFileUntouched)
{
    const QString file = path("keep.gif");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous contents");
    }
    // GIF cannot hold a picture wider than 65535 pixels.
    Bitmap wide = Bitmap::createArgb(70000, 1);
    EXPECT_FALSE(wide.save(file, QStringLiteral("image/gif")));
    EXPECT_NE(wide.status(), Status::Ok);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.gif"});
}

TEST_F(EncoderTest, NullBitmapIsNotSaved)
{
    Bitmap null;
    EXPECT_FALSE(null.save(path("null.png"), QStringLiteral("image/png")));
    EXPECT_EQ(null.status(), Status::InvalidParameter);
    EXPECT_FALSE(QFileInfo::exists(path("null.png")));
}

namespace {

// Qt's JPEG writer with the save's settings: what the direct writer must give.
QByteArray qtJpeg(const QImage& image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

}  // namespace

// The JPEG written straight from 32-bit rows is byte for byte the file Qt's
// writer makes from the same picture tagged sRGB (every saved picture says
// it is sRGB): quality, coding, resolution and colour profile all as Qt's,
// without the whole-picture 24-bit copy.
TEST_F(EncoderTest, DirectJpegWritesWhatQtsWriterWrites)
{
    QImage withProfile = photoLike(97, 61).convertToFormat(QImage::Format_RGB32);
    withProfile.setColorSpace(QColorSpace::SRgb);
    QImage highDpi = noise(40, 33).convertToFormat(QImage::Format_RGB32);
    highDpi.setDotsPerMeterX(11811);  // 300 dpi
    highDpi.setDotsPerMeterY(5906);
    const struct {
        const char* name;
        QImage image;
        int quality;
    } cases[] = {
        {"rgb32 q90", photoLike(160, 120).convertToFormat(QImage::Format_RGB32), 90},
        {"argb32 q75 odd size", noise(33, 17), 75},
        {"lowest quality", photoLike(64, 64).convertToFormat(QImage::Format_RGB32), 1},
        {"highest quality", noise(48, 40).convertToFormat(QImage::Format_RGB32), 100},
        {"colour profile", withProfile, 85},
        {"resolution", highDpi, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer direct;
        direct.open(QIODevice::WriteOnly);
        ASSERT_TRUE(EncodeJpegDirect(c.image, direct, c.quality));
        QImage tagged = c.image;
        tagged.setColorSpace(QColorSpace::SRgb);
        EXPECT_EQ(direct.data(), qtJpeg(tagged, c.quality));
    }
    // What it does not take is left to Qt's writer, with nothing written.
    QImage described = photoLike(20, 20).convertToFormat(QImage::Format_RGB32);
    described.setText(QStringLiteral("Description"), QStringLiteral("kept by Qt's writer"));
    for (const QImage& other : {photoLike(20, 20).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                photoLike(20, 20).convertToFormat(QImage::Format_Grayscale8), described}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(EncodeJpegDirect(other, buffer, 90));
        EXPECT_TRUE(buffer.data().isEmpty());
    }
}

// A device that stops taking bytes fails the write instead of ending it early.
TEST_F(EncoderTest, DirectJpegReportsAFailedWrite)
{
    QFile readOnly(path(QStringLiteral("closed.jpg")));
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
    readOnly.close();
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(EncodeJpegDirect(noise(300, 300).convertToFormat(QImage::Format_RGB32), readOnly, 95));
}
