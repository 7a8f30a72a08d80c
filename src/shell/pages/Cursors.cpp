#include "shell/pages/Cursors.h"

#include "resources/SkinResources.h"

#include <QPixmap>

namespace pj {

QCursor skinCursor(const QString& name)
{
    const QImage picture = cursorPicture(name);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    const QPoint hot = cursorHotSpot(name);
    return QCursor(QPixmap::fromImage(picture), hot.x(), hot.y());
}

}  // namespace pj
