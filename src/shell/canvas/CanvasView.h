#pragma once
// The canvas control: shows the canvas picture the engine draws into, and
// passes pointer input on in canvas pixels.

#include "imaging/Imaging.h"

#include <QWidget>

namespace pj {

class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(int width, int height, QWidget* parent = nullptr);

    // The picture the engine draws into; its size is the canvas size.
    imaging::Bitmap& picture() { return picture_; }
    const imaging::Bitmap& picture() const { return picture_; }
    // Refreshes the control after the engine drew into the picture.
    void refresh() { update(); }

signals:
    void pointerPressed(QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerMoved(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void pointerReleased(QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    imaging::Bitmap picture_;
};

}  // namespace pj
