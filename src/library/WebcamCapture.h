#pragma once
// The webcam's live picture in the current hole, without any widget: power
// on, the preview tick that hands the newest frame to the hole, and "take
// the picture", which leaves the last frame there as the hole's photo.
//
// A frame put into a hole marks the hole PhotoChosen: from then on the hole
// holds a photo like one from a file, so the final render restores its
// working photo afterwards and the photo step counts it.

#include "composition/CompositionState.h"

#include <QImage>
#include <QString>

namespace pj {

class FrameSource;

// Replaces SourcePhoto of the current hole by the frame and runs
// LiveFrameStep. A hole that holds no photo yet first places the frame as
// a chosen photo is placed, so the live picture appears in the hole.
// False (and nothing changed) for a null frame or no hole.
bool PutLiveFrame(CompositionState& state, const QImage& frame);

class WebcamCapture {
public:
    // Every this many ticks the recording indicator draws its ring.
    static constexpr int kIndicatorPeriod = 1200;

    explicit WebcamCapture(CompositionState& state) : state_(state) {}

    // The camera to use; not owned. Replacing it stops the old one.
    void setSource(FrameSource* source);
    FrameSource* source() const { return source_; }

    enum class PowerOn { NoCamera, NotConnected, Started };
    // Connects and starts the camera. *error carries the platform's words
    // when it does not connect.
    PowerOn powerOn(QString* error = nullptr);
    bool isOn() const { return on_; }

    struct Tick {
        bool rendered = false;  // a new frame went into the hole
        bool drawRing = false;  // the indicator's ring is due
    };
    // One preview tick. A tick without a new frame renders nothing, so the
    // preview costs at most one composite render per camera frame.
    Tick tick();

    // Stops the camera; a frame that came after the last tick goes into the
    // hole first, so the photo is the newest picture the camera took.
    // Returns whether the hole got a frame on the way.
    bool takePicture();
    // Disconnects without touching the hole (the program is closing, or the
    // camera failed on its own).
    void disconnect();

    int IndicatorTicks = 1;

private:
    CompositionState& state_;
    FrameSource* source_ = nullptr;
    bool on_ = false;
};

}  // namespace pj
