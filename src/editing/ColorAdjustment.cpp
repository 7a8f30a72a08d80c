/*
 * Turns slider knob positions into brightness, contrast and saturation values, and those values
 * into colour matrices for the template and for each hole's photo. The photo and template knob
 * conversions are meant to agree, but the template one rounds to 0.05 steps, and
 * KnobLeftsForPhotoAdjustment inverts only the photo one. The Apply functions store the values and
 * the matrix in CompositionState before rendering, so the renderers always draw through the matrix
 * just built.
 */
#include "editing/ColorAdjustment.h"

#include "composition/Renderer.h"

namespace pj {

namespace {

// The luminance weights of the saturation matrix.
constexpr float kWeights[3] = {0.3086f, 0.6094f, 0.082f};

// Columns 0..3 of a * b; column 4 stays (0, 0, 0, 0, 1).
ColorMatrix multiply(const ColorMatrix& a, const ColorMatrix& b)
{
    ColorMatrix c;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 5; ++k)
                sum += a.at(i, k) * b.at(k, j);
            c.at(i, j) = sum;
        }
        // Column 4 is set directly rather than computed, so it stays an identity column whatever a
        // and b hold.
        c.at(i, 4) = i == 4 ? 1.0f : 0.0f;
    }
    return c;
}

bool validHole(int hole)
{
    // Holes are numbered 1 to kHoleCount. Zero, negatives and anything larger are rejected.
    return hole >= 1 && hole <= kHoleCount;
}

}  // namespace

int CentredKnobLeft(int trackLeft, int trackWidth, int knobWidth)
{
    // The halves truncate. For the 11-pixel knob, 11 / 2 is 5, giving 58 + 23 - 5 = 76.
    return trackWidth / 2 + trackLeft - knobWidth / 2;
}

ColorMatrix BuildAdjustmentMatrix(float contrast, float brightness, float saturation)
{
    ColorMatrix m = ColorMatrix::identity();

    // Scales R, G and B by contrast and keeps alpha and the last row. Contrast 1 leaves colours as
    // they are.
    ColorMatrix gain;
    for (int i = 0; i < 3; ++i)
        gain.at(i, i) = contrast;
    gain.at(3, 3) = 1.0f;
    gain.at(4, 4) = 1.0f;
    m = multiply(gain, m);

    ColorMatrix offset = ColorMatrix::identity();
    for (int j = 0; j < 3; ++j)
        offset.at(3, j) = brightness;
    m = multiply(offset, m);

    ColorMatrix saturate;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            saturate.at(i, j) = kWeights[i] * (1.0f - saturation);
        saturate.at(i, i) += saturation;
    }
    saturate.at(3, 3) = 1.0f;
    return multiply(saturate, m);
}

ColorMatrix BuildAdjustmentMatrix(const ColorAdjustment& a)
{
    return BuildAdjustmentMatrix(a.Contrast, a.Brightness, a.Saturation);
}

ColorAdjustment PhotoAdjustmentFromKnobs(KnobLefts lefts, int travel)
{
    // Evaluated at extended precision and stored single, as the knob values
    // always were.
    const long double d = travel;
    ColorAdjustment a;
    // With travel 105, a knob at 76 gives 53 * 40 / 105 * 0.05 = 1.0095. The track ends, 23 and
    // 128, give contrast 0 and 2, brightness -1 and 1, and saturation 0 and 1.8.
    a.Contrast = float((lefts.contrast - kTrackLeft) * 40 / d * 0.05L);
    a.Brightness = float(((lefts.brightness - kTrackLeft) * 40 / d - 20) * 0.05L);
    a.Saturation = float((lefts.saturation - kTrackLeft) * 36 / d * 0.05L);
    return a;
}

ColorAdjustment TemplateAdjustmentFromKnobs(KnobLefts lefts, int travel)
{
    constexpr int k40 = 40 * kTrackLeft;  // 920
    constexpr int k36 = 36 * kTrackLeft;  // 828
    ColorAdjustment a;
    // The int division truncates toward zero. For a knob at 76 and travel 105: contrast 2120 / 105
    // = 20, giving 1.0; brightness (20 - 20) * 0.05 = 0; saturation 1908 / 105 = 18, giving 0.9.
    a.Contrast = float((40 * lefts.contrast - k40) / travel * 0.05);
    a.Brightness = float(((40 * lefts.brightness - k40) / travel - 20) * 0.05);
    a.Saturation = float((36 * lefts.saturation - k36) / travel * 0.05);
    return a;
}

KnobLefts KnobLeftsForPhotoAdjustment(const ColorAdjustment& a, int travel)
{
    const long double d = travel;
    const long double step40 = 40 / d * 0.05L;
    const long double step36 = 36 / d * 0.05L;
    KnobLefts k;
    // Solves the photo formulas for the left edge. For example, contrast 1.0 at travel 105 gives
    // (0.438095 + 1.0) / 0.0190476 = 75.5, and the int cast makes that 75.
    k.saturation = int((828 / d * 0.05L + a.Saturation) / step36);
    k.brightness = int((920 / d * 0.05L + 1 + a.Brightness) / step40);
    k.contrast = int((920 / d * 0.05L + a.Contrast) / step40);
    return k;
}

void ApplyTemplateAdjustment(CompositionState& s, KnobLefts lefts, int travel)
{
    s.TemplateAdjustment = TemplateAdjustmentFromKnobs(lefts, travel);
    s.TemplateColorMatrix = BuildAdjustmentMatrix(s.TemplateAdjustment);
    // The values and matrix are stored even when there is no canvas. The early return only keeps
    // the view steps from dividing by zero.
    if (s.CanvasWidth() <= 0 || s.CanvasHeight() <= 0)
        return;
    s.ViewStepX = s.ViewWidth / float(s.CanvasWidth());
    s.ViewStepY = s.ViewHeight / float(s.CanvasHeight());
    RenderTemplateView(s);
    RenderMaskOverlay(s);
}

void ApplyHoleAdjustment(CompositionState& s, KnobLefts lefts, int travel)
{
    const int p = s.CurrentHole;
    // An invalid current hole stores and renders nothing.
    if (!validHole(p))
        return;
    s.HoleAdjustment[p] = PhotoAdjustmentFromKnobs(lefts, travel);
    s.HoleColorMatrix[p] = BuildAdjustmentMatrix(s.HoleAdjustment[p]);
    RenderComposite(s);
}

KnobLefts ShowHoleAdjustment(const CompositionState& s, int hole, int travel)
{
    // Any invalid hole number reads hole 1's adjustment instead.
    return KnobLeftsForPhotoAdjustment(s.HoleAdjustment[validHole(hole) ? hole : 1], travel);
}

}  // namespace pj
