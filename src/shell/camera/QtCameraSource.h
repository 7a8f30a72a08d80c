#pragma once
// The webcam through Qt Multimedia: the system's default video input, its
// frames taken from a video sink on the GUI thread. A new camera object is
// made at every start, so a camera plugged in since the last try is found.

#include "library/FrameSource.h"

#include <QCameraFormat>
#include <QMediaCaptureSession>

#include <memory>

class QCamera;
class QVideoFrame;
class QVideoSink;

namespace pj {

class QtCameraSource : public FrameSource {
    Q_OBJECT
public:
    explicit QtCameraSource(QObject* parent = nullptr);
    ~QtCameraSource() override;

    bool start(QString* error) override;
    void stop() override;
    bool isActive() const override;
    QList<FrameFormat> formats() const override;
    int currentFormat() const override;
    bool selectFormat(int index) override;

private:
    void takeVideoFrame(const QVideoFrame& frame);

    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QVideoSink> sink_;
    QMediaCaptureSession session_;
    QList<QCameraFormat> cameraFormats_;
    // The format chosen in "Config", applied again to the next camera.
    FrameFormat chosen_;
    bool starting_ = false;
};

}  // namespace pj
