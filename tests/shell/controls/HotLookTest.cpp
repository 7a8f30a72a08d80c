// The hot look of a button picture, checked against an exact integer model of
// the single-precision blend and against hand-built rows.

#include "shell/controls/HotLook.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using pj::hotTint;
using pj::makeHotLook;
using pj::test::imagesNear;

// The factor 0.6f is 10066330 / 2^24 exactly and 1 - 0.6f is 6710886 / 2^24,
// so the truncated blend towards white is an integer division.
int exactTint(int v)
{
    // Both products are taken in 64 bits and the sum is shifted right by 24, which truncates like
    // a float-to-int cast. For v = 0 this is 1711275930 >> 24 = 101, one short of 102, because 1 -
    // 0.6f lies just below 0.4.
    return static_cast<int>((std::int64_t{255} * 6710886 + std::int64_t{v} * 10066330) >> 24);
}

struct TintCase {
    int in;
    int out;
};

TEST(HotTint, KnownValues)
{
    // For 128: 1711275930 + 128 * 10066330 = 2999766170, which is 178.8 times 2^24 and truncates
    // to 178. For 255 the two factors sum to exactly 2^24, so 255 stays 255.
    const TintCase cases[] = {
        {0, 101}, {5, 104}, {10, 107}, {60, 137}, {128, 178}, {200, 221}, {254, 254}, {255, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hotTint(c.in), c.out) << "input " << c.in;
}

TEST(HotTint, MatchesExactModelForEveryByte)
{
    // This covers all 256 inputs, not just the sampled table.
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ(hotTint(v), exactTint(v)) << "input " << v;
}

// For v = 60 the exact value is 102 + 36 = 138, and truncation gives 137. The loop stops before
// 255 because 255 maps to itself exactly.
TEST(HotTint, MultiplesOfFiveLandOneBelowAnExactSixTenths)
{
    // 255 * 0.4 + v * 0.6 is the integer 102 + 3v/5 for these inputs.
    for (int v = 0; v < 255; v += 5)
        EXPECT_EQ(hotTint(v), 102 + 3 * v / 5 - 1) << "input " << v;
}

// One row of pixels, given as grey levels or colours.
QImage row(const std::vector<QRgb>& pixels, QImage::Format format = QImage::Format_RGB32)
{
    // setPixel converts each QRgb into the requested format, so one list can feed several formats.
    QImage image(static_cast<int>(pixels.size()), 1, format);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, pixels[static_cast<size_t>(x)]);
    return image;
}

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

QRgb tinted(QRgb c)
{
    // Each channel is tinted on its own with the same model; alpha is not part of the result.
    return qRgb(exactTint(qRed(c)), exactTint(qGreen(c)), exactTint(qBlue(c)));
}

const QRgb kWhite = grey(255);
const QRgb kBlack = grey(0);

struct RowCase {
    std::string name;
    std::vector<QRgb> in;
    std::vector<QRgb> expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class HotLookRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(HotLookRows, TintsOnlyTheFace)
{
    const RowCase& c = GetParam();
    // The hot look is built from an RGB32 row and compared with the expected row built the same
    // way.
    const QImage result = makeHotLook(row(c.in));
    EXPECT_TRUE(imagesNear(result, row(c.expected)));
}

// Its integer-mean brightness is (200 + 150 + 90) / 3 = 146, well above the outline threshold.
const QRgb kFace = qRgb(200, 150, 90);
const QRgb kDim = grey(1);            // brightness 1: face, not outline
const QRgb kNearBlack = qRgb(1, 1, 0);  // (1 + 1 + 0) div 3 = 0: outline
const QRgb kBrightOne = qRgb(2, 1, 0);  // (2 + 1 + 0) div 3 = 1: face

// Face pixels are written as tinted(...) so the model decides their bytes. The grey(137) entries
// are the tint of grey 60, and each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, HotLookRows,
    ::testing::Values(
        RowCase{"GreyBetweenBlackOutline", {kBlack, grey(60), kBlack}, {kBlack, grey(137), kBlack}},
        RowCase{"AllBrightRowUnchanged",
                {kWhite, grey(2), kFace, grey(120), kWhite},
                {kWhite, grey(2), kFace, grey(120), kWhite}},
        RowCase{"FaceBetweenOutlinesOnly",
                {kWhite, kWhite, kBlack, kFace, grey(60), kBlack, kWhite, kWhite},
                {kWhite, kWhite, kBlack, tinted(kFace), grey(137), kBlack, kWhite, kWhite}},
        RowCase{"ThickOutlineSkipped",
                {kWhite, kBlack, kBlack, kBlack, kFace, kBlack, kWhite},
                {kWhite, kBlack, kBlack, kBlack, tinted(kFace), kBlack, kWhite}},
        RowCase{"ColoursTintedPerChannel",
                {kWhite, kBlack, qRgb(10, 60, 128), qRgb(0, 0, 255), kBlack, kWhite},
                {kWhite, kBlack, qRgb(107, 137, 178), qRgb(101, 101, 255), kBlack, kWhite}},
        RowCase{"OnlyFirstFaceOfTheRow",
                {kWhite, kBlack, kFace, kBlack, kFace, kBlack, kWhite},
                {kWhite, kBlack, tinted(kFace), kBlack, kFace, kBlack, kWhite}},
        // Open to the right: tinted to the edge, then the bright tail is given
        // back from the right until a pixel of brightness 0 or 1.
        RowCase{"OpenFaceTailRestoredDownToDimPixel",
                {kWhite, kBlack, kFace, kFace, kDim, kFace, grey(200)},
                {kWhite, kBlack, tinted(kFace), tinted(kFace), tinted(kDim), kFace, grey(200)}},
        RowCase{"OpenBrightFaceRestoredWhole",
                {kWhite, kBlack, kFace, grey(60), kWhite},
                {kWhite, kBlack, kFace, grey(60), kWhite}},
        RowCase{"DimFirstPixelStartsTheFace",
                {kDim, grey(60), kBlack, kWhite},
                {tinted(kDim), grey(137), kBlack, kWhite}},
        RowCase{"BrightnessIsIntegerMeanOfChannels",
                {kWhite, kNearBlack, kFace, kBrightOne, kNearBlack, kWhite},
                {kWhite, kNearBlack, tinted(kFace), tinted(kBrightOne), kNearBlack, kWhite}},
        RowCase{"AllBlackRowUnchanged", {kBlack, kBlack, kBlack}, {kBlack, kBlack, kBlack}},
        RowCase{"SinglePixel", {grey(60)}, {grey(60)}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// Row 1 has no dark pixel and stays white, while rows 0 and 2 are tinted between their outlines.
// This shows that one row's state does not carry into the next.
TEST(HotLook, RowsAreIndependent)
{
    QImage image(5, 3, QImage::Format_RGB32);
    const QRgb rows[3][5] = {
        {kWhite, kBlack, grey(60), kBlack, kWhite},
        {kWhite, kWhite, kWhite, kWhite, kWhite},
        {kBlack, kFace, kFace, kBlack, kWhite},
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, rows[y][x]);

    QImage expected = image;
    // 137 is the tint of grey 60, as in the single-row cases.
    expected.setPixel(2, 0, grey(137));
    expected.setPixel(1, 2, tinted(kFace));
    expected.setPixel(2, 2, tinted(kFace));

    EXPECT_TRUE(imagesNear(makeHotLook(image), expected));
}

TEST(HotLook, EmptyPictureGivesEmptyPicture)
{
    // A null picture gives a null result rather than an empty image of some size.
    EXPECT_TRUE(makeHotLook(QImage()).isNull());
}

TEST(HotLook, SourceIsNotChanged)
{
    const QImage source = row({kWhite, kBlack, grey(60), kBlack});
    const QImage copy = source.copy();
    (void)makeHotLook(source);
    EXPECT_TRUE(imagesNear(source, copy));
}

TEST(HotLook, OtherPixelFormatsGiveTheSameLook)
{
    const std::vector<QRgb> pixels{kWhite, kBlack, qRgb(10, 60, 128), kBlack, kWhite};
    const QImage reference = makeHotLook(row(pixels));
    // Each format should give the same pixels as the RGB32 reference.
    EXPECT_TRUE(imagesNear(makeHotLook(row(pixels, QImage::Format_RGB888)), reference));
    EXPECT_TRUE(imagesNear(makeHotLook(row(pixels, QImage::Format_ARGB32)), reference));
    EXPECT_TRUE(imagesNear(makeHotLook(row(pixels, QImage::Format_BGR888)), reference));
}

TEST(HotLook, AlphaIsKeptAndClearPixelsCountAsBlack)
{
    // A picture with clear corners: the clear pixels act as the outline and
    // stay clear in the lit look.
    QImage image(4, 1, QImage::Format_ARGB32);
    // The clear pixels hold white colour bytes, so treating them as outline depends on alpha and
    // not on their RGB.
    image.setPixel(0, 0, qRgba(255, 255, 255, 0));
    image.setPixel(1, 0, qRgba(60, 60, 60, 255));
    image.setPixel(2, 0, qRgba(60, 60, 60, 255));
    image.setPixel(3, 0, qRgba(255, 255, 255, 0));

    const QImage hot = makeHotLook(image);
    ASSERT_TRUE(hot.hasAlphaChannel());
    EXPECT_EQ(qAlpha(hot.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(hot.pixel(3, 0)), 0);
    // Grey 60 becomes 137 and its full alpha is kept.
    EXPECT_TRUE(pj::test::pixelNear(hot, 1, 0, qRgba(137, 137, 137, 255)));
    EXPECT_TRUE(pj::test::pixelNear(hot, 2, 0, qRgba(137, 137, 137, 255)));
}

TEST(HotLook, OpaqueSourceGivesOpaqueLook)
{
    const QImage hot = makeHotLook(row({kWhite, kBlack, grey(60), kBlack}));
    // An opaque source does not gain an alpha channel, and the size is unchanged.
    EXPECT_FALSE(hot.hasAlphaChannel());
    EXPECT_EQ(hot.size(), QSize(4, 1));
}

}  // namespace
