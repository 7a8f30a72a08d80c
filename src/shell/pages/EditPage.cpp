/*
 * Builds the Edit page: OK and Cancel go to the workflow, a row of three hole selectors, nine
 * placement buttons from the kButtons table, and the colour-knob panel. Each left press opens an
 * undo placement span, which the shared release handler closes, so a held, repeating button is one
 * undo step. A knob release wraps one ApplyHoleAdjustment in its own span. After an undo or redo,
 * after a hole change and when step 3 opens, the selectors and knobs are set from the composition
 * state again.
 */
#include "shell/pages/EditPage.h"

#include "composition/Placement.h"
#include "composition/RepeatTimer.h"
#include "editing/ColorAdjustment.h"
#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/pages/AdjustmentPanel.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoController.h"
#include "shell/flow/Workflow.h"

namespace pj {

namespace {

// One button: its registered name, its skin picture (which also gives its place), its hint, and
// the step it runs, which is handed the shared repeat timer.
struct PlacementButton {
    const char* name;
    const char* picture;
    const char* hint;
    void (*step)(CompositionState&, RepeatTimer*);
};

// Adapts MirrorPhoto to the step signature; it ignores the timer.
void mirror(CompositionState& s, RepeatTimer*)
{
    MirrorPhoto(s);
}

// The mirror button acts once per press; the other eight repeat while held.
constexpr PlacementButton kButtons[] = {
    {"MyImage51", "BTN_ROTATE_CCW", "Rotate counterclockwisly", RotatePhotoCounterclockwise},
    {"MyImage53", "BTN_MOVE_UP", "", MovePhotoUp},
    {"MyImage52", "BTN_ROTATE_CW", "Clockwise rotation", RotatePhotoClockwise},
    {"MyImage55", "BTN_MOVE_LEFT", "", MovePhotoLeft},
    {"MyImage44", "BTN_MIRROR", "Upset", mirror},
    {"MyImage56", "BTN_MOVE_RIGHT", "", MovePhotoRight},
    {"MyImage50", "BTN_SHRINK", "Shrink", ShrinkPhoto},
    {"MyImage54", "BTN_MOVE_DOWN", "", MovePhotoDown},
    {"MyImage49", "BTN_ENLARGE", "Enlarge", EnlargePhoto},
};

}  // namespace

EditPage::EditPage(ShellContext& context, QWidget* parent) : PageBase(context, PageIndex::Edit, parent)
{
    makeOkCancel(QStringLiteral("MyImage57"), QStringLiteral("MyImage58"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->editOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->editCancel(); });

    selectors_ = new HoleSelectorRow(context, this, {"MyImage80", "MyImage79", "MyImage78"});
    connect(selectors_, &HoleSelectorRow::selected, this, &EditPage::selectHole);

    for (const PlacementButton& b : kButtons) {
        const QString picture = QString::fromLatin1(b.picture);
        // A picture with no skin place puts the button at 0,0.
        TMyImage* button = makeButton(QString::fromLatin1(b.name), picture, skinPlace(picture).value_or(QPoint()),
                                      QString::fromLatin1(b.hint));
        auto* step = b.step;
        connect(button, &TMyImage::mouseDown, this, [this, step](Qt::MouseButton mouse, Qt::KeyboardModifiers, QPoint) {
            if (mouse == Qt::LeftButton) {
                // Press to release is one step however long the button is held.
                if (context_.undo)
                    context_.undo->beginPlacement();
                // Runs the step once with the repeat timer, then refreshes the canvas.
                press([this, step] { step(context_.state, &context_.repeatTimer); });
            }
        });
        // One release handler serves all nine buttons.
        connect(button, &TMyImage::mouseUp, this, &EditPage::release);
    }

    // Sits at 16,340 on the page; the knobs start centred until a hole's adjustment is shown.
    adjustments_ = new AdjustmentPanel(context, this, AdjustmentPanel::kEditLayout, QPoint(16, 340));
    adjustments_->centreKnobs();
    connect(adjustments_, &AdjustmentPanel::released, this, &EditPage::applyKnobs);
    if (context.undo)
        connect(context.undo, &UndoController::applied, this, &EditPage::showUndoneState);
}

void EditPage::showUndoneState()
{
    const CompositionState& s = context_.state;
    selectors_->markCurrent(s.CurrentHole);
    // ShowHoleAdjustment turns the hole's stored adjustment into knob lefts scaled to the panel's
    // travel.
    adjustments_->setKnobLefts(ShowHoleAdjustment(s, s.CurrentHole, adjustments_->travel()));
}

void EditPage::press(const std::function<void()>& step)
{
    step();
    context_.canvas.refresh();
}

void EditPage::release()
{
    // Hands the repeat timer back, then closes the undo span that the press opened.
    ReleasePlacementButton(context_.state, &context_.repeatTimer);
    if (context_.undo)
        context_.undo->endPlacement();
}

void EditPage::applyKnobs()
{
    if (context_.undo)
        context_.undo->beginPlacement();
    // Begin and end around a single apply make each knob release exactly one undo step.
    ApplyHoleAdjustment(context_.state, adjustments_->knobLefts(), adjustments_->travel());
    if (context_.undo)
        context_.undo->endPlacement();
    context_.canvas.refresh();
}

void EditPage::prepareForAdjustStep()
{
    const CompositionState& s = context_.state;
    selectors_->markCurrent(s.CurrentHole);
    // The knobs may still show the hole they were last set for; a release on
    // the panel would then give that hole's values to this one.
    const int travel = adjustments_->travel();
    // The knobs are moved only when the values they give differ from the hole's stored adjustment,
    // so knobs already matching are left where they are.
    if (PhotoAdjustmentFromKnobs(adjustments_->knobLefts(), travel) != s.HoleAdjustment[s.CurrentHole])
        adjustments_->setKnobLefts(ShowHoleAdjustment(s, s.CurrentHole, travel));
}

void EditPage::selectHole(int n)
{
    // A set holeSwitch_ replaces SelectPhotoPageHole. After either one, the knobs, the selector
    // mark and the canvas follow hole n.
    if (holeSwitch_)
        holeSwitch_(n);
    else
        SelectPhotoPageHole(context_.state, n);
    adjustments_->setKnobLefts(ShowHoleAdjustment(context_.state, n, adjustments_->travel()));
    selectors_->markCurrent(n);
    context_.canvas.refresh();
}

}  // namespace pj
