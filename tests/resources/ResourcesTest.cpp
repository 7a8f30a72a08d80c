/*
 * Checks the skin pictures and cursors that pj's resource functions hand out: each picture's
 * designed size, that every listed name loads as opaque ARGB32 with real drawing in it, and that
 * unknown names give null images and invalid sizes. The window outline mask is probed row by row
 * through the OutlineMask fixture, whose rowSpan helper finds the black span of a row. Button
 * pictures are run through tintedColumns, a copy of the hot-look scan built on the brightness
 * helper, to prove the tint fills each face and stops on its outline. Placed and well buttons must
 * blend into the background under their corners, and cursors must be 32 by 32 with transparency
 * and a hot spot on the drawing.
 */
#include "resources/SkinResources.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <vector>

namespace {

// Brightness as the hot-look scan computes it.
int brightness(QRgb p)
{
    // Integer division rounds down, so (2, 1, 0) gives 1 and (255, 255, 254) gives 254; the button
    // checks treat 0, 1 and above 1 as three different cases.
    return (qRed(p) + qGreen(p) + qBlue(p)) / 3;
}

// Failure text naming the picture, the pixel's coordinates and its colour as pj::test::describe
// renders it.
QString describe(const QString& name, int x, int y, QRgb p)
{
    return QStringLiteral("%1 at (%2, %3) is %4").arg(name).arg(x).arg(y).arg(pj::test::describe(p));
}

// ---------------------------------------------------------------------------
// Every picture the windows are built from, at the size the layout expects.

struct SizeCase {
    const char* name;
    int width;
    int height;
};

// Both the size the lookup reports and the size of the decoded picture must match these numbers;
// the list need not hold every picture, and the next test checks that all of these are among the
// listed names.
const SizeCase kDesignedSizes[] = {
    {"MAIN", 800, 600},
    {"PANEL0", 180, 480},
    {"PANEL1", 180, 480},
    {"PANEL2", 180, 480},
    {"PANEL3", 180, 480},
    {"PANEL4", 180, 480},
    {"PANEL5", 180, 480},
    {"BUTTON", 67, 26},
    {"OUTLINE", 800, 600},
    {"SPLASH", 529, 331},
    {"BADGE", 227, 141},
    {"TITLEMARK", 4, 15},
    {"GLOW", 73, 62},
    {"SLIDERS", 149, 77},
    {"SCROLLTRACK", 25, 269},
    {"TEXTALPHATRACK", 118, 18},
    {"SHADOWALPHATRACK", 120, 18},
    {"WEBCAMPANEL", 162, 69},
    {"BTN_HELP", 26, 26},
    {"BTN_MINIMIZE", 26, 26},
    {"BTN_CLOSE", 26, 26},
    {"BTN_OPTIONS", 49, 46},
    {"BTN_ZOOMIN", 33, 34},
    {"BTN_ZOOMOUT", 33, 34},
    {"BTN_STEP1", 56, 50},
    {"BTN_STEP2", 56, 50},
    {"BTN_STEP3", 56, 50},
    {"BTN_STEP4", 56, 50},
    {"SMALLBUTTON", 32, 21},
    {"SCROLLKNOB", 22, 21},
    {"BTN_HOLE1", 26, 26},
    {"BTN_HOLE2", 26, 26},
    {"BTN_HOLE3", 26, 26},
    {"HOLE1_CURRENT", 26, 26},
    {"HOLE2_CURRENT", 26, 26},
    {"HOLE3_CURRENT", 26, 26},
    {"BTN_CAMERA_ON", 38, 34},
    {"KNOB", 11, 12},
};

TEST(SkinPictures, DesignedSizes)
{
    for (const SizeCase& c : kDesignedSizes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pj::skinPictureSize(c.name), QSize(c.width, c.height));
        const QImage image = pj::skinPicture(c.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
    }
}

TEST(SkinPictures, EveryListedNameLoadsOpaqueAtItsSize)
{
    const QStringList names = pj::skinPictureNames();
    // The set drops repeats, so its size equals the list's only when no name appears twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "duplicate names";
    for (const SizeCase& c : kDesignedSizes)
        EXPECT_TRUE(names.contains(QString::fromLatin1(c.name))) << c.name;

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = pj::skinPicture(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), pj::skinPictureSize(name));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        bool opaque = true;
        QSet<QRgb> colours;
        // The outer loop stops after the first row holding a pixel that is not fully opaque; the
        // colour set is capped at three distinct values, which is all the check below needs.
        for (int y = 0; y < image.height() && opaque; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                opaque = opaque && qAlpha(p) == 255;
                if (colours.size() < 3)
                    colours.insert(p);
            }
        }
        EXPECT_TRUE(opaque);
        // A picture that failed to draw comes out as one flat colour; the
        // outline mask and the title mark have two on purpose.
        const bool twoColours = name == QLatin1String(pj::kOutlineMask) || name == QLatin1String("TITLEMARK");
        // One flat colour fails everywhere; the two named pictures need only two colours, every
        // other picture at least three.
        EXPECT_GE(colours.size(), twoColours ? 2 : 3);
    }
}

TEST(SkinPictures, UnknownNamesGiveNothing)
{
    // Lower case, a panel number past the last one, a trailing space and a cursor name all miss,
    // so a lookup matches only an exact skin picture name.
    for (const char* name : {"", "main", "PANEL6", "BUTTON ", "Cur_handopen"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(pj::skinPicture(name).isNull());
        EXPECT_FALSE(pj::skinPictureSize(name).isValid());
    }
    // Cursors have their own table: a skin picture name or a shortened cursor name gives no
    // cursor, and an unknown cursor's hot spot is (-1, -1).
    EXPECT_TRUE(pj::cursorPicture("MAIN").isNull());
    EXPECT_TRUE(pj::cursorPicture("Cur_hand").isNull());
    EXPECT_EQ(pj::cursorHotSpot("Cur_hand"), QPoint(-1, -1));
}

// ---------------------------------------------------------------------------
// The window outline.

class OutlineMask : public ::testing::Test {
protected:
    // Loaded fresh for every test, so no test sees another's changes.
    void SetUp() override { mask = pj::skinPicture(pj::kOutlineMask); }

    // Only pure black counts as window; white and any other colour count as outside.
    bool inside(int x, int y) const { return mask.pixel(x, y) == qRgb(0, 0, 0); }

    // First and last window pixel of a row, -1 when the row has none.
    std::pair<int, int> rowSpan(int y) const
    {
        // The whole row is scanned; first is set on the first black pixel and last moves on with
        // every later one, so gaps inside the row do not split the span.
        int first = -1;
        int last = -1;
        for (int x = 0; x < mask.width(); ++x) {
            if (inside(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }

    QImage mask;
};

TEST_F(OutlineMask, HoldsOnlyBlackAndWhite)
{
    // ASSERT stops at the first stray pixel instead of reporting every one of the 480,000 pixels.
    ASSERT_EQ(mask.size(), QSize(800, 600));
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb p = mask.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << describe("OUTLINE", x, y, p).toStdString();
        }
    }
}

TEST_F(OutlineMask, IsARoundedShapeNotTheWholeRectangle)
{
    // (The ornament over the logo may reach into the top left corner.)
    for (const QPoint corner : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599), QPoint(787, 14),
                                QPoint(12, 584), QPoint(787, 584)}) {
        // Besides the four outer corners, the list holds points a little way in from the other
        // three corners, which only a rounded outline leaves out; the matching point at the top
        // left is left out for the ornament.
        EXPECT_FALSE(inside(corner.x(), corner.y())) << corner.x() << ", " << corner.y();
    }
    EXPECT_TRUE(inside(400, 300));
    EXPECT_TRUE(inside(100, 40));   // title strip
    EXPECT_TRUE(inside(685, 520));  // page stack

    // The body spans x 11 to 788 and y 13 to 585.
    EXPECT_EQ(rowSpan(300), std::make_pair(11, 788));
    int firstRowOfBody = -1;
    // Walks down column 400 and stops at the first black pixel, the body's top row.
    for (int y = 0; y < 600 && firstRowOfBody < 0; ++y) {
        if (inside(400, y))
            firstRowOfBody = y;
    }
    EXPECT_EQ(firstRowOfBody, 13);
    // Row 585 is the body's last row and row 586 is outside it.
    EXPECT_TRUE(inside(400, 585));
    EXPECT_FALSE(inside(400, 586));

    // Rounded corners: rows near the top and bottom are narrower.
    EXPECT_LT(rowSpan(16).second, 788);
    EXPECT_GT(rowSpan(582).first, 11);
    EXPECT_LT(rowSpan(582).second, 788);
}

TEST_F(OutlineMask, HasBaysWhereTheTitleStripMeetsTheBody)
{
    // At row 69 both ends are pulled in by more than three pixels, while row 90 already starts at
    // the full left edge 11.
    const auto [left, right] = rowSpan(69);
    EXPECT_GT(left, 11 + 3);
    EXPECT_LT(right, 788 - 3);
    EXPECT_EQ(rowSpan(90).first, 11);
}

TEST_F(OutlineMask, HasAnOrnamentAboveTheBody)
{
    // Something of the window lies above the body's top row, over the logo,
    // and it is not a full row.
    int ornamentPixels = 0;
    // Rows 0 to 12 lie above the body's top row 13 and empty rows are skipped; every row that has
    // window pixels must start left of column 281 and span fewer than 100 pixels, and together
    // they must hold more than 50 black pixels.
    for (int y = 0; y < 13; ++y) {
        const auto [first, last] = rowSpan(y);
        if (first < 0)
            continue;
        EXPECT_LT(first, 281) << "row " << y;
        EXPECT_LT(last - first, 100) << "row " << y;
        for (int x = first; x <= last; ++x)
            ornamentPixels += inside(x, y) ? 1 : 0;
    }
    EXPECT_GT(ornamentPixels, 50);
}

TEST_F(OutlineMask, MatchesTheBackgroundsEdge)
{
    // Inside the outline the background is the window; the cut-away part is
    // never seen, but the window's edge must be drawn just inside it.
    const QImage main = pj::skinPicture("MAIN");
    ASSERT_FALSE(main.isNull());
    // At three heights the outermost window pixel at each end must be dark (below 80) and the
    // pixel six columns in from the left must be bright (above 150).
    for (int y : {100, 300, 500}) {
        const auto [first, last] = rowSpan(y);
        EXPECT_LT(brightness(main.pixel(first, y)), 80) << "left edge, row " << y;
        EXPECT_LT(brightness(main.pixel(last, y)), 80) << "right edge, row " << y;
        EXPECT_GT(brightness(main.pixel(first + 6, y)), 150) << "body, row " << y;
    }
}

// ---------------------------------------------------------------------------
// Button pictures and the hot look.

// One row of the hot-look scan: which columns get tinted.
std::vector<bool> tintedColumns(const QImage& image, int y)
{
    // From the left: skip the outside (brighter than 1), skip the black outline, then tint every
    // column of brightness 1 or more up to the next black pixel; for bright, bright, black, face,
    // face, black, bright only columns 3 and 4 end up tinted.
    const int w = image.width();
    std::vector<bool> tinted(static_cast<size_t>(w), false);
    auto L = [&](int x) { return brightness(image.pixel(x, y)); };
    int c = 0;
    while (c < w && L(c) > 1)
        ++c;
    while (c < w && L(c) == 0)
        ++c;
    while (c < w && L(c) >= 1) {
        tinted[static_cast<size_t>(c)] = true;
        ++c;
    }
    // The right-hand pass clears the bright outside on the right, which the left pass tints when a
    // row has no closing outline; it stops at the first pixel of brightness 1 or less and never
    // looks at column 0.
    c = w - 1;
    while (c > 0 && L(c) > 1) {
        tinted[static_cast<size_t>(c)] = false;
        --c;
    }
    return tinted;
}

// The names also become the test names below, and GoogleTest accepts only letters, digits and
// underscores there, so every skin button name must be made of those.
std::vector<std::string> buttonNames()
{
    std::vector<std::string> names;
    for (const QString& name : pj::skinButtonNames())
        names.push_back(name.toStdString());
    return names;
}

class ButtonPictures : public ::testing::TestWithParam<std::string> {};

TEST_P(ButtonPictures, BrightOutsideBlackOutlineAndAFace)
{
    const QString name = QString::fromStdString(GetParam());
    const QImage image = pj::skinPicture(name);
    ASSERT_FALSE(image.isNull());
    const int w = image.width();
    const int h = image.height();

    // Bright corners: the outside the scan skips.
    for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_GT(brightness(image.pixel(p)), 1) << describe(name, p.x(), p.y(), image.pixel(p)).toStdString();

    int tintedPixels = 0;
    for (int y = 0; y < h; ++y) {
        std::vector<int> blackRunStarts;
        for (int x = 0; x < w; ++x) {
            const int l = brightness(image.pixel(x, y));
            // Brightness 1 is neither outline nor outside: it would stop the
            // scan at the outline's edge.
            ASSERT_NE(l, 1) << describe(name, x, y, image.pixel(x, y)).toStdString();
            // Records the column where each run of black begins: the first black pixel of the row,
            // or one after a pixel that is not black.
            if (l == 0 && (x == 0 || brightness(image.pixel(x - 1, y)) != 0))
                blackRunStarts.push_back(x);
        }
        // The outline crosses a row at most twice; black inside the face
        // would stop the tint half-way.
        EXPECT_LE(blackRunStarts.size(), 2u) << name.toStdString() << ": row " << y;

        const std::vector<bool> tinted = tintedColumns(image, y);
        int last = -1;
        for (int x = 0; x < w; ++x) {
            if (tinted[static_cast<size_t>(x)]) {
                ++tintedPixels;
                last = x;
            }
        }
        // The face is closed: the tint ends on the outline, not at the edge.
        if (last >= 0) {
            // A tinted column at the right edge would mean the face was not closed, and the ASSERT
            // also keeps the next check from reading past the edge.
            ASSERT_LT(last + 1, w) << name.toStdString() << ": row " << y;
            EXPECT_EQ(brightness(image.pixel(last + 1, y)), 0) << name.toStdString() << ": row " << y;
        }
    }

    // The middle row crosses the face from outline to outline.
    const std::vector<bool> middle = tintedColumns(image, h / 2);
    int across = 0;
    for (bool t : middle)
        across += t ? 1 : 0;
    EXPECT_GE(across, w / 2) << name.toStdString();
    EXPECT_GE(tintedPixels, w * h / 4) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(All, ButtonPictures, ::testing::ValuesIn(buttonNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The button list takes in the text buttons and KNOB but not the backgrounds, the glow, the
// outline mask or unknown names.
TEST(ButtonList, HoldsTheTextButtonsAndExcludesBackgrounds)
{
    EXPECT_TRUE(pj::isSkinButton("BUTTON"));
    EXPECT_TRUE(pj::isSkinButton("SMALLBUTTON"));
    EXPECT_TRUE(pj::isSkinButton("KNOB"));
    EXPECT_FALSE(pj::isSkinButton("MAIN"));
    EXPECT_FALSE(pj::isSkinButton("GLOW"));
    EXPECT_FALSE(pj::isSkinButton(pj::kOutlineMask));
    EXPECT_FALSE(pj::isSkinButton("nothing"));
}

// ---------------------------------------------------------------------------
// Buttons blend into the picture they sit on: the corners of a button are
// the colour of the background under them.

struct PlacedCase {
    const char* button;
    const char* background;
    int x;
    int y;
};

// Each entry gives the button's top left corner on its background; one button may be listed on
// several backgrounds or at several spots.
const PlacedCase kPlaced[] = {
    {"BTN_HELP", "MAIN", 684, 17},
    {"BTN_MINIMIZE", "MAIN", 717, 17},
    {"BTN_CLOSE", "MAIN", 750, 17},
    {"BTN_OPTIONS", "MAIN", 68, 480},
    {"BTN_ZOOMIN", "MAIN", 483, 424},
    {"BTN_ZOOMOUT", "MAIN", 527, 424},
    {"BTN_TOMASK", "MAIN", 524, 485},
    {"BTN_TOPHOTO", "MAIN", 524, 485},
    {"BTN_STEP1", "PANEL0", 52, 57},
    {"BTN_STEP2", "GLOW", 7, 4},
    {"BTN_STEP4", "GLOW", 7, 4},
    {"BUTTON", "PANEL0", 16, 400},
    {"BUTTON", "PANEL0", 96, 400},
    {"BUTTON", "PANEL0", 56, 440},
    {"BUTTON", "PANEL1", 16, 432},
    {"BUTTON", "PANEL1", 96, 432},
    {"BUTTON", "PANEL3", 16, 432},
    {"BUTTON", "PANEL4", 96, 432},
    {"BUTTON", "PANEL5", 16, 432},
    {"SMALLBUTTON", "PANEL1", 130, 64},
    {"BTN_SCROLLUP", "PANEL1", 133, 93},
    {"BTN_SCROLLDOWN", "PANEL1", 134, 401},
    {"BTN_HOLE1", "PANEL1", 72, 16},
    {"BTN_HOLE2", "PANEL3", 106, 16},
    {"BTN_HOLE3", "PANEL4", 139, 16},
    {"HOLE1_CURRENT", "PANEL5", 72, 16},
    {"BTN_CAMERA_ON", "WEBCAMPANEL", 17, 19},
    {"BTN_CAMERA_SHOOT", "WEBCAMPANEL", 61, 19},
    {"BTN_CAMERA_CONFIG", "WEBCAMPANEL", 106, 19},
    {"KNOB", "SLIDERS", 76, 10},
    {"KNOB", "SLIDERS", 76, 52},
    {"KNOB", "TEXTALPHATRACK", 50, 3},
    {"SCROLLKNOB", "SCROLLTRACK", 1, 100},
    {"BTN_BOLD", "PANEL4", 37, 101},
    {"BTN_ITALIC_ON", "PANEL4", 69, 101},
    {"BTN_FONT_BIGGER", "PANEL4", 123, 107},
    {"BTN_FONT_SMALLER", "PANEL4", 137, 108},
};

TEST(PlacedButtons, CornersMatchTheBackgroundUnderThem)
{
    for (const PlacedCase& c : kPlaced) {
        SCOPED_TRACE(QStringLiteral("%1 on %2 at (%3, %4)").arg(c.button, c.background).arg(c.x).arg(c.y).toStdString());
        const QImage button = pj::skinPicture(c.button);
        const QImage background = pj::skinPicture(c.background);
        ASSERT_FALSE(button.isNull());
        ASSERT_FALSE(background.isNull());
        const int w = button.width();
        const int h = button.height();
        // All four corners of the button must be within the tolerance of 8 that
        // pj::test::pixelNear applies to the background pixel under them.
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_TRUE(pj::test::pixelNear(background, c.x + p.x(), c.y + p.y(), button.pixel(p), 8));
    }
}

TEST(PlacedButtons, WellButtonsSitOnTheirWells)
{
    const char* editPage[] = {"BTN_ROTATE_CCW", "BTN_MOVE_UP",   "BTN_ROTATE_CW", "BTN_MOVE_LEFT", "BTN_MIRROR",
                              "BTN_MOVE_RIGHT", "BTN_SHRINK",    "BTN_MOVE_DOWN", "BTN_ENLARGE"};
    const char* maskPage[] = {"BTN_TOOL_ADD", "BTN_TOOL_SUBTRACT", "BTN_TOOL_BRUSH", "BTN_TOOL_ERASE",
                              "BTN_SIZE5",    "BTN_SIZE10",        "BTN_SIZE15",     "BTN_SIZE20"};
    // taken is local to one call, so buttons are checked for overlap only against others on the
    // same page.
    auto checkPage = [](const std::vector<const char*>& buttons, const char* page) {
        std::vector<QRect> taken;
        for (const char* button : buttons) {
            SCOPED_TRACE(button);
            // The stored place is the button's top left corner on its page; the backgrounds and
            // BUTTON have none.
            const std::optional<QPoint> place = pj::skinPlace(button);
            ASSERT_TRUE(place.has_value());
            const QImage picture = pj::skinPicture(button);
            const QImage background = pj::skinPicture(page);
            const QRect onPage(*place, picture.size());
            // The rectangle (4, 6, 170, 470) is the part of the page that can be seen.
            EXPECT_TRUE(QRect(4, 6, 170, 470).contains(onPage)) << "outside the visible page";
            // Only the top left and bottom right corners are compared with the page here.
            for (const QPoint p : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
                EXPECT_TRUE(
                    pj::test::pixelNear(background, place->x() + p.x(), place->y() + p.y(), picture.pixel(p), 8));
            for (const QRect& other : taken)
                EXPECT_FALSE(onPage.intersects(other)) << "overlaps another button";
            taken.push_back(onPage);
        }
    };
    checkPage({std::begin(editPage), std::end(editPage)}, "PANEL3");
    checkPage({std::begin(maskPage), std::end(maskPage)}, "PANEL5");

    EXPECT_FALSE(pj::skinPlace("MAIN").has_value());
    EXPECT_FALSE(pj::skinPlace("BUTTON").has_value());
}

// ---------------------------------------------------------------------------
// Cursors.

TEST(Cursors, EveryCursorIs32By32WithAHotSpotOnItsDrawing)
{
    // The comparison is of whole lists, so both the names and their order must match.
    const QStringList expected = {"Cur_handopen", "Cur_handclose", "Cur_plus", "Cur_minus",
                                  "Cur_brush",    "Cur_clear",     "Cur_blur"};
    EXPECT_EQ(pj::cursorNames(), expected);
    for (const QString& name : pj::cursorNames()) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = pj::cursorPicture(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(image.hasAlphaChannel());
        // Cursor names are not skin pictures, just as skin names are not cursors.
        EXPECT_TRUE(pj::skinPicture(name).isNull());

        const QPoint hot = pj::cursorHotSpot(name);
        ASSERT_TRUE(QRect(0, 0, 32, 32).contains(hot));

        int transparent = 0;
        int opaque = 0;
        bool dark = false;
        bool light = false;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = image.pixel(x, y);
                transparent += qAlpha(p) == 0 ? 1 : 0;
                if (qAlpha(p) == 255) {
                    ++opaque;
                    dark = dark || brightness(p) < 60;
                    light = light || brightness(p) > 200;
                }
            }
        }
        // More than a quarter of the 1,024 pixels (over 256) must be fully transparent, and more
        // than 40 fully opaque.
        EXPECT_GT(transparent, 32 * 32 / 4);
        EXPECT_GT(opaque, 40);
        // Dark outline and light fill: visible on any canvas.
        EXPECT_TRUE(dark);
        EXPECT_TRUE(light);

        // The hot spot is on or right next to the drawing.
        bool near = false;
        // Looks at the 5 by 5 square centred on the hot spot, clipped to the picture; any pixel
        // there with alpha above 128 counts as the drawing.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = hot + QPoint(dx, dy);
                if (QRect(0, 0, 32, 32).contains(p) && qAlpha(image.pixel(p)) > 128)
                    near = true;
            }
        }
        EXPECT_TRUE(near);
    }
}

}  // namespace
