#include "shell/controls/TMybar.h"

#include <QMouseEvent>

namespace pj {

namespace {

// Pointer x as the knob reads it: an unsigned 16-bit number, so a pointer
// left of the knob is far to the right and no step is accepted.
int knobX(const QMouseEvent* event)
{
    return static_cast<quint16>(event->position().toPoint().x());
}

}  // namespace

TMybar::TMybar(QWidget* parent) : TMyImage(parent), origin_(x()) {}

bool TMybar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        if (!isEnabled())
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_) {
            const int dx = knobX(mouse) - gripX_;
            if (dx != 0) {
                const int left = x() + dx;
                if (left < origin_ + maxPositions_ && left > kLeftLimit) {
                    // The grip stays: the knob follows the pointer, which
                    // keeps its place on the knob.
                    move(left, y());
                    offset_ = left - origin_;
                }
            }
        }
        return standardHandling(event);
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isEnabled())
            break;
        dragging_ = true;
        gripX_ = knobX(mouse);
        return standardHandling(event);
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isEnabled())
            break;
        dragging_ = false;
        return standardHandling(event);
    }
    default:
        break;
    }
    return TMyImage::event(event);
}

}  // namespace pj
