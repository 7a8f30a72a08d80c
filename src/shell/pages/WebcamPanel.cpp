/*
 * Builds the webcam panel on a given widget: a background picture, power, take and config buttons,
 * and a one-pixel black strip on the window above the canvas. It drives a WebcamCapture from a
 * shared timer. Power-on disables power, enables take and config, and creates the frame source
 * once through the factory. On a successful connection it starts the timer, whose ticks render
 * frames, let the face follower follow when enabled, and refresh the canvas. Taking a picture, a
 * camera failure, hide and stop all stop the timer. chooseFrameFormat is the list dialog that
 * config shows over the source's formats.
 */
#include "shell/pages/WebcamPanel.h"

#include "library/FrameSource.h"
#include "resources/SkinResources.h"
#include "shell/controls/DeviceArt.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/flow/FaceFitController.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pj {

namespace {

// The one-pixel strip above the canvas that a capture window would sit in;
// a click on it leaves only its first 10 x 10 pixels visible.
class CaptureStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent*) override { setMask(QRegion(0, 0, 10, 10)); }
};

// A skin-pictured button at place with its hint, registered under name.
TMyImage* panelButton(ShellContext& context, QWidget* parent, const char* name, const char* picture, QPoint place,
                      const char* hint)
{
    auto* b = new TMyImage(parent);
    b->SetNormalPicture(skinPicture(QString::fromLatin1(picture)));
    b->move(place);
    b->SetHint(QString::fromLatin1(hint));
    context.controls.add(QString::fromLatin1(name), b);
    return b;
}

QString rate(float fps)
{
    // A rate within 0.01 of a whole number shows as that number, otherwise with two decimals:
    // 30.004 gives "30" and 29.97 gives "29.97".
    return std::fabs(fps - std::round(fps)) < 0.01f ? QString::number(int(std::round(fps)))
                                                     : QString::number(double(fps), 'f', 2);
}

}  // namespace

QString describeFrameFormat(const FrameFormat& f)
{
    QString fps = rate(f.maxFrameRate);
    // A range is shown only when a positive minimum differs from the maximum: min 15 and max 30
    // give "15-30".
    if (f.minFrameRate > 0 && std::fabs(f.minFrameRate - f.maxFrameRate) >= 0.01f)
        fps = rate(f.minFrameRate) + QStringLiteral("-") + fps;
    QString line = QStringLiteral("%1 x %2, %3 fps").arg(f.resolution.width()).arg(f.resolution.height()).arg(fps);
    if (!f.pixelFormat.isEmpty())
        line += QStringLiteral(" (%1)").arg(f.pixelFormat);
    return line;
}

int chooseFrameFormat(QWidget* parent, const QList<FrameFormat>& formats, int current)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("WebcamFormatDialog"));
    dialog.setWindowTitle(QStringLiteral("Config"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const FrameFormat& f : formats)
        list->addItem(describeFrameFormat(f));
    // With no formats, the list holds one item that cannot be selected, and OK is disabled.
    if (formats.isEmpty()) {
        list->addItem(QStringLiteral("The camera offers no formats."));
        list->item(0)->setFlags(Qt::NoItemFlags);
    } else {
        // A current index out of range selects the first row.
        list->setCurrentRow(current >= 0 && current < formats.size() ? current : 0);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!formats.isEmpty());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(300, 240);
    // Returns the chosen row, or -1 when cancelled or when there was nothing to choose.
    if (dialog.exec() != QDialog::Accepted || formats.isEmpty())
        return -1;
    return list->currentRow();
}

WebcamPanel::WebcamPanel(ShellContext& context, QWidget& panel, QTimer& timer, SourceFactory makeSource,
                         QObject* parent)
    : QObject(parent),
      context_(context),
      panel_(panel),
      timer_(timer),
      makeSource_(std::move(makeSource)),
      chooseFormat_(chooseFrameFormat),
      capture_(context.state)
{
    background_ = new QLabel(&panel_);
    background_->setPixmap(devicePixmap(skinPicture(QStringLiteral("WEBCAMPANEL")), background_));
    background_->setGeometry(0, 0, 162, 69);
    context.controls.add(QStringLiteral("Image26"), background_);
    power_ = panelButton(context, &panel_, "MyImage39", "BTN_CAMERA_ON", {17, 19}, "Video carmera power on");
    take_ = panelButton(context, &panel_, "MyImage41", "BTN_CAMERA_SHOOT", {61, 19}, "Take pictures!");
    config_ = panelButton(context, &panel_, "MyImage40", "BTN_CAMERA_CONFIG", {106, 19}, "Config");
    take_->setEnabled(false);
    config_->setEnabled(false);

    // The strip is made only when the panel has a parent window; its geometry is in that window's
    // coordinates.
    if (QWidget* window = panel_.parentWidget()) {
        panel5_ = new CaptureStrip(window);
        panel5_->setGeometry(49, 89, 145, 1);
        panel5_->setAutoFillBackground(true);
        QPalette black = panel5_->palette();
        black.setColor(QPalette::Window, Qt::black);
        panel5_->setPalette(black);
        panel5_->hide();
        context.controls.add(QStringLiteral("Panel5"), panel5_);
    }

    // A 1 ms precise timer, kept stopped until power-on; each timeout runs WebcamTick.
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.stop();
    connect(&timer_, &QTimer::timeout, this, &WebcamPanel::WebcamTick);
    connect(power_, &TMyImage::clicked, this, &WebcamPanel::WebcamPowerOn);
    connect(take_, &TMyImage::clicked, this, &WebcamPanel::WebcamTakePicture);
    connect(config_, &TMyImage::clicked, this, &WebcamPanel::WebcamConfig);
}

WebcamPanel::~WebcamPanel()
{
    timer_.stop();
    capture_.disconnect();
}

void WebcamPanel::setSourceFactory(SourceFactory makeSource)
{
    // The capture is given no source before the owned source is released. The next power-on makes
    // a new one from the new factory.
    timer_.stop();
    capture_.setSource(nullptr);
    source_.reset();
    makeSource_ = std::move(makeSource);
}

void WebcamPanel::show()
{
    panel_.show();
    panel_.raise();
}

void WebcamPanel::hide()
{
    timer_.stop();
    panel_.hide();
}

// Unlike hide, stop also disconnects the capture.
void WebcamPanel::stop()
{
    timer_.stop();
    capture_.disconnect();
    panel_.hide();
}

void WebcamPanel::WebcamPowerOn()
{
    power_->setEnabled(false);
    take_->setEnabled(true);
    config_->setEnabled(true);
    // The source is created once and kept across power cycles, so failed is connected only once.
    if (!source_ && makeSource_) {
        source_ = makeSource_();
        if (source_)
            connect(source_.get(), &FrameSource::failed, this, &WebcamPanel::cameraFailed);
    }
    capture_.setSource(source_.get());
    QString error;
    // NoCamera returns silently; NotConnected shows the webcam warning. The buttons stay as set
    // above in both cases.
    const WebcamCapture::PowerOn result = capture_.powerOn(&error);
    if (result == WebcamCapture::PowerOn::NoCamera)
        return;
    if (result == WebcamCapture::PowerOn::NotConnected) {
        showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                    context_.texts.slot(TextSlot::WebcamMessage));
        return;
    }
    if (panel5_)
        panel5_->show();
    follower_.reset();
    // The face-fit setting is read again at each power-on; follower state from an earlier session
    // is cleared first.
    followFaces_ = FaceFitController::enabled(context_.settings);
    timer_.start();
}

void WebcamPanel::WebcamTick()
{
    const WebcamCapture::Tick t = capture_.tick();
    // The capture asks for a white ring to be painted on the power button's picture.
    if (t.drawRing) {
        power_->PaintOnPicture([](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 4.0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 4, 7, 8));
        });
    }
    if (t.rendered) {
        if (followFaces_)
            follower_.frameShown(context_.state);
        context_.canvas.refresh();
        emit frameShown();
    }
}

void WebcamPanel::WebcamTakePicture()
{
    power_->setEnabled(true);
    take_->setEnabled(false);
    config_->setEnabled(false);
    timer_.stop();
    if (panel5_)
        panel5_->hide();
    // The follower is reset whether or not a picture was taken.
    if (capture_.takePicture()) {
        // The picture taken keeps the face where the preview showed it.
        if (followFaces_)
            follower_.frameShown(context_.state);
        context_.canvas.refresh();
        emit frameShown();
    }
    follower_.reset();
}

void WebcamPanel::WebcamConfig()
{
    // There is no source before the first power-on, so config does nothing until then.
    if (!source_ || !chooseFormat_)
        return;
    const int chosen = chooseFormat_(context_.window, source_->formats(), source_->currentFormat());
    // A negative result means the dialog was cancelled; the format is left unchanged.
    if (chosen >= 0)
        source_->selectFormat(chosen);
}

void WebcamPanel::cameraFailed(const QString&)
{
    // The camera went away while on: the same state as one that never
    // connected, and the same message.
    timer_.stop();
    capture_.disconnect();
    if (panel5_)
        panel5_->hide();
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption),
                context_.texts.slot(TextSlot::WebcamMessage));
}

}  // namespace pj
