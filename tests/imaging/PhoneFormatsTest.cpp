// HEIC, AVIF and JPEG XL photos made at test time from a bundled sample
// photo with Debian's encoders, read against the JPEG they were made from;
// and colour profiles: a photo in Adobe RGB comes out in the sRGB colours
// it was made from, one without a profile as stored, one with a damaged
// profile as if it had none.

#include "imaging/ColorManagement.h"
#include "imaging/Imaging.h"
#include "imaging/PhoneFormats.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <lcms2.h>

#include <cmath>
#include <cstring>

using namespace pj::imaging;
using pj::test::pixelNear;

namespace {

const QString kPhoto = QStringLiteral(PJ_PROGRAM_FOLDER "/PhotoTemplates/MyPhoto/grandma.jpg");
const QString kAdobeProfile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");

// Runs a tool; the failure message carries what it said.
::testing::AssertionResult run(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return ::testing::AssertionFailure() << program.toStdString() << " is not installed (scripts/deps.sh test)";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " failed: " << p.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class PhoneFormats : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        jpeg_ = new QImage(Bitmap::decodeFile(kPhoto).image());
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        delete jpeg_;
    }
    QString path(const QString& name) const { return dir_->filePath(name); }

    static QTemporaryDir* dir_;
    static QImage* jpeg_;
};
QTemporaryDir* PhoneFormats::dir_ = nullptr;
QImage* PhoneFormats::jpeg_ = nullptr;

struct Encoding {
    const char* name;
    const char* tool;
    QStringList arguments;  // %in and %out are replaced
    double meanTolerance;   // levels, per channel
};

class EachEncoding : public PhoneFormats, public ::testing::WithParamInterface<Encoding> {};

TEST_P(EachEncoding, ReadsLikeTheJpegItWasMadeFrom)
{
    ASSERT_FALSE(jpeg_->isNull()) << "the sample photo " << kPhoto.toStdString() << " did not decode";
    const Encoding& e = GetParam();
    const QString out = path(QString::fromLatin1(e.name));
    QStringList arguments = e.arguments;
    arguments.replaceInStrings(QStringLiteral("%in"), kPhoto);
    arguments.replaceInStrings(QStringLiteral("%out"), out);
    ASSERT_TRUE(run(QString::fromLatin1(e.tool), arguments));

    const Bitmap decoded = Bitmap::decodeFile(out);
    ASSERT_FALSE(decoded.isNull()) << statusText(decoded.status()).toStdString();
    EXPECT_EQ(decoded.size(), jpeg_->size());  // upright: a portrait stays one
    EXPECT_LT(meanDifference(decoded.image(), *jpeg_), e.meanTolerance);
    EXPECT_EQ(Bitmap::probeSize(out), jpeg_->size());

    // Known by content under any name, as the other formats are.
    const QString renamed = out + QStringLiteral(".picture");
    ASSERT_TRUE(QFile::copy(out, renamed));
    EXPECT_EQ(Bitmap::decodeFile(renamed).size(), jpeg_->size());

    // The browsers' reduced decode.
    const Bitmap thumb = Bitmap::decodeFileScaled(out, 120, 120);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(96, 120));
    EXPECT_LT(meanDifference(thumb.image(), jpeg_->scaled(96, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
              e.meanTolerance + 2);

    // A cut-off file is a failure, never a half picture.
    const QByteArray bytes = readFile(out);
    const QString cut = path(QStringLiteral("cut-") + QString::fromLatin1(e.name));
    ASSERT_TRUE(writeFile(cut, bytes.left(bytes.size() / 2)));
    const Bitmap broken = Bitmap::decodeFile(cut);
    EXPECT_TRUE(broken.isNull());
    EXPECT_NE(broken.status(), Status::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EachEncoding,
    ::testing::Values(
        Encoding{"photo.heic", "heif-enc", {"-q", "90", "-p", "preset=ultrafast", "-o", "%out", "%in"}, 3.0},
        Encoding{"photo.avif", "avifenc", {"-s", "8", "--min", "0", "--max", "20", "%in", "%out"}, 3.0},
        Encoding{"heif-enc.avif", "heif-enc", {"-A", "-q", "90", "-o", "%out", "%in"}, 3.0},
        // JPEG XL keeps a JPEG's own coefficients; and a lossy one made from its pixels.
        Encoding{"transcoded.jxl", "cjxl", {"%in", "%out"}, 1.5},
        Encoding{"lossy.jxl", "cjxl", {"--lossless_jpeg=0", "-d", "1", "%in", "%out"}, 3.0}),
    [](const ::testing::TestParamInfo<Encoding>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// HEIF's rotation and mirror (irot, imir) are applied: the picture comes out
// as the file says it is to be shown.
TEST_F(PhoneFormats, RotationAndMirrorAsTheFileSays)
{
    struct Case {
        QStringList options;
        QTransform turn;  // what the picture shown is, from the stored one
        bool mirror;
    };
    const Case cases[] = {
        {{"--irot", "1"}, QTransform().rotate(-90), false},  // a quarter turn anticlockwise
        {{"--irot", "2"}, QTransform().rotate(180), false},
        {{"--imir", "1"}, QTransform(), true},  // mirrored about the vertical axis
    };
    const QString stored = path(QStringLiteral("small.png"));
    const QImage small = jpeg_->scaled(120, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_TRUE(small.save(stored));
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QString out = path(QStringLiteral("turned%1.avif").arg(k++));
        ASSERT_TRUE(run(QStringLiteral("avifenc"), QStringList{"-s", "8", "--min", "0", "--max", "10"} + c.options
                                                        + QStringList{stored, out}));
        QImage expected = small.transformed(c.turn);
        if (c.mirror)
            expected = expected.mirrored(true, false);
        const Bitmap decoded = Bitmap::decodeFile(out);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), expected.size());
        EXPECT_EQ(Bitmap::probeSize(out), expected.size());
        EXPECT_LT(meanDifference(decoded.image(), expected), 4.0);
    }
}

// A file of several pictures (a burst) gives its first, the primary one.
TEST_F(PhoneFormats, FirstPictureOfSeveral)
{
    const QString first = path(QStringLiteral("first.png")), second = path(QStringLiteral("second.png"));
    const QImage a = jpeg_->scaled(96, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = a.mirrored(true, true);
    ASSERT_TRUE(a.save(first) && b.save(second));
    const QString out = path(QStringLiteral("burst.heic"));
    ASSERT_TRUE(run(QStringLiteral("heif-enc"), {"-q", "95", "-o", out, first, second}));
    const Bitmap decoded = Bitmap::decodeFile(out);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_LT(meanDifference(decoded.image(), a), 4.0);
    EXPECT_GT(meanDifference(decoded.image(), b), 10.0);
}

// The bytes of a device read without buffering, with the largest read
// asked of it kept: what is asked is what the device makes room for.
class AskCountingDevice : public QIODevice {
public:
    AskCountingDevice(QByteArray bytes, bool sequential) : bytes_(std::move(bytes)), sequential_(sequential) {}
    bool isSequential() const override { return sequential_; }
    qint64 size() const override { return sequential_ ? 0 : bytes_.size(); }
    qint64 largestAsk = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        largestAsk = std::max(largestAsk, maxSize);
        const qint64 from = sequential_ ? read_ : pos();
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - from);
        if (n <= 0)
            return sequential_ ? -1 : 0;
        std::memcpy(data, bytes_.constData() + from, size_t(n));
        read_ = from + n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    bool sequential_;
    qint64 read_ = 0;
};

// A JPEG XL codestream of a few hundred bytes (a fuzzing find) cost the
// reader half a gigabyte: it asked its device for the whole 256 MB bound at
// once. Seekable or not, the reads asked stay near the file's size.
TEST(PhoneFormatReads, ASmallFileIsNotReadAsIfItWereTheLargestAllowed)
{
    QByteArray codestream("\xff\x0a", 2);
    codestream.append(QByteArray(788, '\x5a'));
    for (const bool sequential : {false, true}) {
        AskCountingDevice device(codestream, sequential);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QImageReader reader(&device, "jxl");
        EXPECT_TRUE(reader.read().isNull()) << "sequential " << sequential;
        EXPECT_GT(device.largestAsk, 0) << "sequential " << sequential;
        EXPECT_LE(device.largestAsk, 1 << 20) << "sequential " << sequential;
    }
}

TEST(PhoneFormatOf, KnowsTheKindByItsFirstBytes)
{
    const auto ftyp = [](const char* major, const QByteArray& compatible) {
        QByteArray box = QByteArray("\0\0\0\0ftyp", 8) + major + QByteArray("\0\0\0\0", 4) + compatible;
        box[3] = char(box.size());
        return box;
    };
    struct Case {
        QByteArray head;
        QByteArray kind;
    };
    const Case cases[] = {
        {ftyp("heic", "mif1heic"), "heic"},
        {ftyp("mif1", "mif1heic"), "heic"},
        {ftyp("avif", "mif1miaf"), "avif"},
        {ftyp("mif1", "avifmiaf"), "avif"},
        {ftyp("mif1", "mif1jpeg"), "heif"},
        {ftyp("isom", "isomavc1"), ""},  // a video
        {QByteArray("\xFF\x0A\xFA\x7F", 4) + QByteArray(12, 0), "jxl"},
        {QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12) + QByteArray(4, 0), "jxl"},
        {QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(12, 0), ""},
        {QByteArray("\0\0\0\x18" "ftyp", 8), ""},  // cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneFormatOf(c.head), c.kind) << c.head.toHex().toStdString();
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("heic"));
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("jxl"));
}

// --- colour profiles ---------------------------------------------------------

// Colours and where they are in the test picture: four bands.
const QRgb kColours[] = {qRgb(200, 40, 40), qRgb(40, 170, 60), qRgb(50, 80, 200), qRgb(128, 128, 128)};

QImage bands()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, kColours[y / 16]);
    return image;
}

// The same picture, its numbers converted from sRGB into the profile's
// space (by LittleCMS, as a photo program saving "Adobe RGB" would), and
// tagged with that profile.
QImage inProfile(const QImage& srgb, const QByteArray& icc)
{
    cmsHPROFILE from = cmsCreate_sRGBProfile();
    cmsHPROFILE to = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHTRANSFORM t = to ? cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC, 0)
                         : nullptr;
    QImage out = srgb.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; t && y < out.height(); ++y)
        cmsDoTransform(t, out.scanLine(y), out.scanLine(y), cmsUInt32Number(out.width()));
    if (t)
        cmsDeleteTransform(t);
    if (to)
        cmsCloseProfile(to);
    cmsCloseProfile(from);
    out.setColorSpace(QColorSpace::fromIccProfile(icc));
    return t ? out : QImage();
}

// The JPEG with an EXIF segment giving `orientation`, right after SOI.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
    tiff[19] = char(orientation);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

::testing::AssertionResult hasBands(const QImage& image, int tolerance)
{
    for (int k = 0; k < 4; ++k) {
        const int y = image.height() * (2 * k + 1) / 8;
        if (auto r = pixelNear(image, image.width() / 2, y, kColours[k], tolerance); !r)
            return r;
    }
    return ::testing::AssertionSuccess();
}

TEST(ColourProfiles, AdobeRgbPicturesComeOutInTheirSrgbColours)
{
    const QByteArray adobe = readFile(kAdobeProfile);
    ASSERT_FALSE(adobe.isEmpty()) << kAdobeProfile.toStdString() << " missing (icc-profiles-free)";
    const QImage tagged = inProfile(bands(), adobe);
    ASSERT_FALSE(tagged.isNull());
    // The stored numbers are visibly not the sRGB ones: read as sRGB they
    // would be washed out.
    ASSERT_FALSE(hasBands(tagged, 10));
    QTemporaryDir dir;
    for (const char* format : {"jpg", "png", "tif", "webp"}) {
        SCOPED_TRACE(format);
        const QString file = dir.filePath(QStringLiteral("adobe.") + QLatin1String(format));
        QImageWriter writer(file, format);
        writer.setQuality(100);
        ASSERT_TRUE(writer.write(tagged)) << writer.errorString().toStdString();
        const Bitmap whole = Bitmap::decodeFile(file);
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(hasBands(whole.image(), 3));
        // Reduced (the browsers' thumbnails, PNG's streamed reduction).
        const Bitmap half = Bitmap::decodeFileScaled(file, 32, 32);
        ASSERT_FALSE(half.isNull());
        EXPECT_TRUE(hasBands(half.image(), 4));
    }
    // A JPEG turned by its EXIF orientation (180 degrees) goes through Qt's
    // reader instead, which drops the colour space when it turns a picture.
    QImage upsideDown = tagged.transformed(QTransform().rotate(180));
    upsideDown.setColorSpace(tagged.colorSpace());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && upsideDown.save(&buffer, "jpg", 100));
    const QString turned = dir.filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(writeFile(turned, withExifOrientation(jpeg, 3)));
    const Bitmap upright = Bitmap::decodeFile(turned);
    EXPECT_TRUE(hasBands(upright.image(), 3));
    EXPECT_TRUE(hasBands(Bitmap::decodeFileScaled(turned, 32, 32).image(), 4));
}

TEST(ColourProfiles, WideGamutCodedColourOfAnAvif)
{
    // The same numbers coded as Display P3 (primaries 12) and as sRGB (1):
    // the P3 ones come out as Qt's own P3 -> sRGB conversion makes them.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("bands.png"));
    ASSERT_TRUE(bands().save(png));
    const QString p3 = dir.filePath(QStringLiteral("p3.avif")), srgb = dir.filePath(QStringLiteral("srgb.avif"));
    ASSERT_TRUE(run(QStringLiteral("avifenc"), {"-l", "-s", "8", "--cicp", "12/13/0", png, p3}));
    ASSERT_TRUE(run(QStringLiteral("avifenc"), {"-l", "-s", "8", "--cicp", "1/13/0", png, srgb}));
    const Bitmap asSrgb = Bitmap::decodeFile(srgb), asP3 = Bitmap::decodeFile(p3);
    ASSERT_FALSE(asSrgb.isNull());
    ASSERT_FALSE(asP3.isNull());
    EXPECT_TRUE(hasBands(asSrgb.image(), 1));
    const QColorTransform toSrgb = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb);
    for (int k = 0; k < 4; ++k) {
        const QRgb expected = toSrgb.map(kColours[k]);
        EXPECT_TRUE(pixelNear(asP3.image(), 32, 8 + 16 * k, expected, 2));
    }
}

TEST(ColourProfiles, WithoutAProfileTheNumbersStay)
{
    QTemporaryDir dir;
    QImage picture = bands();
    for (int x = 0; x < 64; ++x)
        picture.setPixel(x, 0, qRgb(x * 4, 255 - x * 4, (x * 37) & 255));
    const QString png = dir.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(picture.save(png));
    EXPECT_TRUE(pj::test::imagesNear(Bitmap::decodeFile(png).image(), picture, 0));
    QImage converted = picture;
    EXPECT_FALSE(ConvertProfileToSrgb(converted, QByteArray()));
    EXPECT_FALSE(ConvertProfileToSrgb(converted, SrgbProfile()));  // sRGB into sRGB changes nothing
    EXPECT_TRUE(pj::test::imagesNear(converted, picture, 0));
}

// A JPEG with an APP2 ICC_PROFILE segment holding `icc`, put after SOI.
QByteArray withProfileSegment(const QByteArray& jpeg, const QByteArray& icc)
{
    QByteArray segment("\xFF\xE2", 2);
    const int length = 2 + 14 + int(icc.size());
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("ICC_PROFILE\0\x01\x01", 14);
    segment += icc;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(ColourProfiles, DamagedOrHostileProfilesAreIgnored)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(bands().save(plain, "jpg", 100));
    const QImage expected = Bitmap::decodeFile(plain).image();
    ASSERT_FALSE(expected.isNull());

    const QByteArray adobe = readFile(kAdobeProfile);
    ASSERT_FALSE(adobe.isEmpty());
    QByteArray link = adobe;
    link.replace(12, 4, "link");  // a device link, not a picture's colour space
    QByteArray cmyk = adobe;
    cmyk.replace(16, 4, "CMYK");  // an RGB profile that says it is for CMYK
    QByteArray tagsPastEnd = adobe;
    tagsPastEnd[128 + 3] = '\xFF';  // 255 tags in a table that holds 10
    struct Case {
        const char* name;
        QByteArray icc;
    };
    const Case cases[] = {
        {"noise", QByteArray(600, '\xA5')},
        {"cut short", adobe.left(200)},
        {"device link", link},
        {"cmyk header", cmyk},
        {"tag table past the end", tagsPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("hostile.jpg"));
        ASSERT_TRUE(writeFile(file, withProfileSegment(readFile(plain), c.icc)));
        const Bitmap decoded = Bitmap::decodeFile(file);
        ASSERT_FALSE(decoded.isNull()) << statusText(decoded.status()).toStdString();
        EXPECT_TRUE(pj::test::imagesNear(decoded.image(), expected, 0));
        QImage direct = expected;
        EXPECT_FALSE(ConvertProfileToSrgb(direct, c.icc));
    }
}

// What is saved says sRGB, so that other programs show it as drawn.
TEST(ColourProfiles, SavedPicturesAreTaggedSrgb)
{
    QTemporaryDir dir;
    Bitmap picture(bands());
    for (const auto& [mime, suffix] : {std::pair{"image/jpeg", "jpg"}, {"image/png", "png"}, {"image/tiff", "tif"}}) {
        SCOPED_TRACE(mime);
        const QString file = dir.filePath(QStringLiteral("out.") + QLatin1String(suffix));
        ASSERT_TRUE(picture.save(file, QString::fromLatin1(mime)));
        QImageReader reader(file);
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(back.colorSpace().isValid());
        EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::SRgb));
        EXPECT_TRUE(hasBands(Bitmap::decodeFile(file).image(), 2));
    }
}

}  // namespace
