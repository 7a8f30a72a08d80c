// The window outline cut from a mask picture, checked pixel by pixel against
// an independent reading of the outline rule: a pixel belongs to the window
// when the region walk keeps it and it lies inside the polygon through each
// row's outermost non-key pixels.

#include "resources/SkinResources.h"
#include "shell/app/WindowRegion.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <algorithm>
#include <string>
#include <vector>

namespace pj {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

// '#' is black (window), '.' is white (the key), 'g' a grey that is not key.
QImage maskFromRows(const std::vector<std::string>& rows)
{
    const int h = int(rows.size());
    const int w = h ? int(rows[0].size()) : 0;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            img.setPixel(x, y, c == '#' ? qRgb(0, 0, 0) : c == 'g' ? qRgb(128, 128, 128) : qRgb(255, 255, 255));
        }
    return img;
}

// The rule, computed without regions: rows without a window pixel are cut;
// in the other rows, key pixels between the outermost window pixels are cut
// and everything else stays; then only what lies inside the polygon counts.
// A pixel belongs to the polygon when its top-left corner lies inside by the
// even-odd rule, a corner on a left or top edge counting as inside and one on
// a right or bottom edge as outside (the usual region scan rule, so each
// row's rightmost point and the polygon's last row fall outside).
std::vector<std::vector<bool>> expectedWindow(const QImage& mask, QRgb key)
{
    const QImage img = mask.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    auto isKey = [&](int x, int y) { return (img.pixel(x, y) | 0xFF000000u) == (key | 0xFF000000u); };

    std::vector<int> left(size_t(h), 0);
    std::vector<int> right(size_t(h), w - 1);
    std::vector<int> pointY(size_t(h), 0);
    std::vector<bool> hasWindow(size_t(h), false);
    int first = -1;
    for (int y = 0; y < h; ++y) {
        pointY[size_t(y)] = y;
        for (int x = 0; x < w; ++x)
            if (!isKey(x, y)) {
                if (!hasWindow[size_t(y)])
                    left[size_t(y)] = x;
                right[size_t(y)] = x;
                hasWindow[size_t(y)] = true;
            }
        if (hasWindow[size_t(y)] && first < 0)
            first = y;
    }
    std::vector<std::vector<bool>> result(size_t(h), std::vector<bool>(size_t(w), false));
    if (first < 0)
        return result;
    for (int y = 0; y < first; ++y) {
        left[size_t(y)] = left[size_t(first)];
        right[size_t(y)] = right[size_t(first)];
        pointY[size_t(y)] = first;
    }

    // Down the left side, back up the right side.
    std::vector<QPointF> poly;
    for (int y = 0; y < h; ++y)
        poly.emplace_back(left[size_t(y)], pointY[size_t(y)]);
    for (int y = h - 1; y >= 0; --y)
        poly.emplace_back(right[size_t(y)], pointY[size_t(y)]);

    for (int y = 0; y < h; ++y) {
        // Edges span [top, bottom): a vertex row counts for the edge below it.
        std::vector<double> crossings;
        for (size_t i = 0; i < poly.size(); ++i) {
            const QPointF a = poly[i];
            const QPointF b = poly[(i + 1) % poly.size()];
            if (a.y() == b.y() || y < std::min(a.y(), b.y()) || y >= std::max(a.y(), b.y()))
                continue;
            crossings.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        for (int x = 0; x < w; ++x) {
            const auto before = std::count_if(crossings.begin(), crossings.end(), [&](double c) { return c <= x; });
            const bool inPolygon = before % 2 == 1;
            bool kept = false;
            if (hasWindow[size_t(y)])
                kept = !isKey(x, y) || x < left[size_t(y)] || x > right[size_t(y)];
            result[size_t(y)][size_t(x)] = inPolygon && kept;
        }
    }
    return result;
}

::testing::AssertionResult regionMatches(const QRegion& region, const std::vector<std::vector<bool>>& expected)
{
    int wrong = 0;
    std::string first;
    for (int y = 0; y < int(expected.size()); ++y)
        for (int x = 0; x < int(expected[size_t(y)].size()); ++x) {
            const bool want = expected[size_t(y)][size_t(x)];
            if (region.contains(QPoint(x, y)) != want) {
                if (wrong++ == 0)
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") expected "
                          + (want ? "inside" : "outside") + " but got " + (want ? "outside" : "inside");
            }
        }
    if (wrong)
        return ::testing::AssertionFailure() << wrong << " pixels differ; first: " << first;
    return ::testing::AssertionSuccess();
}

// Draws the region as '#'/'.' rows, for failure messages.
std::string render(const QRegion& region, int w, int h)
{
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out += region.contains(QPoint(x, y)) ? '#' : '.';
        out += '\n';
    }
    return out;
}

struct RegionCase {
    const char* name;
    std::vector<std::string> rows;
};

class WindowRegionTable : public ::testing::TestWithParam<RegionCase> {};

TEST_P(WindowRegionTable, MatchesTheOutlineRulePixelByPixel)
{
    const QImage mask = maskFromRows(GetParam().rows);
    const QRegion region = BuildWindowRegion(mask, kWhite);
    EXPECT_TRUE(regionMatches(region, expectedWindow(mask, kWhite)))
        << "region:\n" << render(region, mask.width(), mask.height());
}

INSTANTIATE_TEST_SUITE_P(
    Masks, WindowRegionTable,
    ::testing::Values(
        RegionCase{"RoundedShape",
                   {"............",
                    "...######...",
                    "..########..",
                    ".##########.",
                    ".##########.",
                    ".##########.",
                    "..########..",
                    "...######...",
                    "............"}},
        RegionCase{"BayInsideTheOutline",
                   {"##########",
                    "##########",
                    "###....###",
                    "###....###",
                    "##########",
                    "##########"}},
        RegionCase{"NotchOpenAtTheTop",
                   {"###..#####",
                    "###..#####",
                    "##########",
                    "##########"}},
        RegionCase{"RowsAboveTheFirstWindowRow",
                   {"........",
                    "........",
                    "..####..",
                    ".######.",
                    ".######.",
                    "########"}},
        RegionCase{"GreyCountsAsWindow",
                   {"gggggg",
                    "g####g",
                    "g#..#g",
                    "gggggg"}},
        RegionCase{"EmptyRowBetweenWindowRows",
                   {"..####..",
                    "..####..",
                    "........",
                    "..####..",
                    "..####.."}},
        RegionCase{"SlantedSides",
                   {"#.......",
                    "##......",
                    "###.....",
                    ".###....",
                    "..###...",
                    "...###.."}}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(WindowRegion, WhiteBayInsideTheOutlineIsAHole)
{
    const QImage mask = maskFromRows({"##########",
                                      "##########",
                                      "###....###",
                                      "###....###",
                                      "##########",
                                      "##########"});
    const QRegion region = BuildWindowRegion(mask, kWhite);
    for (int x = 3; x <= 6; ++x) {
        EXPECT_FALSE(region.contains(QPoint(x, 2))) << "bay pixel " << x << ",2";
        EXPECT_FALSE(region.contains(QPoint(x, 3))) << "bay pixel " << x << ",3";
    }
    EXPECT_TRUE(region.contains(QPoint(2, 2)));
    EXPECT_TRUE(region.contains(QPoint(7, 3)));
    EXPECT_TRUE(region.contains(QPoint(4, 1)));
    EXPECT_TRUE(region.contains(QPoint(4, 4)));
}

TEST(WindowRegion, RowsAboveTheFirstWindowRowAreCutAway)
{
    const QImage mask = maskFromRows({"........",
                                      "........",
                                      "..####..",
                                      ".######.",
                                      ".######.",
                                      "########"});
    const QRegion region = BuildWindowRegion(mask, kWhite);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_FALSE(region.contains(QPoint(x, y))) << x << "," << y;
    EXPECT_TRUE(region.contains(QPoint(2, 2)));
    EXPECT_TRUE(region.contains(QPoint(3, 3)));
}

TEST(WindowRegion, RoundedCornersAreCutAndTheBodyStays)
{
    const QImage mask = maskFromRows({"............",
                                      "...######...",
                                      "..########..",
                                      ".##########.",
                                      ".##########.",
                                      "..########..",
                                      "...######...",
                                      "............"});
    const QRegion region = BuildWindowRegion(mask, kWhite);
    EXPECT_FALSE(region.contains(QPoint(1, 1)));
    EXPECT_FALSE(region.contains(QPoint(0, 3)));
    EXPECT_FALSE(region.contains(QPoint(11, 4)));
    EXPECT_FALSE(region.contains(QPoint(1, 6)));
    EXPECT_TRUE(region.contains(QPoint(3, 1)));
    EXPECT_TRUE(region.contains(QPoint(1, 3)));
    EXPECT_TRUE(region.contains(QPoint(5, 4)));
    EXPECT_TRUE(region.contains(QPoint(3, 5)));
}

TEST(WindowRegion, AllKeyMaskGivesNoWindow)
{
    const QImage mask = maskFromRows({"......", "......", "......"});
    EXPECT_TRUE(BuildWindowRegion(mask, kWhite).isEmpty());
}

TEST(WindowRegion, EmptyPictureGivesNoWindow)
{
    EXPECT_TRUE(BuildWindowRegion(QImage(), kWhite).isEmpty());
}

TEST(WindowRegion, KeyColourIsTheOneGiven)
{
    // With black as the key the white pixels become the window.
    const QImage mask = maskFromRows({"....", "....", "....", "...."});
    const QRegion region = BuildWindowRegion(mask, 0xFF000000u);
    EXPECT_TRUE(regionMatches(region, expectedWindow(mask, 0xFF000000u)));
    EXPECT_TRUE(region.contains(QPoint(1, 1)));
}

TEST(WindowRegion, ShippedOutlineFollowsTheRule)
{
    const QImage mask = skinPicture(QString::fromLatin1(kOutlineMask));
    ASSERT_EQ(mask.size(), QSize(800, 600));
    const QRegion region = BuildWindowRegion(mask, kWhite);
    EXPECT_TRUE(regionMatches(region, expectedWindow(mask, kWhite)));
    // The rounded corners are cut away, the body is window.
    EXPECT_FALSE(region.contains(QPoint(2, 2)));
    EXPECT_FALSE(region.contains(QPoint(797, 597)));
    EXPECT_TRUE(region.contains(QPoint(30, 300)));
    EXPECT_TRUE(region.contains(QPoint(400, 580)));
}

}  // namespace
}  // namespace pj
