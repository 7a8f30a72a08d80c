#pragma once
// The Edit page (step 3): the placement buttons with press-and-hold, the
// hole selectors, the colour knobs of the current hole's photo, OK and Cancel.

#include "shell/pages/PageBase.h"

#include <functional>

namespace pj {

class AdjustmentPanel;
class HoleSelectorRow;

class EditPage : public PageBase {
    Q_OBJECT
public:
    // Makes hole n current and shows its composite. The canvas zoom replaces
    // it with its own sequence of zoom steps around the selection.
    using HoleSwitch = std::function<void(int n)>;

    EditPage(ShellContext& context, QWidget* parent = nullptr);

    // The page's look when step 3 opens it: the current hole marked and the
    // knobs showing that hole's adjustment.
    void prepareForAdjustStep();

    // A click on the page's selector n.
    void selectHole(int n);
    void setHoleSwitch(HoleSwitch holeSwitch) { holeSwitch_ = std::move(holeSwitch); }

    HoleSelectorRow& selectors() { return *selectors_; }
    AdjustmentPanel& adjustments() { return *adjustments_; }

private:
    // A placement step, then the canvas shows it.
    void press(const std::function<void()>& step);
    void release();
    void applyKnobs();
    // After an undo or redo: the selectors and knobs show the state again.
    void showUndoneState();

    HoleSelectorRow* selectors_ = nullptr;
    AdjustmentPanel* adjustments_ = nullptr;
    HoleSwitch holeSwitch_;
};

}  // namespace pj
