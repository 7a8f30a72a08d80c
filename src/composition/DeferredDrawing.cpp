/*
 * Runs placement steps with DeferDrawing set, then draws whatever they left pending once, from a
 * single-shot frame timer or an explicit flush, and signals drawn() when FlushDeferredDrawing
 * reports a drawing.
 */
#include "composition/DeferredDrawing.h"

#include "composition/CompositionState.h"
#include "composition/Renderer.h"

namespace pj {

DeferredDrawing::DeferredDrawing(CompositionState& state, QObject* parent) : QObject(parent), state_(state)
{
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &DeferredDrawing::flush);
}

void DeferredDrawing::run(const std::function<void()>& step)
{
    // A nested run restores the outer flag, so only the outermost run can start the frame.
    const bool outer = state_.DeferDrawing;
    state_.DeferDrawing = true;
    step();
    state_.DeferDrawing = outer;
    // The first step of a burst starts the frame; later ones ride on it.
    if (!outer && pending() && !frame_.isActive())
        frame_.start();
}

void DeferredDrawing::flush()
{
    // Stopped so that an explicit flush is not followed by a second one from the timer.
    frame_.stop();
    if (FlushDeferredDrawing(state_))
        emit drawn();
}

bool DeferredDrawing::pending() const
{
    return state_.AnyDrawingPending();
}

}  // namespace pj
