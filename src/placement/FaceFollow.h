#pragma once
// The webcam with the smart fit on: the live picture is placed by the face
// fit, and the face is followed while the person moves.
//
// - Every kSearchEvery frames, when no search is running, a copy of the frame
//   reduced to kSearchLongSide pixels on its long side is searched in a
//   worker; the preview never waits for it.
// - The face the preview places by eases towards the newest one found, a
//   share kEase of the way per frame, so that it follows smoothly and the
//   detector's small jumps from one search to the next do not show as jitter.
// - Until a face is found, and after kLostAfter searches without one, the
//   live picture stays as the design's preview shows it.
// - Once the user moves, zooms, turns or mirrors the live picture, following
//   stops: the picture keeps the user's zoom, rotation, mirror and position
//   while the person moves (the placement policy's rule; following the
//   face's movement under a placement the user made would move it away
//   from where they put it).

#include "composition/CompositionState.h"

#include <QFuture>
#include <QImage>
#include <QRectF>

namespace pj {

class FaceFollower {
public:
    static constexpr int kSearchEvery = 4;
    // A face of a sixth of the frame's long side still fills the detector's
    // 80-pixel window (107 pixels of a 640 x 480 frame).
    static constexpr int kSearchLongSide = 480;
    static constexpr double kEase = 0.35;
    static constexpr int kLostAfter = 3;

    FaceFollower() = default;
    ~FaceFollower();
    FaceFollower(const FaceFollower&) = delete;
    FaceFollower& operator=(const FaceFollower&) = delete;

    // A live frame has just gone into the current hole (PutLiveFrame):
    // takes a finished search's result, starts the next search when one is
    // due, and places the hole's photo by the eased face. True when the
    // placement was changed (the canvas was rendered again).
    bool frameShown(CompositionState& state);

    // Forgets the face (the camera stopped, another hole, the option off).
    void reset();

    // The face the preview places by, as a share of the frame (0..1 each way);
    // empty before a face was found.
    QRectF shownFace() const { return shown_; }
    bool searching() const { return search_.isValid() && !search_.isFinished(); }
    int searchesStarted() const { return started_; }

private:
    QFuture<QRectF> search_;
    QSizeF searchedSize_;
    int frames_ = 0;
    int started_ = 0;
    int misses_ = 0;
    QRectF target_;  // the newest face found, a share of the frame
    QRectF shown_;
};

}  // namespace pj
