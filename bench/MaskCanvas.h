#pragma once
// What the mask benchmarks draw on: a blank 24-megapixel (6000 x 4000,
// 24-bit) mask of hole 1 shown whole on the 528 x 327 canvas.

#include "composition/CompositionState.h"
#include "composition/Geometry.h"

namespace pj::bench {

constexpr int kMaskWidth = 6000;
constexpr int kMaskHeight = 4000;

inline void SetUpMaskCanvas(CompositionState& state, imaging::Bitmap& screen, int brushSize)
{
    screen = imaging::Bitmap::createArgb(528, 327);
    state.Screen = &screen;
    AllocateCanvasBuffers(state);
    state.HoleMask[1] = imaging::Bitmap::createRgb24(kMaskWidth, kMaskHeight);
    state.TemplateScale = ComputeFitScale(kMaskWidth, kMaskHeight, 528, 327);
    // The whole-template view without a template picture in memory.
    const float fw = kMaskWidth / state.TemplateScale, fh = kMaskHeight / state.TemplateScale;
    state.ViewX = -(528 - fw) * 0.5f;
    state.ViewY = -(327 - fh) * 0.5f;
    state.ViewWidth = 528;
    state.ViewHeight = 327;
    state.ViewStepX = state.ViewStepY = 1;
    state.CurrentHole = 1;
    state.BrushSize = brushSize;
}

}  // namespace pj::bench
