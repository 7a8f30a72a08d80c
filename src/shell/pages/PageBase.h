#pragma once
// One page of the page stack: its skin background and its controls, placed
// at their designed positions.

#include "shell/pages/PageIndex.h"

#include "resources/SkinResources.h"

#include <QImage>
#include <QWidget>

namespace pj {

class TMyImage;
struct ShellContext;

class PageBase : public QWidget {
    Q_OBJECT
public:
    PageBase(ShellContext& context, PageIndex index, QWidget* parent = nullptr);

    PageIndex index() const { return index_; }
    void setBackground(const QImage& picture);
    const QImage& background() const { return background_; }

    // Called by navigation when the page becomes or stops being the shown one.
    virtual void onShown() {}
    virtual void onHidden() {}

    // Pointer input on the canvas while this page is shown, in canvas pixels.
    // The canvas pointer dispatcher calls these for the pages that handle the
    // pointer themselves (the Text page's captions, the Mask page's tools).
    virtual void canvasPressed(QPoint /*position*/, Qt::MouseButton /*button*/) {}
    virtual void canvasMoved(QPoint /*position*/, Qt::MouseButtons /*buttons*/) {}
    virtual void canvasReleased(QPoint /*position*/, Qt::MouseButton /*button*/) {}

protected:
    // A skinned button with its designed name, picture, place and hint,
    // registered so that language texts and keys can reach it.
    TMyImage* makeButton(const QString& name, const QString& picture, QPoint place, const QString& hint,
                         QWidget* parent = nullptr);
    // A text button on the "BUTTON" face with a caption drawn by the program.
    TMyImage* makeTextButton(const QString& name, const QString& caption, QPoint place, QPoint textAt,
                             const QString& hint = QString(), QWidget* parent = nullptr);
    // The OK and Cancel buttons every page but Main has.
    void makeOkCancel(const QString& okName, const QString& cancelName);

    void paintEvent(QPaintEvent* event) override;

    ShellContext& context_;
    TMyImage* okButton_ = nullptr;
    TMyImage* cancelButton_ = nullptr;

private:
    PageIndex index_;
    QImage background_;
    DevicePicture deviceBackground_;
};

}  // namespace pj
