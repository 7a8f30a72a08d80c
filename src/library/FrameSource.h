#pragma once
// What the webcam preview needs from a camera, whatever drives it: start and
// stop, the formats it offers, and the newest frame. A camera delivers frames
// at its own pace; the preview tick only looks at whether a new one came.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace pj {

struct FrameFormat {
    QSize resolution;
    float minFrameRate = 0;
    float maxFrameRate = 0;
    QString pixelFormat;  // a short name for the list, e.g. "YUYV"

    bool operator==(const FrameFormat&) const = default;
};

class FrameSource : public QObject {
    Q_OBJECT
public:
    explicit FrameSource(QObject* parent = nullptr) : QObject(parent) {}

    // Connects the camera and starts delivering frames. False when no camera
    // connects; *error then says why in the platform's words.
    virtual bool start(QString* error) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    virtual QList<FrameFormat> formats() const = 0;
    // Index into formats(); -1 while the camera has not said.
    virtual int currentFormat() const = 0;
    // False for an index out of range or a format the camera refuses.
    virtual bool selectFormat(int index) = 0;

    bool hasNewFrame() const { return newFrame_; }
    // The newest frame; the flag is cleared, the frame itself is kept.
    QImage takeFrame()
    {
        newFrame_ = false;
        return frame_;
    }
    const QImage& latestFrame() const { return frame_; }

signals:
    void frameArrived();
    // The camera stopped on its own (unplugged, taken by another program).
    void failed(const QString& error);

protected:
    // A null frame is not a frame: decoding failed and nothing changes.
    void deliverFrame(QImage frame)
    {
        if (frame.isNull())
            return;
        frame_ = std::move(frame);
        newFrame_ = true;
        emit frameArrived();
    }
    void forgetFrames()
    {
        frame_ = QImage();
        newFrame_ = false;
    }

private:
    QImage frame_;
    bool newFrame_ = false;
};

}  // namespace pj
