// The decode budget: what a few kilobytes may cost. Each class of file here
// once cost gigabytes or minutes while decoding as a success.

#include "imaging/DecodeBudget.h"
#include "imaging/Imaging.h"
#include "imaging/ReducedDecode.h"
#include "support/BudgetPictures.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace pj::imaging;
using namespace pj::testing;

namespace {

class DecodeBudgetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void TearDown() override { SetDecodeBudget(DecodeBudget()); }
};

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Compressed text is inflated only within the metadata bytes; what lies
// beyond is left out unread, while the picture decodes as it is.
TEST_F(DecodeBudgetTest, TextChunksBeyondTheMetadataBoundAreLeftOutAndThePictureStillDecodes)
{
    struct Case {
        const char* type;
        int chunks;
        int inflated;
        bool kept;
    };
    for (const Case& c : {Case{"zTXt", 3, 2 * 1024 * 1024, false}, Case{"iTXt", 3, 2 * 1024 * 1024, false},
                          Case{"tEXt", 1, 2 * 1024 * 1024, false}, Case{"zTXt", 2, 1000, true},
                          Case{"iTXt", 2, 1000, true}, Case{"tEXt", 2, 1000, true}}) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.inflated));
        const QByteArray bytes = PngWithText(QSize(64, 48), c.chunks, c.inflated, c.type);
        const QString file = write(QStringLiteral("text.png"), bytes);

        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        PictureHeader header;
        ASSERT_EQ(InspectPicture(buffer, DecodeBudget(), &header), Status::Ok);
        EXPECT_EQ(header.keep.empty(), c.kept);

        for (const Bitmap& b : {Bitmap::decodeFile(file), Bitmap::decodeBytes(bytes, "png"),
                                Bitmap::decodeFileScaled(file, 32, 24)}) {
            ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
            EXPECT_EQ(qGray(b.image().pixel(10, 10)), 0x80);
        }
        const QImage full = Bitmap::decodeFile(file).image();
        EXPECT_EQ(full.size(), QSize(64, 48));
        EXPECT_EQ(full.text(QStringLiteral("Comment0")).size(), c.kept ? c.inflated : 0);
    }
}

TEST_F(DecodeBudgetTest, ManyBombChunksCostNoMoreThanOne)
{
    // 200 chunks each inflating to 4 MB: 800 MB of text in 800 KB. The
    // first spends the metadata budget; none is kept.
    const QByteArray bytes = PngWithText(QSize(16, 16), 200, 4 * 1024 * 1024);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PictureHeader header;
    ASSERT_EQ(InspectPicture(buffer, DecodeBudget(), &header), Status::Ok);
    ASSERT_EQ(header.keep.size(), 2u) << "the signature and header, then the pixels and the end";
    EXPECT_EQ(header.keep[0], std::make_pair(qint64(0), qint64(8 + 25)));
    const Bitmap b = Bitmap::decodeBytes(bytes, "png");
    ASSERT_FALSE(b.isNull());
    EXPECT_TRUE(b.image().textKeys().isEmpty());
}

// Photos and templates are known by their content, from an allow-list; a
// container refused by it still says "too large" when what it holds claims
// more than any decode may have.
TEST_F(DecodeBudgetTest, FormatsAreAllowedByContentAndContainersBySizeOfWhatIsInside)
{
    const QImage small = gradient(QSize(16, 16));
    struct Case {
        const char* name;
        QByteArray bytes;
        Status status;
        QSize oversized;
    };
    const QSize huge(13000, 13000);
    const Case cases[] = {
        {"ico-with-huge-png.ico", IcoHolding(PngClaiming(huge)), Status::TooLarge, huge},
        {"ico-with-huge-png.png", IcoHolding(PngClaiming(huge)), Status::TooLarge, huge},
        {"ico-with-small-png.ico", IcoHolding(encoded(small, "png")), Status::UnknownImageFormat, QSize()},
        {"icon.ico", encoded(small, "ico"), Status::UnknownImageFormat, QSize()},
        {"huge.mng", MngClaiming(huge), Status::TooLarge, huge},
        {"huge-mng.jpg", MngClaiming(huge), Status::TooLarge, huge},
        {"small.mng", MngClaiming(QSize(20, 20)), Status::UnknownImageFormat, QSize()},
        {"small.wbmp", encoded(small, "wbmp"), Status::UnknownImageFormat, QSize()},
        {"small.ppm", encoded(small, "ppm"), Status::UnknownImageFormat, QSize()},
        {"drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>",
         Status::UnknownImageFormat, QSize()},
        // allowed, whatever the name says
        {"png-named.jpg", encoded(small, "png"), Status::Ok, QSize()},
        {"jpeg-named.bmp", encoded(small, "jpeg"), Status::Ok, QSize()},
        {"bmp-named.gif", encoded(small, "bmp"), Status::Ok, QSize()},
        {"tiff-named.png", encoded(small, "tiff"), Status::Ok, QSize()},
        {"webp-named.png", encoded(small, "webp"), Status::Ok, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        const Bitmap full = Bitmap::decodeFile(file);
        EXPECT_EQ(full.status(), c.status) << statusText(full.status()).toStdString();
        EXPECT_EQ(full.isNull(), c.status != Status::Ok);
        EXPECT_EQ(Bitmap::decodeFileScaled(file, 8, 8).status(), c.status);
        EXPECT_EQ(oversizedPictureSize(file), c.oversized);
        EXPECT_EQ(Bitmap::probeSize(file).isValid(), c.status == Status::Ok);
    }
}

// libjpeg goes over the whole picture's coefficients once a scan: 569 scans
// of a 10 000 x 10 000 picture were 80 seconds. The scans are counted from
// the markers before anything is decoded.
TEST_F(DecodeBudgetTest, AJpegOfHundredsOfScansIsRefusedAndAProgressiveOneDecodes)
{
    const QImage picture = gradient(QSize(96, 64));
    struct Case {
        JpegScans scans;
        Status status;
    };
    for (const Case& c : {Case{JpegScans::One, Status::Ok}, Case{JpegScans::Progressive, Status::Ok},
                          Case{JpegScans::Hundreds, Status::TooSlow}}) {
        SCOPED_TRACE(int(c.scans));
        const QByteArray bytes = JpegWithScans(picture, c.scans);
        const QString file = write(QStringLiteral("scans.jpg"), bytes);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        PictureHeader header;
        EXPECT_EQ(InspectPicture(buffer, DecodeBudget(), &header), c.status);
        EXPECT_EQ(header.scans > 256, c.status == Status::TooSlow) << header.scans;
        int used = 0;
        for (const Bitmap& b : {Bitmap::decodeFile(file), Bitmap::decodeFileScaled(file, 48, 32),
                                Bitmap::decodeFileReduced(file, 2, &used), Bitmap::decodeFileAtLeast(file, QSize(40, 30))}) {
            EXPECT_EQ(b.status(), c.status) << statusText(b.status()).toStdString();
            if (c.status == Status::Ok) {
                ASSERT_FALSE(b.isNull());
                const QRgb centre = b.image().pixel(b.width() / 3, b.height() / 3);
                const QRgb want = picture.pixel(picture.width() / 3, picture.height() / 3);
                EXPECT_NEAR(qRed(centre), qRed(want), 24);
                EXPECT_NEAR(qGreen(centre), qGreen(want), 24);
            }
        }
    }
    // The same bound holds while decoding, for a file read by libjpeg alone.
    const QByteArray many = JpegWithScans(picture, JpegScans::Hundreds);
    QBuffer buffer;
    buffer.setData(many);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(DecodeJpegDirectEighths(buffer, 8, 0).isNull()) << "decodes without a bound";
    EXPECT_TRUE(DecodeJpegDirectEighths(buffer, 8, 256).isNull());
}

// A decode that runs over its time is refused, in every reader, even where
// the reader would have handed back what it had (the JPEG reader fills the
// rest with grey).
TEST_F(DecodeBudgetTest, ADecodeThatRunsOverItsTimeIsRefused)
{
    const QImage picture = gradient(QSize(1600, 1200));
    for (const char* format : {"png", "jpeg", "bmp", "tiff", "webp"}) {
        SCOPED_TRACE(format);
        const QString file = write(QStringLiteral("slow.") + QString::fromLatin1(format), encoded(picture, format));
        SetDecodeBudget(DecodeBudget());
        ASSERT_FALSE(Bitmap::decodeFile(file).isNull());
        DecodeBudget none;
        none.maxMilliseconds = 0;
        SetDecodeBudget(none);
        const Bitmap b = Bitmap::decodeFile(file);
        // WebP is read whole before libwebp decodes it: the clock stops it
        // only while it reads.
        if (QByteArray(format) == "webp")
            continue;
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(b.status(), Status::TooSlow) << statusText(b.status()).toStdString();
    }
}

// 16 bits a channel are decoded straight to 8: half the memory of Qt's
// 64-bit pixels, for the same picture.
TEST_F(DecodeBudgetTest, SixteenBitPngsDecodeAtEightBitsAChannel)
{
    const QByteArray bytes = Png16(QSize(300, 200));
    const QString file = write(QStringLiteral("deep.png"), bytes);
    const QImage reference = QImage::fromData(bytes, "png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    struct Case {
        const char* how;
        Bitmap bitmap;
    };
    const Case cases[] = {{"file", Bitmap::decodeFile(file)},
                          {"bytes", Bitmap::decodeBytes(bytes, "png")},
                          {"scaled", Bitmap::decodeFileScaled(file, 150, 100)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_FALSE(c.bitmap.isNull()) << statusText(c.bitmap.status()).toStdString();
        EXPECT_EQ(c.bitmap.image().format(), QImage::Format_ARGB32);
        EXPECT_EQ(c.bitmap.image().depth(), 32);
        const int f = reference.width() / c.bitmap.width();
        for (const QPoint at : {QPoint(10, 10), QPoint(200, 150), QPoint(290, 20)}) {
            const QRgb got = c.bitmap.image().pixel(at / f);
            const QRgb want = reference.pixel(at);
            EXPECT_NEAR(qRed(got), qRed(want), 3);
            EXPECT_NEAR(qGreen(got), qGreen(want), 3);
            EXPECT_NEAR(qAlpha(got), qAlpha(want), 2);
        }
    }
}

// The memory a decode takes is judged from the header: a GIF's logical
// screen is the picture the reader allocates, whatever its frames hold.
TEST_F(DecodeBudgetTest, MemoryIsJudgedFromTheHeaderBeforeDecoding)
{
    const QString gif = write(QStringLiteral("screen.gif"), GifWithScreen(QSize(1700, 1700)));
    const Bitmap within = Bitmap::decodeFile(gif);
    ASSERT_FALSE(within.isNull()) << statusText(within.status()).toStdString();
    EXPECT_EQ(within.size(), QSize(1700, 1700));

    DecodeBudget small;
    small.maxDecodeBytes = 8 * 1024 * 1024;
    SetDecodeBudget(small);
    EXPECT_EQ(QImageReader::allocationLimit(), 8);
    for (const QByteArray& bytes : {GifWithScreen(QSize(1700, 1700)), encoded(gradient(QSize(1600, 1600)), "png"),
                                    JpegWithScans(gradient(QSize(1600, 1600)), JpegScans::One)}) {
        const QString file = write(QStringLiteral("big"), bytes);
        EXPECT_EQ(Bitmap::decodeFile(file).status(), Status::TooLarge);
    }
    // A progressive JPEG also holds every coefficient while it decodes.
    const QImage square = gradient(QSize(1200, 1200));
    small.maxDecodeBytes = 1200LL * 1200 * 4 + 256 * 1024;
    SetDecodeBudget(small);
    EXPECT_EQ(Bitmap::decodeFile(write(QStringLiteral("p.jpg"), JpegWithScans(square, JpegScans::Progressive))).status(),
              Status::TooLarge);
    EXPECT_EQ(Bitmap::decodeFile(write(QStringLiteral("b.jpg"), JpegWithScans(square, JpegScans::One))).status(),
              Status::Ok);
}

// Mean difference of two pictures of one size, per channel, colours taken
// where the pixels are not transparent.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qAlpha(p) - qAlpha(q));
            if (qAlpha(p) > 0 && qAlpha(q) > 0)
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (4.0 * x.width() * x.height());
}

// Photos are decoded at the size they are drawn in every format, the way
// the JPEG path always did: the reduced pixels are the whole picture's,
// averaged, and proportions stay exact.
TEST_F(DecodeBudgetTest, EveryPhotoFormatDecodesReducedAsJpegDoes)
{
    const QImage picture = gradient(QSize(640, 480));
    QImage gifPicture = picture.convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png", encoded(picture, "png")},
        {"png of 16 bits", Png16(QSize(640, 480))},
        {"bmp", encoded(picture, "bmp")},
        {"webp", encoded(picture, "webp")},
        {"jpeg", JpegWithScans(picture, JpegScans::One)},
        {"gif", [&] {
             const QString file = dir.filePath(QStringLiteral("made.gif"));
             Bitmap(picture.convertToFormat(QImage::Format_ARGB32)).save(file, QStringLiteral("image/gif"));
             QFile f(file);
             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString file = write(QStringLiteral("photo"), c.bytes);
        const Bitmap whole = Bitmap::decodeFile(file);
        ASSERT_FALSE(whole.isNull()) << statusText(whole.status()).toStdString();
        int used = 0;
        const Bitmap quarter = Bitmap::decodeFileReduced(file, 4, &used);
        ASSERT_FALSE(quarter.isNull()) << statusText(quarter.status()).toStdString();
        EXPECT_EQ(used, 4);
        EXPECT_EQ(quarter.size(), QSize(160, 120));
        const QImage expected = whole.image().scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(quarter.image(), expected), 3.0);
        // The least size that holds 200 x 150 at whole eighths: 3/8.
        EXPECT_EQ(Bitmap::decodeFileAtLeast(file, QSize(200, 150)).size(), QSize(240, 180));
        const Bitmap fitted = Bitmap::decodeFileScaled(file, 100, 100);
        EXPECT_EQ(fitted.size(), QSize(100, 75));
    }
}

// A reduced decode is judged by what it takes, not by the whole picture:
// a thumbnail of a picture whose whole decode is over the memory budget
// (within its pixels) is made, while the whole picture is still refused.
// A PNG and a GIF's screen are read a row at a time, a JPEG and a lossy
// WebP scaled while decoding (Qt's readers, which decode whole, would be
// stopped by the same budget).
TEST_F(DecodeBudgetTest, AReducedDecodeIsJudgedByTheMemoryItTakes)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QSize whole;
    } cases[] = {
        {"png", encoded(gradient(QSize(2000, 2000)), "png"), QSize(2000, 2000)},
        {"png of 16 bits", Png16(QSize(2000, 1000)), QSize(2000, 1000)},
        {"jpeg", JpegWithScans(gradient(QSize(2000, 2000)), JpegScans::One), QSize(2000, 2000)},
        // Qt's reader says 1 x 1 (the image) and decodes the whole screen.
        {"gif with a large screen", GifWithScreen(QSize(4000, 3000)), QSize(4000, 3000)},
        // Held by libwebp at a byte a pixel: 2 MB of the 4.
        {"lossy webp", encoded(gradient(QSize(2000, 1000)), "webp"), QSize(2000, 1000)},
    };
    DecodeBudget small;
    small.maxDecodeBytes = 4 * 1024 * 1024;
    SetDecodeBudget(small);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("large"), c.bytes);
        EXPECT_EQ(Bitmap::decodeFile(file).status(), Status::TooLarge);
        EXPECT_EQ(Bitmap::probeSize(file), c.whole);
        const Bitmap thumbnail = Bitmap::decodeFileScaled(file, 200, 200);
        ASSERT_FALSE(thumbnail.isNull()) << statusText(thumbnail.status()).toStdString();
        EXPECT_EQ(thumbnail.size(), c.whole.scaled(200, 200, Qt::KeepAspectRatio));
        int used = 0;
        EXPECT_EQ(Bitmap::decodeFileReduced(file, 8, &used).size(), c.whole / 8);
        EXPECT_EQ(used, 8);
    }
}

}  // namespace
