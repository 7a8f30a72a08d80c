// picjester-contentgen: draws the bundled templates and sample photos.
//
//   picjester-contentgen OUTPUT_DIR [NAME...]
//
// Writes OUTPUT_DIR/PhotoTemplates/<folder>/<name>.jpg with <name>.pjt for each
// template and OUTPUT_DIR/PhotoTemplates/MyPhoto/<name>.jpg for each photo.
// NAMEs, when given, limit the run to the files whose names contain one of them.
// The output is the same on every run: all randomness is seeded.
//
// Exit status: 0 done, 1 a file could not be written, 2 wrong arguments.

#include "Catalog.h"
#include "ContentWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using pj::contentgen::PhotoCatalog;
using pj::contentgen::TemplateCatalog;

int Fail(const QString& message)
{
    std::fprintf(stderr, "picjester-contentgen: %s\n", qPrintable(message));
    return 1;
}

bool Wanted(const QStringList& names, const QString& file)
{
    if (names.isEmpty())
        return true;
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return file.contains(n); });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: picjester-contentgen OUTPUT_DIR [NAME...]\n", stderr);
        return 2;
    }
    const QDir out(args.takeFirst());
    const QString templateRoot = out.filePath(QStringLiteral("PhotoTemplates"));

    std::vector<std::function<QString()>> jobs;
    for (const auto& entry : TemplateCatalog()) {
        const QString dir = QDir(templateRoot).filePath(QString::fromUtf8(entry.folder));
        const QString path = QDir(dir).filePath(QString::fromUtf8(entry.file));
        if (!Wanted(args, path))
            continue;
        if (!QDir().mkpath(dir))
            return Fail(QStringLiteral("cannot create %1").arg(dir));
        jobs.emplace_back([path, draw = entry.draw] { return pj::contentgen::WriteTemplate(draw(), path); });
    }
    const QString photoDir = QDir(templateRoot).filePath(QStringLiteral("MyPhoto"));
    for (const auto& entry : PhotoCatalog()) {
        const QString path = QDir(photoDir).filePath(QString::fromUtf8(entry.file));
        if (!Wanted(args, path))
            continue;
        if (!QDir().mkpath(photoDir))
            return Fail(QStringLiteral("cannot create %1").arg(photoDir));
        jobs.emplace_back([path, draw = entry.draw] { return pj::contentgen::WritePhoto(draw(), path); });
    }

    // Each job draws into its own pictures, so two workers share nothing but
    // the job counter and the error list. Two at most: the build runs beside
    // other work on a small machine.
    std::atomic<size_t> next{0};
    std::mutex errorsLock;
    QStringList errors;
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const QString error = jobs[i]();
            if (!error.isEmpty()) {
                const std::lock_guard<std::mutex> lock(errorsLock);
                errors << error;
            }
        }
    };
    const unsigned cores = std::max(1U, std::min(2U, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < cores; ++t)
        threads.emplace_back(worker);
    worker();
    for (auto& t : threads)
        t.join();

    errors.sort();
    for (const QString& e : errors)
        Fail(e);
    return errors.isEmpty() ? 0 : 1;
}
