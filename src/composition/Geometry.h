#pragma once
// The small pure operations over the composition record: fit rule, view
// reset, hole bounds, hole selection, coordinate mappings, the empty-hole test.

#include "composition/CompositionState.h"

#include <QPointF>
#include <QRectF>

namespace pj {

// Where the whole template shows on the unzoomed canvas, in canvas pixels.
QRectF ComputeFitRect(const CompositionState& state);
// The fit rule: picture pixels per box unit for a w x h picture in a W x H
// box, set by the picture's longer side unless its other side would then
// overflow the box.
float FitFactor(float w, float h, float W, float H);
// Template pixels per view unit by the same fit rule.
float ComputeFitScale(int templateWidth, int templateHeight, int canvasWidth, int canvasHeight);

void ResetView(CompositionState& state);

struct HoleBoundsResult {
    HoleBox box;
    bool found = false;
};
// Bounding box of a hole in template pixels; a pixel is in the hole when its
// blue byte is not 255. No hole pixel gives the 30 %..70 % box, found false.
HoleBoundsResult ComputeHoleBounds(const Bitmap& mask);

void SelectHole(CompositionState& state, int hole);
void ResetTemplateColorMatrix(CompositionState& state);

QPointF CanvasToTemplate(const CompositionState& state, QPointF canvas);
QPointF TemplateToCanvas(const CompositionState& state, QPointF templatePoint);
QRectF ViewSourceRect(const CompositionState& state);

bool HasPhoto(const CompositionState& state, int hole);

// Photo step begins / its Cancel: the 13 backed-up placement values.
void TakePlacementBackup(CompositionState& state);
void RestorePlacementBackup(CompositionState& state);

}  // namespace pj
