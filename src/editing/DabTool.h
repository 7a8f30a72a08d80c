#pragma once
// Brush, eraser and blur brush: one dab per press and per dragged move.

#include "editing/MaskTools.h"

namespace pj {

// MaskTool 8 (brush), 10 (eraser) and 9 (blur brush): one dab per press and per move
// with the left button held, an inverting outline between dabs.
class DabTool : public MaskToolHandler {
public:
    DabTool(CompositionState& state, int tool) : MaskToolHandler(state), tool_(tool) {}
    void press(QPoint position, bool left) override;
    void move(QPoint position, bool leftHeld) override;
    void release(QPoint position, bool leftHeld) override;

private:
    void dab(QPoint position);
    int tool_;
};

}  // namespace pj
