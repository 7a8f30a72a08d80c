#include "shell/canvas/CanvasView.h"

#include <QMouseEvent>
#include <QPainter>

namespace pj {

CanvasView::CanvasView(int width, int height, QWidget* parent)
    : QWidget(parent), picture_(imaging::Bitmap::createArgb(width, height))
{
    picture_.fill(0xFF000000u);
    setFixedSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (devicePixelRatioF() == 1.0) {
        p.drawImage(event->rect(), picture_.image(), event->rect());
        return;
    }
    // Every placement rule is stated in canvas pixels, so the canvas keeps
    // them and is scaled as a whole (the painter clips to the update).
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), picture_.image());
}

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    emit pointerPressed(event->position().toPoint(), event->button(), event->modifiers());
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    emit pointerMoved(event->position().toPoint(), event->buttons(), event->modifiers());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    emit pointerReleased(event->position().toPoint(), event->button(), event->modifiers());
}

void CanvasView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

}  // namespace pj
