#include "library/HoleMaskLoader.h"

#include "library/TemplateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace pj {

MaskContainerStatus LoadHoleMasks(CompositionState& state)
{
    // An empty base would name ".pjt" and ".msk1" in whatever folder the
    // process happens to run in.
    if (state.CurrentMaskBase.isEmpty())
        return MaskContainerStatus::ContainerMissing;

    const QString container = MaskContainerPath(state.CurrentMaskBase);
    std::array<QString, kHoleCount + 1> maskFiles;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        maskFiles[size_t(hole)] = MaskFilePath(state.CurrentMaskBase, hole);
        // A base that already ends in ".msk<k>" would have its own file
        // overwritten and deleted as a temporary.
        if (maskFiles[size_t(hole)] == state.CurrentMaskBase)
            return MaskContainerStatus::InvalidArgument;
    }

    const QFileInfo info(container);
    if (!info.exists() || !info.isFile())
        return MaskContainerStatus::ContainerMissing;

    const MaskContainerStatus status = UnpackMaskContainer(container, maskFiles[1], maskFiles[2], maskFiles[3]);

    // After a failed write a mask file may still hold an older template's
    // mask; better to keep every hole as it is than to load that.
    const bool masksTrusted = status == MaskContainerStatus::Ok || status == MaskContainerStatus::ContainerDamaged;
    for (int hole = 1; hole <= kHoleCount && masksTrusted; ++hole) {
        const QString& path = maskFiles[size_t(hole)];
        if (!QFileInfo::exists(path))
            continue;
        // An empty or broken file does not decode and leaves the mask alone.
        const Bitmap decoded = Bitmap::decodeFile(path);
        if (decoded.isNull())
            continue;
        imaging::Graphics graphics(state.HoleMask[size_t(hole)]);
        graphics.drawImage(decoded, 0, 0);
    }

    if (status != MaskContainerStatus::InvalidArgument) {
        for (int hole = kHoleCount; hole >= 1; --hole)
            QFile::remove(maskFiles[size_t(hole)]);
    }
    return status;
}

}  // namespace pj
