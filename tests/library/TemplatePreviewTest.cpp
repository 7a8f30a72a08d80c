/*
 * Checks how template thumbnails and the template canvas are drawn from a picture and the masks in
 * its container. They are compared with referencePreview, a slow rendering made here with
 * QPainter, through the tolerances of difference(). The first fixture writes a scene picture with
 * two soft elliptical holes and its container, optionally with preview chunks, and feeds
 * DrawThumbnail, LoadTemplate and ReadContainerMasks. The MaskPreviewChunk tests check the reduced
 * copy EncodeMaskPng may embed in a mask PNG: it is rejected when it belongs to another mask, is
 * damaged, or claims oversized sides. The last of these runs under a capped address space with Qt
 * messages caught, to show the refusal comes from the header before anything is inflated.
 */
#include "library/TemplatePreview.h"

#include "composition/Geometry.h"
#include "library/MaskPreview.h"
#include "library/TemplateLibrary.h"

#include "ProgramFolderFixture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QtEndian>

#include <cmath>
#include <tuple>

#include <sys/resource.h>
#include <unistd.h>

namespace pj {
namespace {

using test::ellipseMask;
using test::ProgramFolderFixture;
using test::scenePicture;
using test::writeContainer;

// Taken from a default CompositionState, so the tests tint with the program's own default colours,
// indexed by hole number from 1.
const PerHole<QRgb> kColours = CompositionState().HoleOverlayColor;

// The tinted preview computed the long way, independently of the code under
// test: every picture decoded at full size, drawn fitted with bilinear
// sampling, each hole's pixels mixed half-way with its colour and laid over
// with opacity 255 - mask green, hole 3 first.
QImage referencePreview(const QImage& picture, const std::vector<QImage>& masks, QSize target)
{
    // ComputeFitScale gives source pixels per target pixel, so dividing by it fits the picture,
    // which is then centred. For 300 x 200 into 68 x 66, s is 300 / 68 and the picture is 68 x
    // 45.33 at y 10.33. The fill shows where the picture does not reach: black for the picture,
    // white for masks, so that part reads as no hole.
    auto fitted = [&](const QImage& source, QRgb fill) {
        QImage out(target, QImage::Format_ARGB32);
        out.fill(fill);
        const float s = ComputeFitScale(source.width(), source.height(), target.width(), target.height());
        const QRectF rect((target.width() - source.width() / s) / 2, (target.height() - source.height() / s) / 2,
                          source.width() / s, source.height() / s);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect, source);
        return out;
    };
    const QImage base = fitted(picture, 0xFF000000u);
    QImage out = base;
    // Holes are laid down from the highest number, so where holes overlap, the lower-numbered hole
    // ends on top.
    for (int k = int(masks.size()); k >= 1; --k) {
        const QImage m = fitted(masks[size_t(k - 1)], 0xFFFFFFFFu);
        const QRgb c = kColours[k];
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const int green = qGreen(m.pixel(x, y));
                if (green == 255)
                    continue;
                const QRgb b = base.pixel(x, y);
                // Opacity follows the mask's green value: green 0 gives full tint, and green 128
                // gives about half.
                const double a = (255 - green) / 255.0;
                const QRgb o = out.pixel(x, y);
                auto mix = [&](int tint, int basec, int under) {
                    // The tint is mixed with the base picture, not with out, so overlapping holes
                    // do not tint twice. With tint 255, base 100 and a = 1, the result is
                    // int(127.5 + 50) = 177.
                    const int tinted = int(tint * 0.5 + 0.5 * basec);
                    return int(std::lround(tinted * a + under * (1 - a)));
                };
                out.setPixel(x, y, qRgb(mix(qRed(c), qRed(b), qRed(o)), mix(qGreen(c), qGreen(b), qGreen(o)),
                                        mix(qBlue(c), qBlue(b), qBlue(o))));
            }
        }
    }
    return out;
}

// Mean channel difference, and the share of pixels that differ by more than
// `far` in some channel.
struct Difference {
    double mean = 0;
    double farShare = 0;
};
// Reads b at a's coordinates, so both images must have the same size. mean averages over all three
// channels (total / 3n), and a pixel counts once toward farShare if any channel is off by more
// than far.
Difference difference(const QImage& a, const QImage& b, int far)
{
    Difference d;
    long total = 0, farCount = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            total += dr + dg + db;
            if (std::max({dr, dg, db}) > far)
                ++farCount;
        }
    }
    const double n = double(a.width()) * a.height();
    d.mean = total / (3 * n);
    d.farShare = farCount / n;
    return d;
}

class TemplatePreview : public ProgramFolderFixture {
protected:
    // A template picture with two soft holes and its container beside it.
    QString makeTemplate(const QString& name, QSize size, bool withPreview = true)
    {
        const QString file = path(QStringLiteral("/PhotoTemplates/Fun/") + name);
        const QImage picture = scenePicture(size.width(), size.height());
        EXPECT_TRUE(picture.save(file, nullptr, 95));
        masks_ = {ellipseMask(size, QRectF(size.width() * 0.1, size.height() * 0.2, size.width() * 0.3,
                                           size.height() * 0.5)),
                  ellipseMask(size, QRectF(size.width() * 0.55, size.height() * 0.1, size.width() * 0.35,
                                           size.height() * 0.6), 0.3)};
        EXPECT_TRUE(writeContainer(MaskContainerPath(file), masks_, withPreview));
        return file;
    }

    // Returns the masks as QImages in hole order, as referencePreview expects.
    std::vector<QImage> maskImages() const
    {
        std::vector<QImage> images;
        for (const Bitmap& m : masks_)
            images.push_back(m.image());
        return images;
    }

    std::vector<Bitmap> masks_;
};

TEST_F(TemplatePreview, ALargeTemplateThumbnailLooksLikeTheFullDecode)
{
    // Run with and without preview chunks: both thumbnails must stay within a mean of 4 and 3% far
    // pixels of the full decode. The 3000 x 2000 picture fits as 68 x 45.33 at y 10.33, so the
    // probe lands near (17, 31).
    for (const bool withPreview : {true, false}) {
        const QString file = makeTemplate(withPreview ? "big.jpg" : "plain.jpg", QSize(3000, 2000), withPreview);
        Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
        DrawThumbnail(slot, file, 1, file, kColours);

        const QImage reference = referencePreview(QImage(file), maskImages(), slot.size());
        const Difference d = difference(slot.image(), reference, 60);
        EXPECT_LT(d.mean, 4.0) << "with preview " << withPreview;
        EXPECT_LT(d.farShare, 0.03) << "with preview " << withPreview;
        // Hole 1 lies around (0.25, 0.45) of the picture: tinted with hole 1's blue.
        const QPointF inHole1(68 * 0.25, 10.33 + 45.33 * 0.45);
        EXPECT_GT(qBlue(slot.image().pixel(inHole1.toPoint())), qRed(slot.image().pixel(inHole1.toPoint())) + 40);
    }
}

TEST_F(TemplatePreview, TheMaskPreviewIsUsedWhenPresentAndAgrees)
{
    const QString withPreview = makeTemplate(QStringLiteral("a.jpg"), QSize(2400, 1600), true);
    const QString without = makeTemplate(QStringLiteral("b.jpg"), QSize(2400, 1600), false);
    // The same masks read through the preview and through the full PNG. fullSize is the mask's own
    // size either way. The preview image is 2400 / 3 by 1600 / 3, with 533.33 rounded up to 534,
    // and slot 3 is null because only two masks were written.
    const auto fast = ReadContainerMasks(MaskContainerPath(withPreview), QSize(68, 66));
    const auto slow = ReadContainerMasks(MaskContainerPath(without), QSize(68, 66));
    for (int k = 1; k <= 2; ++k) {
        ASSERT_FALSE(fast[size_t(k)].isNull()) << k;
        ASSERT_FALSE(slow[size_t(k)].isNull()) << k;
        EXPECT_EQ(fast[size_t(k)].fullSize, QSize(2400, 1600));
        EXPECT_EQ(slow[size_t(k)].fullSize, QSize(2400, 1600));
        // The preview is a reduced copy: 2400 / 3 = 800 pixels wide.
        EXPECT_EQ(fast[size_t(k)].image.size(), QSize(800, 534));
    }
    EXPECT_TRUE(fast[3].isNull());
    EXPECT_TRUE(slow[3].isNull());

    Bitmap a = Bitmap::createArgb(68, 66), b = Bitmap::createArgb(68, 66);
    DrawThumbnail(a, withPreview, 1, withPreview, kColours);
    DrawThumbnail(b, without, 1, without, kColours);
    EXPECT_LT(difference(a.image(), b.image(), 60).farShare, 0.03);
}

// Drawing a thumbnail and loading the template must leave the folder's file list exactly as it
// was.
TEST_F(TemplatePreview, BrowsingWritesNoFilesBesideTheTemplate)
{
    const QString file = makeTemplate(QStringLiteral("cake.jpg"), QSize(300, 200));
    const QStringList before = QDir(path(QStringLiteral("/PhotoTemplates/Fun"))).entryList(QDir::Files);
    Bitmap slot = Bitmap::createArgb(68, 66);
    DrawThumbnail(slot, file, 1, file, kColours);
    CompositionState state;
    Bitmap canvas = Bitmap::createArgb(528, 327);
    ASSERT_TRUE(LoadTemplate(state, canvas, file, file));
    EXPECT_EQ(QDir(path(QStringLiteral("/PhotoTemplates/Fun"))).entryList(QDir::Files), before);
}

TEST_F(TemplatePreview, PhotoSlotsAndTemplatesWithoutContainerShowThePlainPicture)
{
    const QString file = makeTemplate(QStringLiteral("cake.jpg"), QSize(300, 200));
    const QString bare = path(QStringLiteral("/bare.png"));
    ASSERT_TRUE(scenePicture(300, 200).save(bare));
    // Three cases must show the plain picture: a photo slot (-1), a slot whose picture has no
    // container, and a template whose mask base is empty.
    for (const auto& [picture, slotNumber, base] :
         {std::tuple{file, -1, file}, std::tuple{bare, 2, bare}, std::tuple{file, 3, QString()}}) {
        Bitmap slot = Bitmap::createArgb(68, 66);
        DrawThumbnail(slot, picture, slotNumber, base, kColours);
        // The thumbnail fit: 300 x 200 becomes 68 x 45.33 at y 10.33, black above and below.
        EXPECT_TRUE(test::pixelNear(slot.image(), 34, 5, 0xFF000000u)) << picture.toStdString();
        EXPECT_TRUE(test::pixelNear(slot.image(), 34, 62, 0xFF000000u)) << picture.toStdString();
        QImage plain(68, 66, QImage::Format_ARGB32);
        plain.fill(0xFF000000u);
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Built the same way as the plain picture: 68 wide, 200 / (300 / 68) = 45.33 high,
            // centred at y 10.33.
            p.drawImage(QRectF(0, (66 - 200 / (300 / 68.0)) / 2, 68, 200 / (300 / 68.0)), QImage(picture));
        }
        EXPECT_LT(difference(slot.image(), plain, 60).farShare, 0.03) << picture.toStdString();
        // No hole is tinted: the hole-1 area keeps the picture's own colour.
        EXPECT_TRUE(test::pixelNear(slot.image(), 17, 30, plain.pixel(17, 30), 30)) << picture.toStdString();
    }
}

TEST_F(TemplatePreview, APictureThatDoesNotDecodeLeavesTheSlotBlack)
{
    const QString broken = path(QStringLiteral("/PhotoTemplates/Fun/broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    ASSERT_TRUE(writeContainer(MaskContainerPath(broken), {ellipseMask(QSize(40, 30), QRectF(5, 5, 20, 20))}));
    for (int slotNumber : {1, -1}) {
        Bitmap slot = Bitmap::createArgb(68, 66);
        // The slot is filled with a colour first, so the test sees it overwritten with black in
        // both the template slot and the photo slot.
        slot.fill(0xFF123456u);
        DrawThumbnail(slot, broken, slotNumber, broken, kColours);
        QImage black(68, 66, QImage::Format_ARGB32);
        black.fill(0xFF000000u);
        EXPECT_TRUE(test::imagesNear(slot.image(), black)) << slotNumber;
    }
}

// Found by fuzzing: a 4-byte WBMP reads as 0 x 0 whatever its name, and the
// thumbnail fit divided 0 by 0. Its slot stays black, with or without a
// container beside it, in a template slot and a photo slot.
TEST_F(TemplatePreview, AZeroSizedPictureLeavesTheSlotBlack)
{
    const QString zero = path(QStringLiteral("/PhotoTemplates/Fun/zero.png"));
    QFile f(zero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4, '\0'));
    f.close();
    QImage black(68, 66, QImage::Format_ARGB32);
    black.fill(0xFF000000u);
    // The first pass runs without a container and the second with one written beside the picture.
    for (const bool container : {false, true}) {
        if (container) {
            ASSERT_TRUE(writeContainer(MaskContainerPath(zero), {ellipseMask(QSize(40, 30), QRectF(5, 5, 20, 20))}));
        }
        for (int slotNumber : {1, -1}) {
            Bitmap slot = Bitmap::createArgb(68, 66);
            slot.fill(0xFF123456u);
            DrawThumbnail(slot, zero, slotNumber, zero, kColours);
            EXPECT_TRUE(test::imagesNear(slot.image(), black)) << slotNumber << " " << container;
        }
    }
}

// Mask records are PNG files; a record holding another format is not read,
// so its hole gets no tint.
TEST_F(TemplatePreview, AMaskRecordThatIsNotPngIsNotRead)
{
    const QSize size(120, 90);
    const Bitmap mask = ellipseMask(size, QRectF(10, 10, 60, 50));
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(mask.image().save(&buffer, "BMP"));
    }
    const QString container = path(QStringLiteral("/PhotoTemplates/Fun/odd.pjt"));
    // A hand-built container: a 4-byte little-endian record length, the BMP bytes, then one more
    // byte. The record is the right length but not PNG, so hole 1 reads as null, while
    // writeContainer with the same mask gives a readable record.
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(qint32(bmp.size()), bytes.data());
    bytes += bmp;
    bytes.append(char(1));
    QFile out(container);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    EXPECT_TRUE(ReadContainerMasks(container, QSize(68, 66))[1].isNull());

    ASSERT_TRUE(writeContainer(container, {mask}));
    EXPECT_FALSE(ReadContainerMasks(container, QSize(68, 66))[1].isNull()) << "the same mask as PNG";
}

// The old 10 x 10 mask is replaced by blank masks of the picture's size. TemplateScale is 600 /
// 528 because the width limits the fit: 1.136 against 300 / 327. So the picture shows 528 x 264 at
// y 31.5, and rows 10 and 320 lie in the black bars. The canvas has to match the reference more
// closely than a thumbnail does.
TEST_F(TemplatePreview, LoadTemplateFillsTheCompositionAndTintsTheCanvas)
{
    const QString file = makeTemplate(QStringLiteral("cake.jpg"), QSize(600, 300));
    CompositionState state;
    state.HoleMask[1] = ellipseMask(QSize(10, 10), QRectF(0, 0, 10, 10));  // an old template's mask
    Bitmap canvas = Bitmap::createArgb(528, 327);
    canvas.fill(0xFFFF00FFu);

    ASSERT_TRUE(LoadTemplate(state, canvas, file, file));
    EXPECT_EQ(state.TemplatePicture.size(), QSize(600, 300));
    EXPECT_FLOAT_EQ(state.TemplateScale, 600.0f / 528.0f);
    EXPECT_EQ(state.CurrentMaskBase, file);
    for (int k = 1; k <= kHoleCount; ++k) {
        EXPECT_EQ(state.HoleMask[k].size(), QSize(600, 300)) << k;
        EXPECT_FALSE(ComputeHoleBounds(state.HoleMask[k]).found) << k;  // white until OK loads the masks
    }

    const QImage reference = referencePreview(QImage(file), maskImages(), QSize(528, 327));
    const Difference d = difference(canvas.image(), reference, 40);
    EXPECT_LT(d.mean, 2.0);
    EXPECT_LT(d.farShare, 0.01);
    // Black bars above and below the 528 x 264 picture.
    EXPECT_TRUE(test::pixelNear(canvas.image(), 264, 10, 0xFF000000u));
    EXPECT_TRUE(test::pixelNear(canvas.image(), 264, 320, 0xFF000000u));
}

// The canvas fit scale is the larger of 400 / 528 and 300 / 327, so the picture's centre (200,
// 150), also the ellipse's centre, falls at canvas (264, 163). With full opacity the pixel is half
// hole colour and half picture, so red is half the picture's red and the hole colour adds none.
TEST_F(TemplatePreview, AListedTemplateTakesItsMasksFromTheMaskFolder)
{
    // The picture lies elsewhere; its container is Mask/0.pjt (no SmallIndex entry).
    const QString picture = path(QStringLiteral("/elsewhere.jpg"));
    ASSERT_TRUE(scenePicture(400, 300).save(picture));
    ASSERT_TRUE(writeContainer(path(QStringLiteral("/Mask/0.pjt")),
                               {ellipseMask(QSize(400, 300), QRectF(100, 50, 200, 200))}));
    writeConfig(QStringLiteral("[TemplateFiles]\nCount=1\nFile1=%1\n").arg(picture).toUtf8());

    const QString base = ResolveMaskBasePath(settings, picture).value;
    ASSERT_EQ(base, path(QStringLiteral("/Mask/0")));
    CompositionState state;
    Bitmap canvas = Bitmap::createArgb(528, 327);
    ASSERT_TRUE(LoadTemplate(state, canvas, picture, base));
    EXPECT_EQ(state.CurrentMaskBase, base);
    // The hole's centre (200, 150) shows at the canvas centre, tinted blue.
    const QRgb centre = canvas.image().pixel(264, 163);
    const QRgb plain = QImage(picture).pixel(200, 150);
    EXPECT_NEAR(qBlue(centre), (qBlue(kColours[1]) + qBlue(plain)) / 2, 8);
    EXPECT_NEAR(qRed(centre), qRed(plain) / 2, 8);
}

// A failed load clears the state that was there before: picture, scale, masks and base are reset,
// the canvas is painted black, and the call returns false.
TEST_F(TemplatePreview, APictureThatDoesNotDecodeLeavesTheCanvasBlackAndNoTemplate)
{
    CompositionState state;
    state.TemplatePicture = Bitmap::createArgb(10, 10);
    Bitmap canvas = Bitmap::createArgb(528, 327);
    canvas.fill(0xFFFFFFFFu);
    EXPECT_FALSE(LoadTemplate(state, canvas, path(QStringLiteral("/missing.jpg")), QString()));
    EXPECT_TRUE(state.TemplatePicture.isNull());
    EXPECT_EQ(state.TemplateScale, 0.0f);
    EXPECT_TRUE(state.HoleMask[1].isNull());
    EXPECT_TRUE(state.CurrentMaskBase.isEmpty());
    QImage black(528, 327, QImage::Format_ARGB32);
    black.fill(0xFF000000u);
    EXPECT_TRUE(test::imagesNear(canvas.image(), black));
}

// The preview chunk inside a mask PNG.
class MaskPreviewChunk : public ::testing::Test {
protected:
    // 1000 x 600 is big enough to get a preview chunk, with factor 2.
    const Bitmap mask = ellipseMask(QSize(1000, 600), QRectF(100, 100, 500, 400));
};

// The preview chunk leaves the image data alone: a plain PNG decode gives back the mask itself.
TEST_F(MaskPreviewChunk, TheFileStaysThePlainMaskForAnyDecoder)
{
    const QByteArray png = EncodeMaskPng(mask);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    EXPECT_TRUE(test::imagesNear(decoded.convertToFormat(QImage::Format_ARGB32),
                                 mask.image().convertToFormat(QImage::Format_ARGB32)));
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);  // 24-bit RGB, no alpha
}

TEST_F(MaskPreviewChunk, ThePreviewAveragesBlocksOfTheGreenBytes)
{
    // Each sample is the rounded mean of a 2 x 2 block of green values: greens 255, 255, 255, 0
    // sum to 765, and (765 + 2) / 4 gives 191.
    const MaskPreview preview = ReadMaskPreview(EncodeMaskPng(mask));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.factor, 2);
    EXPECT_EQ(preview.maskSize, QSize(1000, 600));
    ASSERT_EQ(preview.samples.size(), QSize(500, 300));
    for (const QPoint at : {QPoint(0, 0), QPoint(175, 150), QPoint(300, 60), QPoint(499, 299), QPoint(87, 150)}) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                sum += qGreen(mask.image().pixel(2 * at.x() + dx, 2 * at.y() + dy));
        EXPECT_EQ(qGray(preview.samples.pixel(at)), (sum + 2) / 4) << at.x() << "," << at.y();
    }
}

TEST_F(MaskPreviewChunk, AStaleOrDamagedPreviewIsIgnored)
{
    const QByteArray png = EncodeMaskPng(mask);
    // The length field sits 4 bytes before the chunk type. A whole chunk is length, type, data and
    // CRC, so 12 + length bytes.
    const qsizetype chunk = png.indexOf("pjPV") - 4;
    ASSERT_GT(chunk, 0);
    const quint32 length = qFromBigEndian<quint32>(png.constData() + chunk);
    const QByteArray previewChunk = png.mid(chunk, 12 + qsizetype(length));

    // The same chunk carried into the PNG of another mask of the same size.
    const Bitmap other = ellipseMask(QSize(1000, 600), QRectF(500, 100, 400, 400));
    QByteArray transplanted;
    {
        QBuffer b(&transplanted);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(other.image().convertToFormat(QImage::Format_RGB888).save(&b, "PNG"));
    }
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk. The other mask has the same
    // size and still decodes, yet the preview is refused, since the preview ties itself to its own
    // image data (the hand-made one below carries the IDAT's CRC).
    transplanted.insert(33, previewChunk);  // after the signature and IHDR
    ASSERT_TRUE(QImage::fromData(transplanted, "PNG").size() == QSize(1000, 600));
    EXPECT_TRUE(ReadMaskPreview(transplanted).isNull());

    QByteArray damaged = png;
    // Byte 40 of the chunk lies in its data, past the 8 bytes of length and type, so the chunk no
    // longer checks out. The next two lines try a chunk cut short and bytes that are not a PNG.
    damaged[chunk + 40] = char(damaged[chunk + 40] ^ 0x55);
    EXPECT_TRUE(ReadMaskPreview(damaged).isNull());

    EXPECT_TRUE(ReadMaskPreview(png.left(chunk + 20)).isNull());
    EXPECT_TRUE(ReadMaskPreview(QByteArray("not a png")).isNull());
}

// A hand-made PNG of IHDR, IDAT, a preview chunk and IEND.
QByteArray pngWithPreview(QSize claimed, int factor, quint32 previewWidth, quint32 previewHeight,
                          const QByteArray& compressedSamples)
{
    // Standard PNG chunk framing: big-endian data length, the four type bytes, the data, then a
    // CRC-32 over type and data.
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray typed = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(Crc32(typed.constData(), typed.size()), crc.data());
        return out + typed + crc;
    };
    // Writes the low `bytes` bytes of v, most significant first.
    auto bigEndian = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xFF));
        return out;
    };
    const QByteArray ihdr = bigEndian(quint32(claimed.width()), 4) + bigEndian(quint32(claimed.height()), 4)
        + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray idat("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // Preview layout as built here: a leading byte of 1, the claimed width and height, the factor
    // in 2 bytes, the preview width and height, the IDAT's CRC, then the compressed samples.
    const QByteArray preview = QByteArray(1, '\x01') + bigEndian(quint32(claimed.width()), 4)
        + bigEndian(quint32(claimed.height()), 4) + bigEndian(quint32(factor), 2) + bigEndian(previewWidth, 4)
        + bigEndian(previewHeight, 4) + bigEndian(Crc32(idat.constData(), idat.size()), 4) + compressedSamples;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("pjPV", preview) + chunk("IDAT", idat)
        + chunk("IEND", {});
}

// Warnings Qt prints while it lives (qUncompress tells when it is asked to
// allocate more than it can).
class WarningCatcher {
public:
    // The previous handler is put back on destruction. The list is static, so it can be read after
    // the catcher is gone, and it records messages of every type, not only warnings.
    WarningCatcher() { previous_ = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { messages() << message; }
    QtMessageHandler previous_;
};

// Caps the address space at 512 MB above what the process holds now, so
// that an attempt to allocate gigabytes fails (and Qt says so) instead of
// passing unseen on a system that overcommits.
class AddressSpaceCap {
public:
    // The first field of /proc/self/statm is the process's current size in pages, so the soft
    // limit becomes that size plus 512 MiB. It is lowered only when the hard limit allows it. If
    // statm cannot be read, nothing changes, but the destructor still restores the saved limits.
    AddressSpaceCap()
    {
        getrlimit(RLIMIT_AS, &saved_);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
        rlimit capped = saved_;
        capped.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
        if (saved_.rlim_max == RLIM_INFINITY || capped.rlim_cur < saved_.rlim_max)
            setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
    // Not copyable, so the saved limits are restored exactly once.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit saved_{};
};

TEST_F(MaskPreviewChunk, APreviewClaimingHugeSidesIsIgnored)
{
    struct Case {
        const char* name;
        QSize claimed;
        int factor;
        quint32 previewWidth, previewHeight;
    };
    const Case cases[] = {
        // The preview width a 32-bit sum would wrap to.
        {"side near 2^31", QSize(0x7FFFFFFF, 1), 2, 0xC0000000u, 1},
        {"side near 2^31, true preview width", QSize(0x7FFFFFFF, 1), 2, 0x40000000u, 1},
        {"preview wider than allowed", QSize(100000, 10), 10, 10000, 1},
        {"factor of one", QSize(2000, 10), 1, 2000, 10},
    };
    const WarningCatcher warnings;
    WarningCatcher::messages().clear();
    for (const Case& c : cases) {
        // A fresh cap for each case, set after the loop has started, so each read runs under a
        // limit taken from the current size.
        const AddressSpaceCap cap;
        // qCompress's form: the size it claims, then a zlib stream (empty here).
        QByteArray samples(4, '\0');
        // The claimed size is previewWidth * previewHeight in 32 bits; the first case claims
        // 0xC0000000 bytes.
        qToBigEndian<quint32>(c.previewWidth * c.previewHeight, samples.data());
        samples += QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
        EXPECT_TRUE(ReadMaskPreview(pngWithPreview(c.claimed, c.factor, c.previewWidth, c.previewHeight, samples))
                        .isNull())
            << c.name;
    }
    // Refused from the header alone, before any samples are inflated.
    EXPECT_TRUE(WarningCatcher::messages().isEmpty()) << WarningCatcher::messages().join(u'\n').toStdString();
    // The same hand-made file with a sound header is read.
    const MaskPreview sound =
        ReadMaskPreview(pngWithPreview(QSize(200, 100), 2, 100, 50, qCompress(QByteArray(5000, char(128)))));
    ASSERT_FALSE(sound.isNull());
    EXPECT_EQ(sound.samples.size(), QSize(100, 50));
    EXPECT_EQ(qGray(sound.samples.pixel(40, 20)), 128);
}

TEST_F(MaskPreviewChunk, SmallMasksCarryNone)
{
    const Bitmap small = ellipseMask(QSize(100, 80), QRectF(10, 10, 50, 50));
    const QByteArray png = EncodeMaskPng(small);
    EXPECT_FALSE(png.contains("pjPV"));
    EXPECT_TRUE(ReadMaskPreview(png).isNull());
    // Three sizes pin MaskPreviewFactor: 6000 x 4000 gives 6, 1024 x 700 gives 2 and 2049 x 10
    // gives 3, while the 100 x 80 mask above carries no chunk at all.
    EXPECT_EQ(MaskPreviewFactor(QSize(6000, 4000)), 6);
    EXPECT_EQ(MaskPreviewFactor(QSize(1024, 700)), 2);
    EXPECT_EQ(MaskPreviewFactor(QSize(2049, 10)), 3);
}

}  // namespace
}  // namespace pj
