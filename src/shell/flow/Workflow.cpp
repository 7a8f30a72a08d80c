#include "shell/flow/Workflow.h"

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "library/HoleMaskLoader.h"
#include "library/TemplateAuthoring.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"
#include "placement/PlacementPolicy.h"
#include "settings/DialogFolders.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/files/CompositionFileController.h"
#include "shell/common/ControlRegistry.h"
#include "shell/canvas/Cursors.h"
#include "shell/pages/EditPage.h"
#include "shell/flow/FaceFitController.h"
#include "shell/pages/MainPage.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/pages/WebcamPanel.h"
#include "shell/pages/TextPage.h"
#include "shell/undo/UndoController.h"
#include "shell/pages/HoleSelectorRow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace pj {

namespace {

// Lets pending paints and timers run, as a step does at its fixed points.
// The user's clicks and keys stay queued until the step is over: run in the
// middle of it they would act on a half-made composition.
void runPendingWork()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

Workflow::Workflow(ShellContext& context, MainPage& main, TemplePage& temple, PhotoPage& photo, QObject* parent)
    : QObject(parent), context_(context), main_(main), temple_(temple), photo_(photo)
{
}

void Workflow::warn(TextSlot message)
{
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption), context_.texts.slot(message));
    ActivateWindowAfterDialog(context_.window);
}

void Workflow::copyCanvasTo(imaging::Bitmap& target)
{
    target = imaging::Bitmap(context_.canvas.picture().image().copy());
}

void Workflow::putBackCanvas(imaging::Bitmap& saved)
{
    if (!saved.isNull()) {
        QPainter p(&context_.canvas.picture().image());
        p.drawImage(0, 0, saved.image());
    }
    saved = imaging::Bitmap();
    context_.canvas.refresh();
}

void Workflow::stepTemplate()
{
    if (QWidget* label = context_.controls.widget(QStringLiteral("Label8")))
        label->hide();
    context_.state.ZoomFit = 1;
    context_.state.CanvasMode = 1;
    templateBackup_ = TakeTemplateStepBackup(context_.state);
    sceneBeforeTemplate_ = takeTemplateScene();
    captionFrameBeforeTemplate_ = CaptionFrameOf(context_.state);
    if (context_.captions) {
        for (int i = 1; i <= kCaptionCount; ++i) {
            const CaptionItem& item = context_.captions->CaptionItems[size_t(i)];
            captionPlacesBeforeTemplate_[size_t(i)] = QPointF(item.CaptionX, item.CaptionY);
        }
    }
    if (context_.undo)
        context_.undo->markSession(int(PageIndex::Temple));
    copyCanvasTo(context_.canvases.CanvasBeforeTemplateStep);
    context_.navigation.open(PageIndex::Temple);
    temple_.RefreshTemplateBrowser();
}

void Workflow::templateLoaded()
{
    if (!context_.captions)
        return;
    CaptionSet& captions = *context_.captions;
    const CompositionState& s = context_.state;
    if (!captionFrameBeforeTemplate_.valid()) {
        // The first template: the captions start at their default place.
        captions.ResetPositions(s.CanvasWidth(), s.CanvasHeight());
        return;
    }
    for (int i = 1; i <= kCaptionCount; ++i) {
        CaptionItem& item = captions.CaptionItems[size_t(i)];
        item.CaptionX = float(captionPlacesBeforeTemplate_[size_t(i)].x());
        item.CaptionY = float(captionPlacesBeforeTemplate_[size_t(i)].y());
    }
    CarryCaptions(captions, captionFrameBeforeTemplate_, CaptionFrameOf(s));
}

TemplateScene Workflow::takeTemplateScene() const
{
    TemplateScene scene;
    scene.holes = TakeTemplateStepBackup(context_.state);
    scene.placements = TakePlacementScene(context_.state);
    if (context_.captions)
        scene.captions = context_.captions->CaptionItems;
    scene.beneathCaptions = Bitmap(main_.beneathCaptions());
    scene.photoStepResult = context_.canvases.PhotoStepResult;
    scene.captionLayer = context_.canvases.CaptionLayer;
    scene.canvasBeforePhotoStep = context_.canvases.CanvasBeforePhotoStep;
    return scene;
}

void Workflow::recordTemplateChange(int session, bool holesEdited)
{
    std::optional<TemplateScene> before = std::move(sceneBeforeTemplate_);
    sceneBeforeTemplate_.reset();
    if (!context_.undo || !before || before->holes.TemplatePicture.isNull() || !(holesEdited || templateChanged()))
        return;
    context_.undo->templateChanged(session, std::move(*before), takeTemplateScene());
}

void Workflow::restoreTemplateScene(const TemplateScene& scene)
{
    CompositionState& s = context_.state;
    RestoreTemplateStepBackup(s, scene.holes);
    RestorePlacementScene(s, scene.placements);
    if (context_.captions)
        context_.captions->CaptionItems = scene.captions;
    // The layers the next steps draw with, made again for these holes; the
    // pictures shown are the ones kept, so the canvas is the one left then.
    fitCompositionToHoles(false);
    context_.canvases.PhotoStepResult = scene.photoStepResult;
    context_.canvases.CaptionLayer = scene.captionLayer;
    context_.canvases.CanvasBeforePhotoStep = scene.canvasBeforePhotoStep;
    if (!scene.beneathCaptions.isNull()) {
        QPainter p(&context_.canvas.picture().image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, scene.beneathCaptions.image());
    }
    main_.unlockPhotoStep();
    if (HasPhoto(s, 1))
        main_.unlockAdjustAndOutput();
    else
        main_.lockAdjustAndOutput();
    main_.onShown();
}

bool Workflow::templateChanged() const
{
    const CompositionState& s = context_.state;
    return templateBackup_
        && (templateBackup_->TemplatePath != s.TemplatePath
            || templateBackup_->TemplatePicture.size() != s.TemplatePicture.size()
            || templateBackup_->TemplateScale != s.TemplateScale);
}

void Workflow::fitCompositionToHoles(bool refit)
{
    CompositionState& s = context_.state;
    bool anyPhoto = false;
    for (int hole = 1; hole <= kHoleCount; ++hole)
        anyPhoto = anyPhoto || HasPhoto(s, hole);
    if (anyPhoto) {
        // The photo step's start: the whole template with its holes tinted
        // (no photo, no caption on it) is what empty holes show.
        s.ZoomFit = 1;
        ResetView(s);
        RenderTemplateView(s);
        RenderMaskOverlay(s);
        s.CanvasMode = 2;
        for (int hole = 1; hole <= kHoleCount; ++hole)
            s.HoleBounds[hole] = ComputeHoleBounds(s.HoleMask[hole]).box;
        PreparePhotoStepLayers(s);
        DropPhotosOutsideHoles(s);
        // A placement made for other holes means nothing here: each photo
        // is placed as if chosen again, by the fit rule in force.
        if (refit) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            RefitPhotos(s, RuleForSmartFit(FaceFitController::enabled(context_.settings)));
            QApplication::restoreOverrideCursor();
        }
        s.CurrentHole = s.HoleOrder[0];
        RebuildLayers(s);
        RenderComposite(s);
        context_.canvases.PhotoStepResult = Bitmap(context_.canvas.picture().image().copy());
    }
    if (context_.captions)
        RenderCaptionLayer(s, *context_.captions, context_.canvases.CaptionLayer);
    if (!HasPhoto(s, 1))
        main_.lockAdjustAndOutput();
    context_.canvas.refresh();
}

void Workflow::templateOk()
{
    CompositionState& s = context_.state;
    // A transparent frame has no container yet: LoadHoleMasks leaves the
    // holes its alpha gave, and they are kept as the Mask page's OK keeps
    // drawn ones, so that the template has them from now on.
    const bool frame = temple_.frameAreas() > 0 && !QFileInfo(MaskContainerPath(s.CurrentMaskBase)).isFile();
    LoadHoleMasks(s);
    if (!ComputeHoleBounds(s.HoleMask[1]).found) {
        warn(TextSlot::EmptyHoleMessage);
        return;
    }
    if (frame) {
        // Not saved (a read-only folder): the holes still serve this session.
        // The holes belong to the template loaded, whatever picture the
        // browser's marked slot shows after scrolling.
        (void)SaveTemplateMasks(s, context_.settings, s.TemplatePath);
        if (temple_.frameAreas() > kHoleCount) {
            showNote(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                     context_.texts.slot(TextSlot::FrameHolesMessage).arg(temple_.frameAreas()));
            ActivateWindowAfterDialog(context_.window);
        }
    }
    const bool changed = templateChanged();
    fitCompositionToHoles(changed);
    main_.unlockPhotoStep();
    context_.navigation.open(PageIndex::Main);
    copyCanvasTo(context_.canvases.CanvasBeforePhotoStep);
    recordTemplateChange(int(PageIndex::Temple), false);
    templateBackup_.reset();
}

void Workflow::templateCancel()
{
    // Besides the canvas, the template the browser loaded goes too: the
    // steps already unlocked work on the template of before.
    sceneBeforeTemplate_.reset();
    if (templateBackup_) {
        RestoreTemplateStepBackup(context_.state, *templateBackup_);
        templateBackup_.reset();
        if (context_.captions) {
            for (int i = 1; i <= kCaptionCount; ++i) {
                CaptionItem& item = context_.captions->CaptionItems[size_t(i)];
                item.CaptionX = float(captionPlacesBeforeTemplate_[size_t(i)].x());
                item.CaptionY = float(captionPlacesBeforeTemplate_[size_t(i)].y());
            }
        }
    }
    putBackCanvas(context_.canvases.CanvasBeforeTemplateStep);
    context_.navigation.open(PageIndex::Main);
    if (context_.undo)
        context_.undo->cancelSession(int(PageIndex::Temple));
}

void Workflow::stepPhotos()
{
    CompositionState& s = context_.state;
    s.ZoomFit = 1;
    TakePlacementBackup(s);
    photoStepPlacements_ = s.Placement;
    if (context_.undo)
        context_.undo->markSession(int(PageIndex::Photo));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runPendingWork();
    s.CanvasMode = 2;
    for (int hole = 1; hole <= kHoleCount; ++hole)
        s.HoleBounds[hole] = ComputeHoleBounds(s.HoleMask[hole]).box;
    ResetView(s);
    PreparePhotoStepLayers(s);
    s.CurrentHole = 1;
    photo_.prepareForPhotoStep();
    copyCanvasTo(context_.canvases.CanvasBeforePhotoStep);
    QApplication::restoreOverrideCursor();
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handopen")));
    runPendingWork();
    context_.navigation.open(PageIndex::Photo);
    photo_.RefreshPhotoBrowser();
}

void Workflow::photoOk()
{
    // A face search still running ends here, so that the picture kept for
    // the next steps shows its fit (and a photo waiting for it is in).
    if (context_.faceFit)
        context_.faceFit->settle();
    if (context_.state.Placement[1].FitWidth == 0) {
        warn(TextSlot::NoPhotoMessage);
        return;
    }
    main_.unlockAdjustAndOutput();
    context_.canvas.unsetCursor();
    runPendingWork();
    copyCanvasTo(context_.canvases.PhotoStepResult);
    context_.navigation.open(PageIndex::Main);
}

void Workflow::photoCancel()
{
    CompositionState& s = context_.state;
    if (context_.faceFit)
        context_.faceFit->dropWaitingPhotos();
    RestorePlacementBackup(s);
    s.Placement = photoStepPlacements_;
    photoStepPlacements_ = {};
    // The layers were cut with the photos just cancelled.
    RebuildLayers(s);
    putBackCanvas(context_.canvases.CanvasBeforePhotoStep);
    context_.canvas.unsetCursor();
    runPendingWork();
    context_.navigation.open(PageIndex::Main);
    if (context_.undo)
        context_.undo->cancelSession(int(PageIndex::Photo));
}

void Workflow::setControlShown(const char* name, bool shown)
{
    if (QWidget* w = context_.controls.widget(QString::fromLatin1(name)))
        w->setVisible(shown);
}

void Workflow::stepAdjust()
{
    CompositionState& s = context_.state;
    s.CanvasMode = 2;
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handopen")));
    runPendingWork();
    setControlShown("MyImage32", true);
    setControlShown("MyImage33", true);
    if (edit_)
        edit_->prepareForAdjustStep();
    if (context_.webcam)
        context_.webcam->show();
    context_.navigation.open(PageIndex::Edit);
    RenderComposite(s);
    context_.canvas.refresh();
}

void Workflow::editOk()
{
    editOkZoomOut();
    editCancel();
}

void Workflow::editCancel()
{
    // The adjustments made on the page stay: Cancel only leaves it. Left
    // zoomed in, the hub would show the magnified picture and step 2 would
    // take it for the template around the holes, so it zooms out as OK does.
    if (context_.state.ZoomFit > 1)
        editOkZoomOut();
    // The kept changes are the composite the captions go over from now on;
    // keeping the older one would show a picture on the Text and Main pages
    // that the save, print and e-mail no longer write.
    copyCanvasTo(context_.canvases.PhotoStepResult);
    setControlShown("MyImage32", false);
    setControlShown("MyImage33", false);
    if (context_.webcam)
        context_.webcam->hide();
    context_.canvas.unsetCursor();
    runPendingWork();
    editPageLeft();
    context_.navigation.open(PageIndex::Main);
}

void Workflow::stepText()
{
    auto* text = qobject_cast<TextPage*>(context_.navigation.page(PageIndex::Text));
    if (!text || !context_.captions)
        return;
    context_.captions->TakeBackup();
    if (context_.undo)
        context_.undo->markSession(int(PageIndex::Text));
    context_.state.CanvasMode = 3;
    text->FillFontList();
    context_.captions->CurrentCaption = 1;
    text->selectors().markCurrent(1);
    context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handopen")));
    runPendingWork();
    text->SelectCaption(1);
    context_.navigation.open(PageIndex::Text);
}

namespace {
// The Text page leaves the captions drawn on the canvas and the hub lays
// CaptionLayer over whatever it finds, so it is given the composite without
// them.
void ShowCompositeWithoutCaptions(CanvasView& canvas, const Bitmap& photoStepResult)
{
    if (photoStepResult.isNull())
        return;
    QPainter p(&canvas.picture().image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, photoStepResult.image());
}
}  // namespace

void Workflow::textOk()
{
    ShowCompositeWithoutCaptions(context_.canvas, context_.canvases.PhotoStepResult);
    context_.navigation.open(PageIndex::Main);
    context_.canvas.unsetCursor();
    runPendingWork();
}

void Workflow::textCancel()
{
    if (context_.captions) {
        CaptionSet& captions = *context_.captions;
        captions.RestoreBackup();
        // The B and I states follow the restored style, and the canvas stops
        // showing the captions just cancelled.
        for (int i = 1; i <= kCaptionCount; ++i) {
            CaptionItem& item = captions.CaptionItems[size_t(i)];
            item.Bold = item.FontStyle == 1 || item.FontStyle == 3;
            item.Italic = item.FontStyle == 2 || item.FontStyle == 3;
        }
        RenderCaptions(context_.state, captions, context_.canvases.PhotoStepResult, context_.canvases.CaptionLayer);
        ShowCompositeWithoutCaptions(context_.canvas, context_.canvases.PhotoStepResult);
    }
    if (context_.undo)
        context_.undo->cancelSession(int(PageIndex::Text));
    context_.navigation.open(PageIndex::Main);
    context_.canvas.unsetCursor();
    runPendingWork();
}

void Workflow::saveAs()
{
    if (!context_.saveDialog || !context_.captions)
        return;
    const QString chosen = context_.saveDialog->run();
    ActivateWindowAfterDialog(context_.window);
    if (chosen.isEmpty())
        return;
    // The next dialog starts here. Not worth a message when config.ini
    // cannot keep it: the dialog would only start elsewhere.
    RememberDialogFolder(context_.settings, keys::kSavePictureFolder, chosen);
    // The written name's extension and the content agree: the dialog's OK
    // has settled both already, and a name from elsewhere is settled here.
    const SaveTarget target = ResolveSaveTarget(chosen, context_.saveDialog->typeIndex());
    if (target.typeIndex != context_.saveDialog->typeIndex())
        context_.saveDialog->setTypeIndex(target.typeIndex);
    const QString& fileName = target.fileName;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runPendingWork();
    const SaveResult result = SaveComposition(context_.state, *context_.captions, fileName, target.typeIndex,
                                              context_.saveDialog->quality());
    QApplication::restoreOverrideCursor();
    // Only the picture was written: the composition (a .pjc the user may
    // have opened) is as unsaved as before.
    if (result.status == imaging::Status::DiskFull) {
        showError(context_.window, context_.texts.slot(TextSlot::DiskFullMessage) + QStringLiteral("\n\n")
                                       + QDir::toNativeSeparators(fileName));
        ActivateWindowAfterDialog(context_.window);
    } else if (!result.ok()) {
        showError(context_.window, context_.texts.slot(TextSlot::SaveFailedMessage)
                                       .arg(QDir::toNativeSeparators(fileName), imaging::statusText(result.status)));
        ActivateWindowAfterDialog(context_.window);
    }
}

}  // namespace pj
