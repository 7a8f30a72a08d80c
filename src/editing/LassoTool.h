#pragma once
// The lasso: an outline of canvas points that fills the current hole's mask
// when a press closes it on its start point.

#include "editing/MaskTools.h"

namespace pj {

// Lasso of MaskTool 1 (add) or 2 (subtract).
class LassoTool : public MaskToolHandler {
public:
    LassoTool(CompositionState& state, bool subtract) : MaskToolHandler(state), subtract_(subtract) {}
    void press(QPoint position, bool left) override;
    void move(QPoint position, bool leftHeld) override;
    void release(QPoint position, bool leftHeld) override;

private:
    void drawStartMarker(QRgb fill);
    void close();
    bool subtract_;
};

}  // namespace pj
