#pragma once
// The "Smart fit" option in the window: a worker searches the photo put into
// a hole for a face. A quick search is waited for, so that the photo shows
// once, in its smart fit; after a slow one the smart fit replaces the
// design's fit in one placement change (the placement policy's
// LandFaceSearch: the face fit, or the cover fit when there is no face),
// provided the hole still holds the same photo, untouched, on the photo or
// edit step with the view not zoomed. A result for a photo that has been
// replaced, moved, zoomed, turned or mirrored since is dropped: the user's
// own placement wins. config.ini keeps
// the option under its old key (NoFaceFit), so earlier settings still hold.

#include "faces/FaceFit.h"
#include "settings/Settings.h"

#include <QFuture>
#include <QObject>
#include <QRectF>

#include <array>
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
    // the search is quick (kQuickSearchMs) the photo appears once, in its
    // smart fit; a slower search shows the design's fit first and lands
    // later (photoPlaced). False when the photo does not fit.
    bool place(int hole, const Bitmap& photo, const QString& path);
    static constexpr int kQuickSearchMs = 250;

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
    using Faces = std::vector<QRectF>;
    struct Search {
        int hole = 0;
        PlacementStamp stamp;
        QFutureWatcher<Faces>* watcher = nullptr;
    };
    void finish(QFutureWatcher<Faces>* watcher);
    void watch(int hole, const QFuture<Faces>& search);
    // Keeps what a search of the photo now in `hole` found.
    void keepFaces(int hole, const Faces& faces);

    ShellContext& context_;
    std::vector<Search> searches_;
    struct Found {
        qint64 photoKey = 0;
        Faces faces;
    };
    std::array<Found, kHoleCount + 1> found_{};
};

}  // namespace pj
