#pragma once
// Dragging the current hole's photo on the canvas: a press anywhere grabs it
// (there is no hit test), and each move while the left button is held moves
// it by whole canvas pixels, keeping the grabbed point under the pointer.

#include "composition/CompositionState.h"

namespace pj {

// Takes the grab values for the photo of CurrentHole at canvas point (x, y).
void PhotoGrab(CompositionState& state, int x, int y);

// One drag step to (x, y). Renders the composite only when the anchor moved
// by at least one whole pixel; returns whether it rendered (the caller then
// refreshes the canvas).
bool PhotoDragStep(CompositionState& state, int x, int y);

}  // namespace pj
