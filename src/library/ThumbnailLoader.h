#pragma once
// Thumbnails made off the interface thread, in the order the user sees them.
//
// The browser hands over the entries it wants, most wanted first (the four it
// shows, then those ahead in the direction it scrolls, then those behind);
// each new hand-over replaces whatever still waits, so a fast scroll never
// leaves a queue of pictures nobody looks at any more. One worker thread
// makes them (the interface keeps the other core) and each finished picture
// comes back to the loader's thread as a signal.

#include <QImage>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pj {

struct ThumbnailRequest {
    int entry = -1;  // the entry's index in the browser's list
    QString path;
    QString maskBase;  // the template's mask base; empty for photos
};

// The entries of a list of `count` to make, most wanted first: the `visible`
// ones from `offset`, then up to `ahead` entries beyond them in the scroll
// direction (down when `direction` >= 0), then up to `behind` on the other
// side. Entries outside the list are left out.
std::vector<int> ThumbnailOrder(int offset, int visible, int count, int direction, int ahead, int behind);

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread; must not touch widgets or the settings.
    using Producer = std::function<QImage(const ThumbnailRequest&)>;

    explicit ThumbnailLoader(Producer producer, QObject* parent = nullptr);
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Replaces the waiting requests by these, in this order. `batch` tags the
    // results so that the browser can drop those of a list it no longer shows.
    void request(quint64 batch, std::vector<ThumbnailRequest> ordered);
    // Drops every waiting request (the one being made still finishes).
    void cancel();
    // Requests not yet started, in the order they will be made.
    std::vector<int> waitingEntries() const;
    // True when nothing waits and nothing is being made.
    bool idle() const;

signals:
    void ready(quint64 batch, int entry, const QString& path, const QImage& image);

private:
    void run();

    Producer producer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThumbnailRequest> waiting_;
    quint64 batch_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace pj
