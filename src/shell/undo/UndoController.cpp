#include "shell/undo/UndoController.h"

#include "caption/CaptionRender.h"
#include "composition/Renderer.h"
#include "editing/MaskTools.h"
#include "editing/Zoom.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PageBase.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoSteps.h"
#include "shell/flow/Workflow.h"
#include "shell/common/Messages.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/pages/TemplePage.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace pj {

namespace {

// The view a page other than Photo and Edit keeps while a scene comes back.
struct ViewPart {
    int CurrentHole, ZoomFit, ZoomState, CanvasMode;
    std::array<int, kHoleCount> HoleOrder;
    float ViewX, ViewY, ViewWidth, ViewHeight, ViewStepX, ViewStepY;
};

ViewPart takeView(const CompositionState& s)
{
    return {s.CurrentHole, s.ZoomFit, s.ZoomState, s.CanvasMode, s.HoleOrder, s.ViewX, s.ViewY,
            s.ViewWidth, s.ViewHeight, s.ViewStepX, s.ViewStepY};
}

void putView(CompositionState& s, const ViewPart& v)
{
    s.CurrentHole = v.CurrentHole;
    s.ZoomFit = v.ZoomFit;
    s.ZoomState = v.ZoomState;
    s.CanvasMode = v.CanvasMode;
    s.HoleOrder = v.HoleOrder;
    s.ViewX = v.ViewX;
    s.ViewY = v.ViewY;
    s.ViewWidth = v.ViewWidth;
    s.ViewHeight = v.ViewHeight;
    s.ViewStepX = v.ViewStepX;
    s.ViewStepY = v.ViewStepY;
}

}  // namespace

UndoController::UndoController(ShellContext& context, QObject* parent) : QObject(parent), context_(context)
{
    stack_.setUndoLimit(kStepLimit);
    if (context_.captions)
        captionBaseline_ = context_.captions->CaptionItems;
}

UndoController::~UndoController()
{
    // The steps call back into this controller; they go first.
    quiet_ = true;
    stack_.clear();
}

bool UndoController::mayApply(int index) const
{
    const PageIndex page = context_.navigation.current();
    if (page == PageIndex::Temple)
        return false;
    if (index < 0 || index >= stack_.count())
        return false;
    return page == PageIndex::Main || !dynamic_cast<const TemplateStep*>(stack_.command(index));
}

bool UndoController::prepareStep(int index, bool forUndo)
{
    auto* step = dynamic_cast<TemplateStep*>(const_cast<QUndoCommand*>(stack_.command(index)));
    if (!step || !step->light())
        return true;
    QString gone;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ready = step->prepare(forUndo, &gone);
    QApplication::restoreOverrideCursor();
    if (ready)
        return true;
    // The template that step brings back is not there as it was: the step
    // goes, with the ones beyond it that were made on that template.
    if (forUndo)
        rebuild(index + 1, stack_.count(), stack_.index() - (index + 1));
    else
        rebuild(0, index, index);
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                context_.texts.slot(TextSlot::TemplateNotBackMessage).arg(QDir::toNativeSeparators(gone)));
    ActivateWindowAfterDialog(context_.window);
    return false;
}

void UndoController::undo()
{
    if (!stack_.canUndo() || !mayApply(stack_.index() - 1))
        return;
    if (sceneBefore_ || maskRecorder_.active())
        return;
    if (!prepareStep(stack_.index() - 1, true))
        return;
    applying_ = true;
    stack_.undo();
    emit applied();
    applying_ = false;
}

void UndoController::redo()
{
    if (!stack_.canRedo() || !mayApply(stack_.index()))
        return;
    if (sceneBefore_ || maskRecorder_.active())
        return;
    if (!prepareStep(stack_.index(), false))
        return;
    applying_ = true;
    stack_.redo();
    emit applied();
    applying_ = false;
}

void UndoController::clear()
{
    quiet_ = true;
    stack_.clear();
    quiet_ = false;
    sessions_.clear();
    sceneBefore_.reset();
    maskRecorder_.cancel();
    ++mergeGeneration_;
    if (context_.captions)
        captionBaseline_ = context_.captions->CaptionItems;
}

void UndoController::templateChanged(int session, TemplateScene before, TemplateScene after)
{
    // The mask edits of the page are in the change: they go as steps of
    // their own, and the page's session with them.
    const auto it = sessions_.constFind(session);
    if (it != sessions_.constEnd()) {
        const int mark = std::min(it.value(), stack_.count());
        sessions_.erase(it);
        if (stack_.count() != mark || stack_.index() != mark)
            rebuild(0, mark, mark);
    }
    sceneBefore_.reset();
    maskRecorder_.cancel();
    if (context_.captions)
        captionBaseline_ = context_.captions->CaptionItems;
    push(new TemplateStep(*this, std::move(before), std::move(after)));
    ++mergeGeneration_;
}

void UndoController::push(UndoStep* step)
{
    quiet_ = true;
    stack_.push(step);
    quiet_ = false;
    enforceByteLimit();
}

qint64 UndoController::bytes() const
{
    qint64 total = 0;
    for (int i = 0; i < stack_.count(); ++i)
        total += static_cast<const UndoStep*>(stack_.command(i))->bytes();
    return total;
}

void UndoController::enforceByteLimit()
{
    int drop = 0;
    qint64 total = bytes();
    while (drop < stack_.count() && total > kByteLimit) {
        total -= static_cast<const UndoStep*>(stack_.command(drop))->bytes();
        ++drop;
    }
    if (drop > 0)
        rebuild(drop, stack_.count(), std::max(0, stack_.index() - drop));
}

void UndoController::rebuild(int first, int last, int index)
{
    std::vector<UndoStep*> kept;
    for (int i = first; i < last; ++i)
        kept.push_back(static_cast<const UndoStep*>(stack_.command(i))->clone());
    quiet_ = true;
    merging_ = false;
    stack_.clear();
    for (UndoStep* step : kept)
        stack_.push(step);
    stack_.setIndex(std::min(index, stack_.count()));
    merging_ = true;
    quiet_ = false;
    // What comes next starts steps of its own.
    ++mergeGeneration_;
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
        it.value() = std::max(0, it.value() - first);
}

void UndoController::beginPlacement()
{
    sceneBefore_ = TakePlacementScene(context_.state);
}

void UndoController::endPlacement(PlacementKind kind)
{
    if (!sceneBefore_)
        return;
    PlacementScene before = std::move(*sceneBefore_);
    sceneBefore_.reset();
    PlacementScene after = TakePlacementScene(context_.state);
    if (!CompareScenes(before, after).any())
        return;
    push(new PlacementStep(*this, std::move(before), std::move(after), kind == PlacementKind::KeyPress,
                           mergeGeneration_));
}

void UndoController::beginMaskEdit()
{
    maskRecorder_.begin(context_.state, context_.state.CurrentHole);
}

void UndoController::endMaskEdit()
{
    if (std::optional<MaskRectEdit> edit = maskRecorder_.finish(context_.state))
        push(new MaskStep(*this, std::move(*edit)));
}

void UndoController::captionsChanged(quint64 mergeKey)
{
    if (applying_ || !context_.captions)
        return;
    const CaptionItems now = context_.captions->CaptionItems;
    if (CaptionsLookAlike(captionBaseline_, now)) {
        captionBaseline_ = now;
        return;
    }
    push(new CaptionStep(*this, captionBaseline_, now, mergeKey, mergeGeneration_));
    captionBaseline_ = now;
}

void UndoController::markSession(int session)
{
    sessions_[session] = stack_.index();
    // Nothing done before the page opened merges with what is done on it.
    ++mergeGeneration_;
}

bool UndoController::stepsSince(int session) const
{
    const auto it = sessions_.constFind(session);
    return it != sessions_.constEnd() && stack_.index() > it.value();
}

void UndoController::cancelSession(int session)
{
    // The Cancel put the captions back as the page found them (a template
    // click may have cleared the steps and the session meanwhile).
    if (context_.captions)
        captionBaseline_ = context_.captions->CaptionItems;
    const auto it = sessions_.constFind(session);
    if (it == sessions_.constEnd())
        return;
    const int mark = std::min(it.value(), stack_.count());
    sessions_.erase(it);
    // The Cancel itself put the state back as the page found it: the steps
    // made since are forgotten, and the ones before count as done again (each
    // step keeps whole states, so one undone meanwhile only costs a key press).
    if (stack_.count() != mark || stack_.index() != mark)
        rebuild(0, mark, mark);
}

void UndoController::restoreScene(const PlacementScene& scene)
{
    if (quiet_)
        return;
    CompositionState& s = context_.state;
    const PlacementScene current = TakePlacementScene(s);
    if (context_.navigation.current() == PageIndex::Edit) {
        // The step comes back in the view it was taken in.
        RestorePlacementScene(s, scene);
    } else {
        // Off the Edit page every placement is stated in the whole-template
        // view, as leaving the Edit page zooms out; the page's own view stays.
        ViewPart view = takeView(s);
        // The Photo page has no zoom, only the hole its buttons act on (and
        // the order they were chosen in, which the zoom steps follow later).
        if (context_.navigation.current() == PageIndex::Photo) {
            view.CurrentHole = scene.CurrentHole;
            view.HoleOrder = scene.HoleOrder;
        }
        RestorePlacementScene(s, scene);
        if (s.ZoomFit > 1) {
            s.CanvasMode = 2;
            s.ZoomRedraw = false;
            ZoomOut(s);
            ZoomOut(s);
            s.ZoomRedraw = true;
        }
        putView(s, view);
    }
    const SceneDifference difference = CompareScenes(current, TakePlacementScene(s));
    int what = Composite;
    if (difference.view || difference.templateColours)
        what |= ViewLayers;
    if (difference.templateColours)
        what |= MaskView;
    redraw(what);
}

void UndoController::restoreMask(const MaskRectEdit& edit, bool after)
{
    if (quiet_)
        return;
    if (ApplyMaskRectEdit(context_.state, edit, after))
        redraw(MaskView | ViewLayers | Composite);
}

void UndoController::restoreCaptions(const CaptionItems& items)
{
    if (quiet_ || !context_.captions)
        return;
    context_.captions->CaptionItems = items;
    captionBaseline_ = items;
    redraw(Captions);
}

void UndoController::restoreTemplate(const TemplateScene& scene)
{
    // A scene without its pixels is applied only as prepareStep() filled it.
    if (quiet_ || !context_.workflow || scene.light)
        return;
    context_.workflow->restoreTemplateScene(scene);
    if (context_.captions)
        captionBaseline_ = context_.captions->CaptionItems;
}

void UndoController::redraw(int what)
{
    CompositionState& s = context_.state;
    WorkflowCanvases& canvases = context_.canvases;
    const PageIndex page = context_.navigation.current();
    switch (page) {
    case PageIndex::Mask:
        if (what & (MaskView | ViewLayers)) {
            // A fresh view: no brush outline or open lasso is drawn on it any more.
            RedrawMaskView(s);
            s.BrushOutlineX = -100;
            s.BrushOutlineY = -100;
            ResetLasso(s);
        }
        break;
    case PageIndex::Photo:
    case PageIndex::Edit:
        if (what & (Composite | ViewLayers)) {
            if (what & ViewLayers) {
                for (int hole = 1; hole <= kHoleCount; ++hole)
                    BuildViewMask(s, hole);
                s.BackgroundLayer = BuildBackgroundLayer(s, page == PageIndex::Edit);
            }
            RebuildLayers(s);
            RenderComposite(s);
        }
        break;
    case PageIndex::Main:
    case PageIndex::Text:
        // After the photo step the canvas shows its result with the captions.
        if (canvases.PhotoStepResult.isNull())
            break;
        if (what & (Composite | ViewLayers)) {
            if (what & ViewLayers) {
                for (int hole = 1; hole <= kHoleCount; ++hole)
                    BuildViewMask(s, hole);
            }
            RebuildLayers(s);
            RenderComposite(s);
            canvases.PhotoStepResult = Bitmap(context_.canvas.picture().image().copy());
        }
        if (context_.captions)
            RenderCaptions(s, *context_.captions, canvases.PhotoStepResult, canvases.CaptionLayer);
        if (page == PageIndex::Main) {
            // The hub lays the caption layer over the composite itself, as
            // when it is shown: the composite goes back first.
            {
                QPainter p(&context_.canvas.picture().image());
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(0, 0, canvases.PhotoStepResult.image());
            }
            if (PageBase* hub = context_.navigation.page(PageIndex::Main))
                hub->onShown();
        }
        break;
    case PageIndex::Temple:
        break;
    }
    context_.canvas.refresh();
}

}  // namespace pj
