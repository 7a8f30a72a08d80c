#include "library/WebcamCapture.h"

#include "composition/Placement.h"
#include "library/FrameSource.h"

namespace pj {

bool PutLiveFrame(CompositionState& s, const QImage& frame)
{
    const int h = s.CurrentHole;
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0 || h < 1 || h > kHoleCount)
        return false;
    PhotoPlacement& p = s.Placement[h];
    const Bitmap picture(frame.convertToFormat(QImage::Format_ARGB32));
    // A hole without a photo has no place yet: the first frame takes the
    // place a photo would, then shows at its own size from there on.
    if (p.FitWidth == 0 || p.FitHeight == 0)
        FitBitmapIntoHole(s, picture);
    p.SourcePhoto = picture;
    p.SourcePath.clear();
    p.PhotoChosen = true;
    LiveFrameStep(s);
    return true;
}

void WebcamCapture::setSource(FrameSource* source)
{
    if (source_ == source)
        return;
    disconnect();
    source_ = source;
}

WebcamCapture::PowerOn WebcamCapture::powerOn(QString* error)
{
    if (!source_)
        return PowerOn::NoCamera;
    QString why;
    if (!source_->start(&why)) {
        on_ = false;
        if (error)
            *error = why;
        return PowerOn::NotConnected;
    }
    // A frame left from an earlier session is not news.
    source_->takeFrame();
    on_ = true;
    return PowerOn::Started;
}

WebcamCapture::Tick WebcamCapture::tick()
{
    Tick t;
    if (!on_ || !source_)
        return t;
    ++IndicatorTicks;
    if (IndicatorTicks > kIndicatorPeriod) {
        t.drawRing = true;
        IndicatorTicks = 1;
    }
    if (source_->hasNewFrame())
        t.rendered = PutLiveFrame(state_, source_->takeFrame());
    return t;
}

bool WebcamCapture::takePicture()
{
    bool put = false;
    if (on_ && source_ && source_->hasNewFrame())
        put = PutLiveFrame(state_, source_->takeFrame());
    disconnect();
    return put;
}

void WebcamCapture::disconnect()
{
    if (source_ && source_->isActive())
        source_->stop();
    on_ = false;
}

}  // namespace pj
