// picjester-iconrender: draws the program's SVG icon as PNGs for the desktop's
// icon theme, so the installed sizes always match the one drawing.
//
//   picjester-iconrender ICON.svg OUTPUT_DIR NAME SIZE...
//
// Writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE.
// Exit status: 0 done, 1 the icon could not be read or a file written, 2 wrong arguments.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "picjester-iconrender: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: picjester-iconrender ICON.svg OUTPUT_DIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid())
        return Fail(QStringLiteral("cannot read %1").arg(args[1]));

    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "picjester-iconrender: not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        if (!QDir().mkpath(folder))
            return Fail(QStringLiteral("cannot make %1").arg(folder));
        const QString file = folder + u'/' + args[3] + QStringLiteral(".png");
        if (!image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG"))
            return Fail(QStringLiteral("cannot write %1").arg(file));
    }
    return 0;
}
