#pragma once
// The tools that reshape a hole's mask on the Mask page: add and subtract
// lasso, brush, eraser and blur brush, plus Smooth Edge. Pointer positions are
// canvas pixels; the mask pixels are reached through the view, so a zoomed
// view paints finer detail. What the tools show while they work (rubber line,
// start marker, brush outline, dabs) is drawn straight into the canvas picture.

#include "composition/CompositionState.h"

#include <QPoint>

#include <memory>

namespace pj {

// MaskTool values.
enum MaskToolCode { ToolNone = 0, ToolAddLasso = 1, ToolSubtractLasso = 2, ToolBrush = 8, ToolBlur = 9, ToolEraser = 10 };

// The four brush diameters of the point-size buttons 1..4; 0 for another button.
int BrushSizeOfButton(int button);
// The program cursor of a tool ("Cur_plus", ...); empty for an unknown tool.
const char* MaskToolCursorName(int tool);

// Inverting (NOT-XOR) feedback on the canvas picture: drawing the same figure
// twice leaves the canvas as it was.
void InvertLine(Bitmap& canvas, QPoint from, QPoint to);
void InvertEllipseOutline(Bitmap& canvas, QRect box);

// The brush outline at a canvas point, inverted (nothing at (-100, -100)).
void InvertBrushOutline(CompositionState& state, QPoint centre);
// Erases a drawn brush outline and parks it at (-100, -100): the pointer
// left the canvas.
void ParkBrushOutline(CompositionState& state);

// One dab of the brush (erase false) or eraser centred at a canvas point: the
// ellipse filled into the current hole's mask at mask scale, and the canvas
// showing the result through the hole's tint or the template view.
void PaintMaskDab(CompositionState& state, QPoint centre, bool erase);
// The mask-pixel box a dab at this canvas point fills (before clipping).
QRectF DabMaskBox(const CompositionState& state, QPoint centre);

// Blurs the current hole's mask as a whole (Gaussian, radius 1.0) and redraws
// the mask view on the canvas.
void SmoothMaskEdge(CompositionState& state);

// The template view and the tinted holes, drawn afresh on the canvas.
void RedrawMaskView(CompositionState& state);

// One mask tool's handling of the canvas pointer. `left` tells whether the
// left button is the one pressed or released; `leftHeld` whether it is held
// during a move or still held after a release.
class MaskToolHandler {
public:
    explicit MaskToolHandler(CompositionState& state) : state_(state) {}
    virtual ~MaskToolHandler() = default;
    MaskToolHandler(const MaskToolHandler&) = delete;
    MaskToolHandler& operator=(const MaskToolHandler&) = delete;

    virtual void press(QPoint position, bool left) = 0;
    virtual void move(QPoint position, bool leftHeld) = 0;
    virtual void release(QPoint position, bool leftHeld) = 0;
    // The pointer left the canvas: the brush outline is erased and parked.
    void leave();

protected:
    // The feedback that follows the pointer between presses.
    void paintOutline(QPoint centre);
    CompositionState& state_;
};

// The handler for a MaskTool value; null for 0 or an unknown value.
std::unique_ptr<MaskToolHandler> MakeMaskTool(CompositionState& state, int tool);

// Fills the polygon of the lasso's points, mapped to mask pixels, into the
// current hole's mask (even-odd rule, no anti-aliasing), then resets the lasso.
void FillLassoIntoMask(CompositionState& state, bool subtract);

// Forgets an open lasso (the Mask page is entered afresh).
void ResetLasso(CompositionState& state);

}  // namespace pj
