#include "FuzzSupport.h"

#include "imaging/DecodeBudget.h"
#include "imaging/Imaging.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace pj::fuzz {

namespace {

// Never destroyed: the fuzzer ends the process with exit(), and tearing Qt
// down from the exit handlers crashes inside Qt.
QGuiApplication* app = nullptr;

QString makeScratch()
{
    // Memory-backed when the machine has it: targets rewrite files on every input.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/pj-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

}  // namespace

void startApplication()
{
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The decoders' warnings on broken files would drown the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Qt keeps references to these for the application's lifetime; the
    // fuzzer's own options are not Qt's business.
    static int qtArgc = 1;
    static char name[] = "picjester-fuzz";
    static char* qtArgv[] = {name, nullptr};
    app = new QGuiApplication(qtArgc, qtArgv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtFatalMsg)
            std::abort();
    });
    // The decode budget is the fuzzer's limit too: a decode that fits it
    // fits -malloc_limit_mb=512 and -rss_limit_mb=512 with AddressSanitizer's
    // own memory, and -timeout=5 with the instrumented code's slowness. An
    // input that goes past those limits went past the budget.
    imaging::DecodeBudget budget;
    budget.maxDecodeBytes = 160LL * 1024 * 1024;
    budget.maxMilliseconds = 2000;
    // Small enough that inputs of a few metadata chunks already cross it.
    budget.maxMetadataBytes = 64 * 1024;
    imaging::SetDecodeBudget(budget);
    imaging::startup();
}

const QString& scratchFolder()
{
    static const QString folder = makeScratch();
    return folder;
}

QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

}  // namespace pj::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pj::fuzz::startApplication();
    return 0;
}
