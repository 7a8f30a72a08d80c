#pragma once
// Brightness, contrast and saturation of the template picture and of each
// hole's photo: knob positions become a ColorAdjustment, the adjustment a
// colour matrix, and the renderers draw through that matrix.

#include "composition/CompositionState.h"

namespace pj {

// Left edges, in panel pixels, of one slider panel's three knobs: brightness
// on the top track, contrast in the middle, saturation at the bottom.
struct KnobLefts {
    int brightness = 0, contrast = 0, saturation = 0;
    bool operator==(const KnobLefts&) const = default;
};

// Where the track line of both slider panels starts, in panel pixels.
inline constexpr int kTrackLeft = 23;

// The left edge that puts a knob in the middle of its track: 76 for the
// 116-pixel track line at 23 and the 11-pixel knob.
int CentredKnobLeft(int trackLeft, int trackWidth, int knobWidth);

// M = S * T2 * T1: saturation about the luminance weights, then the
// brightness offset (in the alpha row, so it scales with alpha), then the
// contrast gain about black.
ColorMatrix BuildAdjustmentMatrix(float contrast, float brightness, float saturation);
ColorMatrix BuildAdjustmentMatrix(const ColorAdjustment& adjustment);

// travel is the track line's width minus the knob's width (105 by design),
// read from the controls.
// Photo knobs move the values continuously.
ColorAdjustment PhotoAdjustmentFromKnobs(KnobLefts lefts, int travel);
// Template knobs divide in integers first, so their values move in 0.05 steps.
ColorAdjustment TemplateAdjustmentFromKnobs(KnobLefts lefts, int travel);
// The photo knob positions that show an adjustment, truncated toward zero:
// a knob released at 76 can come back at 75.
KnobLefts KnobLeftsForPhotoAdjustment(const ColorAdjustment& adjustment, int travel);

// Rebuilds the template's matrix from the Mask page's knobs and redraws the
// mask view through it. The caller refreshes the canvas control.
void ApplyTemplateAdjustment(CompositionState& state, KnobLefts lefts, int travel);

// Rebuilds the current hole's matrix from the Edit page's knobs and renders
// the composite. The other holes keep theirs. The caller refreshes the canvas.
void ApplyHoleAdjustment(CompositionState& state, KnobLefts lefts, int travel);

// Where the Edit page's knobs go to show the adjustment of a hole.
KnobLefts ShowHoleAdjustment(const CompositionState& state, int hole, int travel);

}  // namespace pj
