/*
 * Ranks list entries for thumbnailing and makes them on one worker thread. ThumbnailOrder gives
 * the indexes most wanted first, and the caller turns them into requests for the loader. The
 * loader keeps one queue of waiting requests under mutex_: request replaces it and wakes the
 * worker. run pops from the front, calls the producer without holding the lock and posts each
 * image back so that ready is emitted on the loader's own thread. busy_ covers the time a popped
 * request is being made, so idle() stays false until its image is done.
 */
#include "library/ThumbnailLoader.h"

#include <QMetaObject>

#include <algorithm>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pj {

std::vector<int> ThumbnailOrder(int offset, int visible, int count, int direction, int ahead, int behind)
{
    std::vector<int> order;
    // Out-of-range indexes are dropped here, so callers may pass an offset near either end of the
    // list without clamping.
    auto add = [&](int entry) {
        if (entry >= 0 && entry < count)
            order.push_back(entry);
    };
    for (int i = 0; i < visible; ++i)
        add(offset + i);
    const int after = offset + visible;  // first entry below the shown ones
    const int before = offset - 1;       // first entry above them
    // Scrolling up swaps the two counts, so `ahead` entries are taken above. Example: offset 5,
    // visible 4, count 20, direction -1, ahead 3, behind 2 gives 5,6,7,8, then 4,3,2, then 9,10.
    const int forward = direction >= 0 ? ahead : behind;
    const int backward = direction >= 0 ? behind : ahead;
    auto below = [&](int n) {
        for (int i = 0; i < n; ++i)
            add(after + i);
    };
    auto above = [&](int n) {
        for (int i = 0; i < n; ++i)
            add(before - i);
    };
    if (direction >= 0) {
        below(forward);
        above(backward);
    } else {
        above(backward);
        below(forward);
    }
    return order;
}

// worker_ is the last member, so producer_, the mutex and the queue are built before the thread
// starts in run().
ThumbnailLoader::ThumbnailLoader(Producer producer, QObject* parent)
    : QObject(parent), producer_(std::move(producer)), worker_([this] { run(); })
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Clearing the queue means no further request is started. A request already being made
        // still finishes, and join waits for it.
        waiting_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void ThumbnailLoader::request(quint64 batch, std::vector<ThumbnailRequest> ordered)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // One tag covers the whole queue. A request popped after this carries the new batch, which
        // matches since the queue is replaced in the same locked step.
        batch_ = batch;
        waiting_.assign(std::make_move_iterator(ordered.begin()), std::make_move_iterator(ordered.end()));
    }
    wake_.notify_one();
}

void ThumbnailLoader::cancel()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.clear();
}

std::vector<int> ThumbnailLoader::waitingEntries() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> entries;
    for (const ThumbnailRequest& r : waiting_)
        entries.push_back(r.entry);
    return entries;
}

bool ThumbnailLoader::idle() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.empty() && !busy_;
}

void ThumbnailLoader::run()
{
#ifdef __linux__
    // A lower share of the processor than the interface thread: when the
    // cores are busy, scrolling and clicks come before thumbnails. (A nice
    // value applies to one thread on Linux.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    for (;;) {
        ThumbnailRequest next;
        quint64 batch = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Cleared before waiting, so idle() reports true while the worker sleeps on an empty
            // queue.
            busy_ = false;
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (stop_)
                return;
            next = std::move(waiting_.front());
            waiting_.pop_front();
            batch = batch_;
            busy_ = true;
        }
        // Runs unlocked, so request, cancel and idle never wait for a slow picture.
        QImage image = producer_(next);
        // Delivered on the loader's own thread; a loader destroyed meanwhile
        // takes its queued deliveries with it.
        QMetaObject::invokeMethod(
            this,
            [this, batch, entry = next.entry, path = next.path, image = std::move(image)] {
                // The path is captured with the image, so the browser can check a result against
                // the entry it now holds.
                emit ready(batch, entry, path, image);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace pj
