/*
 * Drives the brush, eraser and blur tools. A press hides the inverted outline and dabs. A held
 * move dabs and parks the outline. A free move inverts the outline away from its old spot and onto
 * the new one.
 */
#include "editing/DabTool.h"

namespace pj {

namespace {
constexpr QPoint kParked(-100, -100);
}

void DabTool::dab(QPoint p)
{
    // The blur tool ignores the point and smooths the whole mask.
    if (tool_ == ToolBlur)
        SmoothMaskEdge(state_);
    else
        PaintMaskDab(state_, p, tool_ == ToolEraser);
}

void DabTool::press(QPoint p, bool left)
{
    if (!left)
        return;
    paintOutline(QPoint(state_.BrushOutlineX, state_.BrushOutlineY));
    dab(p);
}

void DabTool::move(QPoint p, bool leftHeld)
{
    if (leftHeld) {
        dab(p);
        // The outline coordinates are parked, so later outline paints skip them.
        state_.BrushOutlineX = kParked.x();
        state_.BrushOutlineY = kParked.y();
        return;
    }
    paintOutline(QPoint(state_.BrushOutlineX, state_.BrushOutlineY));
    paintOutline(p);
    state_.BrushOutlineX = p.x();
    state_.BrushOutlineY = p.y();
}

void DabTool::release(QPoint, bool leftHeld)
{
    if (!leftHeld)
        paintOutline(QPoint(state_.BrushOutlineX, state_.BrushOutlineY));
}

}  // namespace pj
