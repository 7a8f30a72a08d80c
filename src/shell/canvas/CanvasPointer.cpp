/*
 * Routes pointer input on the canvas according to the page shown. The constructor connects the
 * canvas signals to press, move, release and leave. On the Photo and Edit pages a press grabs the
 * photo, moves drag it and the release drops it, with the whole drag kept as one undo step. On the
 * Text page a press grabs the photo and the page's own handlers are also called; on the Mask page
 * only the page's handlers are called. closedHand_ records whether the closed-hand override cursor
 * is set, so that each set is matched by exactly one restore.
 */
#include "shell/canvas/CanvasPointer.h"

#include "composition/Geometry.h"
#include "composition/Pointer.h"
#include "editing/MaskTools.h"
#include "shell/canvas/CanvasView.h"
#include "shell/canvas/Cursors.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PageBase.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoController.h"

#include <QApplication>

namespace pj {

namespace {

bool dragsPhoto(PageIndex page)
{
    return page == PageIndex::Photo || page == PageIndex::Edit;
}

bool handsOn(PageIndex page)
{
    return page == PageIndex::Text || page == PageIndex::Mask;
}

}  // namespace

CanvasPointer::CanvasPointer(ShellContext& context, QObject* parent) : QObject(parent), context_(context)
{
    CanvasView& canvas = context.canvas;
    connect(&canvas, &CanvasView::pointerPressed, this,
            [this](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers) { press(p, b); });
    connect(&canvas, &CanvasView::pointerMoved, this,
            [this](QPoint p, Qt::MouseButtons b, Qt::KeyboardModifiers) { move(p, b); });
    connect(&canvas, &CanvasView::pointerReleased, this,
            [this](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers) { release(p, b); });
    connect(&canvas, &CanvasView::pointerLeft, this, &CanvasPointer::leave);
}

void CanvasPointer::press(QPoint position, Qt::MouseButton button)
{
    const PageIndex page = context_.navigation.current();
    if (page == PageIndex::Main)
        return;
    // The Text page takes the grab and the closed hand too, but not the undo step; it also gets
    // its own handler below.
    if (dragsPhoto(page) || page == PageIndex::Text) {
        // The closed hand shows at once, over the canvas's own cursor.
        if (!closedHand_) {
            QApplication::setOverrideCursor(skinCursor(QStringLiteral("Cur_handclose")));
            closedHand_ = true;
        }
        // The grab runs for any button; only the left button opens an undo step.
        PhotoGrab(context_.state, position.x(), position.y());
        // A drag is one step from press to release.
        if (dragsPhoto(page) && button == Qt::LeftButton && context_.undo)
            context_.undo->beginPlacement();
    }
    if (handsOn(page))
        context_.navigation.page(page)->canvasPressed(position, button);
}

void CanvasPointer::move(QPoint position, Qt::MouseButtons buttons)
{
    const PageIndex page = context_.navigation.current();
    if (dragsPhoto(page)) {
        // Only a drag with the left button held moves the photo, and the canvas repaints only when
        // the drag step reports a change.
        if (buttons.testFlag(Qt::LeftButton) && PhotoDragStep(context_.state, position.x(), position.y()))
            context_.canvas.refresh();
        return;
    }
    if (handsOn(page))
        context_.navigation.page(page)->canvasMoved(position, buttons);
}

void CanvasPointer::release(QPoint position, Qt::MouseButton button)
{
    const PageIndex page = context_.navigation.current();
    // The page handler runs before the undo step is closed and the cursor is reset.
    if (handsOn(page))
        context_.navigation.page(page)->canvasReleased(position, button);
    // Closes the step opened by a left-button press on these pages.
    if (dragsPhoto(page) && button == Qt::LeftButton && context_.undo)
        context_.undo->endPlacement();
    if (dragsPhoto(page) || page == PageIndex::Text) {
        if (closedHand_) {
            QApplication::restoreOverrideCursor();
            closedHand_ = false;
        }
        // Once the override is gone, the canvas's own cursor shows, so the open hand is set there.
        context_.canvas.setCursor(skinCursor(QStringLiteral("Cur_handopen")));
        // Lets pending non-input events such as the repaint run now, while clicks and keys wait.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void CanvasPointer::leave()
{
    const CompositionState& s = context_.state;
    // When both coordinates are already -100, the function returns without parking the outline or
    // repainting.
    if (s.BrushOutlineX == -100 && s.BrushOutlineY == -100)
        return;
    ParkBrushOutline(context_.state);
    context_.canvas.refresh();
}

}  // namespace pj
