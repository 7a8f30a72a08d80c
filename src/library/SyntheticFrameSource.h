#pragma once
// A camera made of numbers: frames of a chosen size at a chosen rate, each
// one a different picture, or frames pushed by hand. Tests and benchmarks
// drive the webcam preview with it where no camera exists.

#include "library/FrameSource.h"

#include <QTimer>

namespace pj {

class SyntheticFrameSource : public FrameSource {
    Q_OBJECT
public:
    explicit SyntheticFrameSource(QList<FrameFormat> formats = {{QSize(64, 48), 30, 30, QStringLiteral("ARGB32")}},
                                  QObject* parent = nullptr);

    // When false, start() fails as a missing camera does.
    void setConnectable(bool on, QString error = QStringLiteral("No camera detected"));
    // Frames come by themselves at the current format's rate while active;
    // off, only pushFrame() delivers.
    void setRunning(bool on);

    bool start(QString* error) override;
    void stop() override;
    bool isActive() const override { return active_; }
    QList<FrameFormat> formats() const override { return formats_; }
    int currentFormat() const override { return current_; }
    bool selectFormat(int index) override;

    // Delivers a frame now (only while active, as a real camera does).
    void pushFrame(const QImage& frame);
    // The picture frame number n of the current format: a solid colour
    // that changes with n, so consecutive frames differ; with a subject, the
    // subject in a grey room, moving.
    QImage makeFrame(int n) const;
    // A person in front of the camera: `subject` (a head and shoulders, say)
    // three quarters of the frame tall, swaying left and right across a
    // sixteenth of the frame's width either side of the middle and back
    // every four seconds at 30 frames a second.
    void setSubject(const QImage& subject);
    int framesDelivered() const { return delivered_; }
    int startCount() const { return starts_; }
    void fail(const QString& error);

private:
    void produce();

    QList<FrameFormat> formats_;
    int current_ = 0;
    bool connectable_ = true;
    QString error_;
    bool active_ = false;
    bool running_ = true;
    int delivered_ = 0;
    int starts_ = 0;
    QImage subject_;  // scaled for the current format
    QImage subjectSource_;
    QTimer timer_;
};

}  // namespace pj
