/*
 * Builds the frameless, always-on-top splash dialog, fades it in on a timer and accepts it when
 * its picture or badge is clicked. Clicks on either label are caught by the event filter and
 * turned into panelClicked, so they are seen wherever the panel currently sits. The panel can be
 * lent to another parent (the About panel) and is always taken back before the dialog is accepted.
 */
#include "shell/app/TSplashForm.h"

#include "resources/SkinResources.h"
#include "shell/controls/DeviceArt.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace pj {

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog);
    setFixedSize(529, 331);
    // Starts fully transparent; fadeStep raises the opacity tick by tick.
    setWindowOpacity(0.0);

    panel_ = new QWidget(this);
    panel_->setGeometry(0, 0, 529, 331);
    picture_ = new QLabel(panel_);
    picture_->setPixmap(devicePixmap(skinPicture(QStringLiteral("SPLASH")), picture_));
    picture_->setGeometry(0, 0, 529, 331);
    badge_ = new QLabel(panel_);
    badge_->setPixmap(devicePixmap(skinPicture(QStringLiteral("BADGE")), badge_));
    badge_->setGeometry(138, 88, 227, 141);
    picture_->installEventFilter(this);
    badge_->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A 1 ms interval makes the fade run as fast as the event loop delivers ticks.
    fade_.setInterval(1);
    connect(&fade_, &QTimer::timeout, this, &TSplashForm::fadeStep);
    fade_.start();
    // A click while the panel is lent only brings it home; the dialog is accepted only if it is
    // still showing.
    connect(this, &TSplashForm::panelClicked, this, [this] {
        takePanelBack();
        if (isVisible())
            accept();
    });
}

void TSplashForm::fadeStep()
{
    // counter_ starts at 1, so opacity climbs 17/255, 34/255, ... up to 255/255 = 1.0 at counter
    // 15, the tick that also stops the timer.
    setWindowOpacity(17.0 * counter_ / 255.0);
    if (counter_ >= 15)
        fade_.stop();
    ++counter_;
}

void TSplashForm::lendPanel(QWidget* newParent)
{
    panel_->setParent(newParent);
    panel_->move(0, 0);
    panel_->raise();
    panel_->show();
}

void TSplashForm::takePanelBack()
{
    // Reparenting only when lent keeps repeated calls harmless.
    if (panel_->parent() != this) {
        panel_->setParent(this);
        panel_->move(0, 0);
        panel_->show();
    }
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == picture_ || watched == badge_) && event->type() == QEvent::MouseButtonRelease) {
        emit panelClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pj
