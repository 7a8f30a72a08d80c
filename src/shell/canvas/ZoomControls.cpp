/*
 * Wires the zoom buttons and the mask/template switch below the canvas, and shows or hides them as
 * the page changes. The switch is a pair of buttons made here at the same place in Panel12. The
 * one to the mask starts out shown and the one to the template starts out hidden. Clicks go to the
 * workflow, which must be set in the context before either switch button is clicked. The zoom
 * actions change the composition state and repaint the canvas only when the zoom changed.
 */
#include "shell/canvas/ZoomControls.h"

#include "editing/Zoom.h"
#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "shell/flow/Workflow.h"

#include <QApplication>

namespace pj {

ZoomControls::ZoomControls(ShellContext& context, QObject* parent) : QObject(parent), context_(context)
{
    // A button missing from the registry is left unwired, so no click reaches zoomIn.
    if (TMyImage* in = context.controls.button(QStringLiteral("MyImage32")))
        connect(in, &TMyImage::clicked, this, &ZoomControls::zoomIn);
    if (TMyImage* out = context.controls.button(QStringLiteral("MyImage33")))
        connect(out, &TMyImage::clicked, this, &ZoomControls::zoomOut);

    // Without Panel12 no switch buttons are made, and toMask_ and toEdit_ stay null.
    if (QWidget* panel = context.controls.widget(QStringLiteral("Panel12"))) {
        // Both at the same place: the one to the template under the one to the mask.
        toEdit_ = new TMyImage(panel);
        toEdit_->SetNormalPicture(skinPicture(QStringLiteral("BTN_TOPHOTO")));
        toEdit_->SetHint(QStringLiteral("Switch mask/template"));
        toEdit_->hide();
        // Registered by name so language texts and shortcuts can reach the new buttons.
        context.controls.add(QStringLiteral("MyImage89"), toEdit_);
        toMask_ = new TMyImage(panel);
        toMask_->SetNormalPicture(skinPicture(QStringLiteral("BTN_TOMASK")));
        toMask_->SetHint(QStringLiteral("Switch mask/template"));
        context.controls.add(QStringLiteral("MyImage90"), toMask_);
        connect(toMask_, &TMyImage::clicked, this, [this] { context_.workflow->switchToMask(); });
        connect(toEdit_, &TMyImage::clicked, this, [this] { context_.workflow->returnToEdit(); });
    }

    // The template edit button goes straight to the workflow.
    if (TMyImage* edit = context.controls.button(QStringLiteral("MyImage7")))
        connect(edit, &TMyImage::clicked, this, [this] { context_.workflow->templateEdit(); });

    connect(&context.navigation, &Navigation::pageChanged, this, &ZoomControls::pageChanged);
}

void ZoomControls::setZoomButtonsVisible(bool visible)
{
    for (const char* name : {"MyImage32", "MyImage33"}) {
        if (QWidget* w = context_.controls.widget(QString::fromLatin1(name)))
            w->setVisible(visible);
    }
}

void ZoomControls::pageChanged(PageIndex page)
{
    QWidget* panel = context_.controls.widget(QStringLiteral("Panel12"));
    if (page == PageIndex::Edit) {
        if (panel)
            panel->show();
        setZoomButtonsVisible(true);
    } else if (page == PageIndex::Mask) {
        // The switch panel shows in mask editing only when it was entered from the Edit page,
        // while the zoom buttons show either way.
        if (panel)
            panel->setVisible(context_.state.MaskEditFromEditPage);
        setZoomButtonsVisible(true);
    } else {
        if (panel)
            panel->hide();
        setZoomButtonsVisible(false);
    }
}

void ZoomControls::zoomIn()
{
    // The redraw flag is set before the zoom call, whether or not the zoom then changes.
    context_.state.ZoomRedraw = true;
    // The wait cursor covers only the zoom computation itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool changed = ZoomIn(context_.state);
    QApplication::restoreOverrideCursor();
    // A zoom that changes nothing causes no repaint.
    if (changed)
        context_.canvas.refresh();
}

void ZoomControls::zoomOut()
{
    context_.state.ZoomRedraw = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool changed = ZoomOut(context_.state);
    QApplication::restoreOverrideCursor();
    if (changed)
        context_.canvas.refresh();
}

}  // namespace pj
