/*
 * Moves the whole top-level window while the left button drags this strip. The press stores the
 * grip point, and each move shifts the window by how far the pointer has drifted from it.
 */
#include "shell/app/DragStrip.h"

#include <QMouseEvent>

namespace pj {

DragStrip::DragStrip(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void DragStrip::mousePressEvent(QMouseEvent* event)
{
    grip_ = event->position().toPoint();
}

void DragStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    QWidget* w = window();
    // The window moves with the pointer, so after each move the pointer's local position comes
    // back near the grip, and the grip needs no update.
    QPoint pos = w->pos();
    if (at.x() != grip_.x())
        pos.rx() += at.x() - grip_.x();
    if (at.y() != grip_.y())
        pos.ry() += at.y() - grip_.y();
    w->move(pos);
}

}  // namespace pj
