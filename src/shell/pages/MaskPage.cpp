/*
 * Builds the Mask page and routes its buttons and the canvas pointer into the shared composition
 * state. Tool and point-size buttons show the selection by being lit and disabled. SelectMaskTool
 * also swaps the tool handler that the canvas press, move and release calls forward to. Each page
 * entry goes through startWith, which clears the held tool and lasso before selecting a tool and
 * size, then sets the hole selectors for the route taken. Mask edits and knob releases are each
 * bracketed by undo begin and end calls whenever an undo controller exists.
 */
#include "shell/pages/MaskPage.h"

#include "editing/ColorAdjustment.h"
#include "shell/pages/AdjustmentPanel.h"

#include "editing/MaskTools.h"
#include "editing/Zoom.h"
#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/canvas/Cursors.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoController.h"
#include "shell/flow/Workflow.h"

#include <QApplication>
#include <QToolButton>

namespace pj {

namespace {

struct ToolButton {
    const char* name;
    const char* picture;
    const char* hint;
    int tool;
};
// The order here is the order of tools_: toolIndex searches this table to map a tool value to its
// button, and index 4 is the blur entry that is moved off the page.
constexpr ToolButton kTools[] = {
    {"MyImage34", "BTN_TOOL_ADD", "Select adding tool ", ToolAddLasso},
    {"MyImage35", "BTN_TOOL_SUBTRACT", "Select subtract tool ", ToolSubtractLasso},
    {"MyImage36", "BTN_TOOL_BRUSH", "Brush tool", ToolBrush},
    {"MyImage38", "BTN_TOOL_ERASE", "Erasure tool", ToolEraser},
    {"MyImage37", "BTN_TOOL_BLUR", "Blur tool", ToolBlur},
};
constexpr const char* kSizeNames[] = {"MyImage45", "MyImage46", "MyImage47", "MyImage48"};
constexpr const char* kSizePictures[] = {"BTN_SIZE5", "BTN_SIZE10", "BTN_SIZE15", "BTN_SIZE20"};

}  // namespace

MaskPage::MaskPage(ShellContext& context, QWidget* parent) : PageBase(context, PageIndex::Mask, parent)
{
    makeOkCancel(QStringLiteral("MyImage42"), QStringLiteral("MyImage43"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->maskOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->maskCancel(); });

    selectors_ = new HoleSelectorRow(context, this, {"MyImage72", "MyImage73", "MyImage74"});
    connect(selectors_, &HoleSelectorRow::selected, this, &MaskPage::SelectMaskHole);

    // tools_ and kTools both hold five entries, so the loop indexes both; a picture with no skin
    // place puts its button at the origin.
    for (size_t i = 0; i < tools_.size(); ++i) {
        const ToolButton& t = kTools[i];
        const QString picture = QString::fromLatin1(t.picture);
        tools_[i] = makeButton(QString::fromLatin1(t.name), picture, skinPlace(picture).value_or(QPoint(0, 0)),
                               QString::fromLatin1(t.hint));
        const int tool = t.tool;
        connect(tools_[i], &TMyImage::clicked, this, [this, tool] { SelectMaskTool(tool); });
    }
    // The blur brush's button is never seen: it lies outside the page, and
    // the R key presses it (a hidden button could not be pressed).
    tools_[4]->move(-200, -200);

    for (size_t i = 0; i < sizes_.size(); ++i) {
        const QString picture = QString::fromLatin1(kSizePictures[i]);
        sizes_[i] = makeButton(QString::fromLatin1(kSizeNames[i]), picture, skinPlace(picture).value_or(QPoint(0, 0)),
                               QStringLiteral("Point size"));
        const int button = int(i) + 1;
        connect(sizes_[i], &TMyImage::clicked, this, [this, button] { selectPointSize(button); });
    }

    smooth_ = new QToolButton(this);
    smooth_->setAutoRaise(true);
    smooth_->setText(QStringLiteral("Smooth Edge "));
    smooth_->setGeometry(40, 146, 100, 22);
    context.controls.add(QStringLiteral("SpeedButton1"), smooth_);
    connect(smooth_, &QToolButton::clicked, this, &MaskPage::smoothEdge);

    // The template's colour knobs: a release redraws the template view.
    adjustments_ = new AdjustmentPanel(context, this, AdjustmentPanel::kMaskLayout, QPoint(21, 279));
    adjustments_->centreKnobs();
    connect(adjustments_, &AdjustmentPanel::released, this, [this] {
        // One knob release becomes one undo step. The template adjustment is recomputed from all
        // knob positions and the travel, not just the knob that moved.
        if (context_.undo)
            context_.undo->beginPlacement();
        ApplyTemplateAdjustment(context_.state, adjustments_->knobLefts(), adjustments_->travel());
        if (context_.undo)
            context_.undo->endPlacement();
        context_.canvas.refresh();
    });
}

MaskPage::~MaskPage() = default;

// Returns -1 for any tool value not listed in kTools; callers then leave the buttons alone.
int MaskPage::toolIndex(int tool) const
{
    for (size_t i = 0; i < tools_.size(); ++i) {
        if (kTools[i].tool == tool)
            return int(i);
    }
    return -1;
}

void MaskPage::resetToolButtons()
{
    for (size_t i = 0; i < tools_.size(); ++i) {
        tools_[i]->SetNormalPicture(skinPicture(QString::fromLatin1(kTools[i].picture)));
        tools_[i]->setEnabled(true);
    }
    for (size_t i = 0; i < sizes_.size(); ++i) {
        sizes_[i]->SetNormalPicture(skinPicture(QString::fromLatin1(kSizePictures[i])));
        sizes_[i]->setEnabled(true);
    }
}

void MaskPage::SelectMaskTool(int tool)
{
    CompositionState& s = context_.state;
    // The previously held tool's button gets its normal picture and is enabled again before the
    // new one is lit; -1 skips this.
    const int previous = toolIndex(s.MaskTool);
    if (previous >= 0) {
        tools_[size_t(previous)]->SetNormalPicture(skinPicture(QString::fromLatin1(kTools[previous].picture)));
        tools_[size_t(previous)]->setEnabled(true);
    }
    const int next = toolIndex(tool);
    if (next >= 0) {
        tools_[size_t(next)]->SetHotPicture();
        tools_[size_t(next)]->setEnabled(false);
    }
    s.MaskTool = tool;
    // Switching tools keeps an open lasso: its points stay until it closes.
    if (tool != handlerTool_) {
        handler_ = MakeMaskTool(s, tool);
        handlerTool_ = tool;
    }
    context_.canvas.setCursor(skinCursor(QString::fromLatin1(MaskToolCursorName(tool))));
}

void MaskPage::selectPointSize(int button)
{
    CompositionState& s = context_.state;
    // Buttons outside 1..4 are ignored, leaving the state and the buttons unchanged.
    if (button < 1 || button > 4)
        return;
    const int previous = s.PointSizeButton;
    // A previous value of 0, as startWith leaves it, has no button to restore.
    if (previous >= 1 && previous <= 4) {
        sizes_[size_t(previous - 1)]->SetNormalPicture(skinPicture(QString::fromLatin1(kSizePictures[previous - 1])));
        sizes_[size_t(previous - 1)]->setEnabled(true);
    }
    sizes_[size_t(button - 1)]->SetHotPicture();
    sizes_[size_t(button - 1)]->setEnabled(false);
    s.PointSizeButton = button;
    // BrushSize is derived from the button, never set on its own, so the two stay in step.
    s.BrushSize = BrushSizeOfButton(button);
}

// Every way onto the page starts the same: no tool held, no lasso, the
// given tool and point size selected.
void MaskPage::startWith(int tool, int pointSizeButton)
{
    resetToolButtons();
    // Clearing MaskTool means SelectMaskTool finds no previous button to restore. Zeroing
    // handlerTool_ makes it build a fresh handler for any tool value other than 0, even the tool
    // used last time.
    context_.state.MaskTool = ToolNone;
    handlerTool_ = 0;
    ResetLasso(context_.state);
    SelectMaskTool(tool);
    // Zeroed after resetToolButtons has restored every size button, so selectPointSize has nothing
    // left to undo.
    context_.state.PointSizeButton = 0;
    selectPointSize(pointSizeButton);
}

void MaskPage::enterFromTemplate()
{
    startWith(ToolAddLasso, 3);
    // The selectors are enabled so any hole can be picked; marking hole 1 hides its selector to
    // show the current-hole picture.
    for (int n = 1; n <= 3; ++n)
        selectors_->selector(n)->setEnabled(true);
    selectors_->markCurrent(1);
    context_.state.CurrentHole = 1;
}

void MaskPage::enterFromEditPage()
{
    startWith(ToolBrush, 2);
    for (int n = 1; n <= 3; ++n) {
        // Every selector is shown and disabled before markCurrent, which then hides the current
        // one and any beyond the hole count. The rest stay visible but cannot be clicked, so the
        // hole stays fixed on this route.
        selectors_->selector(n)->show();
        selectors_->selector(n)->setEnabled(false);
    }
    selectors_->markCurrent(context_.state.CurrentHole);
}

void MaskPage::SelectMaskHole(int hole)
{
    // Numbers outside 1..kHoleCount are ignored.
    if (hole < 1 || hole > kHoleCount)
        return;
    selectors_->markCurrent(hole);
    context_.state.CurrentHole = hole;
    // The canvas is disabled and a wait cursor shown while ReapplyMaskView rebuilds the view, so
    // no pointer input reaches the mask meanwhile.
    context_.canvas.setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReapplyMaskView(context_.state);
    QApplication::restoreOverrideCursor();
    context_.canvas.setEnabled(true);
    context_.canvas.refresh();
}

void MaskPage::smoothEdge()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (context_.undo)
        context_.undo->beginMaskEdit();
    SmoothMaskEdge(context_.state);
    if (context_.undo)
        context_.undo->endMaskEdit();
    QApplication::restoreOverrideCursor();
    context_.canvas.refresh();
}

void MaskPage::canvasPressed(QPoint position, Qt::MouseButton button)
{
    if (!handler_)
        return;
    // A lasso fill, or a stroke from press to release, is one step.
    if (button == Qt::LeftButton && context_.undo)
        context_.undo->beginMaskEdit();
    // Only tools at or below ToolSubtractLasso (the lasso tools) can close a lasso. The decision
    // is taken before press, so the same value governs both the lock and its release.
    const bool closing = context_.state.MaskTool <= ToolSubtractLasso && context_.state.LassoCanClose;
    if (closing) {
        // Filling a large mask takes a moment; no pointer input meanwhile.
        context_.canvas.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Only a left press is passed on as the primary action.
    handler_->press(position, button == Qt::LeftButton);
    if (closing) {
        QApplication::restoreOverrideCursor();
        context_.canvas.setEnabled(true);
    }
    context_.canvas.refresh();
}

void MaskPage::canvasMoved(QPoint position, Qt::MouseButtons buttons)
{
    if (!handler_)
        return;
    handler_->move(position, buttons.testFlag(Qt::LeftButton));
    context_.canvas.refresh();
}

void MaskPage::canvasReleased(QPoint position, Qt::MouseButton button)
{
    if (!handler_)
        return;
    // Reports the left button as still held only when another button is released, read from the
    // application's current button state.
    const bool leftHeld = button != Qt::LeftButton && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    handler_->release(position, leftHeld);
    // Closes the undo step that the matching left press opened.
    if (button == Qt::LeftButton && context_.undo)
        context_.undo->endMaskEdit();
    context_.canvas.refresh();
}

}  // namespace pj
