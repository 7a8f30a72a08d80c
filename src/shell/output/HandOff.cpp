#include "shell/output/HandOff.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace pj {

namespace {

// Runs "$@" and writes its exit status into the file named by $1. The
// program and every argument stay positional parameters: nothing the user
// chose is ever read as shell text. A status written after the watch ended
// goes nowhere (its folder is gone), silently.
constexpr char kWrapper[] =
    "status=$1; shift; \"$@\" </dev/null; code=$?; { echo \"$code\" > \"$status\"; } 2>/dev/null; exit 0";

constexpr int kPollMs = 100;

class HandOffWatch : public QObject {
public:
    HandOffWatch(QObject* owner, std::function<void()> failed) : QObject(owner), failed_(std::move(failed)) {}

    bool start(const QString& program, const QStringList& arguments, int watchMs)
    {
        if (!dir_.isValid())
            return false;
        status_ = dir_.filePath(QStringLiteral("status"));
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(QStringList{QStringLiteral("-c"), QString::fromLatin1(kWrapper),
                                         QStringLiteral("picjester-hand-off"), status_, program} +
                             arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        if (!process.startDetached())
            return false;
        left_ = std::max(watchMs / kPollMs, 1);
        connect(&timer_, &QTimer::timeout, this, &HandOffWatch::poll);
        timer_.start(kPollMs);
        return true;
    }

private:
    void poll()
    {
        QFile file(status_);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            // Only a whole line is the status; a half-written one is read again.
            if (text.endsWith('\n')) {
                timer_.stop();
                deleteLater();
                if (text.trimmed() != "0" && failed_)
                    failed_();
                return;
            }
        }
        if (--left_ <= 0) {
            // Still running: the user works in it now.
            timer_.stop();
            deleteLater();
        }
    }

    std::function<void()> failed_;
    QTemporaryDir dir_;
    QString status_;
    QTimer timer_;
    int left_ = 0;
};

}  // namespace

bool HandOffWatched(const QString& program, const QStringList& arguments, std::function<void()> failed,
                    QObject* owner, int watchMs)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    auto* watch = new HandOffWatch(owner, std::move(failed));
    if (!watch->start(found, arguments, watchMs)) {
        delete watch;
        return false;
    }
    return true;
}

DesktopOpener::DesktopOpener(Warn warn, QObject* parent) : QObject(parent), warn_(std::move(warn))
{
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

DesktopOpener::~DesktopOpener()
{
    for (const char* scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesktopOpener::open(const QUrl& url)
{
    const bool mail = url.scheme() == QLatin1String("mailto");
    // The warning comes from the event loop, after the call that opened.
    QPointer<DesktopOpener> self(this);
    auto failed = [self, mail] {
        if (self && self->warn_)
            self->warn_(mail);
    };
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    if (!HandOffWatched(QStringLiteral("xdg-open"), QStringList{address}, failed, this, watchMs_))
        QTimer::singleShot(0, this, failed);
}

}  // namespace pj
