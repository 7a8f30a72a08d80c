#pragma once
// What the pointer does on the canvas, by the page shown: nothing on the Main
// page, the photo drag with the hand cursors on the Photo and Edit pages, and
// the shown page's own handlers on the Text and Mask pages.

#include <QObject>
#include <QPoint>

namespace pj {

struct ShellContext;

class CanvasPointer : public QObject {
    Q_OBJECT
public:
    // Connects itself to the canvas control of the context.
    explicit CanvasPointer(ShellContext& context, QObject* parent = nullptr);

    void press(QPoint position, Qt::MouseButton button);
    void move(QPoint position, Qt::MouseButtons buttons);
    void release(QPoint position, Qt::MouseButton button);
    // The pointer left the canvas: the brush outline is erased and parked.
    void leave();

private:
    ShellContext& context_;
    bool closedHand_ = false;
};

}  // namespace pj
