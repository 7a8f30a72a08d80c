#include "placement/FaceFollow.h"

#include "faces/FaceDetect.h"
#include "placement/PlacementPolicy.h"

#include <QtConcurrent/QtConcurrentRun>

namespace pj {

namespace {

QRectF eased(QRectF from, QRectF to, double share)
{
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QSizeF(mix(from.width(), to.width()), mix(from.height(), to.height())));
}

}  // namespace

FaceFollower::~FaceFollower()
{
    // The worker holds its own copy of the frame; only its result is waited for.
    if (search_.isValid())
        search_.waitForFinished();
}

void FaceFollower::reset()
{
    if (search_.isValid())
        search_.waitForFinished();
    search_ = QFuture<QRectF>();
    frames_ = 0;
    misses_ = 0;
    target_ = shown_ = QRectF();
}

bool FaceFollower::frameShown(CompositionState& s)
{
    const int hole = s.CurrentHole;
    if (hole < 1 || hole > kHoleCount)
        return false;
    PhotoPlacement& p = s.Placement[hole];
    const QImage frame = p.SourcePhoto.image();
    if (frame.isNull())
        return false;

    if (search_.isValid() && search_.isFinished()) {
        const QRectF face = search_.resultCount() > 0 ? search_.result() : QRectF();
        search_ = QFuture<QRectF>();
        if (face.isEmpty()) {
            if (++misses_ >= kLostAfter)
                target_ = shown_ = QRectF();
        } else {
            misses_ = 0;
            target_ = QRectF(face.x() / searchedSize_.width(), face.y() / searchedSize_.height(),
                             face.width() / searchedSize_.width(), face.height() / searchedSize_.height());
            if (shown_.isEmpty())
                shown_ = target_;
        }
    }
    if (!search_.isValid() && ++frames_ >= kSearchEvery) {
        frames_ = 0;
        // The small copy is made here (a fraction of a millisecond for a
        // camera frame); the search itself runs in a worker.
        const QImage small = std::max(frame.width(), frame.height()) > kSearchLongSide
                                 ? frame.scaled(kSearchLongSide, kSearchLongSide, Qt::KeepAspectRatio,
                                                Qt::FastTransformation)
                                 : frame;
        searchedSize_ = QSizeF(small.size());
        search_ = QtConcurrent::run([small] { return DetectFace(small); });
        ++started_;
    }

    // The placement policy decides: the face fit only while the user has not
    // taken the live picture over (then it stays where the user put it).
    if (target_.isEmpty())
        return FollowLiveFace(s, hole, QRectF());
    shown_ = eased(shown_, target_, kEase);
    const QRectF face(shown_.x() * frame.width(), shown_.y() * frame.height(), shown_.width() * frame.width(),
                      shown_.height() * frame.height());
    return FollowLiveFace(s, hole, face);
}

}  // namespace pj
