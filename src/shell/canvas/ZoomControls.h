#pragma once
// The chrome below the canvas that belongs to mask editing and the Edit
// page: the "Zoom +" and "Zoom -" buttons and the mask/template switch, and
// when each shows as pages change.

#include "shell/pages/PageIndex.h"

#include <QObject>

namespace pj {

struct ShellContext;
class TMyImage;

class ZoomControls : public QObject {
    Q_OBJECT
public:
    // Wires the window's zoom buttons (MyImage32, MyImage33) and fills the
    // switch panel (Panel12) with its two buttons.
    explicit ZoomControls(ShellContext& context, QObject* parent = nullptr);

    void zoomIn();
    void zoomOut();
    void setZoomButtonsVisible(bool visible);

    TMyImage* toMask() const { return toMask_; }    // MyImage90
    TMyImage* toEdit() const { return toEdit_; }    // MyImage89

private:
    void pageChanged(PageIndex page);

    ShellContext& context_;
    TMyImage* toMask_ = nullptr;
    TMyImage* toEdit_ = nullptr;
};

}  // namespace pj
