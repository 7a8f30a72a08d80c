#pragma once
// The canvas zoom onto the current hole: whole template, a loose fit around
// the hole's box and a tight fit with 1 % margins. Only the view changes; on
// the Edit page every hole's photo is rebuilt at the new magnification and
// its placement re-mapped into the new view.

#include "composition/CompositionState.h"

namespace pj {

struct ViewFit {
    float x = 0, y = 0, width = 0, height = 0;
};

// The fits of a box in template pixels (s = TemplateScale, W x H the canvas).
ViewFit TightFit(const HoleBox& box, float s, int W, int H);
ViewFit LooseFit(const HoleBox& box, float s, int W, int H);

// The box the zoom fits: HoleBounds on the Edit page (CanvasMode 2), the
// mask's bounds computed afresh otherwise.
HoleBox ZoomHoleBox(const CompositionState& state, int hole);

// One step in or out. True when the canvas picture changed and wants a
// refresh (only when ZoomRedraw is set).
bool ZoomIn(CompositionState& state);
bool ZoomOut(CompositionState& state);

// The Mask page's hole selectors: the current zoom again, on the new hole.
bool ReapplyMaskView(CompositionState& state);

// The Edit page's hole selector: the current hole changes inside the zoom
// steps that bring the same ZoomState to the new hole.
void SelectEditPageHole(CompositionState& state, int hole);

}  // namespace pj
