// Knob positions to adjustments, adjustments to matrices, matrices to pixels,
// and the page-level Apply operations on a small composition.

#include "editing/ColorAdjustment.h"

#include "composition/CompositeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <cmath>

namespace pj {

// Readable failures: knob lefts and adjustments by name.
inline void PrintTo(const KnobLefts& k, std::ostream* os)
{
    *os << "{brightness " << k.brightness << ", contrast " << k.contrast << ", saturation " << k.saturation << "}";
}
// Fixed nine-digit precision shows differences down to the 1e-6 tolerance used below, which the
// default stream precision can round away.
inline void PrintTo(const ColorAdjustment& a, std::ostream* os)
{
    *os << std::setprecision(9) << "{contrast " << a.Contrast << ", brightness " << a.Brightness << ", saturation "
        << a.Saturation << "}";
}

namespace {

// Knob travel of 105 pixels. The expected values in the tables below match photo contrast =
// 2·(left − 23)/105, brightness = contrast − 1 and saturation = 1.8·(left − 23)/105. For example,
// left 76 gives 2·53/105 = 1.0095238 and 1.8·53/105 = 0.9085714. The template values are the same
// numbers cut toward zero to a multiple of 0.05.
constexpr int kTravel = 116 - 11;

// The same left for all three knobs, so one number drives contrast, brightness and saturation at
// once.
KnobLefts all(int left)
{
    return {left, left, left};
}

void expectValues(const ColorAdjustment& got, double contrast, double brightness, double saturation,
                  const char* what)
{
    // Labels every failure below with the case name, because the three checks are shared by
    // table-driven tests.
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.Contrast, contrast, 1e-6);
    EXPECT_NEAR(got.Brightness, brightness, 1e-6);
    EXPECT_NEAR(got.Saturation, saturation, 1e-6);
}

TEST(KnobValues, CentredKnobsGiveTheStartValuesOnTheEditPageAndRoundValuesOnTheMaskPage)
{
    EXPECT_EQ(CentredKnobLeft(kTrackLeft, 116, 11), 76);
    const ColorAdjustment photo = PhotoAdjustmentFromKnobs(all(76), kTravel);
    expectValues(photo, 1.0095238, 0.0095238, 0.9085714, "photo");
    // A fresh state starts each hole at these centred values but with an identity matrix, so the
    // start values do not change any pixel until a knob is released.
    EXPECT_EQ(photo, kCentredHoleAdjustment);
    CompositionState state;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        EXPECT_EQ(state.HoleAdjustment[hole], photo) << "hole " << hole;
        EXPECT_TRUE(state.HoleColorMatrix[hole].isIdentity()) << "hole " << hole;
    }
    // Template values are truncated to 0.05 steps: 1.0095 becomes exactly 1 and 0.9086 becomes
    // 0.9. Brightness is then exactly 0.
    const ColorAdjustment templ = TemplateAdjustmentFromKnobs(all(76), kTravel);
    EXPECT_EQ(templ.Contrast, 1.0f);
    EXPECT_EQ(templ.Brightness, 0.0f);
    EXPECT_FLOAT_EQ(templ.Saturation, 0.9f);
}

TEST(KnobValues, DragLimitsAndTrackClicksBeyondThem)
{
    struct Case {
        const char* name;
        int left;
        double photo[3];  // contrast, brightness, saturation
        double templ[3];
    };
    // Left 24 and 127 are the ends of the drag range. 20 and 133 lie outside it, which gives
    // negative contrast or values above 2.
    const Case cases[] = {
        {"left drag limit", 24, {0.0190476, -0.9809524, 0.0171429}, {0.0, -1.0, 0.0}},
        {"right drag limit", 127, {1.9809524, 0.9809524, 1.7828572}, {1.95, 0.95, 1.75}},
        // A click at the very ends of a track area puts the knob outside the
        // drag range, and the values leave it too.
        {"click left of the range", 20, {-0.0571429, -1.0571429, -0.0514286}, {-0.05, -1.05, -0.05}},
        {"click right of the range", 133, {2.0952381, 1.0952381, 1.8857143}, {2.05, 1.05, 1.85}},
    };
    for (const Case& c : cases) {
        expectValues(PhotoAdjustmentFromKnobs(all(c.left), kTravel), c.photo[0], c.photo[1], c.photo[2], c.name);
        expectValues(TemplateAdjustmentFromKnobs(all(c.left), kTravel), c.templ[0], c.templ[1], c.templ[2], c.name);
    }
}

TEST(KnobValues, EachKnobFeedsItsOwnValue)
{
    // Brace order is brightness, contrast, saturation: contrast comes from 76, brightness from 24
    // and saturation from 127.
    const ColorAdjustment a = PhotoAdjustmentFromKnobs({24, 76, 127}, kTravel);
    expectValues(a, 1.0095238, -0.9809524, 1.7828572, "brightness 24, contrast 76, saturation 127");
}

TEST(KnobValues, TheInverseTruncatesSoACentredKnobCanComeBackOneLeft)
{
    // The centred knobs' values do not lead back to 76 for every knob: the
    // saturation knob comes back one pixel left.
    EXPECT_EQ(KnobLeftsForPhotoAdjustment(kCentredHoleAdjustment, kTravel), (KnobLefts{76, 76, 75}));

    // Over the whole drag range a knob never comes back right of where it
    // was released and never more than one pixel left of it.
    int lostOne = 0;
    // The same drag range as the limits above. Every left is sent forward and back for all three
    // knobs.
    for (int left = 24; left <= 127; ++left) {
        const KnobLefts k = KnobLeftsForPhotoAdjustment(PhotoAdjustmentFromKnobs(all(left), kTravel), kTravel);
        for (int got : {k.brightness, k.contrast, k.saturation}) {
            EXPECT_LE(got, left);
            EXPECT_GE(got, left - 1);
            lostOne += got == left - 1;
        }
    }
    // Proves the one-pixel loss really occurs somewhere, so the lower bound is exercised and not
    // just allowed.
    EXPECT_GT(lostOne, 0);
}

// The per-pixel formula, computed on its own in double precision.
QRgb expectedPixel(QRgb in, double a, double b, double c)
{
    // Reference for a = contrast, b = brightness and c = saturation. Each channel mixes itself
    // with the weighted luminance, then adds brightness scaled by alpha. Example: grey (1, 0, 0)
    // on (200, 30, 90) gives lum = 0.2420 + 0.0717 + 0.0289 = 0.3427, which is 87 in every
    // channel. Alpha passes through unchanged.
    const double r = qRed(in) / 255.0, g = qGreen(in) / 255.0, bl = qBlue(in) / 255.0, al = qAlpha(in) / 255.0;
    const double lum = 0.3086 * r + 0.6094 * g + 0.082 * bl;
    auto channel = [&](double v) {
        const double out = std::clamp(a * (c * v + (1 - c) * lum + b * al), 0.0, 1.0);
        return int(std::lround(out * 255));
    };
    return qRgba(channel(r), channel(g), channel(bl), qAlpha(in));
}

TEST(AdjustmentMatrix, NeutralValuesGiveTheIdentity)
{
    EXPECT_TRUE(BuildAdjustmentMatrix(1.0f, 0.0f, 1.0f).isIdentity());
    EXPECT_FALSE(BuildAdjustmentMatrix(TemplateAdjustmentFromKnobs(all(76), kTravel)).isIdentity());
}

TEST(AdjustmentMatrix, EveryPixelFollowsTheFormulaWithClamping)
{
    const QRgb pixels[] = {qRgba(0, 0, 0, 255),     qRgba(255, 255, 255, 255), qRgba(200, 30, 90, 255),
                           qRgba(10, 250, 120, 255), qRgba(128, 128, 128, 128), qRgba(255, 0, 0, 0),
                           qRgba(60, 90, 30, 40)};
    struct Adjust {
        const char* name;
        float a, b, c;
    };
    const Adjust adjustments[] = {
        {"centred photo knobs", 1.0095238f, 0.0095238f, 0.9085714f},
        {"grey", 1.0f, 0.0f, 0.0f},
        {"over-saturated", 1.0f, 0.0f, 1.78f},
        {"dark and flat", 0.3f, -0.5f, 0.5f},
        {"bright and strong", 1.9f, 0.6f, 1.2f},
        {"negative contrast from a track click", -0.0571429f, 0.0f, 1.0f},
    };
    for (const Adjust& adj : adjustments) {
        const ColorMatrix m = BuildAdjustmentMatrix(adj.a, adj.b, adj.c);
        EXPECT_EQ(m.at(0, 4), 0.0f);
        EXPECT_EQ(m.at(4, 4), 1.0f);
        for (QRgb px : pixels) {
            const QRgb got = m.apply(px);
            const QRgb want = expectedPixel(px, adj.a, adj.b, adj.c);
            // One step of slack per colour channel absorbs rounding differences against the
            // double-precision reference. Alpha must match exactly.
            auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
            EXPECT_TRUE(near(qRed(got), qRed(want)) && near(qGreen(got), qGreen(want)) &&
                        near(qBlue(got), qBlue(want)) && qAlpha(got) == qAlpha(want))
                << adj.name << ": pixel " << std::hex << px << " gave " << got << ", expected " << want;
        }
    }
}

TEST(AdjustmentMatrix, BrightnessIsWeightedByAlpha)
{
    // Contrast 1 and saturation 1 leave colours alone, so only the 0.5 brightness offset acts. At
    // alpha 255 it adds 127.5, rounded to 128. At alpha 128 it adds 64, and at alpha 0 it adds
    // nothing.
    const ColorMatrix m = BuildAdjustmentMatrix(1.0f, 0.5f, 1.0f);
    struct Case {
        int alpha;
        int red;
    };
    // A black pixel: the offset is all there is, in proportion to alpha.
    const Case cases[] = {{255, 128}, {128, 64}, {0, 0}};
    for (const Case& c : cases) {
        const QRgb out = m.apply(qRgba(0, 0, 0, c.alpha));
        EXPECT_NEAR(qRed(out), c.red, 1) << "alpha " << c.alpha;
        EXPECT_EQ(qRed(out), qGreen(out));
        EXPECT_EQ(qRed(out), qBlue(out));
        EXPECT_EQ(qAlpha(out), c.alpha);
    }
    // A template contrast of 0 turns everything black.
    EXPECT_EQ(BuildAdjustmentMatrix(0.0f, 0.5f, 1.0f).apply(qRgba(200, 100, 50, 255)), qRgba(0, 0, 0, 255));
}

class ApplyAdjustment : public ::testing::Test {
protected:
    // Two holes side by side, each holding the same solid blue photo, with hole 1 current. Canvas
    // pixel (20, 30) falls in hole 1 and (60, 30) in hole 2 in the tests below.
    ApplyAdjustment() : f(80, 60, test::solidImage(160, 120, qRgb(120, 80, 40)))
    {
        f.paintHole(1, QRect(0, 0, 80, 120));
        f.paintHole(2, QRect(80, 0, 80, 120));
        f.showTemplate();
        f.beginPhotoStep();
        for (int hole : {1, 2}) {
            f.state.CurrentHole = hole;
            f.putPhoto(hole, test::solidImage(40, 60, qRgb(60, 160, 220)), (hole - 1) * 40, 0);
        }
        f.state.CurrentHole = 1;
        RebuildLayers(f.state);
        RenderComposite(f.state);
    }
    test::CompositeFixture f;
};

TEST_F(ApplyAdjustment, AHoleKnobReleaseChangesOnlyTheCurrentHole)
{
    const QRgb hole2Before = f.canvas().pixel(60, 30);
    const QRgb hole1Before = f.canvas().pixel(20, 30);
    // Saturation knob at 24 gives saturation 1.8/105 ≈ 0.017, which leaves hole 1 close to grey.
    ApplyHoleAdjustment(f.state, {76, 76, 24}, kTravel);  // saturation almost gone
    EXPECT_EQ(f.state.HoleAdjustment[1], PhotoAdjustmentFromKnobs({76, 76, 24}, kTravel));
    EXPECT_EQ(f.state.HoleColorMatrix[1], BuildAdjustmentMatrix(f.state.HoleAdjustment[1]));
    EXPECT_TRUE(f.state.HoleColorMatrix[2].isIdentity());
    EXPECT_EQ(f.state.HoleAdjustment[2], kCentredHoleAdjustment);

    const QRgb hole1After = f.canvas().pixel(20, 30);
    EXPECT_NE(hole1After, hole1Before);
    // The old pixel was drawn through an identity matrix, so the new pixel must be the new matrix
    // applied to exactly that pixel.
    EXPECT_EQ(hole1After, f.state.HoleColorMatrix[1].apply(hole1Before)) << std::hex << hole1After;
    // Nearly grey now.
    EXPECT_LE(std::abs(qRed(hole1After) - qBlue(hole1After)), 12);
    EXPECT_EQ(f.canvas().pixel(60, 30), hole2Before);
    // Hole 2 still shows the inverse of the centred values, {76, 76, 75}, not its own untouched
    // knobs.
    EXPECT_EQ(ShowHoleAdjustment(f.state, 2, kTravel), KnobLeftsForPhotoAdjustment(kCentredHoleAdjustment, kTravel));
}

TEST_F(ApplyAdjustment, ATemplateKnobReleaseRedrawsTheMaskViewThroughTheNewMatrix)
{
    // Zeroed first so the test can see that the release recomputes the view steps.
    f.state.ViewStepX = f.state.ViewStepY = 0;
    // Contrast knob at 24 gives 2/105 ≈ 0.019, which the template's truncation to 0.05 steps turns
    // into exactly 0.
    ApplyTemplateAdjustment(f.state, {76, 24, 76}, kTravel);  // contrast 0: a black template
    EXPECT_EQ(f.state.TemplateAdjustment, TemplateAdjustmentFromKnobs({76, 24, 76}, kTravel));
    EXPECT_EQ(f.state.TemplateAdjustment.Contrast, 0.0f);
    EXPECT_EQ(f.state.TemplateColorMatrix, BuildAdjustmentMatrix(f.state.TemplateAdjustment));
    EXPECT_FLOAT_EQ(f.state.ViewStepX, f.state.ViewWidth / 80.0f);
    EXPECT_FLOAT_EQ(f.state.ViewStepY, f.state.ViewHeight / 60.0f);
    // The template view itself is black; the holes show only their tint.
    EXPECT_EQ(f.state.CanvasBuffer.image().pixel(40, 30) & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace pj
