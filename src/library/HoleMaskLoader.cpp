#include "library/HoleMaskLoader.h"
#include "files/RegularFile.h"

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
    QFile file;
    if (!OpenRegularFile(file, container))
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
        imaging::Graphics graphics(state.HoleMask[k + 1]);
        graphics.drawImage(decoded, 0, 0);
    }
    return layout.status;
}

}  // namespace pj
