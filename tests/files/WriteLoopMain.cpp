// The helper process of the kill test.
//
//   write-loop-helper <folder> once A|B   writes every file once, then exits
//   write-loop-helper <folder> loop       writes A, B, A, ... until killed

#include "WriteLoop.h"

#include "imaging/Imaging.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pj::imaging::startup();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString folder = args[0];
    if (args[1] == QLatin1String("prepare"))
        return pj::test::prepareSources(folder) ? 0 : 1;
    if (args[1] == QLatin1String("once") && args.size() == 3)
        return pj::test::writeAll(folder, args[2] == QLatin1String("B")) ? 0 : 1;
    if (args[1] == QLatin1String("loop")) {
        std::printf("writing\n");
        std::fflush(stdout);
        for (bool b = true;; b = !b) {
            if (!pj::test::writeAll(folder, b))
                return 1;
        }
    }
    return 2;
}
