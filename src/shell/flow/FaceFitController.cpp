#include "shell/flow/FaceFitController.h"

#include "faces/FaceDetect.h"
#include "placement/PlacementPolicy.h"
#include "settings/SettingsKeys.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ShellContext.h"
#include "shell/undo/UndoController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace pj {

FaceFitController::FaceFitController(ShellContext& context, QObject* parent)
    : QObject(parent), context_(context), search_(DetectFaces)
{
    // The detector takes a good part of a second to build; build it while
    // the user is still choosing a template.
    (void)QtConcurrent::run(WarmUpFaceDetector);
}

FaceFitController::~FaceFitController()
{
    // The workers hold their own copy of the photo; only the watchers go.
    for (Search& s : searches_)
        s.watcher->disconnect(this);
    while (busy_ > 0)
        busy(false);
}

void FaceFitController::busy(bool on)
{
    // The pointer says that a chosen photo is on its way.
    if (on && busy_++ == 0)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!on && busy_ > 0 && --busy_ == 0)
        QApplication::restoreOverrideCursor();
}

bool FaceFitController::enabled(const Settings& settings)
{
    return settings.ReadSetting(keys::kOptions, keys::kNoFaceFit) != QLatin1String("1");
}

SettingsStatus FaceFitController::setEnabled(Settings& settings, bool on)
{
    return settings.WriteSetting(keys::kOptions, keys::kNoFaceFit, on ? QStringLiteral("0") : QStringLiteral("1"));
}

bool FaceFitController::place(int hole, const Bitmap& photo, const QString& path)
{
    CompositionState& s = context_.state;
    if (hole < 1 || hole > kHoleCount || photo.isNull())
        return false;
    if (!enabled(context_.settings))
        return PlacePhoto(s, hole, photo, path, PlacementRule::Designed);
    // The photo as loaded, EXIF orientation applied; the copy shares its
    // pixels, and the window only ever replaces a source photo, never paints on it.
    const QImage image = photo.image();
    const FaceSearch detect = search_;
    QFuture<Faces> search = QtConcurrent::run([image, detect] { return detect(image); });
    QElapsedTimer waited;
    waited.start();
    while (!search.isFinished() && waited.elapsed() < kQuickSearchMs)
        QThread::msleep(2);
    // A photo chosen later for this hole comes in instead of one still waiting.
    for (Search& earlier : searches_) {
        if (earlier.hole == hole && earlier.waiting && !earlier.waiting->dropped) {
            earlier.waiting->dropped = true;
            busy(false);
        }
    }
    if (search.isFinished()) {
        const Faces faces = search.resultCount() > 0 ? search.result() : Faces();
        if (!PlacePhoto(s, hole, photo, path, PlacementRule::Smart, faces.empty() ? QRectF() : faces.front()))
            return false;
        keepFaces(hole, faces);
        return true;
    }
    // Slow: the hole shows what it showed until the search lands, so that
    // the photo appears once, where it stays. What PlacePhoto would refuse
    // is refused now.
    if (s.TemplateScale <= 0 || s.HoleMask[hole].isNull())
        return false;
    Search& watched = watch(hole, search);
    watched.waiting = std::make_shared<WaitingPhoto>(
        WaitingPhoto{photo, path, s.TemplatePicture.image().cacheKey(), false});
    busy(true);
    return true;
}

void FaceFitController::dropWaitingPhotos()
{
    for (Search& search : searches_) {
        if (search.waiting && !search.waiting->dropped) {
            search.waiting->dropped = true;
            busy(false);
        }
    }
}

int FaceFitController::waitingPhotos() const
{
    return int(std::count_if(searches_.begin(), searches_.end(),
                             [](const Search& s) { return s.waiting && !s.waiting->dropped; }));
}

bool FaceFitController::putInWaitingPhoto(const Search& search, QRectF face)
{
    WaitingPhoto& w = *search.waiting;
    if (w.dropped)
        return false;
    w.dropped = true;
    busy(false);
    CompositionState& s = context_.state;
    // Still the photo step of the template the photo was chosen for.
    if (s.CanvasMode != 2 || s.ZoomFit != 1 || s.TemplatePicture.image().cacheKey() != w.templateKey)
        return false;
    const PlacementRule rule = enabled(context_.settings) ? PlacementRule::Smart : PlacementRule::Designed;
    // The photo coming in is one placement change, one undo step (taken
    // into an action of the user's that is under way).
    UndoController* undo = context_.undo;
    const bool record = undo && !undo->placementOpen() && !undo->applying();
    if (record)
        undo->beginPlacement();
    s.Placement[search.hole].PhotoChosen = true;
    s.Placement[search.hole].RotationDegrees = 0;
    const bool placed = PlacePhoto(s, search.hole, w.photo, w.path, rule, face);
    if (record)
        undo->endPlacement();
    return placed;
}

void FaceFitController::photoPlaced(int hole)
{
    if (hole < 1 || hole > kHoleCount || !enabled(context_.settings))
        return;
    const CompositionState& s = context_.state;
    const PhotoPlacement& p = s.Placement[hole];
    if (p.SourcePhoto.isNull() || p.FitWidth <= 0)
        return;
    const QImage photo = p.SourcePhoto.image();
    const FaceSearch detect = search_;
    watch(hole, QtConcurrent::run([photo, detect] { return detect(photo); }));
}

FaceFitController::Search& FaceFitController::watch(int hole, const QFuture<Faces>& search)
{
    auto* watcher = new QFutureWatcher<Faces>(this);
    searches_.push_back({hole, TakePlacementStamp(context_.state, hole), watcher, nullptr});
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finish(watcher); });
    watcher->setFuture(search);
    return searches_.back();
}

void FaceFitController::settle()
{
    while (!searches_.empty()) {
        QFutureWatcher<Faces>* watcher = searches_.front().watcher;
        watcher->disconnect(this);
        watcher->waitForFinished();
        finish(watcher);
    }
}

void FaceFitController::keepFaces(int hole, const Faces& faces)
{
    if (hole < 1 || hole > kHoleCount)
        return;
    found_[size_t(hole)] = {context_.state.Placement[hole].SourcePhoto.image().cacheKey(), faces};
    if (faces.size() >= 2)
        emit groupPhotoFound(hole);
}

std::vector<QRectF> FaceFitController::facesIn(int hole) const
{
    if (hole < 1 || hole > kHoleCount)
        return {};
    const Found& f = found_[size_t(hole)];
    const Bitmap& photo = context_.state.Placement[hole].SourcePhoto;
    return !photo.isNull() && photo.image().cacheKey() == f.photoKey ? f.faces : Faces();
}

void FaceFitController::finish(QFutureWatcher<Faces>* watcher)
{
    const auto it = std::find_if(searches_.begin(), searches_.end(),
                                 [watcher](const Search& s) { return s.watcher == watcher; });
    if (it == searches_.end())
        return;
    const Search search = *it;
    searches_.erase(it);
    const Faces faces = watcher->future().resultCount() > 0 ? watcher->result() : Faces();
    const QRectF face = faces.empty() ? QRectF() : faces.front();
    watcher->deleteLater();

    if (search.waiting) {
        if (!putInWaitingPhoto(search, face)) {
            emit searchDropped(search.hole);
            return;
        }
        keepFaces(search.hole, faces);
        context_.canvas.refresh();
        emit faceFitApplied(search.hole);
        return;
    }

    CompositionState& s = context_.state;
    const bool current = TakePlacementStamp(s, search.hole) == search.stamp && s.CanvasMode == 2 && s.ZoomFit == 1;
    if (!current || !enabled(context_.settings)) {
        emit searchDropped(search.hole);
        return;
    }
    // Still the photo searched: what was found stays known for the offer.
    keepFaces(search.hole, faces);
    // The one placement change of the smart fit (the face fit, or the cover
    // fit when no face was found), and so one undo step of its
    // own (unless an action of the user is under way and takes it in).
    UndoController* undo = context_.undo;
    const bool record = undo && !undo->placementOpen() && !undo->applying();
    if (record)
        undo->beginPlacement();
    const bool applied = LandFaceSearch(s, search.hole, face, current);
    if (record)
        undo->endPlacement();
    if (!applied) {
        emit searchDropped(search.hole);
        return;
    }
    context_.canvas.refresh();
    emit faceFitApplied(search.hole);
}

}  // namespace pj
