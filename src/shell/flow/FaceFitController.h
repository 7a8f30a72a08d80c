#pragma once
// The "Smart fit" option in the window: a worker searches the photo put into
// a hole for a face, and the photo shows once, where it stays. A quick
// search is waited for; during a slow one the hole keeps showing what it
// showed, under a busy pointer, and the photo comes in when the search
// lands, in its smart fit (the face fit, or the cover fit when there is no
// face). A search started for a photo already in place (photoPlaced) lands
// through the placement policy's LandFaceSearch, provided the hole still
// holds the same photo, untouched, on the photo or edit step with the view
// not zoomed. A result for a photo that has been replaced, moved, zoomed,
// turned or mirrored since is dropped: the user's own placement wins.
// config.ini keeps
// the option under its old key (NoFaceFit), so earlier settings still hold.

#include "faces/FaceFit.h"
#include "settings/Settings.h"

#include <QFuture>
#include <QObject>
#include <QRectF>

#include <array>
#include <functional>
#include <memory>
#include <vector>

template <typename T>
class QFutureWatcher;

namespace pj {

struct ShellContext;

class FaceFitController : public QObject {
    Q_OBJECT
public:
    explicit FaceFitController(ShellContext& context, QObject* parent = nullptr);
    ~FaceFitController() override;

    // The option as config.ini keeps it: on unless switched off.
    static bool enabled(const Settings& settings);
    [[nodiscard]] static SettingsStatus setEnabled(Settings& settings, bool on);

    // Puts a photo chosen by the user into `hole` through the placement
    // policy: with the option on the photo is searched in a worker, and when
    // the search is quick (kQuickSearchMs) the photo appears at once, in its
    // smart fit; after a slower one it appears when the search lands
    // (faceFitApplied), the hole unchanged until then. A later photo for the
    // same hole replaces one still waiting. False when the photo does not fit.
    bool place(int hole, const Bitmap& photo, const QString& path);
    static constexpr int kQuickSearchMs = 250;

    // The face search the workers run (the detector; tests slow it down).
    using Faces = std::vector<QRectF>;
    using FaceSearch = std::function<Faces(const QImage&)>;
    void setSearch(FaceSearch search) { search_ = std::move(search); }

    // Photos still waiting for their search are not put in (the photo
    // step's Cancel).
    void dropWaitingPhotos();
    int waitingPhotos() const;

    // The design's fit has just put a photo into `hole`: search it for a face
    // in a worker. Nothing when the option is off.
    void photoPlaced(int hole);
    // Waits for the searches still running and applies what they found, so
    // that a picture taken from the canvas now shows the face fits.
    void settle();
    int pendingSearches() const { return int(searches_.size()); }

    // The faces the last search of `hole` found, while the hole still holds
    // the photo searched (empty otherwise, or before the search ends).
    std::vector<QRectF> facesIn(int hole) const;

signals:
    // The smart fit has been applied to the hole and the canvas refreshed.
    void faceFitApplied(int hole);
    // A search ended without changing the placement (option off meanwhile,
    // or the placement changed since it began).
    void searchDropped(int hole);
    // A search of the photo in `hole` found two faces or more (facesIn).
    void groupPhotoFound(int hole);

private:
    // A photo that waits for its search to come in; `dropped` when another
    // photo for the hole, or the step's Cancel, came first.
    struct WaitingPhoto {
        Bitmap photo;
        QString path;
        qint64 templateKey = 0;
        bool dropped = false;
    };
    struct Search {
        int hole = 0;
        PlacementStamp stamp;
        QFutureWatcher<Faces>* watcher = nullptr;
        std::shared_ptr<WaitingPhoto> waiting;
    };
    void finish(QFutureWatcher<Faces>* watcher);
    Search& watch(int hole, const QFuture<Faces>& search);
    // Keeps what a search of the photo now in `hole` found.
    void keepFaces(int hole, const Faces& faces);
    bool putInWaitingPhoto(const Search& search, QRectF face);
    void busy(bool on);

    ShellContext& context_;
    std::vector<Search> searches_;
    struct Found {
        qint64 photoKey = 0;
        Faces faces;
    };
    std::array<Found, kHoleCount + 1> found_{};
    FaceSearch search_;
    int busy_ = 0;
};

}  // namespace pj
