// Drawing on a bitmap: blending, resampling, fills, clipping, transforms and
// text.

#include "imaging/Imaging.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

using namespace pj::imaging;
using pj::test::imagesNear;
using pj::test::pixelNear;

namespace {

// Zero in every channel, alpha included. The tests expect every pixel that no drawing reached in a
// fresh ARGB bitmap to read back as this.
constexpr QRgb kClear = 0x00000000u;

// Builds a non-premultiplied ARGB bitmap of one colour. The blend tests convert it to other
// formats afterwards.
Bitmap solidBitmap(int w, int h, QRgb argb)
{
    Bitmap b = Bitmap::createArgb(w, h);
    b.fill(argb);
    return b;
}

// Source-over of non-premultiplied colours, written out.
QRgb sourceOver(QRgb src, QRgb dst)
{
    // Example, half red (alpha 128) over opaque blue: as is about 0.502, ad is 1, so ao = 0.502 +
    // 0.498 = 1. Red is 255 * 0.502 = 128 and blue is 255 * 0.498 = 127, giving qRgba(128, 0, 127,
    // 255).
    const double as = qAlpha(src) / 255.0, ad = qAlpha(dst) / 255.0;
    const double ao = as + ad * (1 - as);
    // ao is zero only when both alphas are zero. Returning fully clear there avoids dividing by
    // zero below.
    if (ao <= 0)
        return 0;
    // Each channel is weighted by its own alpha, then divided by the result alpha to return to
    // non-premultiplied form. Over a clear target, ad is 0 and ao equals as, so the source colour
    // comes back unchanged.
    auto channel = [&](int s, int d) { return int(std::lround((s * as + d * ad * (1 - as)) / ao)); };
    return qRgba(channel(qRed(src), qRed(dst)), channel(qGreen(src), qGreen(dst)), channel(qBlue(src), qBlue(dst)),
                 int(std::lround(ao * 255)));
}

// The auto parameter makes this a template. pixel() returns non-premultiplied QRgb whatever the
// image's storage format, so predicates can test alpha and colour directly.
int countWhere(const QImage& img, auto pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

// --- blending ------------------------------------------------------------------

struct BlendCase {
    const char* name;
    QRgb source;
    QRgb target;
};

class SourceOver : public ::testing::TestWithParam<BlendCase> {};

TEST_P(SourceOver, BlendsAsTheFormulaSays)
{
    const BlendCase& c = GetParam();
    // The same blend must hold whether the target stores straight or premultiplied pixels.
    for (const PixelFormat format : {PixelFormat::Argb32, PixelFormat::Argb32Premultiplied}) {
        // The target colour goes through the conversion before any drawing. This is why the
        // untouched corner is also compared with a tolerance of 2.
        Bitmap target = solidBitmap(3, 3, c.target).converted(format);
        {
            // The Graphics lives in an inner block, so it has been destroyed before the target's
            // pixels are read. The same pattern is used throughout this file.
            Graphics g(target);
            g.drawImage(solidBitmap(1, 1, c.source), 1, 1);
            EXPECT_EQ(g.status(), Status::Ok);
        }
        // Converting to ARGB32 lets both storage formats be compared as plain non-premultiplied
        // colours.
        const QImage seen = target.image().convertToFormat(QImage::Format_ARGB32);
        // Premultiplied storage loses a little precision at low alpha.
        EXPECT_TRUE(pixelNear(seen, 1, 1, sourceOver(c.source, c.target), 2))
            << (format == PixelFormat::Argb32 ? "ARGB32 target" : "premultiplied target");
        EXPECT_TRUE(pixelNear(seen, 0, 0, c.target, 2));
    }
}

// Worked through sourceOver: an opaque source gives as = 1, so the result is the source whatever
// the target alpha is. A clear source gives as = 0, so ao = ad and every channel equals the
// target's. The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Pixels, SourceOver,
    ::testing::Values(BlendCase{"half_red_over_opaque_blue", qRgba(255, 0, 0, 128), qRgb(0, 0, 255)},
                      BlendCase{"half_red_over_clear", qRgba(255, 0, 0, 128), kClear},
                      BlendCase{"half_over_half", qRgba(200, 40, 10, 128), qRgba(10, 90, 250, 128)},
                      BlendCase{"opaque_replaces", qRgb(1, 2, 3), qRgba(200, 200, 200, 77)},
                      BlendCase{"clear_leaves_target", kClear, qRgb(9, 99, 199)}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike drawImage, copyImage is expected to keep the source's alpha of 60 rather than blend it
// over white. The 2 x 2 source at (1, 1) covers pixels 1..2, so (3, 3) must stay white.
TEST(CopyImage, ReplacesPixelsIncludingAlpha)
{
    Bitmap target = solidBitmap(4, 4, qRgb(255, 255, 255));
    {
        Graphics g(target);
        g.copyImage(solidBitmap(2, 2, qRgba(10, 20, 30, 60)), 1, 1);
    }
    EXPECT_TRUE(pixelNear(target.image(), 1, 1, qRgba(10, 20, 30, 60), 1));
    EXPECT_TRUE(pixelNear(target.image(), 3, 3, qRgb(255, 255, 255)));
}

// A mode change affects only the fills that follow it. The left pair of pixels must hold the
// half-transparent red exactly. The right pair must hold the blend, qRgba(128, 0, 127, 255).
TEST(CompositingMode, SourceCopyReplacesAndSourceOverBlends)
{
    Bitmap target = solidBitmap(4, 1, qRgb(0, 0, 255));
    {
        Graphics g(target);
        g.setCompositingMode(CompositingMode::SourceCopy);
        g.fillRect(QRectF(0, 0, 2, 1), Brush::solid(qRgba(255, 0, 0, 128)));
        g.setCompositingMode(CompositingMode::SourceOver);
        g.fillRect(QRectF(2, 0, 2, 1), Brush::solid(qRgba(255, 0, 0, 128)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 0, 0, qRgba(255, 0, 0, 128), 1));
    EXPECT_TRUE(pixelNear(target.image(), 3, 0, sourceOver(qRgba(255, 0, 0, 128), qRgb(0, 0, 255)), 1));
}

// --- resampling ---------------------------------------------------------------

namespace {
// Every channel varies smoothly, so correct bilinear resamplers agree within a level or two. The
// divisions by w - 1 and h - 1 need both sizes to be at least 2.
QImage smoothPattern(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / (w - 1), fy = double(y) / (h - 1);
            img.setPixel(x, y,
                         qRgb(int(255 * fx * fx), int(255 * (0.5 + 0.5 * std::sin(6 * fy))), int(255 * fx * (1 - fy))));
        }
    return img;
}

// Bilinear resampling written out: each target pixel centre maps back into
// the source, edges repeat, the four neighbours are weighted by distance.
QImage bilinearReference(const QImage& src, QSize to)
{
    QImage out(to, QImage::Format_ARGB32);
    // Source pixels per target pixel on each axis. For 12 to 42, sx = 0.2857. Target x = 20 maps
    // to u = 20.5 * 0.2857 - 0.5 = 5.357, so x0 = 5 and fx = 0.357.
    const double sx = double(src.width()) / to.width(), sy = double(src.height()) / to.height();
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            // Clamping repeats the edges. Target x = 0 gives u = -0.357, which becomes 0. Target x
            // = 41 gives u = 11.357, which becomes 11.
            const double u = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width() - 1.0);
            const double v = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height() - 1.0);
            // u and v are never negative after clamping, so int() acts as floor here. On the last
            // row or column x1 or y1 equals x0 or y0, and the same pixel is used twice.
            const int x0 = int(u), y0 = int(v);
            const int x1 = std::min(x0 + 1, src.width() - 1), y1 = std::min(y0 + 1, src.height() - 1);
            const double fx = u - x0, fy = v - y0;
            auto mix = [&](auto channel) {
                const double top = channel(src.pixel(x0, y0)) * (1 - fx) + channel(src.pixel(x1, y0)) * fx;
                const double bottom = channel(src.pixel(x0, y1)) * (1 - fx) + channel(src.pixel(x1, y1)) * fx;
                // Each channel is rounded once, after both passes. Alpha is mixed the same way as
                // the colours. The pattern is opaque, so premultiplication makes no difference
                // here.
                return int(std::lround(top * (1 - fy) + bottom * fy));
            };
            out.setPixel(x, y, qRgba(mix([](QRgb p) { return qRed(p); }), mix([](QRgb p) { return qGreen(p); }),
                                     mix([](QRgb p) { return qBlue(p); }), mix([](QRgb p) { return qAlpha(p); })));
        }
    return out;
}
}  // namespace

struct StretchCase {
    const char* name;
    QSize from, to;
};

class Stretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, BilinearLikeQtSmoothScaling)
{
    const StretchCase& c = GetParam();
    const QImage src = smoothPattern(c.from.width(), c.from.height());
    // The target is 4 pixels larger and the drawing starts at (2, 2). This leaves a clear 2-pixel
    // border where any overspill would show.
    Bitmap target = Bitmap::createArgb(c.to.width() + 4, c.to.height() + 4);
    {
        Graphics g(target);
        g.drawImageRect(Bitmap(src), QRectF(QPointF(0, 0), c.from), QRectF(QPointF(2, 2), c.to));
        EXPECT_EQ(g.status(), Status::Ok);
    }
    // Only the destination rectangle is compared, both with Qt's smooth scaling and with the
    // written-out reference.
    const QImage drawn = target.image().copy(QRect(QPoint(2, 2), c.to));
    EXPECT_TRUE(imagesNear(drawn, src.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 2));
    EXPECT_TRUE(imagesNear(drawn, bilinearReference(src, c.to), 2));
    // Nothing lands outside the target rectangle.
    EXPECT_TRUE(pixelNear(target.image(), 1, 1, kClear));
    // This is the first pixel diagonally past the bottom-right corner of the destination
    // rectangle.
    EXPECT_TRUE(pixelNear(target.image(), c.to.width() + 2, c.to.height() + 2, kClear));
}

// The cases are a non-integer enlargement, different factors on the two axes (up on both), and an
// exact halving.
INSTANTIATE_TEST_SUITE_P(Sizes, Stretch,
                         ::testing::Values(StretchCase{"up_three_and_a_half", {12, 10}, {42, 35}},
                                           StretchCase{"up_uneven", {20, 16}, {33, 47}},
                                           StretchCase{"down_by_two", {64, 48}, {32, 24}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nearest-neighbour drawing would show 2 x 2 blocks of equal pixels here.
TEST(Stretch, BlendsBetweenNeighbours)
{
    // With the reference maths the factor is 0.25. Pixel 3 maps to u = 0.375, giving red of about
    // 96. Pixel 4 maps to u = 0.625, giving about 159. Pixels 0, 1, 6 and 7 clamp to the end
    // colours.
    QImage src(2, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(255, 255, 255));
    Bitmap target = Bitmap::createArgb(8, 1);
    {
        Graphics g(target);
        g.drawImageRect(Bitmap(src), QRectF(0, 0, 2, 1), QRectF(0, 0, 8, 1));
    }
    // Values along the row must never decrease from black to white.
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(qRed(target.image().pixel(x, 0)), qRed(target.image().pixel(x - 1, 0))) << x;
    const int mid3 = qRed(target.image().pixel(3, 0)), mid4 = qRed(target.image().pixel(4, 0));
    EXPECT_GT(mid3, 20);
    EXPECT_LT(mid3, 235);
    EXPECT_NE(mid3, mid4);
}

TEST(Stretch, SourceOutsideThePictureStaysEmpty)
{
    Bitmap target = Bitmap::createArgb(20, 10);
    {
        Graphics g(target);
        // The left half of the source rectangle lies left of the picture.
        g.drawImageRect(solidBitmap(10, 10, qRgb(255, 0, 0)), QRectF(-10, 0, 20, 10), QRectF(0, 0, 20, 10));
    }
    EXPECT_TRUE(pixelNear(target.image(), 4, 5, kClear));
    EXPECT_TRUE(pixelNear(target.image(), 15, 5, qRgb(255, 0, 0), 1));
}

// --- fills ---------------------------------------------------------------------

TEST(Fill, RectangleCoversExactlyItsPixels)
{
    // The rectangle lies on whole pixel edges. It must cover x 2..5 and y 3..7, 20 pixels, with no
    // partly covered border.
    Bitmap target = Bitmap::createArgb(10, 10);
    {
        Graphics g(target);
        g.fillRect(QRectF(2, 3, 4, 5), Brush::solid(qRgb(0, 128, 0)));
    }
    QImage expected(10, 10, QImage::Format_ARGB32);
    // Zero-filled, so every pixel outside the rectangle is expected to be clear.
    expected.fill(0);
    for (int y = 3; y < 8; ++y)
        for (int x = 2; x < 6; ++x)
            expected.setPixel(x, y, qRgb(0, 128, 0));
    EXPECT_TRUE(imagesNear(target.image(), expected));
}

TEST(Fill, EllipseFillsTheMiddleNotTheCorners)
{
    Bitmap target = Bitmap::createArgb(40, 30);
    {
        Graphics g(target);
        g.fillEllipse(QRectF(0, 0, 40, 30), Brush::solid(qRgb(200, 0, 0)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 20, 15, qRgb(200, 0, 0)));
    // (2, 15) lies on the horizontal axis, just inside the ellipse's left end at x = 0.
    EXPECT_TRUE(pixelNear(target.image(), 2, 15, qRgb(200, 0, 0)));
    for (const QPoint corner : {QPoint(1, 1), QPoint(38, 1), QPoint(1, 28), QPoint(38, 28)})
        EXPECT_TRUE(pixelNear(target.image(), corner.x(), corner.y(), kClear));
    // Roughly pi/4 of the box.
    const int filled = countWhere(target.image(), [](QRgb p) { return qAlpha(p) > 128; });
    // The ellipse area is pi * 20 * 15, about 942 pixels. Counting alpha above 128 takes roughly
    // half of the partly covered rim, and 40 allows for the rest.
    EXPECT_NEAR(filled, 40 * 30 * M_PI / 4, 40);
}

TEST(Fill, EllipseOutlineLeavesTheInsideEmpty)
{
    Bitmap target = Bitmap::createArgb(40, 40);
    {
        Graphics g(target);
        // A 1-pixel outline of a 30-wide circle. (20, 5) is its top and (5, 20) its left side,
        // while the centre (20, 20) must stay empty.
        g.drawEllipse(QRectF(5, 5, 30, 30), qRgb(0, 0, 0), 1.0);
    }
    EXPECT_TRUE(pixelNear(target.image(), 20, 20, kClear));
    EXPECT_GT(qAlpha(target.image().pixel(20, 5)), 0);
    EXPECT_GT(qAlpha(target.image().pixel(5, 20)), 0);
}

TEST(Fill, SelfOverlappingStarLeavesItsCentreUnfilled)
{
    // A five-pointed star drawn in one stroke: its centre is inside twice,
    // so the alternate rule leaves it empty.
    std::vector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, so the points visit every second corner of a pentagon,
        // starting at the top (50, 5). The point (50, 15) checked below lies inside that top arm.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.emplace_back(50 + 45 * std::cos(a), 50 + 45 * std::sin(a));
    }
    Bitmap target = Bitmap::createArgb(100, 100);
    {
        Graphics g(target);
        g.fillPolygon(star, Brush::solid(qRgb(0, 0, 255)));
        EXPECT_EQ(g.status(), Status::Ok);
    }
    EXPECT_TRUE(pixelNear(target.image(), 50, 50, kClear));
    // The tip of the top arm is filled.
    EXPECT_TRUE(pixelNear(target.image(), 50, 15, qRgb(0, 0, 255)));

    // This Graphics is made after the first one has closed. Two points do not make a polygon, and
    // the call must report InvalidParameter.
    Graphics g(target);
    g.fillPolygon({QPointF(0, 0), QPointF(5, 5)}, Brush::solid(qRgb(0, 0, 255)));
    EXPECT_EQ(g.status(), Status::InvalidParameter);
}

TEST(Fill, TextureIsNotRepeatedOutsideItself)
{
    Bitmap texture = Bitmap::createArgb(10, 10);
    // A green 10 x 10 texture with one magenta marker, so the position of the texture can be seen.
    texture.fill(qRgb(0, 255, 0));
    texture.image().setPixel(3, 4, qRgb(255, 0, 255));
    Bitmap target = Bitmap::createArgb(30, 30);
    {
        Graphics g(target);
        // All three shapes cover points beyond the texture's 10 x 10 area. (13, 14) is where a
        // repeated marker would fall, and (10, 0) and (0, 10) are where neighbouring tiles would
        // start.
        g.fillRect(QRectF(0, 0, 30, 30), Brush::fromTexture(texture));
        g.fillEllipse(QRectF(0, 0, 30, 30), Brush::fromTexture(texture));
        g.fillPolygon({QPointF(0, 0), QPointF(30, 0), QPointF(0, 30)}, Brush::fromTexture(texture));
    }
    // The texture sits at the surface origin, pixel for pixel.
    EXPECT_TRUE(pixelNear(target.image(), 3, 4, qRgb(255, 0, 255)));
    EXPECT_TRUE(pixelNear(target.image(), 9, 9, qRgb(0, 255, 0)));
    for (const QPoint p : {QPoint(13, 14), QPoint(10, 0), QPoint(0, 10), QPoint(15, 15), QPoint(25, 2)})
        EXPECT_TRUE(pixelNear(target.image(), p.x(), p.y(), kClear)) << "at " << p.x() << "," << p.y();
}

TEST(Fill, TextureFollowsTheWorldTransformAndStaysClamped)
{
    Bitmap texture = Bitmap::createArgb(10, 10);
    texture.fill(qRgb(0, 255, 0));
    texture.image().setPixel(0, 0, qRgb(255, 0, 255));
    Bitmap target = Bitmap::createArgb(30, 30);
    {
        Graphics g(target);
        // The fill covers the whole bitmap in device pixels. The texture is anchored at the user
        // origin, which the translation moves to (5, 5), so the marker at texture (0, 0) lands
        // there.
        g.translate(5, 5);
        g.fillRect(QRectF(-5, -5, 30, 30), Brush::fromTexture(texture));
    }
    // The texture moved with the transform to (5, 5)..(15, 15); nothing else.
    EXPECT_TRUE(pixelNear(target.image(), 5, 5, qRgb(255, 0, 255)));
    EXPECT_TRUE(pixelNear(target.image(), 14, 14, qRgb(0, 255, 0)));
    for (const QPoint p : {QPoint(2, 2), QPoint(4, 10), QPoint(15, 15), QPoint(20, 8)})
        EXPECT_TRUE(pixelNear(target.image(), p.x(), p.y(), kClear)) << "at " << p.x() << "," << p.y();
}

TEST(Fill, LinearGradientHasItsEndColoursAtItsEnds)
{
    Bitmap target = Bitmap::createArgb(101, 10);
    {
        Graphics g(target);
        // The ends sit on the centres of pixels 0 and 100. Pixel 50's centre is then exactly
        // halfway, 127.5 in red and blue, which is checked as 128 within 4.
        g.fillRect(QRectF(0, 0, 101, 10), Brush::linear(QPointF(0.5, 0), QPointF(100.5, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 0, 5, qRgb(255, 0, 0), 4));
    EXPECT_TRUE(pixelNear(target.image(), 100, 5, qRgb(0, 0, 255), 4));
    EXPECT_TRUE(pixelNear(target.image(), 50, 5, qRgb(128, 0, 128), 4));
    EXPECT_LT(qRed(target.image().pixel(70, 5)), qRed(target.image().pixel(30, 5)));
}

// --- clip and transforms ------------------------------------------------------

TEST(Clip, LimitsDrawingUntilReset)
{
    Bitmap target = Bitmap::createArgb(20, 20);
    {
        Graphics g(target);
        // The clip covers pixels 5..9 on both axes, so (4, 7) and (10, 10) fall outside it. After
        // resetClip the blue fill at 15..19 is drawn in full.
        g.setClip(QRect(5, 5, 5, 5));
        g.fillRect(QRectF(0, 0, 20, 20), Brush::solid(qRgb(255, 0, 0)));
        g.resetClip();
        g.fillRect(QRectF(15, 15, 5, 5), Brush::solid(qRgb(0, 0, 255)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 7, 7, qRgb(255, 0, 0)));
    EXPECT_TRUE(pixelNear(target.image(), 4, 7, kClear));
    EXPECT_TRUE(pixelNear(target.image(), 10, 10, kClear));
    EXPECT_TRUE(pixelNear(target.image(), 17, 17, qRgb(0, 0, 255)));
}

TEST(Transform, NewestTransformAppliesToThePointsFirst)
{
    // translate(60, 20) then rotate(90): a point is rotated first, then moved.
    // The rectangle x 10..20, y 0..5 turns into x -5..0, y 10..20, then lands
    // at x 55..60, y 30..40.
    Bitmap target = Bitmap::createArgb(100, 100);
    {
        Graphics g(target);
        g.translate(60, 20);
        g.rotate(90);
        g.fillRect(QRectF(10, 0, 10, 5), Brush::solid(qRgb(255, 0, 0)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 57, 35, qRgb(255, 0, 0)));
    // Exactly 50 pixels, the 10 x 5 rectangle, means the quarter turn lands on whole pixels. Any
    // anti-aliased fringe would raise this count.
    const int filled = countWhere(target.image(), [](QRgb p) { return qAlpha(p) != 0; });
    EXPECT_EQ(filled, 50);
    // Moved first, then rotated, it would have left the bitmap altogether.
    EXPECT_TRUE(pixelNear(target.image(), 75, 22, kClear));
}

TEST(Transform, ResetReturnsToPixels)
{
    Bitmap target = Bitmap::createArgb(10, 10);
    {
        Graphics g(target);
        // resetTransform drops both the translation and the rotation, so the 1 x 1 fill covers
        // exactly pixel (0, 0).
        g.translate(3, 3);
        g.rotate(45);
        g.resetTransform();
        g.fillRect(QRectF(0, 0, 1, 1), Brush::solid(qRgb(1, 2, 3)));
    }
    EXPECT_TRUE(pixelNear(target.image(), 0, 0, qRgb(1, 2, 3)));
}

TEST(Transform, RotatedImageDrawsAroundThePivot)
{
    // A 20 x 10 picture turned a quarter clockwise about (50, 50).
    QImage src(20, 10, QImage::Format_ARGB32);
    src.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 10; ++y)
        src.setPixel(0, y, qRgb(255, 0, 0));  // left column red
    Bitmap target = Bitmap::createArgb(100, 100);
    {
        Graphics g(target);
        // Rotating by 90 sends (x, y) to (-y, x) before the move. Source (0, y) lands at (50 - y,
        // 50), so the red column becomes row 50. Source (10, 5) lands at (45, 60), which is blue.
        // The tolerance of 10 allows for resampling.
        g.translate(50, 50);
        g.rotate(90);
        g.drawImage(Bitmap(src), 0, 0);
    }
    // The picture now covers x 40..50, y 50..70 and its red column is the top row.
    EXPECT_TRUE(pixelNear(target.image(), 45, 50, qRgb(255, 0, 0), 10));
    EXPECT_TRUE(pixelNear(target.image(), 45, 60, qRgb(0, 0, 255), 10));
    EXPECT_TRUE(pixelNear(target.image(), 55, 55, kClear));
}

// --- text ----------------------------------------------------------------------

namespace {
QString someFamily()
{
    // Two common families are preferred so that text metrics stay stable; otherwise the first
    // installed family is used.
    const auto families = installedFontFamilies();
    for (const QString& preferred : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
        if (std::find(families.begin(), families.end(), preferred) != families.end())
            return preferred;
    return families.empty() ? QString() : families.front();
}
}  // namespace

TEST(Text, FamiliesAreListedSorted)
{
    const auto families = installedFontFamilies();
    ASSERT_FALSE(families.empty());
    // std::is_sorted uses QString's operator<, which compares UTF-16 code units, so the order is
    // case-sensitive.
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
}

TEST(Text, WidthGrowsWithLengthAndSize)
{
    Bitmap target = Bitmap::createArgb(10, 10);
    Graphics g(target);
    const Font font{someFamily(), 20.0, 0};
    const QSizeF one = g.measureText(QStringLiteral("M"), font);
    const QSizeF three = g.measureText(QStringLiteral("MMM"), font);
    const QSizeF bigger = g.measureText(QStringLiteral("M"), Font{someFamily(), 40.0, 0});
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);
    // The width of three equal glyphs must add up to three single widths within 1 pixel.
    EXPECT_NEAR(three.width(), 3 * one.width(), 1.0);
    EXPECT_GT(bigger.width(), 1.5 * one.width());
    EXPECT_GT(bigger.height(), 1.5 * one.height());
    EXPECT_EQ(g.status(), Status::Ok);
}

TEST(Text, DrawsInsideTheMeasuredBox)
{
    Bitmap target = Bitmap::createArgb(300, 100);
    // Style is passed as an int, here the Bold flag.
    const Font font{someFamily(), 24.0, int(FontStyle::Bold)};
    QSizeF size;
    {
        Graphics g(target);
        size = g.measureText(QStringLiteral("Picjester"), font);
        g.drawText(QStringLiteral("Picjester"), font, QPointF(10, 20), Brush::solid(qRgb(255, 0, 0)));
        EXPECT_EQ(g.status(), Status::Ok);
    }
    const QImage& img = target.image();
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) == 0)
                continue;
            // The measured box is placed at the draw origin (10, 20) and widened by 2 pixels on
            // each side for anti-aliasing. Any inked pixel outside it counts as a failure.
            const bool in = x >= 8 && x <= 12 + size.width() && y >= 18 && y <= 22 + size.height();
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Anti-aliased: some edge pixels are partly covered.
    EXPECT_GT(countWhere(img, [](QRgb p) { return qAlpha(p) > 0 && qAlpha(p) < 255; }), 0);
    // Fully opaque pure red pixels show that glyph interiors get the exact brush colour.
    EXPECT_GT(countWhere(img, [](QRgb p) { return qAlpha(p) == 255 && qRed(p) == 255 && qGreen(p) == 0; }), 0);
}

TEST(Text, UnknownFamilyIsReportedButStillDraws)
{
    Bitmap target = Bitmap::createArgb(200, 60);
    {
        Graphics g(target);
        // The family error is reported in the status, but the text must still ink more than 20
        // pixels.
        g.drawText(QStringLiteral("Hello"), Font{QStringLiteral("No Such Family 12345"), 20.0, 0}, QPointF(5, 5),
                   Brush::solid(qRgb(0, 0, 0)));
        EXPECT_EQ(g.status(), Status::FontNotFound);
    }
    EXPECT_GT(countWhere(target.image(), [](QRgb p) { return qAlpha(p) > 0; }), 20);
}

// --- inactive surfaces --------------------------------------------------------

TEST(Graphics, NullTargetKeepsAStatusAndNeverCrashes)
{
    Bitmap null;
    // On a null target the Graphics is inactive. Each later call must leave the InvalidParameter
    // status in place rather than resetting it to Ok.
    Graphics g(null);
    EXPECT_FALSE(g.isActive());
    EXPECT_EQ(g.status(), Status::InvalidParameter);
    g.fillRect(QRectF(0, 0, 5, 5), Brush::solid(qRgb(1, 1, 1)));
    g.drawImage(solidBitmap(2, 2, qRgb(1, 1, 1)), 0, 0);
    g.drawText(QStringLiteral("x"), Font{someFamily(), 10, 0}, QPointF(0, 0), Brush::solid(qRgb(1, 1, 1)));
    EXPECT_EQ(g.status(), Status::InvalidParameter);
}

TEST(Graphics, DrawingANullBitmapKeepsAStatus)
{
    Bitmap target = Bitmap::createArgb(4, 4);
    Graphics g(target);
    // An active surface reports a null source image as InvalidParameter.
    g.drawImage(Bitmap(), 0, 0);
    EXPECT_EQ(g.status(), Status::InvalidParameter);
}

// The mask page keeps a 24-bit canvas buffer and masks are 24-bit: drawing on
// them must work like drawing on 32-bit bitmaps.
TEST(Graphics, DrawsOnTwentyFourBitBitmaps)
{
    Bitmap target = Bitmap::createRgb24(20, 10, qRgb(0, 0, 0));
    {
        Graphics g(target);
        ASSERT_TRUE(g.isActive());
        g.fillRect(QRectF(0, 0, 5, 10), Brush::solid(qRgb(255, 255, 255)));
        // Half red over black on a surface with no alpha: 255 * 128 / 255 = 128 red, and the
        // result is opaque, so (12, 5) must read (128, 0, 0). (7, 5) lies between the shapes and
        // stays black.
        g.drawImage(solidBitmap(5, 10, qRgba(255, 0, 0, 128)), 10, 0);
        g.fillEllipse(QRectF(15, 0, 5, 10), Brush::solid(qRgb(0, 0, 255)));
        EXPECT_EQ(g.status(), Status::Ok);
    }
    EXPECT_EQ(target.pixelFormat(), PixelFormat::Rgb24);
    EXPECT_TRUE(pixelNear(target.image(), 2, 5, qRgb(255, 255, 255)));
    EXPECT_TRUE(pixelNear(target.image(), 12, 5, qRgb(128, 0, 0), 1));
    EXPECT_TRUE(pixelNear(target.image(), 17, 5, qRgb(0, 0, 255)));
    EXPECT_TRUE(pixelNear(target.image(), 7, 5, qRgb(0, 0, 0)));
}
