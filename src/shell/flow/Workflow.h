#pragma once
// The order of the workflow steps: what each step button, OK and Cancel
// shows, hides, resets and keeps, and the warnings that stop a step.

#include "caption/CaptionItem.h"
#include "caption/CaptionRender.h"
#include "imaging/Imaging.h"
#include "shell/flow/TemplateStepBackup.h"
#include "shell/undo/UndoSteps.h"

#include <QObject>

#include <QPointF>

#include <array>
#include <optional>

namespace pj {

class EditPage;
class MainPage;
class MaskPage;
class ZoomControls;
class PhotoPage;
class TemplePage;
struct ShellContext;
enum class TextSlot : int;

class Workflow : public QObject {
    Q_OBJECT
public:
    Workflow(ShellContext& context, MainPage& main, TemplePage& temple, PhotoPage& photo, QObject* parent = nullptr);

    void stepTemplate();
    void templateOk();
    void templateCancel();
    // A thumbnail click has loaded another template: the captions take
    // their places on it (their places on the picture the step began with,
    // carried over). Nothing is lost: Cancel brings the step's template
    // back, and OK is one undo step.
    void templateLoaded();
    // Undo or redo of a template change, on the hub: the template, its
    // holes, every placement, the captions and the canvas as they were.
    void restoreTemplateScene(const TemplateScene& scene);

    void stepPhotos();
    void photoOk();
    void photoCancel();

    // Mask editing: the template page's "Edit", the Mask page's OK and
    // Cancel, and the mask/template switch in both directions.
    void setMaskEditing(MaskPage* mask, ZoomControls* zoom);
    void templateEdit();
    void maskOk();
    void maskCancel();
    void switchToMask();
    void returnToEdit();
    // Hooks for the Edit page: its OK's two zoom steps out (before it keeps
    // the composite), what leaving it resets, and its hole selectors.
    void editOkZoomOut();
    void editPageLeft();
    void editPageHoleSelected(int hole);
    // Step 3 needs the Edit page, which is built after the workflow's
    // other pages.
    void attachEditPage(EditPage& edit) { edit_ = &edit; }
    void stepAdjust();
    void editOk();
    void editCancel();
    void stepText();
    void textOk();
    void textCancel();

    // Asks for a file and writes the full-size picture; a save that fails
    // says so.
    void saveAs();

private:
    // The warning box that stops a step, then the window active again.
    void warn(TextSlot message);
    void copyCanvasTo(imaging::Bitmap& target);
    void putBackCanvas(imaging::Bitmap& saved);
    void setControlShown(const char* name, bool shown);
    // Whether the template step loaded another picture than it found.
    bool templateChanged() const;
    // After the holes changed (another template, edited masks): the photos
    // go into the new holes (fitted afresh when the template changed, where
    // they were otherwise; dropped where their hole is gone), the composite
    // and the caption layer are made again, and steps 3, 4 and the outputs
    // stay open only while hole 1 holds a photo. The canvas, the composition
    // and every output then show the same picture.
    void fitCompositionToHoles(bool refit);

    ShellContext& context_;
    MainPage& main_;
    TemplePage& temple_;
    PhotoPage& photo_;
    // The template as it was when step 1 opened, for the template Cancel,
    // and where the captions were: a thumbnail click moves them to the new
    // template's default place.
    std::optional<TemplateStepBackup> templateBackup_;
    std::array<QPointF, kCaptionCount + 1> captionPlacesBeforeTemplate_{};
    CaptionFrame captionFrameBeforeTemplate_;
    // The composition as the template step found it: what undoing the
    // change brings back.
    std::optional<TemplateScene> sceneBeforeTemplate_;
    TemplateScene takeTemplateScene() const;
    // Template OK or Mask OK ended a template step: one undo step, when the
    // step changed the holes of a composition that had a template before.
    void recordTemplateChange(int session, bool holesEdited);
    // Every hole's placement, photos included, as step 2 found it: the
    // placement backup alone keeps neither the photos nor whether a hole
    // had one, so a photo chosen before the Cancel would stay in its hole.
    PerHole<PhotoPlacement> photoStepPlacements_{};
    MaskPage* mask_ = nullptr;
    ZoomControls* zoom_ = nullptr;
    EditPage* edit_ = nullptr;
};

}  // namespace pj
