// The workflow steps of mask editing: opening the Mask page from the template
// page or through the Edit page's switch, and its OK and Cancel.

#include "shell/flow/Workflow.h"

#include "composition/Geometry.h"
#include "composition/Renderer.h"
#include "editing/MaskTools.h"
#include "editing/Zoom.h"
#include "library/TemplateAuthoring.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/canvas/Cursors.h"
#include "shell/pages/MainPage.h"
#include "shell/pages/AdjustmentPanel.h"
#include "shell/pages/MaskPage.h"
#include "shell/pages/WebcamPanel.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/undo/UndoController.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/canvas/ZoomControls.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace pj {

namespace {

// Lets pending repaints and page changes happen without handling the user's clicks or keys in the
// middle of a step.
void runPending()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A name with no registered widget is skipped.
void setShown(ControlRegistry& controls, const char* name, bool shown)
{
    if (QWidget* w = controls.widget(QString::fromLatin1(name)))
        w->setVisible(shown);
}

}  // namespace

// Either pointer may be null. The methods below check the one they use before using it.
void Workflow::setMaskEditing(MaskPage* mask, ZoomControls* zoom)
{
    mask_ = mask;
    zoom_ = zoom;
}

// Does nothing without the Mask page or a loaded template. Otherwise it opens the Mask page in
// drawing mode (`CanvasMode` 1) with the lasso tool. The undo session it marks is the point that
// `maskCancel` returns to and that `maskOk` counts edits from.
void Workflow::templateEdit()
{
    CompositionState& s = context_.state;
    if (!mask_ || s.TemplatePicture.isNull())
        return;
    s.ZoomFit = 1;
    s.CanvasMode = 1;
    s.MaskTool = ToolAddLasso;
    if (context_.undo)
        context_.undo->markSession(int(PageIndex::Mask));
    // Drawing starts from the masks stored with the template, in a reset view with reset template
    // colours.
    ReloadHoleMasks(s);
    ResetView(s);
    ResetTemplateColorMatrix(s);
    if (mask_)
        mask_->adjustments().centreKnobs();
    if (zoom_)
        zoom_->setZoomButtonsVisible(true);
    mask_->enterFromTemplate();
    RedrawMaskView(s);
    context_.canvas.refresh();
    context_.navigation.open(PageIndex::Mask);
    // The lasso is switched on only after the Mask page is open.
    s.LassoEnabled = true;
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_plus")));
    runPending();
}

void Workflow::maskOk()
{
    CompositionState& s = context_.state;
    // Hole 1 must contain drawn pixels. Otherwise the user is warned and stays on the Mask page.
    if (!ComputeHoleBounds(s.HoleMask[1]).found) {
        warn(TextSlot::EmptyHoleMessage);
        return;
    }
    // When entered from the Edit page, OK saves nothing to disk. It either switches to the mask
    // view or returns to Edit, depending on whether the zoom controls' to-mask button is showing.
    if (s.MaskEditFromEditPage) {
        if (zoom_ && zoom_->toMask() && zoom_->toMask()->isVisible())
            switchToMask();
        else
            returnToEdit();
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The masks are saved from the whole-template view.
    s.ZoomFit = 2;
    ZoomOut(s);
    context_.canvas.refresh();
    // The holes belong to the template loaded, whatever picture the
    // browser's marked slot shows after scrolling.
    const TemplateSaveResult saved = SaveTemplateMasks(s, context_.settings, s.TemplatePath);
    QApplication::restoreOverrideCursor();
    // A template whose masks cannot be written (a folder of someone else's,
    // a read-only medium) is still used: the user is told, and the masks
    // drawn stay in memory for this composition.
    if (saved.status != TemplateSaveStatus::Saved) {
        QString cause = saved.message;
        if (saved.status == TemplateSaveStatus::FolderNotWritable)
            cause = context_.texts.slot(TextSlot::UnableToWriteMessage)
                        .arg(QDir::toNativeSeparators(QFileInfo(saved.container).absolutePath()));
        else if (saved.status == TemplateSaveStatus::WriteFailed)
            cause = context_.texts.slot(TextSlot::UnableToWriteMessage).arg(QDir::toNativeSeparators(saved.container));
        showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                    cause + QStringLiteral("\n\n") + context_.texts.slot(TextSlot::MasksKeptMessage));
        ActivateWindowAfterDialog(context_.window);
    }
    if (zoom_)
        zoom_->setZoomButtonsVisible(false);
    // Read before the composition is refitted and the page changes, so the template change
    // recorded below knows whether any hole was edited during this session.
    const bool holesEdited = context_.undo && context_.undo->stepsSince(int(PageIndex::Mask));
    fitCompositionToHoles(templateChanged());
    main_.unlockPhotoStep();
    context_.navigation.open(PageIndex::Main);
    // The canvas is copied once the main page is open, as the state the photo step starts from.
    copyCanvasTo(context_.canvases.CanvasBeforePhotoStep);
    recordTemplateChange(int(PageIndex::Mask), holesEdited);
    templateBackup_.reset();
    context_.canvas.unsetCursor();
    runPending();
}

void Workflow::maskCancel()
{
    CompositionState& s = context_.state;
    // Reloading the masks from the template throws away what was drawn, and the undo session
    // started by `templateEdit` is dropped.
    ReloadHoleMasks(s);
    if (context_.undo)
        context_.undo->cancelSession(int(PageIndex::Mask));
    // Selector 1# as if clicked, also while it is the hidden current one:
    // the canvas must stop showing the discarded drawing.
    if (mask_)
        mask_->SelectMaskHole(1);
    if (zoom_)
        zoom_->setZoomButtonsVisible(false);
    context_.navigation.open(PageIndex::Temple);
    context_.canvas.unsetCursor();
    runPending();
}

// Opens the Mask page from the Edit page. Images 89 and 90 are swapped and the webcam panel is
// hidden. The tool is set to lasso before the page opens and ends as the brush.
void Workflow::switchToMask()
{
    CompositionState& s = context_.state;
    if (!mask_)
        return;
    setShown(context_.controls, "MyImage89", true);
    setShown(context_.controls, "MyImage90", false);
    if (context_.webcam)
        context_.webcam->hide();
    s.CanvasMode = 1;
    s.MaskTool = ToolAddLasso;
    RenderTemplateView(s);
    RenderMaskOverlay(s);
    if (zoom_)
        zoom_->setZoomButtonsVisible(true);
    mask_->enterFromEditPage();
    context_.navigation.open(PageIndex::Mask);
    s.MaskTool = ToolBrush;
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_brush")));
    runPending();
    // This flag is what makes `maskOk` go back to Edit instead of saving. The Cancel button is
    // hidden, so this route leaves only through OK.
    s.MaskEditFromEditPage = true;
    mask_->cancelButton()->hide();
    if (zoom_)
        zoom_->setZoomButtonsVisible(false);
    setShown(context_.controls, "Panel12", true);
    context_.canvas.refresh();
}

void Workflow::returnToEdit()
{
    CompositionState& s = context_.state;
    // The images are swapped back before the check below, so they stay swapped even when an empty
    // hole keeps the user here.
    setShown(context_.controls, "MyImage89", false);
    setShown(context_.controls, "MyImage90", true);
    if (!ComputeHoleBounds(s.HoleMask[1]).found) {
        warn(TextSlot::EmptyHoleMessage);
        return;
    }
    s.CanvasMode = 2;
    BuildViewMask(s, s.CurrentHole);
    s.UnderLayer = BuildBackgroundLayer(s, true);
    // The background is a deep copy of the under layer, so the two layers do not share pixels.
    s.BackgroundLayer = Bitmap(s.UnderLayer.image().copy());
    RebuildLayers(s);
    RenderComposite(s);

    // Runs after the layers and composite are rebuilt for the current hole. The Cancel button
    // hidden by `switchToMask` is shown again afterwards.
    stepAdjust();

    if (zoom_)
        zoom_->setZoomButtonsVisible(true);
    if (mask_)
        mask_->cancelButton()->show();
}

void Workflow::editOkZoomOut()
{
    CompositionState& s = context_.state;
    // The second zoom-out runs with `ZoomRedraw` set.
    ZoomOut(s);
    s.ZoomRedraw = true;
    ZoomOut(s);
    context_.canvas.refresh();
}

void Workflow::editPageLeft()
{
    if (zoom_)
        zoom_->setZoomButtonsVisible(false);
    setShown(context_.controls, "Panel12", false);
    // Leaving the Edit page ends a mask session started from it, and the view goes back to zoom
    // mode 1.
    context_.state.MaskEditFromEditPage = false;
    context_.state.ZoomFit = 1;
}

void Workflow::editPageHoleSelected(int hole)
{
    // A wait cursor is shown while the hole is selected, then the canvas is refreshed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SelectEditPageHole(context_.state, hole);
    QApplication::restoreOverrideCursor();
    context_.canvas.refresh();
}

}  // namespace pj
