// Picjester: novelty photo composites.

#include "imaging/Imaging.h"
#include "shell/app/TForm1.h"
#include "shell/app/TSplashForm.h"
#include "shell/common/Messages.h"

#include <QApplication>
#include <QStringList>
#include <QScreen>

#include <cstdio>

namespace {

// Without a display Qt would abort with a long message; say plainly what to do.
bool displayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "picjester: no display found; run it on a desktop, or under a virtual one with "
                     "xvfb-run -s \"-screen 0 1024x768x24\" %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Picjester"));
    // The installed desktop entry: lets the desktop match the window to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.picjester.Picjester"));
    pj::imaging::startup();

    int rc = 0;
    {
        pj::TSplashForm splash;
        QApplication::processEvents();
        pj::TForm1 window{pj::Settings(), &splash};
        // A creation step that failed has shown its message and skipped the
        // steps after it; the window still opens, as a toolkit form would.
        window.create();
        window.move(window.screen()->availableGeometry().center() - window.rect().center());
        window.show();
        // A composition file given on the command line (a file manager's
        // "open with") opens once the window is up.
        const QStringList args = QApplication::arguments().mid(1);
        if (!args.isEmpty() && args.first().endsWith(QStringLiteral(".pjc"), Qt::CaseInsensitive))
            window.openCompositionFile(args.first());
        rc = QApplication::exec();
    }
    pj::imaging::shutdown();
    return rc;
}
