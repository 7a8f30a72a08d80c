/*
 * Adapts the system's default video input to FrameSource. start tears down any earlier camera,
 * makes a new camera and sink, applies the remembered format and wires both into the capture
 * session. Each frame the sink reports is converted to a QImage and handed to deliverFrame.
 * Formats are exposed and compared as FrameFormat values made by describe. chosen_ outlives stop,
 * so a format picked while stopped is applied on the next start.
 */
#include "shell/camera/QtCameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace pj {

namespace {

// Flattens a Qt camera format into the plain FrameFormat used for listing and matching.
FrameFormat describe(const QCameraFormat& f)
{
    FrameFormat d;
    d.resolution = f.resolution();
    d.minFrameRate = f.minFrameRate();
    d.maxFrameRate = f.maxFrameRate();
    QString name = QVideoFrameFormat::pixelFormatToString(f.pixelFormat());
    // "Format_YUYV" reads better in a list as "YUYV".
    if (name.startsWith(u"Format_"))
        name = name.mid(7);
    d.pixelFormat = name;
    return d;
}

}  // namespace

QtCameraSource::QtCameraSource(QObject* parent) : FrameSource(parent) {}

QtCameraSource::~QtCameraSource()
{
    stop();
}

bool QtCameraSource::start(QString* error)
{
    // Stopping first means a repeated start never leaves the previous camera connected.
    stop();
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("No camera detected");
        return false;
    }
    camera_ = std::make_unique<QCamera>(device);
    sink_ = std::make_unique<QVideoSink>();
    cameraFormats_ = device.videoFormats();
    // An empty resolution means no format was chosen. An unmatched choice leaves the camera on its
    // default format.
    if (!chosen_.resolution.isEmpty()) {
        for (const QCameraFormat& f : std::as_const(cameraFormats_)) {
            if (describe(f) == chosen_) {
                camera_->setCameraFormat(f);
                break;
            }
        }
    }
    session_.setCamera(camera_.get());
    session_.setVideoSink(sink_.get());
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, &QtCameraSource::takeVideoFrame);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString& text) {
        // An error while starting is start()'s answer, not a failure later.
        if (e != QCamera::NoError && !starting_)
            emit failed(text);
    });
    // Errors raised during camera_->start() are reported through the return value below, not
    // through failed.
    starting_ = true;
    camera_->start();
    starting_ = false;
    if (camera_->error() != QCamera::NoError) {
        if (error)
            *error = camera_->errorString();
        stop();
        return false;
    }
    return true;
}

void QtCameraSource::stop()
{
    if (camera_) {
        // Disconnecting before stopping keeps the stop's own signals away from this object.
        camera_->disconnect(this);
        camera_->stop();
    }
    if (sink_)
        sink_->disconnect(this);
    // The session lets go of the camera and sink before they are deleted.
    session_.setVideoSink(nullptr);
    session_.setCamera(nullptr);
    camera_.reset();
    sink_.reset();
}

bool QtCameraSource::isActive() const
{
    return camera_ && camera_->isActive();
}

QList<FrameFormat> QtCameraSource::formats() const
{
    // Before the first start, cameraFormats_ is empty, so the default device is asked directly.
    QList<QCameraFormat> list = cameraFormats_;
    if (list.isEmpty())
        list = QMediaDevices::defaultVideoInput().videoFormats();
    QList<FrameFormat> out;
    for (const QCameraFormat& f : std::as_const(list))
        out << describe(f);
    return out;
}

int QtCameraSource::currentFormat() const
{
    if (!camera_)
        return -1;
    const FrameFormat now = describe(camera_->cameraFormat());
    const QList<FrameFormat> all = formats();
    // Gives -1 when the running format is not in the list.
    return int(all.indexOf(now));
}

bool QtCameraSource::selectFormat(int index)
{
    QList<QCameraFormat> list = cameraFormats_;
    if (list.isEmpty())
        list = QMediaDevices::defaultVideoInput().videoFormats();
    if (index < 0 || index >= list.size())
        return false;
    // The choice is remembered for the next camera and, if one is running, applied to it at once.
    chosen_ = describe(list[index]);
    if (camera_)
        camera_->setCameraFormat(list[index]);
    return true;
}

void QtCameraSource::takeVideoFrame(const QVideoFrame& frame)
{
    // Only the newest frame matters; converting one the preview will never
    // show costs a copy, which is what a camera frame costs anyway.
    deliverFrame(frame.toImage());
}

}  // namespace pj
