#pragma once
// The order of the workflow steps: what each step button, OK and Cancel
// shows, hides, resets and keeps, and the warnings that stop a step.

#include "imaging/Imaging.h"

#include <QObject>

namespace pj {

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

    ShellContext& context_;
    MainPage& main_;
    TemplePage& temple_;
    PhotoPage& photo_;
};

}  // namespace pj
