/*
 * Simulates a camera: start() succeeds unless setConnectable(false) was called or there are no
 * formats, and a precise timer then calls produce() at the current format's rate. produce() builds
 * the next numbered frame with makeFrame and passes it to pushFrame, which drops frames while
 * inactive and counts the rest, so the count also sets the next frame number. setSubject keeps the
 * unscaled picture so that selectFormat can rescale it for the new resolution.
 */
#include "library/SyntheticFrameSource.h"

#include <QPainter>

#include <cmath>

namespace pj {

SyntheticFrameSource::SyntheticFrameSource(QList<FrameFormat> formats, QObject* parent)
    : FrameSource(parent), formats_(std::move(formats))
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SyntheticFrameSource::produce);
}

void SyntheticFrameSource::setConnectable(bool on, QString error)
{
    connectable_ = on;
    error_ = std::move(error);
}

void SyntheticFrameSource::setRunning(bool on)
{
    running_ = on;
    // Turning on starts the timer only when already active, so setRunning(true) before start()
    // waits for start().
    if (!on)
        timer_.stop();
    else if (active_ && !formats_.isEmpty())
        timer_.start();
}

bool SyntheticFrameSource::start(QString* error)
{
    if (!connectable_ || formats_.isEmpty()) {
        if (error)
            *error = error_;
        return false;
    }
    ++starts_;
    active_ = true;
    const float rate = std::max(1.0f, formats_[current_].maxFrameRate);
    // The rate is clamped to at least 1 frame a second: 30 gives round(1000 / 30) = 33 ms.
    timer_.setInterval(int(std::lround(1000.0 / rate)));
    if (running_)
        timer_.start();
    return true;
}

void SyntheticFrameSource::stop()
{
    active_ = false;
    timer_.stop();
}

bool SyntheticFrameSource::selectFormat(int index)
{
    if (index < 0 || index >= formats_.size())
        return false;
    current_ = index;
    setSubject(subjectSource_);
    if (active_)
        timer_.setInterval(int(std::lround(1000.0 / std::max(1.0f, formats_[current_].maxFrameRate))));
    return true;
}

void SyntheticFrameSource::pushFrame(const QImage& frame)
{
    if (!active_)
        return;
    ++delivered_;
    deliverFrame(frame);
}

QImage SyntheticFrameSource::makeFrame(int n) const
{
    const QSize size = formats_.isEmpty() ? QSize(64, 48) : formats_[current_].resolution;
    QImage frame(size, QImage::Format_ARGB32);
    if (subject_.isNull()) {
        // Each channel steps by a different amount per frame: n = 1 gives (37, 131, 213).
        frame.fill(qRgb((n * 37) % 256, (n * 91 + 40) % 256, (n * 13 + 200) % 256));
        return frame;
    }
    frame.fill(qRgb(120, 118, 110));
    // A triangle wave: -1 to 1 and back over 120 frames.
    constexpr int kPeriod = 120;
    const int phase = n % kPeriod;
    // Phase 0 gives -1, 30 gives 0, 60 gives 1 and 90 gives 0 again.
    const double sway = phase < kPeriod / 2 ? -1.0 + 4.0 * phase / kPeriod : 3.0 - 4.0 * phase / kPeriod;
    const double centre = size.width() / 2.0 + sway * size.width() / 16.0;
    QPainter p(&frame);
    // The top is at one eighth of the height, so a subject three quarters tall leaves an eighth
    // free below it.
    p.drawImage(QPointF(std::round(centre - subject_.width() / 2.0), size.height() / 8), subject_);
    return frame;
}

void SyntheticFrameSource::setSubject(const QImage& subject)
{
    subjectSource_ = subject;
    subject_ = QImage();
    const QSize size = formats_.isEmpty() ? QSize(64, 48) : formats_[current_].resolution;
    if (!subject.isNull())
        subject_ = subject.scaledToHeight(size.height() * 3 / 4, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void SyntheticFrameSource::fail(const QString& error)
{
    stop();
    emit failed(error);
}

void SyntheticFrameSource::produce()
{
    pushFrame(makeFrame(delivered_ + 1));
}

}  // namespace pj
