#pragma once
// The transparent strip along the top that moves the window: the pointer
// position at the press is the grip, kept for the whole drag.

#include <QPoint>
#include <QWidget>

namespace pj {

class DragStrip : public QWidget {
    Q_OBJECT
public:
    explicit DragStrip(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint grip_;
};

}  // namespace pj
