// Transparent frames as templates: holes from the alpha channel (largest
// three, reading order, soft edges kept as grey, specks ignored), the opaque
// scene, and the template load that shows them.

#include "FramePicture.h"

#include "composition/Geometry.h"
#include "library/FrameTemplate.h"
#include "library/TemplatePreview.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace pj {
namespace {

using test::FramePicture;

int maskGrey(const Bitmap& mask, int x, int y)
{
    return qGreen(mask.image().pixel(x, y));
}

TEST(FrameTemplate, HolesComeFromTheTransparentAreasWithTheirSoftEdges)
{
    const QImage frame = FramePicture::make();
    const FrameHoles holes = HolesFromAlpha(frame);
    ASSERT_EQ(holes.holes, 2);
    EXPECT_EQ(holes.areas, 2) << "the specks are no holes";

    // Hole 1 is the ellipse on the left, hole 2 the rectangle on the right.
    const HoleBoundsResult left = ComputeHoleBounds(holes.masks[1]);
    const HoleBoundsResult right = ComputeHoleBounds(holes.masks[2]);
    ASSERT_TRUE(left.found && right.found);
    EXPECT_NEAR(left.box.Left, FramePicture::kEx - FramePicture::kRx - FramePicture::kFeather / 2, 2);
    EXPECT_NEAR(left.box.Right, FramePicture::kEx + FramePicture::kRx + FramePicture::kFeather / 2, 2);
    EXPECT_NEAR(right.box.Left, FramePicture::roundedRect().left() - FramePicture::kFeather / 2, 2);
    EXPECT_NEAR(right.box.Bottom, FramePicture::roundedRect().bottom() + FramePicture::kFeather / 2, 2);
    EXPECT_TRUE(holes.masks[3].isNull());

    // Every pixel: the mask's grey is the alpha inside the hole's reach,
    // white (no hole) elsewhere; each transparent pixel in exactly one hole.
    int mismatches = 0;
    for (int y = 0; y < frame.height(); y += 3) {
        for (int x = 0; x < frame.width(); x += 3) {
            const int a = qAlpha(frame.pixel(x, y));
            const int g1 = maskGrey(holes.masks[1], x, y);
            const int g2 = maskGrey(holes.masks[2], x, y);
            if (FramePicture::isSpeck(x, y))
                continue;
            const int inHole = (g1 != 255) + (g2 != 255);
            if (a == 255 ? inHole != 0 : (inHole != 1 || std::min(g1, g2) != a))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // A soft edge pixel, half transparent, is grey in the mask.
    const int edgeX = int(FramePicture::kEx + FramePicture::kRx);
    EXPECT_GT(maskGrey(holes.masks[1], edgeX, 400), 60);
    EXPECT_LT(maskGrey(holes.masks[1], edgeX, 400), 200);
    EXPECT_EQ(maskGrey(holes.masks[1], 300, 400), 0);
    // Specks stay out of every hole.
    EXPECT_EQ(maskGrey(holes.masks[1], 600, 400), 255);
    EXPECT_EQ(maskGrey(holes.masks[2], 600, 400), 255);
}

// A large frame is searched on a reduced copy (a byte or two a cell instead of
// several bytes a pixel); the holes and their masks at the picture's size
// are the same.
TEST(FrameTemplate, ALargeFrameIsSearchedReducedWithTheSameHoles)
{
    constexpr double k = 2.5;  // 3000 x 2000: six megapixels, above the search's cells
    const QImage frame = FramePicture::make().scaled(int(FramePicture::kWidth * k), int(FramePicture::kHeight * k),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const FrameHoles holes = HolesFromAlpha(frame);
    ASSERT_EQ(holes.holes, 2);
    EXPECT_EQ(holes.areas, 2);
    EXPECT_GT(holes.specks, 0);
    const HoleBoundsResult left = ComputeHoleBounds(holes.masks[1]);
    const HoleBoundsResult right = ComputeHoleBounds(holes.masks[2]);
    ASSERT_TRUE(left.found && right.found);
    const double f = FramePicture::kFeather / 2;
    EXPECT_NEAR(left.box.Left, (FramePicture::kEx - FramePicture::kRx - f) * k, 4);
    EXPECT_NEAR(left.box.Right, (FramePicture::kEx + FramePicture::kRx + f) * k, 4);
    EXPECT_NEAR(right.box.Left, (FramePicture::roundedRect().left() - f) * k, 4);
    EXPECT_NEAR(right.box.Bottom, (FramePicture::roundedRect().bottom() + f) * k, 4);
    // Each pixel below opaque near a hole is in exactly one hole, with its
    // alpha as the grey; opaque ones in none.
    int mismatches = 0, counted = 0;
    for (int y = 0; y < frame.height(); y += 5) {
        for (int x = 0; x < frame.width(); x += 5) {
            if (FramePicture::isSpeck(int(x / k), int(y / k)))
                continue;
            const int a = qAlpha(frame.pixel(x, y));
            const int g1 = maskGrey(holes.masks[1], x, y), g2 = maskGrey(holes.masks[2], x, y);
            const int inHole = (g1 != 255) + (g2 != 255);
            ++counted;
            if (a == 255 ? inHole != 0 : (inHole != 1 || std::min(g1, g2) != a))
                ++mismatches;
        }
    }
    EXPECT_LT(mismatches, counted / 1000) << mismatches << " of " << counted;
}

// A picture of a thousand transparent specks has no hole, and says so.
TEST(FrameTemplate, SpecksOnlyMakeNoHoleAndAreCounted)
{
    QImage board(600, 400, QImage::Format_ARGB32);
    board.fill(qRgba(30, 60, 90, 255));
    int squares = 0;
    for (int y = 2; y + 3 < board.height(); y += 8) {
        for (int x = 2; x + 3 < board.width(); x += 8, ++squares) {
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    board.setPixel(x + dx, y + dy, qRgba(0, 0, 0, 0));
        }
    }
    const FrameHoles holes = HolesFromAlpha(board);
    EXPECT_EQ(holes.holes, 0);
    EXPECT_EQ(holes.areas, 0);
    EXPECT_EQ(holes.specks, squares);
}

TEST(FrameTemplate, MoreThanThreeAreasKeepTheThreeLargestInReadingOrder)
{
    const QImage frame = FramePicture::make(2);
    const FrameHoles holes = HolesFromAlpha(frame);
    EXPECT_EQ(holes.areas, 4);
    ASSERT_EQ(holes.holes, 3);
    // The ellipse, then the 100 x 100 square (the 80 x 80 one is dropped),
    // then the rectangle: left to right.
    const HoleBox a = ComputeHoleBounds(holes.masks[1]).box;
    const HoleBox b = ComputeHoleBounds(holes.masks[2]).box;
    const HoleBox c = ComputeHoleBounds(holes.masks[3]).box;
    EXPECT_LT(a.Right, 540);
    EXPECT_EQ(b.Left, FramePicture::extra(0).left());
    EXPECT_EQ(b.Top, FramePicture::extra(0).top());
    EXPECT_GT(c.Left, 640);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(maskGrey(holes.masks[k], 580, 700), 255) << "the smallest area is no hole";
}

// Areas stacked in one column (a photo-booth strip) go top to bottom.
TEST(FrameTemplate, AStripIsOrderedTopToBottom)
{
    QImage strip(300, 900, QImage::Format_ARGB32);
    strip.fill(qRgba(20, 20, 20, 255));
    const QRect boxes[] = {QRect(30, 620, 240, 250), QRect(40, 30, 220, 250), QRect(30, 320, 240, 260)};
    for (const QRect& r : boxes) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    const FrameHoles holes = HolesFromAlpha(strip);
    ASSERT_EQ(holes.holes, 3);
    EXPECT_EQ(ComputeHoleBounds(holes.masks[1]).box.Top, 30);
    EXPECT_EQ(ComputeHoleBounds(holes.masks[2]).box.Top, 320);
    EXPECT_EQ(ComputeHoleBounds(holes.masks[3]).box.Top, 620);
}

TEST(FrameTemplate, OpaquePicturesHaveNoHolesAndStayAsTheyAre)
{
    QImage opaque(64, 48, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 200, 30));
    EXPECT_FALSE(HasTransparentPixels(opaque));
    EXPECT_EQ(HolesFromAlpha(opaque).holes, 0);
    QImage alphaButOpaque = opaque.convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(HasTransparentPixels(alphaButOpaque));
    EXPECT_EQ(OpaqueFrameScene(Bitmap(alphaButOpaque)).image().cacheKey(), alphaButOpaque.cacheKey());
    EXPECT_EQ(HolesFromAlpha(QImage()).holes, 0);
}

// The scene keeps the frame's own colour at a soft edge (no darkening by the
// alpha), black where fully transparent, and is opaque everywhere.
TEST(FrameTemplate, SceneIsOpaqueWithTheFramesOwnColours)
{
    const QImage frame = FramePicture::make();
    const QImage scene = OpaqueFrameScene(Bitmap(frame)).image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(scene.size(), frame.size());
    const int edgeX = int(FramePicture::kEx + FramePicture::kRx);
    ASSERT_GT(qAlpha(frame.pixel(edgeX, 400)), 0);
    ASSERT_LT(qAlpha(frame.pixel(edgeX, 400)), 255);
    EXPECT_EQ(scene.pixel(edgeX, 400), FramePicture::kFrameColour);
    EXPECT_EQ(scene.pixel(300, 400), 0xFF000000u);
    EXPECT_EQ(scene.pixel(5, 5), FramePicture::kFrameColour);
}

// The template load of the window: holes tinted on the canvas and in the
// hole masks, the scene as the template picture; a container wins.
TEST(FrameTemplate, LoadingAFrameGivesItsHolesUnlessItHasAContainer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.png"));
    ASSERT_TRUE(FramePicture::make(2).save(path));
    CompositionState state;
    Bitmap canvas = Bitmap::createArgb(528, 327);
    state.Screen = &canvas;
    FrameHoles frame;
    ASSERT_TRUE(LoadTemplate(state, canvas, path, path, &frame));
    EXPECT_EQ(frame.holes, 3);
    EXPECT_EQ(frame.areas, 4);
    EXPECT_FALSE(state.TemplatePicture.image().hasAlphaChannel() &&
                 HasTransparentPixels(state.TemplatePicture.image()));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(ComputeHoleBounds(state.HoleMask[k]).found) << k;
    // The ellipse's centre is tinted in hole 1's colour on the canvas: half
    // the tint over the black scene.
    const double scale = state.TemplateScale;
    const QRectF fit = ComputeFitRect(state);
    const QPoint centre(int(FramePicture::kEx / scale + fit.x()), int(FramePicture::kEy / scale + fit.y()));
    const QRgb tint = state.HoleOverlayColor[1];
    const QRgb shown = canvas.image().pixel(centre);
    EXPECT_NEAR(qRed(shown), qRed(tint) / 2, 3);
    EXPECT_NEAR(qGreen(shown), qGreen(tint) / 2, 3);
    EXPECT_NEAR(qBlue(shown), qBlue(tint) / 2, 3);

    // With a container (any, here an empty file), the frame is an ordinary
    // template: the container says where its holes are.
    QFile container(dir.filePath(QStringLiteral("frame.pjt")));
    ASSERT_TRUE(container.open(QIODevice::WriteOnly));
    container.close();
    ASSERT_TRUE(LoadTemplate(state, canvas, path, path, &frame));
    EXPECT_EQ(frame.holes, 0);
    EXPECT_FALSE(ComputeHoleBounds(state.HoleMask[1]).found);
}

}  // namespace
}  // namespace pj
