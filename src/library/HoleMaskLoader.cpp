#include "library/HoleMaskLoader.h"

#include "library/TemplateFiles.h"

#include <QFile>
#include <QFileInfo>

namespace pj {

MaskContainerStatus LoadHoleMasks(CompositionState& state)
{
    // An empty base would name ".pjt" in whatever folder the process happens
    // to run in.
    if (state.CurrentMaskBase.isEmpty())
        return MaskContainerStatus::ContainerMissing;

    const QString container = MaskContainerPath(state.CurrentMaskBase);
    const QFileInfo info(container);
    if (!info.exists() || !info.isFile())
        return MaskContainerStatus::ContainerMissing;
    QFile file(container);
    if (!file.open(QIODevice::ReadOnly))
        return MaskContainerStatus::ContainerUnreadable;

    // The records are read straight from the container: nothing is written
    // beside the template, whose folder may be read-only or hold a file of
    // the temporary's name.
    const MaskContainerLayout layout = ReadMaskContainerLayout(file);
    if (layout.status != MaskContainerStatus::Ok && layout.status != MaskContainerStatus::ContainerDamaged)
        return layout.status;
    for (size_t k = 0; k < layout.records.size() && k < size_t(kHoleCount); ++k) {
        const MaskRecord& record = layout.records[k];
        if (record.length <= 0 || !file.seek(record.offset))
            continue;
        const QByteArray png = file.read(record.length);
        if (png.size() != record.length)
            continue;
        // A record that does not decode as PNG leaves its hole as it was.
        const Bitmap decoded = Bitmap::decodeBytes(png, "png");
        if (decoded.isNull())
            continue;
        Bitmap& mask = state.HoleMask[k + 1];
        // An opaque mask of the template's size replaces the white one
        // outright: drawing it over white gives the same pixels, the long way.
        const QSize size = mask.isNull() ? state.TemplatePicture.size() : mask.size();
        if (!decoded.image().hasAlphaChannel() && decoded.size() == size) {
            mask = Bitmap(decoded.image().convertToFormat(QImage::Format_BGR888));
            continue;
        }
        if (mask.isNull())
            mask = Bitmap::createRgb24(size.width(), size.height());
        imaging::Graphics graphics(mask);
        graphics.drawImage(decoded, 0, 0);
    }
    return layout.status;
}

}  // namespace pj
