#pragma once
// Handing a file or an address to a desktop program (xdg-email, xdg-open).
// Such a program may run as long as the user works in the window it opens,
// or end at once with a status that says it found nothing to hand over to
// (xdg-utils exit 3 when no mail program or browser is set up). The program
// is started detached through a small wrapper that writes its exit status
// into a file; that file is watched for a few seconds. A program still
// running then is left to the user, never tied to this window or ended by it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace pj {

// How long a hand-off is watched for a failure before it is left alone.
inline constexpr int kHandOffWatchMs = 5000;

// Starts `program` (looked up on PATH) with `arguments` detached. False, and
// nothing started, when the program is not found or cannot be started: the
// caller says so. Otherwise `failed` is called later, once, if the program
// ends within `watchMs` with a status other than 0. `owner` bounds the watch:
// when it goes, the watch goes (the program keeps running).
bool HandOffWatched(const QString& program, const QStringList& arguments, std::function<void()> failed,
                    QObject* owner, int watchMs = kHandOffWatchMs);

// Opens addresses (web pages, help files, "mailto:") with xdg-open for the
// whole program, through QDesktopServices: a hand-off that fails is said in
// a warning box over `window` instead of being lost in a log. Texts: the
// mail program's for "mailto:", the browser's for the others.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(bool mail)>;
    explicit DesktopOpener(Warn warn, QObject* parent = nullptr);
    ~DesktopOpener() override;

    void setWatchMs(int ms) { watchMs_ = ms; }

public slots:
    void open(const QUrl& url);

private:
    Warn warn_;
    int watchMs_ = kHandOffWatchMs;
};

}  // namespace pj
