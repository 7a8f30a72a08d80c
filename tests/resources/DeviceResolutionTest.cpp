#include "resources/SkinResources.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The twin of a picture has the ratio's pixels and paints at the designed size.
TEST(DeviceResolution, SkinPicturesAreDrawnAgainAtTheRatio)
{
    struct Case {
        const char* name;
        qreal ratio;
        QSize pixels;
    };
    const Case cases[] = {
        {"MAIN", 2.0, {1600, 1200}},
        {"BUTTON", 2.0, {134, 52}},
        {"KNOB", 3.0, {33, 36}},
        {"PANEL0", 1.5, {270, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = pj::skinPicture(QString::fromLatin1(c.name));
        const QImage twin = pj::deviceResolution(picture, c.ratio);
        EXPECT_EQ(twin.size(), c.pixels);
        EXPECT_EQ(twin.devicePixelRatio(), c.ratio);
        EXPECT_EQ(twin.deviceIndependentSize().toSize(), picture.size());
        EXPECT_EQ(twin, pj::skinPicture(QString::fromLatin1(c.name), c.ratio));
    }
}

// At ratio 1 nothing is drawn again; an unknown picture has no twin.
TEST(DeviceResolution, RatioOneAndForeignPicturesStayAsTheyAre)
{
    const QImage main = pj::skinPicture(QStringLiteral("MAIN"));
    EXPECT_EQ(pj::deviceResolution(main, 1.0).cacheKey(), main.cacheKey());

    QImage foreign(20, 10, QImage::Format_ARGB32);
    foreign.fill(Qt::red);
    const QImage same = pj::deviceResolution(foreign, 2.0);
    EXPECT_EQ(same.cacheKey(), foreign.cacheKey());
    EXPECT_EQ(same.devicePixelRatio(), 1.0);
}

// A picture changed after it was drawn is not its source any more: its twin
// would lose the change, so it paints scaled instead.
TEST(DeviceResolution, APictureDrawnOnLosesItsTwin)
{
    QImage panel = pj::skinPicture(QStringLiteral("PANEL1"));
    const QImage copy = panel;  // shares the pixels: still the source
    EXPECT_EQ(pj::deviceResolution(copy, 2.0).devicePixelRatio(), 2.0);
    {
        QPainter painter(&panel);
        painter.fillRect(QRect(0, 0, 5, 5), Qt::green);
    }
    const QImage changed = pj::deviceResolution(panel, 2.0);
    EXPECT_EQ(changed.devicePixelRatio(), 1.0);
    EXPECT_EQ(changed.pixel(2, 2), qRgb(0, 255, 0));
    // The untouched copy keeps its twin.
    EXPECT_EQ(pj::deviceResolution(copy, 2.0).devicePixelRatio(), 2.0);

    QImage edited = pj::skinPicture(QStringLiteral("BUTTON"));
    edited.setPixel(1, 1, qRgb(1, 2, 3));
    EXPECT_EQ(pj::deviceResolution(edited, 2.0).devicePixelRatio(), 1.0);
}

// A composed picture told how to draw itself gets that drawing.
TEST(DeviceResolution, ComposedPicturesUseTheirOwnDrawing)
{
    QImage composed(4, 4, QImage::Format_ARGB32);
    composed.fill(Qt::blue);
    qreal asked = 0;
    pj::setDeviceDrawing(composed, [&asked](qreal ratio) {
        asked = ratio;
        QImage drawn(int(4 * ratio), int(4 * ratio), QImage::Format_ARGB32);
        drawn.fill(Qt::yellow);
        drawn.setDevicePixelRatio(ratio);
        return drawn;
    });
    const QImage twin = pj::deviceResolution(composed, 2.0);
    EXPECT_EQ(asked, 2.0);
    EXPECT_EQ(twin.size(), QSize(8, 8));
    EXPECT_EQ(twin.pixel(7, 7), qRgb(255, 255, 0));
}

// Cursors at a ratio: transparent background, the ratio's pixels.
TEST(DeviceResolution, CursorsAtTheRatio)
{
    const QImage one = pj::cursorPicture(QStringLiteral("Cur_handopen"));
    const QImage two = pj::cursorPicture(QStringLiteral("Cur_handopen"), 2.0);
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.size(), QSize(32, 32));
    EXPECT_EQ(two.size(), QSize(64, 64));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_EQ(qAlpha(two.pixel(0, 0)), 0);
    EXPECT_TRUE(pj::cursorPicture(QStringLiteral("Cur_nothing"), 2.0).isNull());
}

}  // namespace
