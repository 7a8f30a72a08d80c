// Writes `count` distinct keys, one write each, into the config.ini of a
// program folder: one of the two processes of the concurrent-writers test.
//   settings-writer FOLDER PREFIX COUNT
// Exit status: 0 when every write reported success.

#include "settings/Settings.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    pj::Settings settings(args[1]);
    const int count = args[3].toInt();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("%1%2").arg(args[2]).arg(i);
        failed += !settings.WriteSetting(u"Race", key, QString::number(i)).ok();
    }
    return failed == 0 ? 0 : 1;
}
