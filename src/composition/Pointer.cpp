/*
 * Grabs and drags the current hole's photo. PhotoGrab stores the pointer's offset from both the
 * integer DrawX/DrawY and the float anchor, and each PhotoDragStep moves both by whole pixels so
 * that the offset is kept.
 */
#include "composition/Pointer.h"

#include "composition/Renderer.h"

namespace pj {

void PhotoGrab(CompositionState& s, int x, int y)
{
    const PhotoPlacement& p = s.Placement[s.CurrentHole];
    s.DragGrabX = qint32(x - p.DrawX);
    s.DragGrabY = qint32(y - p.DrawY);
    s.DragAnchorGrabX = float(x) - p.AnchorX;
    s.DragAnchorGrabY = float(y) - p.AnchorY;
}

bool PhotoDragStep(CompositionState& s, int x, int y)
{
    PhotoPlacement& p = s.Placement[s.CurrentHole];
    // The casts to qint32 truncate, so a move of less than a pixel changes nothing. For example,
    // anchor 10.4, grab offset 0 and pointer at 10 give ax = qint32(-0.4) = 0.
    const qint32 dx = qint32(x - s.DragGrabX - p.DrawX);
    const qint32 dy = qint32(y - s.DragGrabY - p.DrawY);
    const qint32 ax = qint32(float(x) - s.DragAnchorGrabX - p.AnchorX);
    const qint32 ay = qint32(float(y) - s.DragAnchorGrabY - p.AnchorY);
    if (dy != 0)
        p.DrawY += dy;
    if (dx != 0)
        p.DrawX += dx;
    if (ay != 0)
        p.AnchorY += float(ay);
    if (ax != 0)
        p.AnchorX += float(ax);
    if (dx != 0 || dy != 0 || ax != 0 || ay != 0)
        p.UserTouch |= TouchGeometry;
    // The layers stay as they are while dragging: one composite per step.
    if (ax == 0 && ay == 0)
        return false;
    RenderComposite(s);
    return true;
}

}  // namespace pj
