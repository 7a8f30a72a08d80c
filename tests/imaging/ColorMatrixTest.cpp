// The colour matrix against the per-pixel formula, alone and when drawing.

#include "imaging/ColorMatrix.h"
#include "imaging/Imaging.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pj::imaging;
using pj::test::imagesNear;

namespace {

// Writes each listed value at (row, column) in order, so the first inner list is row 0. Entries
// that are not listed keep whatever a default ColorMatrix holds.
ColorMatrix fromRows(std::initializer_list<std::initializer_list<float>> rows)
{
    ColorMatrix cm;
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (const float v : row)
            cm.at(r, c++) = v;
        ++r;
    }
    return cm;
}

// The formula written out independently, in double precision: the pixel is
// the row vector (R, G, B, A, 1) in 0..1, out_j = sum_i in_i * m[i][j],
// clamped to 0..1 and scaled back to bytes.
QRgb reference(const ColorMatrix& cm, QRgb px)
{
    // The fifth input is a constant 1, so row 4 of the matrix adds a fixed offset to every output
    // channel.
    const double in[5] = {qRed(px) / 255.0, qGreen(px) / 255.0, qBlue(px) / 255.0, qAlpha(px) / 255.0, 1.0};
    int out[4];
    for (int j = 0; j < 4; ++j) {
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += in[i] * double(cm.m[size_t(i * 5 + j)]);
        // Clamping happens before scaling. For example, a sum of 1.3 gives 255 and -0.2 gives 0,
        // with no wrap-around.
        out[j] = int(std::lround(std::clamp(sum, 0.0, 1.0) * 255.0));
    }
    return qRgba(out[0], out[1], out[2], out[3]);
}

std::vector<QRgb> samplePixels()
{
    // These fixed pixels cover the extremes, half alpha and values one step from 0 and 255. They
    // come before the pseudo-random ones.
    std::vector<QRgb> px = {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x80FF0000u, 0xFF00FF00u, 0x400000FFu,
                            0xFF808080u, 0x01010101u, 0xFEFEFEFEu};
    quint32 x = 2024;
    for (int i = 0; i < 200; ++i) {
        // A linear congruential step on an unsigned 32-bit value wraps modulo 2^32, so the 200
        // extra pixels are the same on every run.
        x = x * 1664525u + 1013904223u;
        px.push_back(x);
    }
    return px;
}

struct MatrixCase {
    const char* name;
    ColorMatrix matrix;
};

// Saturation s with the usual luminance weights.
ColorMatrix saturation(float s)
{
    // The three weights sum to 1. With s=0, every colour channel becomes the same weighted grey;
    // with s=1, the matrix is the identity. At s=0.5, red's own weight is 0.1543+0.5=0.6543.
    const float lr = 0.3086f * (1 - s), lg = 0.6094f * (1 - s), lb = 0.0820f * (1 - s);
    return fromRows({{lr + s, lr, lr, 0, 0}, {lg, lg + s, lg, 0, 0}, {lb, lb, lb + s, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}});
}

const MatrixCase kCases[] = {
    {"identity", ColorMatrix::identity()},
    {"brightness_translation",
     fromRows({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0.2f, 0.1f, -0.15f, 0, 1}})},
    {"saturation_half", saturation(0.5f)},
    {"grey", saturation(0.0f)},
    // Results above 1 and below 0 must clamp, not wrap.
    {"clamps_both_ways",
     fromRows({{2.5f, -1, 0, 0, 0}, {0, 3, -2, 0, 0}, {-1.5f, 0, 2, 0, 0}, {0, 0, 0, 1, 0}, {0.3f, -0.4f, 0.5f, 0, 1}})},
    {"alpha_half_and_from_red",
     fromRows({{1, 0, 0, 0.5f, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}})},
    {"channels_swapped",
     fromRows({{0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}})},
};

// Runs each test once per entry of kCases, with the matrix taken from GetParam().
class MatrixFormula : public ::testing::TestWithParam<MatrixCase> {};

}  // namespace

TEST_P(MatrixFormula, ApplyMatchesTheFormula)
{
    const ColorMatrix& cm = GetParam().matrix;
    for (const QRgb px : samplePixels()) {
        const QRgb got = cm.apply(px);
        const QRgb want = reference(cm, px);
        // A difference of 1 is allowed per channel, because the code under test need not compute
        // in double precision or round the same way.
        ASSERT_NEAR(qRed(got), qRed(want), 1) << "pixel " << pj::test::describe(px).toStdString();
        ASSERT_NEAR(qGreen(got), qGreen(want), 1) << "pixel " << pj::test::describe(px).toStdString();
        ASSERT_NEAR(qBlue(got), qBlue(want), 1) << "pixel " << pj::test::describe(px).toStdString();
        ASSERT_NEAR(qAlpha(got), qAlpha(want), 1) << "pixel " << pj::test::describe(px).toStdString();
    }
}

// Drawn onto an empty bitmap, every opaque source pixel comes out as the
// formula says; the drawing itself adds nothing.
TEST_P(MatrixFormula, DrawingThroughTheMatrixMatchesTheFormula)
{
    const ColorMatrix& cm = GetParam().matrix;
    QImage src(16, 12, QImage::Format_ARGB32);
    quint32 x = 77;
    for (int py = 0; py < src.height(); ++py)
        for (int px = 0; px < src.width(); ++px) {
            x = x * 1664525u + 1013904223u;
            // Setting the top byte forces every source pixel to be opaque, so only the matrix can
            // lower alpha.
            src.setPixel(px, py, x | 0xFF000000u);
        }
    QImage expected(src.size(), QImage::Format_ARGB32);
    for (int py = 0; py < src.height(); ++py)
        for (int px = 0; px < src.width(); ++px)
            expected.setPixel(px, py, reference(cm, src.pixel(px, py)));

    // Results with alpha below 255 blend with the empty target: compare
    // those on an opaque black target instead.
    const bool opaqueResult = qAlpha(reference(cm, 0xFF000000u)) == 255 && qAlpha(reference(cm, 0xFFFFFFFFu)) == 255;
    // A new ARGB bitmap is transparent black, matching expectedOnTarget's fill of 0.
    Bitmap target = Bitmap::createArgb(20, 16);
    QImage expectedOnTarget(20, 16, QImage::Format_ARGB32);
    expectedOnTarget.fill(0);
    // On opaque black, a result of alpha a shows as colour*a at full alpha. For example, red 200
    // at alpha 128 becomes round(200*0.502)=100.
    if (!opaqueResult) {
        target.fill(0xFF000000u);
        expectedOnTarget.fill(0xFF000000u);
        for (int py = 0; py < src.height(); ++py)
            for (int px = 0; px < src.width(); ++px) {
                const QRgb e = expected.pixel(px, py);
                const double a = qAlpha(e) / 255.0;
                expected.setPixel(px, py, qRgb(int(std::lround(qRed(e) * a)), int(std::lround(qGreen(e) * a)),
                                               int(std::lround(qBlue(e) * a))));
            }
    }
    {
        Graphics g(target);
        // The source is drawn at offset (2, 3), so expectedOnTarget is filled with the same shift.
        g.drawImage(Bitmap(src), 2, 3, &cm);
        EXPECT_EQ(g.status(), Status::Ok);
    }
    for (int py = 0; py < src.height(); ++py)
        for (int px = 0; px < src.width(); ++px)
            expectedOnTarget.setPixel(px + 2, py + 3, expected.pixel(px, py));
    // Two levels of difference are allowed, for the matrix rounding plus the blend.
    EXPECT_TRUE(imagesNear(target.image(), expectedOnTarget, 2));

    // The same through the rectangle form, one to one.
    Bitmap target2 = Bitmap::createArgb(20, 16);
    if (!opaqueResult)
        target2.fill(0xFF000000u);
    {
        Graphics g(target2);
        // The source and target rectangles are the same size, so no resampling happens and the
        // result must match the offset draw.
        g.drawImageRect(Bitmap(src), QRectF(0, 0, 16, 12), QRectF(2, 3, 16, 12), &cm);
    }
    EXPECT_TRUE(imagesNear(target2.image(), expectedOnTarget, 2));
}

// Each instance is named after its case's name, so a failure names the matrix.
INSTANTIATE_TEST_SUITE_P(Matrices, MatrixFormula, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorMatrix, IdentityAndZero)
{
    EXPECT_TRUE(ColorMatrix::identity().isIdentity());
    EXPECT_FALSE(ColorMatrix::zero().isIdentity());
    // The zero matrix sends every channel to 0, alpha included, whatever the input.
    EXPECT_EQ(ColorMatrix::zero().apply(0xFF336699u), 0x00000000u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(ColorMatrix::identity().at(r, c), r == c ? 1.0f : 0.0f);
}

// Stretched drawing through a matrix equals stretching the already adjusted
// picture: the matrix must see the pixels the resampling reads, including
// those just outside the source rectangle.
TEST(ColorMatrixDrawing, StretchedDrawEqualsStretchOfAdjustedPicture)
{
    // The alpha column is (0, 0, 0, 1, 0), so the results stay opaque and the two drawings need no
    // blending to compare.
    const ColorMatrix cm = fromRows(
        {{0.5f, 0.2f, 0, 0, 0}, {0.3f, 0.7f, 0.1f, 0, 0}, {0, 0.1f, 0.6f, 0, 0}, {0, 0, 0, 1, 0}, {0.1f, 0, 0.2f, 0, 1}});
    QImage src(24, 18, QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x ^ y) * 19) % 256));
    QImage adjusted(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            adjusted.setPixel(x, y, reference(cm, src.pixel(x, y)));

    // The fractional source rectangle, stretched to 31x25, scales by about 3.26 and 3.125. The
    // sampling therefore reaches pixels at and beyond its edges.
    const QRectF sourceRect(5.5, 3.25, 9.5, 8);
    const QRectF targetRect(4, 6, 31, 25);
    Bitmap viaMatrix = Bitmap::createArgb(40, 36);
    Bitmap viaAdjusted = Bitmap::createArgb(40, 36);
    {
        Graphics g(viaMatrix);
        g.drawImageRect(Bitmap(src), sourceRect, targetRect, &cm);
    }
    {
        Graphics g(viaAdjusted);
        g.drawImageRect(Bitmap(adjusted), sourceRect, targetRect);
    }
    // Only one level of difference is allowed, so the matrix must be applied before resampling on
    // every pixel that is read.
    EXPECT_TRUE(imagesNear(viaMatrix.image(), viaAdjusted.image(), 1));
}
