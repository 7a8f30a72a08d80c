// Scrolling through a photo folder of 2 000 pictures in the real Photo page
// (offscreen): how long the interface thread is ever kept from its event
// loop. A 1 ms timer notes the longest gap between two of its ticks while a
// second timer clicks the down arrow every 2 ms from the first photo to the
// last: "stall" is that gap. Cold is the first pass over the folder (every
// thumbnail decoded by the worker and written to the shared cache), warm a
// second pass after a fresh listing (the pictures come from the cache).
// "list" is the page's refresh: listing the folder and showing its first
// four paths. Beside the longest stall stands how much of it the interface
// thread itself ran; the rest the system gave to other threads and processes.
//
// The photos are 1024 x 768 JPEGs (eight pictures, each written 250 times),
// in a temporary program folder with a temporary cache.

#include "composition/RepeatTimer.h"
#include "library/ThumbnailCache.h"
#include "shell/language/LanguageTexts.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/flow/Workflow.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kPhotos = 2000;

struct PhotoShell {
    QTemporaryDir root, cacheDir;
    pj::ThumbnailCache cache{cacheDir.path() + QStringLiteral("/thumbnails")};
    pj::Settings settings{root.path()};
    pj::LanguageTexts texts;
    pj::CompositionState state;
    pj::ControlRegistry controls;
    pj::WorkflowCanvases canvases;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<pj::PlacementRepeatTimer> timer;
    std::unique_ptr<pj::Navigation> navigation;
    std::unique_ptr<pj::ShellContext> context;
    pj::PhotoPage* photo = nullptr;
    std::unique_ptr<pj::Workflow> workflow;
    bool ok = true;

    PhotoShell()
    {
        const QString folder = root.path() + QStringLiteral("/PhotoTemplates/MyPhoto");
        ok = QDir().mkpath(folder) && QDir().mkpath(root.path() + QStringLiteral("/PhotoTemplates/MyTemplate"));
        QFile config(root.path() + QStringLiteral("/config.ini"));
        ok = ok && config.open(QIODevice::WriteOnly);
        config.write("[Template]\nCount=1\nTemplate1=MyTemplate\n[Photo]\nTemplate1=MyPhoto\n");
        config.close();
        std::array<QByteArray, 8> encoded;
        for (int c = 0; c < 8; ++c) {
            QImage image(1024, 768, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, 1024, 768);
            g.setColorAt(0, QColor::fromHsv(45 * c, 200, 230));
            g.setColorAt(1, QColor::fromHsv((45 * c + 120) % 360, 180, 90));
            p.fillRect(image.rect(), g);
            p.setBrush(QColor::fromHsv((45 * c + 200) % 360, 255, 255));
            p.drawEllipse(QRect(200 + 40 * c, 150, 400, 300));
            p.end();
            QBuffer buffer(&encoded[size_t(c)]);
            buffer.open(QIODevice::WriteOnly);
            ok = ok && image.save(&buffer, "JPEG", 90);
        }
        for (int i = 0; i < kPhotos && ok; ++i) {
            QFile f(folder + QStringLiteral("/p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            ok = f.open(QIODevice::WriteOnly) && f.write(encoded[size_t(i % 8)]) > 0;
        }

        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* stack = new QStackedWidget(window.get());
        stack->setGeometry(596, 74, 197, 501);
        auto* title = new QLabel(window.get());
        auto* canvas = new pj::CanvasView(528, 327, window.get());
        state.Screen = &canvas->picture();
        pj::AllocateCanvasBuffers(state);
        timer = std::make_unique<pj::PlacementRepeatTimer>(state);
        navigation = std::make_unique<pj::Navigation>(*stack, *title, texts);
        context = std::make_unique<pj::ShellContext>(pj::ShellContext{
            state, settings, texts, *canvas, controls, *navigation, canvases, *timer, window.get(), nullptr});
        context->thumbnailCache = &cache;
        auto* main = new pj::MainPage(*context);
        auto* temple = new pj::TemplePage(*context);
        photo = new pj::PhotoPage(*context);
        navigation->addPage(main);
        navigation->addPage(temple);
        navigation->addPage(photo);
        workflow = std::make_unique<pj::Workflow>(*context, *main, *temple, *photo);
        context->workflow = workflow.get();
        photo->setPhotoFolderItem(QStringLiteral("MyPhoto"));
        navigation->open(pj::PageIndex::Photo);
        window->show();
    }
};

// The interface thread's own processor time, to tell its work in a stall
// from the time the system gave to other processes.
qint64 threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Pass {
    double listMs = 0;
    double maxStallMs = 0;
    double stallCpuMs = 0;  // of the longest stall, the time the interface thread ran
    double seconds = 0;
    bool ok = false;
};

// One refresh and one scroll from the first photo to the last, with the
// longest gap between ticks of a 1 ms timer.
Pass scrollPass(PhotoShell& shell)
{
    Pass pass;
    QElapsedTimer clock;
    clock.start();
    shell.photo->RefreshPhotoBrowser();
    pass.listMs = double(clock.nsecsElapsed()) / 1e6;
    pj::ThumbnailBrowser& browser = shell.photo->browser();
    if (browser.list().size() != kPhotos)
        return pass;

    QEventLoop loop;
    QElapsedTimer ticks;
    qint64 last = 0, lastCpu = threadCpuNanoseconds();
    qint64 worst = 0, worstCpu = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = ticks.nsecsElapsed(), cpu = threadCpuNanoseconds();
        if (now - last > worst) {
            worst = now - last;
            worstCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    });
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    driver.setInterval(2);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (browser.scroll().offset() >= kPhotos - 4) {
            // At the end: wait for its pictures, then stop.
            if (!browser.thumbnailsPending())
                loop.quit();
            return;
        }
        shell.controls.click(QStringLiteral("MyImage25"));
    });
    ticks.start();
    tick.start();
    driver.start();
    loop.exec();
    pass.seconds = double(ticks.nsecsElapsed()) / 1e9;
    pass.maxStallMs = double(worst) / 1e6;
    pass.stallCpuMs = double(worstCpu) / 1e6;
    pass.ok = true;
    return pass;
}

struct Results {
    Pass cold, warm;
    ~Results()
    {
        if (!cold.ok || !warm.ok)
            return;
        std::printf("max stall scrolling %d photos: cold %.1f ms (interface thread ran %.1f ms of it), "
                    "warm %.1f ms (ran %.1f ms); list %.1f / %.1f ms; pass %.1f / %.1f s\n",
                    kPhotos, cold.maxStallMs, cold.stallCpuMs, warm.maxStallMs, warm.stallCpuMs, cold.listMs,
                    warm.listMs, cold.seconds, warm.seconds);
        std::fflush(stdout);
    }
};

Results& results()
{
    static Results r;
    return r;
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BigFolderScroll", [](benchmark::State& st) {
        PhotoShell shell;
        if (!shell.ok) {
            st.SkipWithError("the photo folder could not be written");
            return;
        }
        for (auto _ : st) {
            Results& r = results();
            r.cold = scrollPass(shell);
            r.warm = scrollPass(shell);
            if (!r.cold.ok || !r.warm.ok) {
                st.SkipWithError("the photo list was not complete");
                return;
            }
            st.counters["cold_stall_ms"] = r.cold.maxStallMs;
            st.counters["warm_stall_ms"] = r.warm.maxStallMs;
            st.counters["list_ms"] = r.warm.listMs;
        }
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    return true;
}();

}  // namespace
