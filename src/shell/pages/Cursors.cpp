#include "shell/pages/Cursors.h"

#include "resources/SkinResources.h"

#include <QGuiApplication>
#include <QPixmap>

namespace pj {

QCursor skinCursor(const QString& name)
{
    // Drawn at the screen's pixel ratio from the SVG, not stretched; the hot
    // spot stays in window pixels.
    const QImage picture = cursorPicture(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    const QPoint hot = cursorHotSpot(name);
    return QCursor(QPixmap::fromImage(picture), hot.x(), hot.y());
}

}  // namespace pj
