// Decoding picture files: the formats, the failures, EXIF orientation and the
// pixel limit.

#include "imaging/Imaging.h"
#include "imaging/ReducedDecode.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cctype>
#include <string>

using namespace pj::imaging;
using pj::test::pixelNear;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Four quadrants of clearly different colours: a decoder that flips, rotates
// or swaps channels puts a wrong colour in some quadrant.
QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            img.setPixel(x, y, !right ? (!bottom ? qRgb(220, 30, 30) : qRgb(30, 30, 220))
                                      : (!bottom ? qRgb(30, 200, 30) : qRgb(240, 240, 240)));
        }
    return img;
}

void expectQuadrants(const QImage& img, int tolerance)
{
    const int w = img.width(), h = img.height();
    EXPECT_TRUE(pixelNear(img, w / 4, h / 4, qRgb(220, 30, 30), tolerance));
    EXPECT_TRUE(pixelNear(img, w / 4, 3 * h / 4, qRgb(30, 30, 220), tolerance));
    EXPECT_TRUE(pixelNear(img, 3 * w / 4, h / 4, qRgb(30, 200, 30), tolerance));
    EXPECT_TRUE(pixelNear(img, 3 * w / 4, 3 * h / 4, qRgb(240, 240, 240), tolerance));
}

// --- byte builders ---------------------------------------------------------

void putBe16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void putBe32(QByteArray& out, quint32 v)
{
    putBe16(out, quint16(v >> 16));
    putBe16(out, quint16(v & 0xFFFF));
}

// An APP1 segment holding a big-endian Exif block with one IFD entry:
// Orientation (tag 0x0112, SHORT).
QByteArray exifOrientationSegment(quint16 orientation)
{
    QByteArray payload("Exif\0\0", 6);
    payload.append("MM", 2);
    putBe16(payload, 0x002A);
    putBe32(payload, 8);  // first IFD right after the TIFF header
    putBe16(payload, 1);  // one entry
    putBe16(payload, 0x0112);
    putBe16(payload, 3);  // SHORT
    putBe32(payload, 1);  // count
    putBe16(payload, orientation);
    putBe16(payload, 0);  // value field padding
    putBe32(payload, 0);  // no next IFD

    QByteArray segment;
    segment.append(char(0xFF));
    segment.append(char(0xE1));
    putBe16(segment, quint16(payload.size() + 2));
    segment.append(payload);
    return segment;
}

// A JPEG written by Qt with an Exif orientation spliced in right after SOI.
QByteArray jpegWithOrientation(const QImage& img, quint16 orientation)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter w(&buffer, "jpeg");
        w.setQuality(95);
        if (!w.write(img))
            return {};
    }
    if (jpeg.size() < 2 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return {};
    jpeg.insert(2, exifOrientationSegment(orientation));
    return jpeg;
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    putBe32(png, quint32(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    png.append(typed);
    putBe32(png, crc32(typed));
}

// A tiny PNG whose header claims width x height; its data cannot fill that.
QByteArray pngClaimingSize(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr.append(char(8));  // bit depth
    ihdr.append(char(2));  // truecolour
    ihdr.append(char(0));
    ihdr.append(char(0));
    ihdr.append(char(0));
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    putChunk(png, "IEND", QByteArray());
    return png;
}

class DecodeTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

// --- formats ----------------------------------------------------------------

struct FormatCase {
    const char* name;
    const char* qtFormat;
    const char* fileName;
    int tolerance;  // lossy formats differ a little
};

class DecodeFormat : public DecodeTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DecodeFormat, ReadsSizeAndPixels)
{
    const FormatCase& c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QImage src = quadrants(64, 48);
    const QString file = path(QString::fromLatin1(c.fileName));
    ASSERT_TRUE(src.save(file, c.qtFormat)) << "Qt could not write " << c.name;

    EXPECT_EQ(Bitmap::probeSize(file), QSize(64, 48));
    Bitmap b = Bitmap::decodeFile(file);
    ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
    EXPECT_EQ(b.status(), Status::Ok);
    EXPECT_EQ(b.size(), QSize(64, 48));
    expectQuadrants(b.image(), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat,
                         ::testing::Values(FormatCase{"jpeg", "jpeg", "a.jpg", 12},
                                           FormatCase{"bmp", "bmp", "a.bmp", 0},
                                           FormatCase{"png", "png", "a.png", 0},
                                           FormatCase{"tiff", "tiff", "a.tif", 0},
                                           // The content decides, not the name.
                                           FormatCase{"png_named_jpg", "png", "png-with-jpeg-name.jpg", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Qt 6 cannot write GIF: build one by hand. Every pixel is its own LZW code
// and a clear code follows every two of them, so codes stay 3 bits wide.
QByteArray handMadeGif(const QImage& img, const QRgb (&palette)[4])
{
    QByteArray gif("GIF89a", 6);
    auto putLe16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    putLe16(img.width());
    putLe16(img.height());
    gif.append(char(0x81));  // global colour table of 4 entries, 2 bits
    gif.append(char(0));
    gif.append(char(0));
    for (const QRgb c : palette) {
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append(',');
    putLe16(0);
    putLe16(0);
    putLe16(img.width());
    putLe16(img.height());
    gif.append(char(0));
    gif.append(char(2));  // LZW minimum code size

    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    constexpr int clear = 4, end = 5;
    int sinceClear = 2;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (sinceClear == 2) {
                put(clear);
                sinceClear = 0;
            }
            const QRgb px = img.pixel(x, y) | 0xFF000000u;
            int index = 0;
            while (index < 3 && palette[index] != px)
                ++index;
            put(index);
            ++sinceClear;
        }
    put(end);
    if (bits > 0)
        data.append(char(acc & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(';');
    return gif;
}

}  // namespace

TEST_F(DecodeTest, GifDecodes)
{
    const QRgb palette[4] = {qRgb(220, 30, 30), qRgb(30, 30, 220), qRgb(30, 200, 30), qRgb(240, 240, 240)};
    const QString file = path("hand.gif");
    ASSERT_TRUE(writeBytes(file, handMadeGif(quadrants(30, 20), palette)));
    EXPECT_EQ(Bitmap::probeSize(file), QSize(30, 20));
    Bitmap b = Bitmap::decodeFile(file);
    ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
    EXPECT_EQ(b.size(), QSize(30, 20));
    EXPECT_TRUE(pj::test::imagesNear(b.image(), quadrants(30, 20)));
}

// --- failures -----------------------------------------------------------------

TEST_F(DecodeTest, MissingFileGivesFileNotFoundAndNullBitmap)
{
    Bitmap b = Bitmap::decodeFile(path("nothing-here.jpg"));
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(b.status(), Status::FileNotFound);
    Bitmap s = Bitmap::decodeFileScaled(path("nothing-here.jpg"), 50, 50);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.status(), Status::FileNotFound);
    EXPECT_FALSE(Bitmap::probeSize(path("nothing-here.jpg")).isValid());
}

struct BadFileCase {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    Status expected;
};

class DecodeBadFile : public DecodeTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(DecodeBadFile, GivesAStatusAndANullBitmap)
{
    const BadFileCase& c = GetParam();
    const QString file = path(QString::fromLatin1(c.fileName));
    ASSERT_TRUE(writeBytes(file, c.bytes));
    Bitmap b = Bitmap::decodeFile(file);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(b.status(), c.expected) << statusText(b.status()).toStdString();
    Bitmap s = Bitmap::decodeFileScaled(file, 40, 40);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.status(), c.expected) << statusText(s.status()).toStdString();
}

namespace {
QByteArray garbage(int n)
{
    QByteArray bytes;
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(char((x >> 16) & 0x7F));  // never an 0xFF marker byte
    }
    return bytes;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeBadFile,
    ::testing::Values(BadFileCase{"garbage_named_jpg", "garbage.jpg", garbage(4000), Status::UnknownImageFormat},
                      BadFileCase{"empty_file", "empty.png", QByteArray(), Status::UnknownImageFormat},
                      BadFileCase{"jpeg_header_then_garbage", "broken.jpg",
                                  QByteArray("\xFF\xD8\xFF\xE0", 4) + garbage(2000), Status::DecodeFailed},
                      BadFileCase{"png_signature_then_garbage", "broken.png",
                                  QByteArray("\x89PNG\r\n\x1a\n", 8) + garbage(500), Status::DecodeFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecodeTest, FolderIsNotAPicture)
{
    Bitmap b = Bitmap::decodeFile(dir.path());
    EXPECT_TRUE(b.isNull());
    EXPECT_NE(b.status(), Status::Ok);
}

// --- EXIF orientation ---------------------------------------------------------

namespace {
// Stored picture: white, with a red block at the stored top-left corner and a
// blue block at the stored bottom-left corner.
QImage markedCorners(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    const int m = h / 5;
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            img.setPixel(x, y, qRgb(255, 0, 0));
            img.setPixel(x, h - 1 - y, qRgb(0, 0, 255));
        }
    return img;
}
}  // namespace

TEST_F(DecodeTest, ExifOrientationSixLoadsUpright)
{
    const int w = 80, h = 40, m = h / 5;
    const QByteArray jpeg = jpegWithOrientation(markedCorners(w, h), 6);
    ASSERT_FALSE(jpeg.isEmpty());
    const QString file = path("rotated.jpg");
    ASSERT_TRUE(writeBytes(file, jpeg));

    // Orientation 6: the stored picture is turned a quarter clockwise to show.
    // Stored (x, y) lands at (h - 1 - y, x); the stored top-left goes to the
    // top-right corner and the stored bottom-left to the top-left corner.
    EXPECT_EQ(Bitmap::probeSize(file), QSize(h, w));
    Bitmap b = Bitmap::decodeFile(file);
    ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
    EXPECT_EQ(b.size(), QSize(h, w));
    EXPECT_TRUE(pixelNear(b.image(), h - 1 - m / 2, m / 2, qRgb(255, 0, 0), 40));
    EXPECT_TRUE(pixelNear(b.image(), m / 2, m / 2, qRgb(0, 0, 255), 40));
    EXPECT_TRUE(pixelNear(b.image(), h / 2, w - 1 - m / 2, qRgb(255, 255, 255), 40));
}

TEST_F(DecodeTest, ExifOrientationSixLoadsUprightWhenScaled)
{
    const int w = 400, h = 200, m = h / 5;
    const QByteArray jpeg = jpegWithOrientation(markedCorners(w, h), 6);
    ASSERT_FALSE(jpeg.isEmpty());
    const QString file = path("rotated-big.jpg");
    ASSERT_TRUE(writeBytes(file, jpeg));

    // Upright the picture is 200 x 400; fitting it into 100 x 100 gives 50 x 100.
    Bitmap b = Bitmap::decodeFileScaled(file, 100, 100);
    ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
    EXPECT_EQ(b.size(), QSize(50, 100));
    const int ms = m / 4;  // the marks scaled by a quarter
    EXPECT_TRUE(pixelNear(b.image(), 50 - 1 - ms / 2, ms / 2, qRgb(255, 0, 0), 50));
    EXPECT_TRUE(pixelNear(b.image(), ms / 2, ms / 2, qRgb(0, 0, 255), 50));

    // A box wider than tall still fits by the upright height.
    Bitmap c = Bitmap::decodeFileScaled(file, 300, 100);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c.size(), QSize(50, 100));
}

TEST_F(DecodeTest, ScaledDecodeKeepsAspectAndNeverEnlarges)
{
    const QString file = path("q.png");
    ASSERT_TRUE(quadrants(120, 60).save(file, "png"));
    Bitmap small = Bitmap::decodeFileScaled(file, 30, 30);
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(small.size(), QSize(30, 15));
    expectQuadrants(small.image(), 0);

    Bitmap same = Bitmap::decodeFileScaled(file, 1000, 1000);
    ASSERT_FALSE(same.isNull());
    EXPECT_EQ(same.size(), QSize(120, 60));

    Bitmap bad = Bitmap::decodeFileScaled(file, 0, 30);
    EXPECT_TRUE(bad.isNull());
    EXPECT_EQ(bad.status(), Status::InvalidParameter);
}

// --- size limit -----------------------------------------------------------------

TEST_F(DecodeTest, PictureAboveThePixelLimitIsRefusedBeforeDecoding)
{
    // 20000 x 20000 is 400 million pixels. The file holds no such data: had
    // the decoder been run, it would have failed with another status.
    static_assert(qint64(20000) * 20000 > kMaxPicturePixels);
    const QString file = path("huge.png");
    ASSERT_TRUE(writeBytes(file, pngClaimingSize(20000, 20000)));
    // Nor can a file this short hold them, so the probe knows no size either.
    EXPECT_FALSE(Bitmap::probeSize(file).isValid());

    Bitmap b = Bitmap::decodeFile(file);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(b.status(), Status::TooLarge);
    Bitmap s = Bitmap::decodeFileScaled(file, 100, 100);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.status(), Status::TooLarge);
}

TEST_F(DecodeTest, PictureJustBelowTheLimitIsNotRefusedForItsSize)
{
    // A header inside the limit passes the size check and reaches the
    // decoder, which then fails on the missing data.
    const QString file = path("claims-small.png");
    ASSERT_TRUE(writeBytes(file, pngClaimingSize(100, 100)));
    Bitmap b = Bitmap::decodeFile(file);
    EXPECT_NE(b.status(), Status::TooLarge);
}

TEST_F(DecodeTest, HundredMegapixelJpegLoads)
{
    // Qt's own decoder ceiling (128 MB) would refuse this silently.
    const int side = 10000;
    const QString file = path("large.jpg");
    {
        QImage big(side, side, QImage::Format_RGB32);
        ASSERT_FALSE(big.isNull());
        big.fill(qRgb(40, 120, 200));
        QImageWriter w(file, "jpeg");
        w.setQuality(50);
        ASSERT_TRUE(w.write(big)) << w.errorString().toStdString();
    }
    Bitmap b = Bitmap::decodeFile(file);
    ASSERT_FALSE(b.isNull()) << statusText(b.status()).toStdString();
    EXPECT_EQ(b.size(), QSize(side, side));
    EXPECT_TRUE(pixelNear(b.image(), side - 1, side - 1, qRgb(40, 120, 200), 3));
    EXPECT_TRUE(pixelNear(b.image(), side / 2, 17, qRgb(40, 120, 200), 3));
}

// --- files too short for what their headers claim --------------------------------

namespace {

QString badInput(const char* name)
{
    return qEnvironmentVariable("PJ_TEST_DATA") + QStringLiteral("/data/bad-inputs/") + QString::fromLatin1(name);
}

}  // namespace

class BadInput : public ::testing::TestWithParam<const char*> {};

// Files found by fuzzing the readers. Each once made the decoder allocate
// the picture its header claims (up to 2 GB for 1 KB) or, for the 0 x 0
// picture, gave a size that the thumbnail fit divided by. Now none has a
// size and none decodes, in full or scaled.
TEST_P(BadInput, HasNoSizeAndDoesNotDecode)
{
    const QString file = badInput(GetParam());
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_FALSE(Bitmap::probeSize(file).isValid());
    const Bitmap full = Bitmap::decodeFile(file);
    EXPECT_TRUE(full.isNull());
    EXPECT_NE(full.status(), Status::Ok);
    const Bitmap scaled = Bitmap::decodeFileScaled(file, 68, 66);
    EXPECT_TRUE(scaled.isNull());
    EXPECT_NE(scaled.status(), Status::Ok);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const char* format : {"bmp", "jpeg", "wbmp", "png"}) {
        EXPECT_FALSE(Bitmap::probeBytes(bytes, format).isValid()) << format;
        EXPECT_TRUE(Bitmap::decodeBytes(bytes, format).isNull()) << format;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, BadInput,
                         ::testing::Values("zero-size.wbmp", "claims-12600x12600.jpg", "bmp-claims-huge-1.bmp",
                                           "bmp-claims-huge-2.bmp", "bmp-claims-huge-3.bmp",
                                           "bmp-claims-huge-4.bmp",
                                           // a stray byte before a marker, which the decoder skips
                                           "jpeg-stray-byte-claims-12600x12600.jpg",
                                           // an element whose length runs 2 GB past the end
                                           "icns-element-longer-than-file.icns"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(DecodeTest, ZeroSizePictureHasNoSizeWhateverItsExtension)
{
    QFile f(badInput("zero-size.wbmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (const char* name : {"zero.jpg", "zero.png", "zero.bmp"}) {
        const QString file = path(QString::fromLatin1(name));
        ASSERT_TRUE(writeBytes(file, bytes));
        EXPECT_FALSE(Bitmap::probeSize(file).isValid()) << name;
        EXPECT_TRUE(Bitmap::decodeFile(file).isNull()) << name;
    }
}

struct FlatCase {
    const char* format;
    QImage::Format pixels;
    int quality;
};

class FlatPicture : public DecodeTest, public ::testing::WithParamInterface<FlatCase> {};

// The bounds must never refuse a real file: a single-colour picture is the
// smallest file its encoder makes for its size.
TEST_P(FlatPicture, AtItsSmallestStillDecodes)
{
    const FlatCase& c = GetParam();
    const int w = 2400, h = 1800;
    QImage flat(w, h, c.pixels);
    flat.fill(Qt::white);
    const QString file = path(QStringLiteral("flat.") + QString::fromLatin1(c.format));
    QImageWriter writer(file, c.format);
    if (c.quality >= 0)
        writer.setQuality(c.quality);
    ASSERT_TRUE(writer.write(flat)) << writer.errorString().toStdString();

    EXPECT_EQ(Bitmap::probeSize(file), QSize(w, h));
    const Bitmap full = Bitmap::decodeFile(file);
    ASSERT_FALSE(full.isNull()) << statusText(full.status()).toStdString();
    EXPECT_EQ(full.size(), QSize(w, h));
    const Bitmap thumb = Bitmap::decodeFileScaled(file, 68, 66);
    ASSERT_FALSE(thumb.isNull()) << statusText(thumb.status()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, FlatPicture,
                         ::testing::Values(FlatCase{"jpeg", QImage::Format_RGB32, 1},
                                           FlatCase{"jpeg", QImage::Format_Grayscale8, 1},
                                           FlatCase{"png", QImage::Format_Mono, -1},
                                           FlatCase{"png", QImage::Format_RGB32, 100},
                                           FlatCase{"bmp", QImage::Format_Mono, -1},
                                           FlatCase{"tiff", QImage::Format_Mono, -1}),
                         [](const auto& info) {
                             return std::string(info.param.format) + "_" + std::to_string(int(info.param.pixels))
                                    + "_" + std::to_string(info.index);
                         });

TEST_F(DecodeTest, TruncatedFilesAreRefusedBeforeDecoding)
{
    // A real picture cut short: the header still claims every pixel, and
    // without the check the decoder would hand back a half-grey picture.
    // An uncompressed BMP is cut to a tenth; a JPEG's bound is looser (one
    // bit per 8 x 8 block), so it keeps little more than its tables.
    struct Case {
        const char* format;
        QImage::Format pixels;
        double keep;
    };
    for (const Case& c : {Case{"bmp", QImage::Format_RGB32, 0.1}, Case{"jpeg", QImage::Format_RGB32, 0.0}}) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(quadrants(1200, 900).convertToFormat(c.pixels).save(&buffer, c.format));
        }
        const QString file = path(QStringLiteral("cut.") + QString::fromLatin1(c.format));
        const qsizetype keep = c.keep > 0 ? qsizetype(bytes.size() * c.keep) : 1000;
        ASSERT_TRUE(writeBytes(file, bytes.left(keep)));
        EXPECT_FALSE(Bitmap::probeSize(file).isValid()) << c.format;
        EXPECT_TRUE(Bitmap::decodeFile(file).isNull()) << c.format;
    }
}

// --- PNG thumbnails streamed row by row ----------------------------------------

#include <sys/resource.h>
#include <unistd.h>

namespace {

struct PngCase {
    const char* name;
    QImage::Format format;
};

class ReducedPng : public DecodeTest, public ::testing::WithParamInterface<PngCase> {};

// Every colour type the writer makes, reduced, shows the quadrants where the
// full picture has them.
TEST_P(ReducedPng, MatchesTheFullPicture)
{
    const PngCase& c = GetParam();
    const QImage picture = quadrants(300, 200).convertToFormat(c.format);
    const QString file = path(QStringLiteral("q.png"));
    ASSERT_TRUE(picture.save(file, "png"));
    const Bitmap thumb = Bitmap::decodeFileScaled(file, 60, 60);
    ASSERT_FALSE(thumb.isNull()) << statusText(thumb.status()).toStdString();
    EXPECT_EQ(thumb.size(), QSize(60, 40));
    const QImage full = QImage(file).convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : {QPoint(15, 10), QPoint(45, 10), QPoint(15, 30), QPoint(45, 30)})
        EXPECT_TRUE(pixelNear(thumb.image(), at.x(), at.y(), full.pixel(at * 5), 2)) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, ReducedPng,
                         ::testing::Values(PngCase{"rgb", QImage::Format_RGB32},
                                           PngCase{"rgba", QImage::Format_ARGB32},
                                           PngCase{"grey", QImage::Format_Grayscale8},
                                           PngCase{"grey16", QImage::Format_Grayscale16},
                                           PngCase{"palette", QImage::Format_Indexed8},
                                           PngCase{"rgba64", QImage::Format_RGBA64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecodeTest, ReducedPngAveragesColourByCoverage)
{
    // Half opaque red, half fully transparent green: the average of the two
    // is half-covered red, not a muddy brown.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; x += 2)
            picture.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QString file = path(QStringLiteral("half.png"));
    ASSERT_TRUE(picture.save(file, "png"));
    const Bitmap thumb = Bitmap::decodeFileScaled(file, 10, 10);
    ASSERT_EQ(thumb.size(), QSize(10, 5));
    const QRgb p = thumb.image().pixel(4, 2);
    EXPECT_EQ(qRed(p), 255);
    EXPECT_EQ(qGreen(p), 0);
    EXPECT_NEAR(qAlpha(p), 128, 1);
}

// With the address space capped below what the full picture needs, the
// thumbnail still decodes: the full picture is never allocated.
TEST_F(DecodeTest, ALargePngThumbnailNeverHoldsTheFullPicture)
{
    const int w = 6000, h = 5000;  // 120 MB as 32-bit pixels
    const QString file = path(QStringLiteral("large.png"));
    {
        QImage big(w, h, QImage::Format_RGB888);
        ASSERT_FALSE(big.isNull());
        big.fill(qRgb(30, 140, 220));
        QImageWriter writer(file, "png");
        writer.setCompression(9);  // Qt's scale: the smallest file, quickly for one colour
        ASSERT_TRUE(writer.write(big)) << writer.errorString().toStdString();
    }
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    QFile statm(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
    rlimit capped = saved;
    capped.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    if (saved.rlim_max != RLIM_INFINITY && capped.rlim_cur > saved.rlim_max)
        GTEST_SKIP() << "the address space is already capped lower";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    const Bitmap full = Bitmap::decodeFile(file);
    const Bitmap thumb = Bitmap::decodeFileScaled(file, 68, 66);
    setrlimit(RLIMIT_AS, &saved);

    EXPECT_TRUE(full.isNull()) << "the cap does not stop a full decode, so it proves nothing";
    ASSERT_FALSE(thumb.isNull()) << statusText(thumb.status()).toStdString();
    EXPECT_EQ(thumb.size(), QSize(68, 56));
    EXPECT_TRUE(pixelNear(thumb.image(), 34, 28, qRgb(30, 140, 220), 1));
}

}  // namespace

namespace {

QByteArray bmpBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// The same BMP stored top-down: negative height, rows in the other order.
QByteArray topDown(const QByteArray& bmp)
{
    QByteArray out = bmp;
    const qint32 offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
    const qint32 width = qFromLittleEndian<qint32>(bmp.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    const int bits = qFromLittleEndian<quint16>(bmp.constData() + 28);
    const qint32 rowBytes = (width * bits + 31) / 32 * 4;
    qToLittleEndian<qint32>(-height, out.data() + 22);
    for (qint32 r = 0; r < height; ++r)
        out.replace(offset + r * rowBytes, rowBytes, bmp.mid(offset + (height - 1 - r) * rowBytes, rowBytes));
    return out;
}

struct BmpCase {
    const char* name;
    QImage::Format format;
    bool topDown;
};

class ReducedBmp : public DecodeTest, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(ReducedBmp, MatchesTheFullPicture)
{
    const BmpCase& c = GetParam();
    QImage picture = quadrants(320, 200);
    if (c.format == QImage::Format_Mono)
        picture = picture.convertToFormat(c.format, Qt::ThresholdDither);
    else
        picture = picture.convertToFormat(c.format);
    QByteArray bytes = bmpBytes(picture);
    ASSERT_FALSE(bytes.isEmpty());
    if (c.topDown)
        bytes = topDown(bytes);
    const QString file = path(QStringLiteral("q.bmp"));
    ASSERT_TRUE(writeBytes(file, bytes));
    // A top-down BMP's header holds a negative height; its size is still 320 x 200.
    EXPECT_EQ(Bitmap::probeSize(file), QSize(320, 200));
    const Bitmap thumb = Bitmap::decodeFileScaled(file, 64, 64);
    ASSERT_FALSE(thumb.isNull()) << statusText(thumb.status()).toStdString();
    EXPECT_EQ(thumb.size(), QSize(64, 40));
    const QImage full = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(full.size(), QSize(320, 200));
    for (const QPoint at : {QPoint(16, 10), QPoint(48, 10), QPoint(16, 30), QPoint(48, 30)})
        EXPECT_TRUE(pixelNear(thumb.image(), at.x(), at.y(), full.pixel(at * 5), 2)) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(Depths, ReducedBmp,
                         ::testing::Values(BmpCase{"rgb24", QImage::Format_RGB32, false},
                                           BmpCase{"rgb24_top_down", QImage::Format_RGB32, true},
                                           BmpCase{"argb32", QImage::Format_ARGB32, false},
                                           BmpCase{"palette8", QImage::Format_Indexed8, false},
                                           BmpCase{"mono", QImage::Format_Mono, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(DecodeTest, ATopDownBmpClaimingHugeSidesIsRefusedToo)
{
    // A fuzzed header stored top-down: Qt reports its height as negative,
    // which once passed the pixel limit and the byte bound unseen.
    QFile f(badInput("bmp-claims-huge-1.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    const qint32 height = qFromLittleEndian<qint32>(bytes.constData() + 22);
    ASSERT_GT(height, 0);
    qToLittleEndian<qint32>(-height, bytes.data() + 22);
    const QString file = path(QStringLiteral("top-down.bmp"));
    ASSERT_TRUE(writeBytes(file, bytes));
    EXPECT_FALSE(Bitmap::probeSize(file).isValid());
    EXPECT_TRUE(Bitmap::decodeFile(file).isNull());
    EXPECT_TRUE(Bitmap::decodeFileScaled(file, 68, 66).isNull());
}

namespace {

// A camera-like picture: gradients and noise, so that every DCT block counts.
QImage noisyPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 r = 7u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            r = r * 1664525u + 1013904223u;
            const int n = int((r >> 24) & 15);
            img.setPixel(x, y, qRgb((x * 255 / w + n) % 256, (y * 255 / h + 2 * n) % 256, (x + y + 3 * n) % 256));
        }
    return img;
}

struct JpegCase {
    const char* name;
    QSize size;
    bool progressive;
    bool profile;    // an sRGB profile embedded
    bool grey;       // left to Qt's reader
    bool truncated;  // the file's second half cut off
};

class DirectJpeg : public DecodeTest, public ::testing::WithParamInterface<JpegCase> {};

// The decode straight into 32-bit rows gives Qt's reader's pixels, format,
// profile and resolution; what it does not handle comes from Qt's reader as before.
TEST_P(DirectJpeg, GivesWhatQtsReaderGives)
{
    const JpegCase& c = GetParam();
    QImage picture = noisyPhoto(c.size.width(), c.size.height());
    if (c.grey)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    if (c.profile)
        picture.setColorSpace(QColorSpace::SRgb);
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(3937);
    const QString file = path(QStringLiteral("%1.jpg").arg(QLatin1String(c.name)));
    QImageWriter writer(file, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(c.progressive);
    ASSERT_TRUE(writer.write(picture));
    if (c.truncated) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }

    QImageReader reader(file);
    const QImage expected = reader.read();
    const Bitmap decoded = Bitmap::decodeFile(file);
    ASSERT_EQ(decoded.isNull(), expected.isNull());
    if (expected.isNull())
        return;
    EXPECT_EQ(decoded.image().format(), expected.format());
    EXPECT_EQ(decoded.image(), expected);
    EXPECT_EQ(decoded.image().colorSpace(), expected.colorSpace());
    EXPECT_EQ(decoded.image().dotsPerMeterX(), expected.dotsPerMeterX());
    EXPECT_EQ(decoded.image().dotsPerMeterY(), expected.dotsPerMeterY());

    // A colour picture as stored goes the direct way; the rest does not.
    const bool direct = !c.grey && !c.truncated;
    EXPECT_EQ(DecodeJpegDirect(file).isNull(), !direct);
    if (direct) {
        // Reduced by DCT scaling: each side divided, rounded up.
        const QImage half = DecodeJpegDirect(file, 2);
        EXPECT_EQ(half.size(), QSize((c.size.width() + 1) / 2, (c.size.height() + 1) / 2));
        EXPECT_TRUE(DecodeJpegDirect(file, 3).isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DirectJpeg,
    ::testing::Values(JpegCase{"Baseline", {640, 480}, false, false, false, false},
                      JpegCase{"OddSize", {13, 7}, false, false, false, false},
                      JpegCase{"Progressive", {300, 200}, true, false, false, false},
                      JpegCase{"WithProfile", {120, 90}, false, true, false, false},
                      JpegCase{"Grey", {120, 90}, false, false, true, false},
                      JpegCase{"Truncated", {640, 480}, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A reduced decode divides both sides exactly, or decodes whole: the photo's
// proportions, and so its fit, never change with the reduction. A PNG is
// reduced as it is read, as a JPEG is scaled while it decodes.
TEST_F(DecodeTest, ReducedDecodeKeepsTheProportionsExactly)
{
    const struct {
        const char* name;
        QSize size;
        const char* format;
        int asked;
        int used;
    } cases[] = {
        {"eighth.jpg", {640, 480}, "jpeg", 8, 8},    {"asked-two.jpg", {640, 480}, "jpeg", 2, 2},
        {"only-two.jpg", {642, 480}, "jpeg", 8, 2},  {"odd.jpg", {641, 480}, "jpeg", 8, 1},
        {"named-jpeg.jpeg", {320, 240}, "jpeg", 4, 4}, {"png.png", {640, 480}, "png", 8, 8},
        {"odd.png", {641, 480}, "png", 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QLatin1String(c.name));
        ASSERT_TRUE(noisyPhoto(c.size.width(), c.size.height()).save(file, c.format, 90));
        int used = 0;
        const Bitmap reduced = Bitmap::decodeFileReduced(file, c.asked, &used);
        ASSERT_FALSE(reduced.isNull());
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(reduced.size(), c.size / c.used);
        if (c.used == 1) {
            EXPECT_EQ(reduced.image(), Bitmap::decodeFile(file).image());
        }
    }
    int used = 0;
    EXPECT_TRUE(Bitmap::decodeFileReduced(path(QStringLiteral("missing.jpg")), 8, &used).isNull());
    EXPECT_EQ(used, 1);
}

// Masks decoded straight into their layouts: 24-bit B, G, R as the window
// keeps them, or one byte a pixel (the green) for a render that only reads
// them; either from a grey or an RGB PNG. Anything else is left to the
// usual decode (null here).
TEST(OpaquePngMask, GreyAndTwentyFourBitLayoutsSayTheSame)
{
    QImage mask(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const int g = (x * 5 + y * 3) % 256;
            // Not quite grey, as a hand-made mask may be: the green decides.
            mask.setPixel(x, y, qRgb(std::min(255, g + 1), g, std::max(0, g - 1)));
        }
    const auto pngOf = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const struct {
        const char* name;
        QImage image;
    } cases[] = {{"rgb", mask.convertToFormat(QImage::Format_RGB888)},
                 {"grey", mask.convertToFormat(QImage::Format_Grayscale8)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = pngOf(c.image);
        const QImage bytes = DecodeOpaquePngBgr24(png, mask.size());
        const QImage grey = DecodeOpaquePngGrey8(png, mask.size());
        ASSERT_EQ(bytes.format(), QImage::Format_BGR888);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey, GreyMask(bytes));
        for (int y = 0; y < mask.height(); y += 7)
            for (int x = 0; x < mask.width(); x += 5)
                EXPECT_EQ(grey.constScanLine(y)[x], qGreen(c.image.pixel(x, y))) << x << "," << y;
        EXPECT_TRUE(DecodeOpaquePngGrey8(png, QSize(96, 61)).isNull()) << "another size";
    }
    EXPECT_TRUE(DecodeOpaquePngGrey8(pngOf(mask.convertToFormat(QImage::Format_ARGB32)), mask.size()).isNull())
        << "a mask with alpha";
}

// The smallest eighth of the stored size that still covers what the drawing
// needs, proportions kept exactly; whole where no eighth does. The pixels
// are those of the whole picture scaled down, to within what the decoder's
// averaging changes.
TEST_F(DecodeTest, AtLeastDecodeTakesTheSmallestEighthThatCovers)
{
    const struct {
        const char* name;
        QSize size;
        const char* format;
        QSize least;
        QSize expected;
    } cases[] = {
        {"five-eighths.jpg", {800, 600}, "jpeg", {440, 329}, {500, 375}},
        {"one-eighth.jpg", {800, 600}, "jpeg", {90, 60}, {100, 75}},
        {"exact.jpg", {800, 600}, "jpeg", {600, 450}, {600, 450}},
        {"larger-than-stored.jpg", {800, 600}, "jpeg", {900, 700}, {800, 600}},
        {"odd-side.jpg", {801, 600}, "jpeg", {200, 150}, {801, 600}},
        {"png.png", {800, 600}, "png", {100, 75}, {100, 75}},
        {"odd-side.png", {801, 600}, "png", {200, 150}, {801, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QLatin1String(c.name));
        ASSERT_TRUE(noisyPhoto(c.size.width(), c.size.height()).save(file, c.format, 90));
        const Bitmap decoded = Bitmap::decodeFileAtLeast(file, c.least);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), c.expected);
        const QImage whole = Bitmap::decodeFile(file).image().convertToFormat(QImage::Format_RGB32);
        if (c.expected == c.size) {
            EXPECT_EQ(decoded.image().convertToFormat(QImage::Format_RGB32), whole);
            continue;
        }
        const QImage scaled = whole.scaled(c.expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage got = decoded.image().convertToFormat(QImage::Format_RGB32);
        qint64 sum = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = scaled.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LE(double(sum) / (3.0 * got.width() * got.height()), 12.0) << "mean difference from the whole, scaled";
    }
    EXPECT_TRUE(Bitmap::decodeFileAtLeast(path(QStringLiteral("missing.jpg")), QSize(10, 10)).isNull());
}

}  // namespace
