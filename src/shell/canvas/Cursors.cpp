#include "shell/canvas/Cursors.h"

#include "resources/SkinResources.h"

#include <QGuiApplication>
#include <QPixmap>

namespace pj {

QCursor skinCursor(const QString& name)
{
    // Drawn at the screen's pixel ratio from the SVG, not stretched; the hot
    // spot stays in window pixels.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QImage picture = cursorPicture(name, ratio);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    QPoint hot = cursorHotSpot(name);
    // X11 takes the hot spot in the picture's own pixels (measured with Qt
    // 6.4: a 64 x 64 cursor at ratio 2 kept a hot spot of 15, 15).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hot = QPoint(qRound(hot.x() * ratio), qRound(hot.y() * ratio));
    return QCursor(QPixmap::fromImage(picture), hot.x(), hot.y());
}

}  // namespace pj
