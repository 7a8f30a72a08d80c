/*
 * Provides the base every page builds on: it keeps the shell context and page index, paints an
 * optional skin background for the current device pixel ratio, and builds skinned buttons
 * registered by name in the control registry. makeOkCancel fills okButton_ and cancelButton_,
 * which derived pages connect after calling it.
 */
#include "shell/pages/PageBase.h"

#include "resources/SkinResources.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"

#include <QPainter>

namespace pj {

PageBase::PageBase(ShellContext& context, PageIndex index, QWidget* parent)
    : QWidget(parent), context_(context), index_(index)
{
}

void PageBase::setBackground(const QImage& picture)
{
    background_ = picture;
    // Schedules a repaint so the new background shows.
    update();
}

void PageBase::paintEvent(QPaintEvent*)
{
    // With no background set, the page paints nothing of its own.
    if (background_.isNull())
        return;
    QPainter p(this);
    // deviceBackground_ supplies the picture prepared for the widget's device pixel ratio, drawn
    // from the page's top-left corner.
    p.drawImage(0, 0, deviceBackground_.forPainting(background_, devicePixelRatioF()));
}

TMyImage* PageBase::makeButton(const QString& name, const QString& picture, QPoint place, const QString& hint,
                               QWidget* parent)
{
    // Without a parent the button goes on the page itself. A holder passed in, as with the hub's
    // step holders, positions and clips it instead.
    auto* b = new TMyImage(parent ? parent : this);
    b->SetNormalPicture(skinPicture(picture));
    b->move(place);
    b->SetHint(hint);
    context_.controls.add(name, b);
    return b;
}

TMyImage* PageBase::makeTextButton(const QString& name, const QString& caption, QPoint place, QPoint textAt,
                                   const QString& hint, QWidget* parent)
{
    auto* b = new TMyImage(parent ? parent : this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setPixelSize(16);
    b->SetTextFont(CaptionFont{font, Qt::white});
    b->SetTextLeft(textAt.x());
    b->SetTextTop(textAt.y());
    b->writeTexta(caption);
    b->SetShow(true);
    b->SetNormalPicture(skinPicture(QStringLiteral("BUTTON")));
    b->move(place);
    b->SetHint(hint);
    context_.controls.add(name, b);
    return b;
}

void PageBase::makeOkCancel(const QString& okName, const QString& cancelName)
{
    // OK at x 16 and Cancel at x 96 share the row at y 432; OK's shorter caption starts further
    // in, at (18, 3).
    okButton_ = makeTextButton(okName, QStringLiteral("OK"), QPoint(16, 432), QPoint(18, 3));
    cancelButton_ = makeTextButton(cancelName, QStringLiteral("Cancel"), QPoint(96, 432), QPoint(8, 2));
}

}  // namespace pj
