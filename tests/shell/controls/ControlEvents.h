/*
 * Builds Qt enter, leave and mouse events and delivers them with QApplication::sendEvent, so the
 * widget's handlers have run before each helper returns. The press, release, move and double-click
 * helpers all go through sendMouse and differ only in the button and buttons values they pass.
 * SignalLog connects to each TMyImage signal and appends one text line per emission, so the list
 * keeps the order in which the signals fired.
 */
#pragma once
// Synthetic pointer events for the skinned controls, and a log of the signals
// a control raised, so tests can state exactly what happened and in what order.

#include "shell/controls/TMyImage.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QString>
#include <QStringList>

#include <string>

namespace pj::test {

inline void sendEnter(QWidget* w, QPoint at = QPoint(1, 1))
{
    // The widget-local point serves as both the local and the window position; only the global
    // position is mapped.
    QEnterEvent event(at, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

inline void sendLeave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::NoButton)
{
    // The global position is derived from the same local point, so handlers that read either one
    // see the same spot.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // During a press the held-buttons set contains the pressed button.
    sendMouse(w, QEvent::MouseButtonPress, at, button, button);
}

inline void release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release no button is held, so the set is empty.
    sendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

inline void moveTo(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move names no single button; buttons defaults to left, which makes it a drag, so pass
    // Qt::NoButton for a hover move.
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

inline void doubleClick(QWidget* w, QPoint at)
{
    sendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
}

inline QString point(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

inline QString buttonName(Qt::MouseButton b)
{
    // Any button other than left or right is logged as "other".
    return b == Qt::LeftButton ? QStringLiteral("left") : b == Qt::RightButton ? QStringLiteral("right")
                                                                               : QStringLiteral("other");
}

// Every signal of a control as one line, e.g. "down left (5,5)".
class SignalLog {
public:
    // The connections have no context object, so they stay when the log is destroyed; the log must
    // outlive every emission from the control.
    explicit SignalLog(TMyImage* control)
    {
        QObject::connect(control, &TMyImage::clicked, [this] { lines << QStringLiteral("click"); });
        QObject::connect(control, &TMyImage::doubleClicked, [this] { lines << QStringLiteral("dblclick"); });
        // Modifiers are ignored; only the button and the position go into the line.
        QObject::connect(control, &TMyImage::mouseDown, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
            lines << QStringLiteral("down ") + buttonName(b) + QLatin1Char(' ') + point(p);
        });
        QObject::connect(control, &TMyImage::mouseUp, [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p) {
            lines << QStringLiteral("up ") + buttonName(b) + QLatin1Char(' ') + point(p);
        });
        // A move line keeps the position but not the held buttons.
        QObject::connect(control, &TMyImage::mouseMove, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPoint p) {
            lines << QStringLiteral("move ") + point(p);
        });
        QObject::connect(control, &TMyImage::mouseEnter, [this] { lines << QStringLiteral("enter"); });
        QObject::connect(control, &TMyImage::mouseLeave, [this] { lines << QStringLiteral("leave"); });
    }

    // For example "enter | down left (5,5) | up left (5,5) | click".
    std::string text() const { return lines.join(QStringLiteral(" | ")).toStdString(); }

    QStringList lines;
};

}  // namespace pj::test
