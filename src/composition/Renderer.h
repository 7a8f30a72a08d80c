#pragma once
// The composite renderer: prepared layers below and above the current hole's
// photo, so that dragging and placement steps redraw only that photo; and the
// mask view of the Mask page with each hole tinted.

#include "composition/CompositionState.h"

namespace pj {

// Per-pixel cut and tint over canvas-sized bitmaps. Where viewMask's green byte
// is not 255: out takes base's colour (or base mixed half-way with tintColor)
// and alpha viewMask.G, or 255 - viewMask.G with invertAlpha. Without
// invertAlpha, base is first drawn onto out.
void TintHole(const Bitmap& viewMask, bool tint, QRgb tintColor, bool invertAlpha, Bitmap& out, const Bitmap& base);

// HoleViewMask[h] := HoleMask[h] through the view, white elsewhere.
void BuildViewMask(CompositionState& state, int hole);

// A new canvas-sized bitmap: black first if onBlack, then the template
// through the view and the template colour matrix.
Bitmap BuildBackgroundLayer(const CompositionState& state, bool onBlack);

// BackgroundLayer := BuildBackgroundLayer(state, onBlack), or later when
// drawing is deferred.
void RebuildBackgroundLayer(CompositionState& state, bool onBlack);

// Rebuilds UnderLayer and OverLayer around the current hole (first what
// deferred steps left pending of the view masks and the background).
void RebuildLayers(CompositionState& state);

// FitDrawX/FitDrawY of a hole from its DrawX/DrawY: where the full-size
// render and the saved composition put the photo. The numbers half of a
// render, for a placement changed while another hole is current.
void RefreshFitDraw(CompositionState& state, int hole);

// Draws UnderLayer, the current hole's photo and OverLayer onto the canvas
// and refreshes the current hole's FitDrawX/FitDrawY.
void RenderComposite(CompositionState& state);

// Draws what deferred drawing left pending (layers, working photos, the
// composite) from the newest state. True when it drew.
bool FlushDeferredDrawing(CompositionState& state);

// The template through the view on black into CanvasBuffer; rebuilds
// TemplateViewCopy and the three HoleTint textures.
void RenderTemplateView(CompositionState& state);

// Shows CanvasBuffer on the canvas with the three holes tinted.
void RenderMaskOverlay(CompositionState& state);

// Layer set-up when the photo step begins: view masks, under layer, the
// snapshot of what the canvas shows, over layer, background layer.
void PreparePhotoStepLayers(CompositionState& state);

}  // namespace pj
