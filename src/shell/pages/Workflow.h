#pragma once
// The order of the workflow steps: what each step button, OK and Cancel
// shows, hides, resets and keeps, and the warnings that stop a step.

#include "imaging/Imaging.h"

#include <QObject>

namespace pj {

class EditPage;
class MainPage;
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

    void stepPhotos();
    void photoOk();
    void photoCancel();

    // Step 3 needs the Edit page, which is built after the workflow's
    // other pages.
    void attachEditPage(EditPage& edit) { edit_ = &edit; }
    void stepAdjust();
    void editOk();
    void editCancel();

private:
    // The warning box that stops a step, then the window active again.
    void warn(TextSlot message);
    void copyCanvasTo(imaging::Bitmap& target);
    void putBackCanvas(imaging::Bitmap& saved);
    void setControlShown(const char* name, bool shown);
    // Edit OK's zoom-out to the whole view before the composite is kept;
    // comes with the canvas zoom.
    void zoomOutForEditOk() {}
    // Stops the webcam's preview ticks when the Edit page is left; comes
    // with the webcam.
    void stopWebcamPreview() {}

    ShellContext& context_;
    MainPage& main_;
    TemplePage& temple_;
    PhotoPage& photo_;
    EditPage* edit_ = nullptr;
};

}  // namespace pj
