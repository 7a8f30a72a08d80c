// The skinned picture button on a high-density screen: run with
// QT_SCALE_FACTOR=2, it paints its looks drawn from the skin's SVG at the
// device pixel ratio, while its pictures and size stay in window pixels.

#include "ControlEvents.h"
#include "resources/SkinResources.h"
#include "shell/controls/HotLook.h"
#include "shell/controls/TMyImage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

namespace {

using namespace pj::test;
using pj::TMyImage;

// Grabs what the button paints. Under QT_SCALE_FACTOR=2 the grab holds device pixels, so a 67 x 26
// button gives a 134 x 52 image. Converting to RGB32 gives every grabbed image the same format
// before it is compared.
QImage painted(TMyImage& button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage rgb(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    // Both sides of each comparison pass through here, so they share one format and a ratio of 1,
    // whatever the grab or the skin rendering carried.
    out.setDevicePixelRatio(1.0);
    return out;
}

class DeviceButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asserting the ratio in SetUp makes every test of the fixture stop at once when the
        // environment variable is missing, before any picture is compared.
        ASSERT_EQ(button.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
        button.SetNormalPicture(pj::skinPicture(QStringLiteral("BUTTON")));
    }
    TMyImage button;
};

TEST_F(DeviceButton, NormalAndHotLooksAreDrawnAtTheRatio)
{
    // The pictures and the size stay those of the design.
    EXPECT_EQ(button.NormalPicture().size(), QSize(67, 26));
    EXPECT_EQ(button.Picture().size(), QSize(67, 26));
    EXPECT_EQ(button.size(), QSize(67, 26));

    // The skin picture is rendered again from the SVG at twice the scale. The painted look must
    // equal it pixel for pixel.
    const QImage twin = pj::skinPicture(QStringLiteral("BUTTON"), 2.0);
    QImage shown = painted(button);
    ASSERT_EQ(shown.size(), QSize(134, 52));
    EXPECT_EQ(rgb(shown), rgb(twin));

    // Entering lights the button. The lit look at device resolution is makeHotLook applied to the
    // 2x rendering, and leaving returns to that rendering.
    sendEnter(&button);
    EXPECT_EQ(rgb(painted(button)), rgb(pj::makeHotLook(twin)));
    sendLeave(&button);
    EXPECT_EQ(rgb(painted(button)), rgb(twin));
}

TEST_F(DeviceButton, CaptionsAreDrawnAtTheRatioNotStretched)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPixelSize(16);
    button.SetTextFont(pj::CaptionFont{font, Qt::white});
    button.writeTexta(QStringLiteral("OK"));
    button.SetTextLeft(18);
    button.SetTextTop(3);
    button.SetShow(true);

    QImage expected = pj::skinPicture(QStringLiteral("BUTTON"), 2.0);
    // SetText draws the caption onto the image passed in. Applied to the 2x skin rendering, it
    // produces the device look the button should paint.
    button.SetText(expected);
    const QImage shown = painted(button);
    EXPECT_EQ(rgb(shown), rgb(expected));
    // Not the design look doubled pixel for pixel.
    const QImage doubled = rgb(button.Picture()).scaled(134, 52, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A nearest-neighbour doubling of the window-pixel picture must differ from what is painted,
    // so the caption was drawn at the ratio rather than stretched.
    EXPECT_NE(rgb(shown), doubled);
}

TEST_F(DeviceButton, PaintingOnThePictureReachesTheDeviceLook)
{
    // The picture is changed in window pixels. Pixel (11, 9) lies inside the 4 x 4 block at (10,
    // 8).
    button.PaintOnPicture([](QPainter& p) { p.fillRect(QRect(10, 8, 4, 4), Qt::red); });
    EXPECT_EQ(button.Picture().pixel(11, 9), qRgb(255, 0, 0));
    const QImage shown = painted(button);
    // At ratio 2 the block covers device pixels 20 to 27 across and 16 to 23 down. These two
    // points are its corners.
    for (const QPoint at : {QPoint(20, 16), QPoint(27, 23)})
        EXPECT_EQ(shown.pixel(at), qRgb(255, 0, 0)) << at.x() << "," << at.y();
}

// This test has no fixture and asserts no ratio. A plain image that did not come from the skin is
// scaled up: 10 x 6 is painted as 20 x 12, and the last device pixel, (19, 11), keeps the fill
// colour.
TEST(DeviceButtonForeign, APictureWithoutSourceIsScaled)
{
    TMyImage button;
    QImage face(10, 6, QImage::Format_RGB32);
    face.fill(qRgb(10, 200, 30));
    button.SetNormalPicture(face);
    const QImage shown = painted(button);
    EXPECT_EQ(shown.size(), QSize(20, 12));
    EXPECT_EQ(shown.pixel(19, 11), qRgb(10, 200, 30));
}

}  // namespace
