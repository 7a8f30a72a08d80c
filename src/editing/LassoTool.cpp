/*
 * Builds a lasso outline from pointer events, keeping all progress in CompositionState's lasso
 * fields. The first left press sets the start point and marks it with a white dot. Dragging with
 * the button held adds points and draws each segment by inversion. After a release, an inverted
 * rubber-band line follows the pointer from the last point. A later press on the start marker
 * fills the outline into the current hole's mask, and the fill resets the lasso to await a new
 * start.
 */
#include "editing/LassoTool.h"

#include "composition/Geometry.h"

#include <cstdlib>

namespace pj {

namespace {

constexpr QRgb kMarkerWhite = 0xFFFFFFFFu;
constexpr QRgb kMarkerRed = 0xFFFF0000u;
constexpr QRgb kMarkerPen = 0x96000000u;

// The start marker lights when the pointer is within 4 pixels on both axes.
bool withinMarker(QPoint p, int startX, int startY)
{
    return std::abs(p.x() - startX) < 5 && std::abs(p.y() - startY) < 5;
}

}  // namespace

void LassoTool::drawStartMarker(QRgb fill)
{
    if (!state_.Screen)
        return;
    imaging::Graphics g(*state_.Screen);
    g.setSmoothingMode(imaging::SmoothingMode::AntiAlias);
    // The 7-pixel box with a -3.5 offset centres the marker on the start point.
    const QRectF box(state_.LassoStartX - 3.5, state_.LassoStartY - 3.5, 7, 7);
    g.drawEllipse(box, kMarkerPen, 2.0);
    g.fillEllipse(box, imaging::Brush::solid(fill));
}

void LassoTool::press(QPoint p, bool left)
{
    if (!left)
        return;
    CompositionState& s = state_;
    // A full outline takes no more points, but it can still be closed.
    const bool stored = s.AppendLassoPoint(p.x(), p.y());
    if (stored) {
        s.LassoLastX = p.x();
        s.LassoLastY = p.y();
        if (s.LassoAwaitingStart) {
            s.LassoRubberX = p.x();
            s.LassoRubberY = p.y();
        }
    }
    if (s.LassoAwaitingStart) {
        // The start point is taken from the press even when the outline was full and the point was
        // not stored.
        s.LassoStartX = s.LassoLastX = s.LassoRubberX = p.x();
        s.LassoStartY = s.LassoLastY = s.LassoRubberY = p.y();
        s.LassoUnderWay = true;
        s.LassoAwaitingStart = false;
        drawStartMarker(kMarkerWhite);
        return;
    }
    // LassoCanClose is set only by a release on a started lasso, so a press can close only after
    // the drawing drag has ended.
    if (s.LassoCanClose && withinMarker(p, s.LassoStartX, s.LassoStartY))
        close();
}

void LassoTool::close()
{
    FillLassoIntoMask(state_, subtract_);
    RedrawMaskView(state_);
}

void LassoTool::move(QPoint p, bool leftHeld)
{
    CompositionState& s = state_;
    if (leftHeld) {
        // Only a lasso that was started takes points: a drag that goes on
        // after the closing press must not leave points for the next one.
        if (s.LassoUnderWay && s.AppendLassoPoint(p.x(), p.y())) {
            s.LassoLastX = p.x();
            s.LassoLastY = p.y();
            // Each dragged point cancels closing until the next release.
            s.LassoCanClose = false;
            if (s.Screen)
                InvertLine(*s.Screen, QPoint(s.LassoLastX, s.LassoLastY), QPoint(s.LassoRubberX, s.LassoRubberY));
            s.LassoRubberX = p.x();
            s.LassoRubberY = p.y();
        }
    } else if (s.LassoCanClose && !s.LassoAwaitingStart && s.Screen) {
        const QPoint last(s.LassoLastX, s.LassoLastY);
        // Inverting the old rubber line a second time erases it, and the next call draws the new
        // one to the pointer.
        InvertLine(*s.Screen, last, QPoint(s.LassoRubberX, s.LassoRubberY));
        InvertLine(*s.Screen, last, p);
        s.LassoRubberX = p.x();
        s.LassoRubberY = p.y();
    }
    // The marker turns red while a press would close the outline, and white otherwise.
    if (s.LassoCanClose && withinMarker(p, s.LassoStartX, s.LassoStartY))
        drawStartMarker(kMarkerRed);
    else if (s.LassoUnderWay && !s.LassoAwaitingStart)
        drawStartMarker(kMarkerWhite);
}

void LassoTool::release(QPoint p, bool leftHeld)
{
    if (leftHeld || !state_.LassoUnderWay)
        return;
    // The release point becomes the rubber band's anchor but is not appended to the outline.
    state_.LassoLastX = p.x();
    state_.LassoLastY = p.y();
    state_.LassoCanClose = true;
}

}  // namespace pj
