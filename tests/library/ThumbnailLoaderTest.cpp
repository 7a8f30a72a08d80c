/*
 * Tests the loader's visiting order and its background production. ThumbnailOrder is checked as a
 * pure function over a table of cases. Recorder stands in as the producer and blocks inside its
 * first call, so a test can inspect and replace the waiting queue while one picture is being made.
 * waitIdle pumps the event loop, because results reach the test only through the loader's ready
 * signal. Each test runs its steps in this order: request, waitEntered, inspect, release,
 * waitIdle.
 */
#include "library/ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <mutex>
#include <vector>

namespace pj {
namespace {

struct OrderCase {
    const char* what;
    int offset, count, direction, ahead, behind;
    std::vector<int> expected;
};

// With 4 entries shown, "middle, going down" runs as shown 10..13, then 3 ahead (14, 15, 16), then
// 2 behind (9, 8); going up, the 3 ahead are 9, 8, 7; at the end, nothing lies ahead of 1999, so
// only 1995 and 1994 follow.
TEST(ThumbnailOrder, ShownFirstThenAheadInTheScrollDirectionThenBehind)
{
    const OrderCase cases[] = {
        {"top of a long list, going down", 0, 2000, 1, 3, 2, {0, 1, 2, 3, 4, 5, 6}},
        {"middle, going down", 10, 2000, 1, 3, 2, {10, 11, 12, 13, 14, 15, 16, 9, 8}},
        {"middle, going up: nearest above first", 10, 2000, -1, 3, 2, {10, 11, 12, 13, 9, 8, 7, 14, 15}},
        {"end of the list", 1996, 2000, 1, 3, 2, {1996, 1997, 1998, 1999, 1995, 1994}},
        {"a list shorter than the slots", 0, 2, 1, 3, 2, {0, 1}},
        {"an empty list", 0, 0, 1, 3, 2, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ThumbnailOrder(c.offset, 4, c.count, c.direction, c.ahead, c.behind), c.expected);
    }
}

// A producer that records what it makes and can be held at its first call.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = true;
    bool entered = false;
    std::vector<int> made;

    // The entry is recorded before the wait, so made lists every call that started, even one still
    // held; the red channel set to entry % 256 lets a result be matched to its entry.
    QImage produce(const ThumbnailRequest& r)
    {
        std::unique_lock<std::mutex> lock(mutex);
        made.push_back(r.entry);
        entered = true;
        changed.notify_all();
        // Once release clears holding, every later call passes straight through without blocking.
        changed.wait(lock, [this] { return !holding; });
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(qRgb(r.entry % 256, 0, 0));
        return image;
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        changed.notify_all();
    }
};

std::vector<ThumbnailRequest> requests(std::initializer_list<int> entries)
{
    std::vector<ThumbnailRequest> r;
    for (int e : entries)
        r.push_back(ThumbnailRequest{e, QStringLiteral("/p/%1.jpg").arg(e), QString()});
    return r;
}

// Polls for at most 10 seconds and returns false on timeout.
bool waitIdle(const ThumbnailLoader& loader)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        if (loader.idle()) {
            // The second pass delivers a ready signal queued by the last production just before
            // idle became true.
            QCoreApplication::processEvents();  // the last delivery
            return true;
        }
    }
    return false;
}

// A new hand-over replaces what waits: after a jump, the pictures of the
// old place are not made at all, and every result says which list it is for.
TEST(ThumbnailLoader, MakesInOrderAndANewRequestReplacesTheWaitingOnes)
{
    Recorder recorder;
    ThumbnailLoader loader([&](const ThumbnailRequest& r) { return recorder.produce(r); });
    struct Result {
        quint64 batch;
        int entry;
        QString path;
        QRgb pixel;
    };
    std::vector<Result> results;
    QObject::connect(&loader, &ThumbnailLoader::ready, [&](quint64 batch, int entry, const QString& path, const QImage& image) {
        results.push_back({batch, entry, path, image.pixel(0, 0)});
    });

    loader.request(1, requests({0, 1, 2, 3, 4, 5, 6, 7}));
    recorder.waitEntered();  // entry 0 is being made
    // Entry 0 is already running, so only 1..7 wait.
    EXPECT_EQ(loader.waitingEntries(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The new list replaces the waiting one rather than joining it.
    loader.request(2, requests({40, 41, 42, 43, 39}));
    EXPECT_EQ(loader.waitingEntries(), (std::vector<int>{40, 41, 42, 43, 39}));
    recorder.release();
    ASSERT_TRUE(waitIdle(loader));

    // Of batch 1 only entry 0 was ever made, because it had started before the replacement.
    EXPECT_EQ(recorder.made, (std::vector<int>{0, 40, 41, 42, 43, 39}));
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].batch, 1u) << "the picture begun for the old list says so";
    EXPECT_EQ(results[0].entry, 0);
    for (size_t i = 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i].batch, 2u);
        EXPECT_EQ(results[i].path, QStringLiteral("/p/%1.jpg").arg(results[i].entry));
        EXPECT_EQ(qRed(results[i].pixel), results[i].entry % 256);
    }
}

TEST(ThumbnailLoader, CancelAndDestructionDropTheWaitingOnes)
{
    Recorder recorder;
    auto loader = std::make_unique<ThumbnailLoader>([&](const ThumbnailRequest& r) { return recorder.produce(r); });
    loader->request(1, requests({0, 1, 2}));
    recorder.waitEntered();
    loader->cancel();
    EXPECT_TRUE(loader->waitingEntries().empty());
    // Cancel empties the queue but cannot stop the production already running.
    EXPECT_FALSE(loader->idle()) << "entry 0 is still being made";
    recorder.release();
    ASSERT_TRUE(waitIdle(*loader));
    EXPECT_EQ(recorder.made, std::vector<int>{0});

    // Destroyed while a picture is being made and more wait: it finishes
    // that one and makes none of the others.
    {
        // The flags are reset under the mutex before the new request, or the worker would pass
        // straight through entry 5.
        const std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.holding = true;
        recorder.entered = false;
    }
    loader->request(2, requests({5, 6, 7, 8, 9}));
    recorder.waitEntered();
    // reset blocks until the running production ends, so the release must come from another
    // thread; otherwise the test would deadlock.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        recorder.release();
    });
    loader.reset();
    releaser.join();
    EXPECT_EQ(recorder.made, (std::vector<int>{0, 5}));
}

}  // namespace
}  // namespace pj
