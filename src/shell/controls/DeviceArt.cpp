/*
 * Gives skin pictures to widgets at the screen's pixel ratio. It also lets a picture made from two
 * skin pictures be redrawn crisp at any ratio: composeDeviceDrawing registers a drawing that
 * rebuilds it from both parts' device-resolution twins.
 */
#include "shell/controls/DeviceArt.h"

#include "resources/SkinResources.h"

#include <QPainter>
#include <QWidget>

namespace pj {

QPixmap devicePixmap(const QImage& picture, const QWidget* widget)
{
    return QPixmap::fromImage(deviceResolution(picture, widget->devicePixelRatioF()));
}

void composeDeviceDrawing(const QImage& composed, const QImage& base, const QImage& source, QRect rect)
{
    setDeviceDrawing(composed, [base, source, rect](qreal ratio) {
        QImage drawn = deviceResolution(base, ratio);
        const QImage part = deviceResolution(source, ratio);
        // Without twins of both there is nothing crisper to offer.
        if (drawn.devicePixelRatio() != ratio || part.devicePixelRatio() != ratio)
            return QImage();
        QPainter painter(&drawn);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The window rect is scaled into twin pixels: rect (10,4,20,8) at ratio 2 reads
        // (20,8,40,16) from part.
        const QRectF from(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio);
        painter.drawImage(QRectF(rect), part, from);
        return drawn;
    });
}

}  // namespace pj
