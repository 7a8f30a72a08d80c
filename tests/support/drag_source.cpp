// A drag source for the Xvfb checks: a small window titled "pj-drag-source"
// that, pressed with the mouse, drags the files named on its command line as
// a file manager does (text/uri-list). Driven by xdotool (mousedown on it,
// mousemove to the target, mouseup). Prints "dropped" or "refused" when the
// drag is over and ends three seconds later, having served the data meanwhile.
//
//   drag_source FILE...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls))
    {
        setWindowTitle(QStringLiteral("pj-drag-source"));
        setFixedSize(120, 80);
        setStyleSheet(QStringLiteral("background: #3050A0"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::puts(done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        // The target may still be reading the dropped data from us.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : app.arguments().mid(1))
        urls.append(QUrl::fromLocalFile(file));
    if (urls.isEmpty())
        return 2;
    Source source(urls);
    source.move(0, 0);
    source.show();
    return app.exec();
}
