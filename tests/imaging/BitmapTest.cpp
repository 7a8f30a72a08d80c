// New bitmaps, pixel locking, area copies and mirroring.

#include "imaging/Imaging.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using namespace pj::imaging;
using pj::test::imagesNear;
using pj::test::pixelNear;

namespace {

// A picture whose every pixel differs, so that any reordering shows.
QImage numberedPicture(int w, int h)
{
    // Red is x*17 mod 256 and green is y*29 mod 256, and both multipliers are odd, so up to 256
    // pixels a side no two pixels share both red and green. For example, x=15 gives red 255 and
    // x=16 wraps to 16. Alpha stays between 56 and 255, so no pixel is fully transparent and its
    // colour survives format conversions.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 17 % 256, y * 29 % 256, (x * 7 + y * 3) % 256, 255 - (x + y) % 200));
    return img;
}

}  // namespace

TEST(NewBitmap, IsArgb32WithEveryByteZero)
{
    // Without a fill colour, every byte is expected to be zero, which is transparent black.
    Bitmap b = Bitmap::createArgb(13, 7);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.status(), Status::Ok);
    EXPECT_EQ(b.size(), QSize(13, 7));
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Argb32);
    for (int y = 0; y < b.height(); ++y) {
        const uchar* line = b.constScanLine(y);
        // Only width*4 bytes are checked, so any padding at the end of a row is not looked at.
        for (int i = 0; i < b.width() * 4; ++i)
            ASSERT_EQ(line[i], 0) << "byte " << i << " of row " << y;
    }
}

TEST(NewBitmap, NonPositiveSizeGivesNullWithInvalidParameter)
{
    // Zero in either dimension and a negative width must each fail the same way in both factories.
    for (const QSize size : {QSize(0, 5), QSize(5, 0), QSize(-1, 10)}) {
        Bitmap b = Bitmap::createArgb(size.width(), size.height());
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(b.status(), Status::InvalidParameter);
        Bitmap c = Bitmap::createRgb24(size.width(), size.height());
        EXPECT_TRUE(c.isNull());
        EXPECT_EQ(c.status(), Status::InvalidParameter);
    }
}

TEST(NewBitmap, Rgb24IsFilledAndStoredBlueGreenRed)
{
    Bitmap b = Bitmap::createRgb24(4, 3, qRgb(10, 20, 30));
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Rgb24);
    const uchar* line = b.constScanLine(2);
    // Pixel 3 of a row starts at byte 9, at 3 bytes a pixel.
    EXPECT_EQ(line[3 * 3 + 0], 30);  // blue first
    EXPECT_EQ(line[3 * 3 + 1], 20);
    EXPECT_EQ(line[3 * 3 + 2], 10);
    Bitmap white = Bitmap::createRgb24(2, 2);
    // The 2x2 bitmap made without a colour is expected to come out opaque white.
    EXPECT_TRUE(pixelNear(white.image(), 1, 1, 0xFFFFFFFFu));
}

TEST(LockedPixels, Argb32BytesAreBlueGreenRedAlphaTopDown)
{
    Bitmap b = Bitmap::createArgb(3, 2);
    // The pixel is set through image() before the lock is taken, so the locked bytes must already
    // show it.
    b.image().setPixel(2, 1, qRgba(1, 2, 3, 4));
    {
        LockedPixels px(b, LockedPixels::Mode::ReadWrite);
        ASSERT_EQ(px.width(), 3);
        ASSERT_EQ(px.height(), 2);
        // Pixel x=2 of row 1 starts at byte 8, at 4 bytes a pixel.
        const uchar* p = px.row(1) + 2 * 4;
        EXPECT_EQ(p[0], 3);
        EXPECT_EQ(p[1], 2);
        EXPECT_EQ(p[2], 1);
        EXPECT_EQ(p[3], 4);
        uchar* q = px.row(0);
        q[0] = 200;  // blue
        q[3] = 100;  // alpha
    }
    // The writes made through the lock show in the bitmap once the lock's scope has ended.
    EXPECT_EQ(b.image().pixel(0, 0), qRgba(0, 0, 200, 100));
}

TEST(LockedPixels, OtherFormatsAreSeenAsArgbAndWrittenBackOnUnlock)
{
    Bitmap b = Bitmap::createRgb24(2, 2, qRgb(50, 60, 70));
    {
        // Made without a mode, this lock still writes its changes back when it leaves scope, as
        // the checks after the block show.
        LockedPixels px(b);
        // Although Rgb24 stores 3 bytes a pixel, the lock hands out 4, so pixel x=1 starts at byte
        // 4.
        uchar* p = px.row(1) + 4;
        EXPECT_EQ(p[0], 70);
        EXPECT_EQ(p[1], 60);
        EXPECT_EQ(p[2], 50);
        // A format without alpha is seen as fully opaque.
        EXPECT_EQ(p[3], 255);
        p[0] = 1;
        p[1] = 2;
        p[2] = 3;
    }
    // Writing back keeps the bitmap's own format rather than leaving it as Argb32.
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Rgb24);
    EXPECT_TRUE(pixelNear(b.image(), 1, 1, qRgb(3, 2, 1)));
    EXPECT_TRUE(pixelNear(b.image(), 0, 0, qRgb(50, 60, 70)));

    // A read lock never changes the bitmap.
    {
        LockedPixels px(b, LockedPixels::Mode::Read);
        // This write changes only the lock's buffer; the check after the block shows it never
        // reaches the bitmap.
        px.row(0)[0] = 99;
    }
    EXPECT_TRUE(pixelNear(b.image(), 0, 0, qRgb(50, 60, 70)));
}

TEST(FromRgb24, KeepsThePixels)
{
    QImage src(5, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.setPixel(x, y, qRgb(x * 40, y * 60, 7));
    Bitmap b = Bitmap::fromRgb24(src);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Rgb24);
    EXPECT_TRUE(imagesNear(b.image(), src));
    // A null QImage must give a null bitmap with InvalidParameter.
    EXPECT_EQ(Bitmap::fromRgb24(QImage()).status(), Status::InvalidParameter);
}

TEST(CloneArea, CopiesTheAreaInTheChosenFormatAndClipsToTheBitmap)
{
    const QImage src = numberedPicture(20, 10);
    Bitmap b(src);

    Bitmap inner = b.cloneArea(QRect(3, 2, 5, 4), PixelFormat::Argb32);
    ASSERT_FALSE(inner.isNull());
    EXPECT_EQ(inner.pixelFormat(), PixelFormat::Argb32);
    EXPECT_TRUE(imagesNear(inner.image(), src.copy(3, 2, 5, 4)));

    Bitmap premul = b.cloneArea(QRect(0, 0, 20, 10), PixelFormat::Argb32Premultiplied);
    EXPECT_EQ(premul.pixelFormat(), PixelFormat::Argb32Premultiplied);

    // The area 15..24 by 8..17 is clipped to the 20x10 bitmap, which leaves 5x2 pixels.
    Bitmap edge = b.cloneArea(QRect(15, 8, 10, 10));
    EXPECT_EQ(edge.size(), QSize(5, 2));
    EXPECT_TRUE(imagesNear(edge.image(), src.copy(15, 8, 5, 2)));

    // An area wholly outside the bitmap gives a null result rather than an empty one.
    Bitmap outside = b.cloneArea(QRect(30, 30, 4, 4));
    EXPECT_TRUE(outside.isNull());
    EXPECT_EQ(outside.status(), Status::InvalidParameter);
}

TEST(Mirror, ReversesEachRowAndTwiceRestoresThePixels)
{
    const QImage src = numberedPicture(11, 6);
    Bitmap b(src);
    // For width 11, x=0 must now hold source x=10, and the centre column x=5 stays where it is.
    b.mirrorHorizontally();
    EXPECT_EQ(b.size(), src.size());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            ASSERT_EQ(b.image().pixel(x, y), src.pixel(src.width() - 1 - x, y)) << x << "," << y;
    b.mirrorHorizontally();
    EXPECT_TRUE(imagesNear(b.image(), src));
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Argb32);

    // A default-constructed bitmap is null; mirroring it reports the failure through status().
    Bitmap null;
    null.mirrorHorizontally();
    EXPECT_EQ(null.status(), Status::InvalidParameter);
}

TEST(Fill, SetsEveryPixelNonPremultiplied)
{
    Bitmap b = Bitmap::createArgb(3, 3);
    b.fill(qRgba(200, 100, 50, 128));
    EXPECT_TRUE(pixelNear(b.image(), 2, 2, qRgba(200, 100, 50, 128)));
    // The premultiplied copy must still take the fill colour as non-premultiplied.
    Bitmap p = b.converted(PixelFormat::Argb32Premultiplied);
    p.fill(qRgba(200, 100, 50, 128));
    // QImage::pixel() hands out premultiplied values for this format.
    EXPECT_TRUE(pixelNear(p.image().convertToFormat(QImage::Format_ARGB32), 0, 0, qRgba(200, 100, 50, 128), 1));
}
