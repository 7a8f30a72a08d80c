// Big pictures: the 100-megapixel limit, Qt's decoder ceiling set for it,
// and small files that claim huge pictures (decompression bombs) refused
// before the decoder allocates anything.

#include "imaging/DecodeBudget.h"
#include "imaging/Imaging.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <mutex>
#include <string>

using namespace pj::imaging;

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray encoded(const char* format, QSize size = QSize(16, 16))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// The same small picture with its header claiming width x height.
QByteArray pngClaiming(int width, int height)
{
    QByteArray png = encoded("png");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height ... CRC.
    qToBigEndian<quint32>(quint32(width), png.data() + 16);
    qToBigEndian<quint32>(quint32(height), png.data() + 20);
    qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray jpegClaiming(int width, int height)
{
    QByteArray jpeg = encoded("jpeg");
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const uchar code = uchar(jpeg[at + 1]);
        if (code == 0xC0 || code == 0xC2) {
            qToBigEndian<quint16>(quint16(height), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(width), jpeg.data() + at + 7);
            return jpeg;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return {};
}

QByteArray bmpClaiming(int width, int height)
{
    QByteArray bmp = encoded("bmp");
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

// Qt writes no GIF: the smallest one by hand, one frame of the claimed size
// with a few bytes of picture data.
QByteArray gifClaiming(int width, int height)
{
    QByteArray gif("GIF89a", 6);
    auto le16 = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    le16(width);
    le16(height);
    gif.append(char(0x80)).append(char(0)).append(char(0));  // two-colour global table
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif.append(char(0x2C));
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    gif.append(char(0));
    gif.append(char(2));                           // LZW minimum code size
    gif.append("\x02\x4C\x01\x00", 4);             // one tiny sub-block, then the end
    gif.append(char(0x3B));
    return gif;
}

// The TIFF Qt writes, with its ImageWidth and ImageLength entries changed.
QByteArray tiffClaiming(int width, int height)
{
    QByteArray tiff = encoded("tiff");
    if (tiff.size() < 8 || !tiff.startsWith("II"))
        return {};
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (int i = 0; i < entries; ++i) {
        char* entry = tiff.data() + ifd + 2 + 12 * i;
        const quint16 tag = qFromLittleEndian<quint16>(entry);
        const quint16 type = qFromLittleEndian<quint16>(entry + 2);
        const int value = tag == 256 ? width : tag == 257 ? height : -1;
        if (value < 0)
            continue;
        if (type == 3)  // SHORT
            qToLittleEndian<quint16>(quint16(value), entry + 8);
        else
            qToLittleEndian<quint32>(quint32(value), entry + 8);
    }
    return tiff;
}

struct BombCase {
    const char* name;
    const char* extension;
    QByteArray (*make)(int width, int height);
};

// Collects what Qt's decoders complain about; a decoder asked for more than
// the allocation limit says so before it gives up.
struct QtWarnings {
    static inline std::mutex mutex;
    static inline QStringList seen;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        seen << text;
    }
};

class BigPictures : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return file;
    }

    QTemporaryDir dir;
};

class Bombs : public BigPictures, public ::testing::WithParamInterface<BombCase> {};

// 9000 x 9000 is 81 megapixels, inside the limit: these files are refused
// only because they cannot hold such a picture. Qt's own ceiling is made
// tight for the test: had any decoder been started, it would have tried to
// allocate 324 MB and said so.
TEST_P(Bombs, ASmallFileClaimingAHugePictureIsRefusedBeforeAllocating)
{
    const BombCase& c = GetParam();
    const QByteArray bytes = c.make(9000, 9000);
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_LT(bytes.size(), 4096);
    const QString file = write(QStringLiteral("bomb.") + QLatin1String(c.extension), bytes);
    {
        QImageReader probe(file);
        ASSERT_TRUE(probe.canRead());
        ASSERT_EQ(probe.size(), QSize(9000, 9000)) << "the header does claim the size";
    }

    const int ceiling = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(8);
    QtWarnings::seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(QtWarnings::handler);
    const Bitmap full = Bitmap::decodeFile(file);
    const Bitmap scaled = Bitmap::decodeFileScaled(file, 68, 66);
    const QSize probed = Bitmap::probeSize(file);
    qInstallMessageHandler(previous);
    QImageReader::setAllocationLimit(ceiling);

    EXPECT_TRUE(full.isNull());
    EXPECT_EQ(full.status(), Status::DecodeFailed);
    EXPECT_TRUE(scaled.isNull());
    EXPECT_FALSE(probed.isValid());
    EXPECT_TRUE(QtWarnings::seen.isEmpty()) << "a decoder ran: " << QtWarnings::seen.join(" | ").toStdString();
    EXPECT_FALSE(oversizedPictureSize(file).isValid()) << "within the pixel limit";
}

INSTANTIATE_TEST_SUITE_P(Formats, Bombs,
                         ::testing::Values(BombCase{"png", "png", pngClaiming}, BombCase{"jpeg", "jpg", jpegClaiming},
                                           BombCase{"bmp", "bmp", bmpClaiming}, BombCase{"gif", "gif", gifClaiming},
                                           BombCase{"tiff", "tif", tiffClaiming}),
                         [](const auto& info) { return std::string(info.param.name); });

// Beyond 100 megapixels the size alone refuses a picture, with a status that
// says so and the size for the message.
TEST_F(BigPictures, OneRowOrColumnBeyondTheLimitIsRefusedAndItsSizeKnown)
{
    static_assert(kMaxPicturePixels == 100'000'000);
    struct Case {
        QSize size;
        bool refused;
    };
    for (const Case& c : {Case{QSize(10000, 10000), false}, Case{QSize(10001, 10000), true},
                          Case{QSize(10000, 10001), true}, Case{QSize(60000, 60000), true}}) {
        SCOPED_TRACE(c.size.width());
        SCOPED_TRACE(c.size.height());
        const QString file = write(QStringLiteral("claim.jpg"), jpegClaiming(c.size.width(), c.size.height()));
        EXPECT_EQ(oversizedPictureSize(file), c.refused ? c.size : QSize());
        const Bitmap b = Bitmap::decodeFile(file);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(b.status() == Status::TooLarge, c.refused);
        const Bitmap s = Bitmap::decodeFileScaled(file, 68, 66);
        EXPECT_EQ(s.status() == Status::TooLarge, c.refused);
    }
    EXPECT_FALSE(oversizedPictureSize(dir.filePath(QStringLiteral("missing.jpg"))).isValid());
}

// Qt's ceiling is the decode budget's memory: 100 megapixels of 32-bit
// pixels fit, 100 megapixels of 64-bit ones (16 bits a channel) do not.
TEST_F(BigPictures, TheDecoderCeilingIsTheBudgetsMemory)
{
    EXPECT_EQ(QImageReader::allocationLimit(), decoderAllocationLimitMegabytes());
    const qint64 ceiling = qint64(decoderAllocationLimitMegabytes()) * 1024 * 1024;
    EXPECT_GE(ceiling, CurrentDecodeBudget().maxDecodeBytes);
    EXPECT_GE(ceiling, kMaxPicturePixels * 4);
    EXPECT_LT(ceiling, kMaxPicturePixels * 8);
}

}  // namespace
