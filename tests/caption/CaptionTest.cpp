// The caption records and their drawing: defaults, the style and backup
// rules, the item bitmap's shadow offset, where captions land on the canvas
// and the drag on the canvas.

#include "caption/CaptionItem.h"
#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QImage>

namespace pj {
namespace {

// Box of the pixels whose alpha is above a threshold; null when none.
QRect opaqueBox(const QImage& image, int threshold = 0)
{
    // Converting to ARGB32 first means qAlpha reads a real alpha channel whatever format the image
    // came in.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // A default QRect is null, and uniting with a null rect gives the other one, so the box starts
    // at the first pixel over the threshold and stays null when none is.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > threshold)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Captions are numbered from 1 here, so the loop checks items 1 to 3.
TEST(CaptionItems, StartWithTheirDesignedValues)
{
    const CaptionSet set;
    EXPECT_EQ(set.CurrentCaption, 1);
    // colours[i - 1] is the default text colour of caption i.
    const QRgb colours[] = {qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(128, 255, 128)};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const CaptionItem& c = set.CaptionItems[size_t(i)];
        EXPECT_TRUE(c.Text.isEmpty());
        EXPECT_EQ(c.FontName, kCaptionFontName);
        EXPECT_EQ(c.FontSize, 24);
        EXPECT_EQ(c.FontStyle, 0);
        EXPECT_FALSE(c.Bold);
        EXPECT_FALSE(c.Italic);
        EXPECT_EQ(c.TextColor, colours[i - 1]);
        EXPECT_EQ(c.TextAlpha, 250);
        EXPECT_EQ(c.ShadowColor, qRgb(255, 255, 255));
        EXPECT_EQ(c.ShadowAlpha, 250);
        EXPECT_EQ(c.ShadowDX, 2.0f);
        EXPECT_EQ(c.ShadowDY, 2.0f);
        EXPECT_EQ(c.CaptionX, 10.0f);
        EXPECT_EQ(c.CaptionY, 10.0f);
        EXPECT_EQ(c.GrabX, 10);
        EXPECT_EQ(c.GrabY, 10);
    }
}

TEST(CaptionItems, StyleFollowsBoldAndItalic)
{
    struct Case {
        bool bold, italic;
        int style;
    };
    // The four cases show the style as a two-bit value: bold adds 1 and italic adds 2, so bold
    // italic gives 3.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}})
        EXPECT_EQ(FontStyleFor(c.bold, c.italic), c.style) << c.bold << c.italic;
}

TEST(CaptionItems, BackupRestoresEverythingButTheButtonStates)
{
    CaptionSet set;
    set.CaptionItems[2].Text = QStringLiteral("before");
    // The backup is taken after the text is set, so restoring must bring back "before", not the
    // empty default.
    set.TakeBackup();
    CaptionItem& c = set.CaptionItems[2];
    c.Text = QStringLiteral("after");
    c.FontSize = 40;
    c.CaptionX = 77;
    c.ShadowAlpha = 3;
    c.Bold = true;
    c.FontStyle = 1;
    set.RestoreBackup();
    EXPECT_EQ(c.Text, QStringLiteral("before"));
    EXPECT_EQ(c.FontSize, 24);
    EXPECT_EQ(c.CaptionX, 10.0f);
    EXPECT_EQ(c.ShadowAlpha, 250);
    EXPECT_EQ(c.FontStyle, 0);
    // After the restore Bold is still true while FontStyle is back to 0, so the two can disagree.
    EXPECT_TRUE(c.Bold) << "the B state is not part of the backup";
}

TEST(CaptionItems, TemplateLoadPlacesEveryCaption)
{
    CaptionSet set;
    // All three captions must land on the same point, which is worked out from the canvas size
    // alone.
    set.ResetPositions(528, 327);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(set.CaptionItems[size_t(i)].CaptionX, 132.0f);
        EXPECT_EQ(set.CaptionItems[size_t(i)].CaptionY, 130.0f);
    }
}

TEST(CaptionDrawing, NothingToDrawGivesNoBitmap)
{
    CaptionItem empty;
    // A default item has empty text.
    EXPECT_TRUE(DrawCaptionItem(empty, 1.0f, QSize(800, 600)).isNull());
    CaptionItem missingFont;
    missingFont.Text = QStringLiteral("Hi");
    // A font family that is not installed gives no bitmap rather than a fallback font.
    missingFont.FontName = QStringLiteral("No Such Family 123");
    EXPECT_TRUE(DrawCaptionItem(missingFont, 1.0f, QSize(800, 600)).isNull());
    CaptionItem noName = missingFont;
    // An empty family name is treated like a missing one.
    noName.FontName.clear();
    EXPECT_TRUE(DrawCaptionItem(noName, 1.0f, QSize(800, 600)).isNull());
}

TEST(CaptionDrawing, PointSizeIsLaidOutAtNinetySixDotsPerInch)
{
    CaptionItem c;
    c.Text = QStringLiteral("Hg");
    // The 2000 x 2000 target is large enough that neither drawing is cut.
    const Bitmap small = DrawCaptionItem(c, 1.0f, QSize(2000, 2000));
    c.FontSize = 48;
    const Bitmap large = DrawCaptionItem(c, 1.0f, QSize(2000, 2000));
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    // 24 points are 32 pixels; a line is somewhat taller than the em.
    EXPECT_GE(small.height(), 32);
    EXPECT_LE(small.height(), 48);
    // Twice the point size gives twice the height, to within 0.1, so the height grows in
    // proportion to the size.
    EXPECT_NEAR(double(large.height()) / small.height(), 2.0, 0.1);
}

TEST(CaptionDrawing, LineBreaksMakeMoreLines)
{
    CaptionItem c;
    c.Text = QStringLiteral("Hello");
    const Bitmap one = DrawCaptionItem(c, 1.0f, QSize(2000, 2000));
    c.Text = QStringLiteral("Hello\nthere");
    const Bitmap two = DrawCaptionItem(c, 1.0f, QSize(2000, 2000));
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    // Two lines and the leading between them.
    EXPECT_GE(two.height(), 2 * one.height());
    // Two lines must be at least twice one line's height and at most two and a half times it,
    // which leaves room for the leading.
    EXPECT_LE(two.height(), 5 * one.height() / 2);
}

// Shadow alone and text alone: the shadow's ink lies ShadowDX x scale right
// of and ShadowDY x scale below the text's, and is cut at the item's edges.
TEST(CaptionDrawing, ShadowOffsetIsScaledByTheTemplateScale)
{
    CaptionItem c;
    c.Text = QStringLiteral("Wide");
    c.TextColor = qRgb(255, 0, 0);
    c.ShadowColor = qRgb(0, 255, 0);
    c.ShadowDX = c.ShadowDY = 2.0f;

    CaptionItem shadowOnly = c;
    shadowOnly.TextAlpha = 0;
    shadowOnly.ShadowAlpha = 255;
    CaptionItem textOnly = c;
    textOnly.TextAlpha = 255;
    textOnly.ShadowAlpha = 0;

    // At scale 4 an offset of 2 becomes 2.0 x 4.0 = 8 bitmap pixels, the difference the test
    // expects below.
    const Bitmap shadow = DrawCaptionItem(shadowOnly, 4.0f, QSize(2000, 2000));
    const Bitmap text = DrawCaptionItem(textOnly, 4.0f, QSize(2000, 2000));
    ASSERT_FALSE(shadow.isNull());
    // Both bitmaps are the same size, so the shadow does not widen the item; that is why its right
    // end is cut.
    ASSERT_EQ(shadow.size(), text.size());
    // A threshold of 128 leaves out the faint anti-aliased edges, so both boxes are measured on
    // solid ink.
    const QRect s = opaqueBox(shadow.image(), 128);
    const QRect t = opaqueBox(text.image(), 128);
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(s.left() - t.left(), 8);
    EXPECT_EQ(s.top() - t.top(), 8);
    EXPECT_LE(s.right(), shadow.width() - 1);
    EXPECT_GT(t.right() + 8, shadow.width() - 1) << "the shadow's right end is cut off";
}

TEST(CaptionDrawing, TextLiesOverItsShadow)
{
    CaptionItem c;
    c.Text = QStringLiteral("III");
    c.TextColor = qRgb(255, 0, 0);
    c.TextAlpha = 255;
    c.ShadowColor = qRgb(0, 0, 255);
    c.ShadowAlpha = 255;
    // With no offset the shadow lies exactly under the text.
    c.ShadowDX = c.ShadowDY = 0.0f;
    const Bitmap item = DrawCaptionItem(c, 1.0f, QSize(800, 600));
    ASSERT_FALSE(item.isNull());
    const QImage img = item.image().convertToFormat(QImage::Format_ARGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Counts fully opaque pure red pixels, which can only come from the text.
            if (qAlpha(p) == 255 && qRed(p) == 255)
                ++red;
            // Fully opaque, strongly blue pixels could only be shadow showing through.
            if (qAlpha(p) == 255 && qBlue(p) > 200)
                ++blue;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(blue, 0) << "a shadow right under the text never shows";
}

// Captions far larger than the picture (the largest font, accents stacked
// thousands high) are drawn only where they can be seen: the item bitmap
// never exceeds the target, and the part shown is the part a whole drawing
// would show there.
TEST(CaptionDrawing, OnlyTheVisiblePartIsDrawn)
{
    CaptionItem c;
    c.TextColor = qRgb(255, 255, 255);
    c.TextAlpha = 255;
    c.ShadowAlpha = 0;
    struct Case {
        const char* name;
        QString text;
        int fontSize;
    };
    const Case cases[] = {
        {"stacked accents at the largest size", QStringLiteral("e") + QString(2960, QChar(0x0301)), 2000},
        {"a line of 4000 letters", QString(4000, QLatin1Char('W')), 200},
    };
    const QSize picture(720, 480);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.Text = k.text;
        c.FontSize = k.fontSize;
        const QSizeF whole = MeasureCaptionItem(c, picture);
        // The whole item must be larger than the picture in at least one direction, or nothing
        // here would be cut.
        EXPECT_TRUE(whole.width() > picture.width() || whole.height() > picture.height());
        // Seeded with -1, -1 so the check below proves DrawCaptionItem wrote the offset.
        QPoint offset(-1, -1);
        const Bitmap part = DrawCaptionItem(c, 1.0f, picture, QRect(QPoint(0, 0), picture), &offset);
        ASSERT_FALSE(part.isNull());
        // An offset of 0, 0 means the part starts at the visible rectangle's top-left.
        EXPECT_EQ(offset, QPoint(0, 0));
        EXPECT_LE(part.width(), picture.width());
        EXPECT_LE(part.height(), picture.height());
        EXPECT_FALSE(opaqueBox(part.image(), 128).isNull()) << "something of it shows";
    }

    // A caption dragged up and left beyond the picture's corner: the part at
    // the picture is that of a whole drawing moved there.
    c.Text = QStringLiteral("Over the edge");
    c.FontSize = 60;
    const Bitmap whole = DrawCaptionItem(c, 1.0f, picture);
    ASSERT_FALSE(whole.isNull());
    Bitmap cut = Bitmap::createArgb(200, 60);
    // The target starts fully transparent, so any ink in it comes from the caption.
    cut.fill(0);
    CaptionSet set;
    set.CaptionItems[1] = c;
    // With the caption at -150, -20, the picture's origin falls at 150, 20 in the whole drawing,
    // which is where the expected copy is cut from.
    set.CaptionItems[1].CaptionX = -150;
    set.CaptionItems[1].CaptionY = -20;
    // Only caption 1 may paint, so the comparison sees one item.
    set.CaptionItems[2].Text.clear();
    set.CaptionItems[3].Text.clear();
    DrawCaptionItems(cut, set, 1.0f, picture, QPointF(0, 0), 1.0f, 1.0f);
    const QImage expected = whole.image().copy(150, 20, 200, 60).convertToFormat(QImage::Format_ARGB32);
    // Glyph edges may be smoothed a little differently where they start.
    EXPECT_TRUE(test::imagesNear(cut.image().convertToFormat(QImage::Format_ARGB32), expected, 8));
}

class CaptionCanvas : public ::testing::Test {
protected:
    // A tall template: the fitted picture sits in the middle of the canvas.
    void SetUp() override
    {
        // 528 x 327 is the canvas size the end-to-end test also uses.
        screen = Bitmap::createArgb(528, 327);
        screen.fill(0xFF000000u);
        state.Screen = &screen;
        QImage templ(300, 600, QImage::Format_RGB32);
        templ.fill(Qt::gray);
        state.TemplatePicture = Bitmap(templ);
        // The 300 x 600 template is bound by its height (600 / 327 is about 1.83 template pixels
        // per canvas pixel), so it is about 164 wide and leaves about 182 canvas pixels on each
        // side.
        state.TemplateScale = ComputeFitScale(300, 600, 528, 327);
        result = Bitmap::createArgb(528, 327);
        // The composite gets one colour that nothing else uses, so any pixel still in it shows no
        // caption was drawn there.
        result.fill(0xFF204060u);
        for (int i = 1; i <= 3; ++i)
            captions.CaptionItems[size_t(i)].CaptionX = captions.CaptionItems[size_t(i)].CaptionY = 0;
    }

    Bitmap screen;
    CompositionState state;
    CaptionSet captions;
    Bitmap result;  // the composite without captions
    Bitmap layer;
};

TEST_F(CaptionCanvas, CaptionAtZeroStartsAtTheFittedTemplatesEdge)
{
    captions.CaptionItems[1].Text = QStringLiteral("Hello");
    RenderCaptions(state, captions, result, layer);
    const QRectF fit = ComputeFitRect(state);
    ASSERT_GT(fit.x(), 100.0);
    const QRect ink = opaqueBox(layer.image());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), int(fit.x()));
    // The slack of 4 pixels allows for the blank side bearing before the first glyph.
    EXPECT_LE(ink.left(), int(fit.x()) + 4);
    EXPECT_GE(ink.top(), int(fit.y()));
    // The canvas is the composite plus the captions; outside them the
    // composite shows unchanged.
    EXPECT_TRUE(test::pixelNear(screen.image(), 5, 5, 0xFF204060u));
    EXPECT_TRUE(test::pixelNear(screen.image(), 520, 320, 0xFF204060u));
    EXPECT_NE(screen.image().pixel(ink.center()), 0xFF204060u);
}

TEST_F(CaptionCanvas, LayerIsRebuiltTransparentEachTime)
{
    captions.CaptionItems[1].Text = QStringLiteral("Hello");
    RenderCaptions(state, captions, result, layer);
    ASSERT_FALSE(opaqueBox(layer.image()).isNull());
    captions.CaptionItems[1].Text.clear();
    // The second render with no text must leave a layer of full canvas size with no ink, and the
    // canvas equal to the composite.
    RenderCaptions(state, captions, result, layer);
    EXPECT_EQ(layer.size(), QSize(528, 327));
    EXPECT_TRUE(opaqueBox(layer.image()).isNull());
    EXPECT_TRUE(test::imagesNear(screen.image(), result.image()));
}

TEST_F(CaptionCanvas, AnItemThatCannotBeDrawnLeavesTheOthers)
{
    captions.CaptionItems[1].Text = QStringLiteral("One");
    captions.CaptionItems[1].FontName = QStringLiteral("No Such Family 123");
    captions.CaptionItems[2].Text = QStringLiteral("Two");
    RenderCaptions(state, captions, result, layer);
    // Item 1 cannot be drawn, yet item 2's ink must still reach the layer.
    EXPECT_FALSE(opaqueBox(layer.image()).isNull());
}

TEST(CaptionDrag, MovesTheCurrentCaptionInWholePixels)
{
    CaptionSet set;
    set.CurrentCaption = 2;
    CaptionItem& c = set.CaptionItems[2];
    c.CaptionX = 10.5f;
    c.CaptionY = 20.25f;
    // The grab keeps the whole-pixel distance from the caption's corner to the pointer.
    CaptionGrab(set, QPoint(30, 40));
    EXPECT_EQ(c.GrabX, 19);  // trunc(30 - 10.5)
    EXPECT_EQ(c.GrabY, 19);  // trunc(40 - 20.25)
    struct Step {
        QPoint to;
        float x, y;
    };
    // dx = trunc(x - GrabX - CaptionX), toward zero: 30 - 19 - 10.5 = 0.5
    // moves nothing, 38 - 19 - 20.25 = -1.25 moves 1 up, 25 - 19 - 15.5 = -9.5
    // moves 9 left.
    for (const Step& s : {Step{{30, 40}, 10.5f, 20.25f}, Step{{35, 38}, 15.5f, 19.25f}, Step{{25, 50}, 6.5f, 30.25f}}) {
        // Each step starts from where the last one left the caption. In the third step y moves by
        // trunc(50 - 19 - 19.25) = trunc(11.75) = 11, giving 30.25; the fractions stay because
        // only whole pixels are added.
        CaptionDragStep(set, s.to);
        EXPECT_EQ(c.CaptionX, s.x) << s.to.x();
        EXPECT_EQ(c.CaptionY, s.y) << s.to.y();
    }
    // Caption 1 keeps its default position of 10.
    EXPECT_EQ(set.CaptionItems[1].CaptionX, 10.0f) << "other captions stay";
}

TEST(CaptionPreview, GradientUnderTwoLetters)
{
    CaptionItem c;
    c.TextColor = qRgb(255, 0, 0);
    c.ShadowColor = qRgb(0, 255, 0);
    const QImage img = DrawCaptionPreviewPicture(c).image().convertToFormat(QImage::Format_ARGB32);
    // The preview has a fixed size of 43 x 42.
    ASSERT_EQ(img.size(), QSize(43, 42));
    // The background is dark at the top row and light at the bottom row, a vertical gradient.
    EXPECT_LT(qGray(img.pixel(0, 0)), 10);
    EXPECT_GT(qGray(img.pixel(0, 41)), 240);
    int red = 0, green = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 43; ++x) {
            const QRgb p = img.pixel(x, y);
            // Pixels that are clearly red come from the text colour, and clearly green ones from
            // the shadow colour; both must appear.
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            green += qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 5);
}

}  // namespace
}  // namespace pj
