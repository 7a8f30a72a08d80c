#include "library/SyntheticFrameSource.h"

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
    frame.fill(qRgb((n * 37) % 256, (n * 91 + 40) % 256, (n * 13 + 200) % 256));
    return frame;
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
