// The radius-1 Gaussian blur used by the mask blur tool.

#include "imaging/Imaging.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using namespace pj::imaging;
using pj::test::imagesNear;

namespace {

int channelSum(const QImage& img, int (*channel)(QRgb))
{
    int sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += channel(img.pixel(x, y));
    return sum;
}

}  // namespace

TEST(GaussianBlur, SinglePixelSpreadsSymmetricallyAndKeepsItsTotal)
{
    constexpr int n = 31, c = 15;
    Bitmap b = Bitmap::createArgb(n, n);
    b.fill(qRgb(0, 0, 0));
    b.image().setPixel(c, c, qRgb(255, 255, 255));
    gaussianBlur(b);
    ASSERT_EQ(b.pixelFormat(), PixelFormat::Argb32);
    const QImage& img = b.image();

    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const QRgb p = img.pixel(c + dx, c + dy);
            ASSERT_EQ(p, img.pixel(c - dx, c + dy)) << dx << "," << dy;
            ASSERT_EQ(p, img.pixel(c + dx, c - dy)) << dx << "," << dy;
            ASSERT_EQ(p, img.pixel(c + dy, c + dx)) << dx << "," << dy;  // round, not square-biased
        }
    // It really spread, falling off with distance.
    const int centre = qRed(img.pixel(c, c));
    EXPECT_LT(centre, 128);
    EXPECT_GT(qRed(img.pixel(c + 1, c)), 0);
    EXPECT_LT(qRed(img.pixel(c + 1, c)), centre);
    EXPECT_LT(qRed(img.pixel(c + 2, c)), qRed(img.pixel(c + 1, c)));
    EXPECT_LT(qRed(img.pixel(c + 1, c + 1)), qRed(img.pixel(c + 1, c)));
    // Radius 1: nothing reaches far.
    EXPECT_EQ(qRed(img.pixel(c + 6, c)), 0);
    // Each output is rounded once; the total stays within that rounding.
    EXPECT_NEAR(channelSum(img, qRed), 255, 25);
    EXPECT_EQ(channelSum(img, qRed), channelSum(img, qBlue));
    // Alpha was 255 everywhere and stays so.
    EXPECT_EQ(channelSum(img, qAlpha), 255 * n * n);
}

struct UniformCase {
    const char* name;
    PixelFormat format;
    QRgb colour;
};

class UniformStaysUniform : public ::testing::TestWithParam<UniformCase> {};

// Edge pixels are repeated: a uniform picture has no dark border afterwards.
TEST_P(UniformStaysUniform, EvenAtTheEdges)
{
    const UniformCase& c = GetParam();
    Bitmap b = Bitmap::createArgb(9, 7).converted(c.format);
    b.fill(c.colour);
    const QImage before = b.image().convertToFormat(QImage::Format_ARGB32);
    gaussianBlur(b);
    EXPECT_EQ(b.pixelFormat(), c.format);
    EXPECT_TRUE(imagesNear(b.image(), before));
}

INSTANTIATE_TEST_SUITE_P(Formats, UniformStaysUniform,
                         ::testing::Values(UniformCase{"argb32", PixelFormat::Argb32, qRgba(10, 200, 30, 140)},
                                           UniformCase{"rgb24", PixelFormat::Rgb24, qRgb(254, 1, 77)},
                                           UniformCase{"white_mask", PixelFormat::Rgb24, qRgb(255, 255, 255)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GaussianBlur, EdgeColumnIsBlurredAgainstItself)
{
    // A white column at the left edge keeps more of its value than the same
    // column in the middle, because beyond the edge it is repeated.
    auto blurredColumn = [](int column) {
        Bitmap b = Bitmap::createRgb24(20, 6, qRgb(0, 0, 0));
        for (int y = 0; y < 6; ++y)
            b.image().setPixel(column, y, qRgb(255, 255, 255));
        gaussianBlur(b);
        return b;
    };
    const Bitmap edge = blurredColumn(0);
    const Bitmap middle = blurredColumn(10);
    const int atEdge = qGreen(edge.image().pixel(0, 3));
    const int inMiddle = qGreen(middle.image().pixel(10, 3));
    EXPECT_GT(atEdge, inMiddle + 40);
    // The column is the same all the way down, top and bottom rows included.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(qGreen(middle.image().pixel(10, y)), inMiddle) << y;
        EXPECT_EQ(qGreen(edge.image().pixel(0, y)), atEdge) << y;
    }
}

TEST(GaussianBlur, ChannelsAreBlurredSeparately)
{
    // Red steps along x, blue along y, alpha is mixed: blurring them together
    // must give what blurring each alone gives.
    QImage both(16, 12, QImage::Format_ARGB32);
    QImage redOnly(16, 12, QImage::Format_ARGB32);
    QImage blueOnly(16, 12, QImage::Format_ARGB32);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const int r = x < 8 ? 0 : 255;
            const int bl = y < 6 ? 255 : 0;
            const int a = (x * 16 + y * 5) % 256;
            both.setPixel(x, y, qRgba(r, 0, bl, a));
            redOnly.setPixel(x, y, qRgba(r, 0, 0, 255));
            blueOnly.setPixel(x, y, qRgba(0, 0, bl, 255));
        }
    Bitmap b(both), r(redOnly), bl(blueOnly);
    gaussianBlur(b);
    gaussianBlur(r);
    gaussianBlur(bl);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = b.image().pixel(x, y);
            ASSERT_EQ(qRed(p), qRed(r.image().pixel(x, y))) << x << "," << y;
            ASSERT_EQ(qBlue(p), qBlue(bl.image().pixel(x, y))) << x << "," << y;
            ASSERT_EQ(qGreen(p), 0) << x << "," << y;
        }
    // Red only changes across x and blue only across y.
    EXPECT_EQ(qRed(b.image().pixel(7, 0)), qRed(b.image().pixel(7, 11)));
    EXPECT_EQ(qBlue(b.image().pixel(0, 5)), qBlue(b.image().pixel(15, 5)));
    EXPECT_GT(qRed(b.image().pixel(7, 0)), 0);
    EXPECT_LT(qRed(b.image().pixel(8, 0)), 255);
}

TEST(GaussianBlur, MaskBytesStayBlueGreenRed)
{
    // A 24-bit mask keeps its layout; a black hole edge turns grey in every
    // byte alike.
    Bitmap mask = Bitmap::createRgb24(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            mask.image().setPixel(x, y, qRgb(0, 0, 0));
    gaussianBlur(mask);
    ASSERT_EQ(mask.pixelFormat(), PixelFormat::Rgb24);
    const uchar* line = mask.constScanLine(4);
    EXPECT_EQ(line[3 * 4], line[3 * 4 + 1]);
    EXPECT_EQ(line[3 * 4], line[3 * 4 + 2]);
    EXPECT_GT(line[3 * 4], 0);
    EXPECT_LT(line[3 * 4], 255);
    EXPECT_EQ(line[0], 0);
    EXPECT_EQ(line[3 * 9], 255);
}

TEST(GaussianBlur, NullBitmapKeepsAStatus)
{
    Bitmap null;
    gaussianBlur(null);
    EXPECT_EQ(null.status(), Status::InvalidParameter);
}
