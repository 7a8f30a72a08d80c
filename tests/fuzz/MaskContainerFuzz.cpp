// The mask container: the layout read from memory, every record copied out,
// the unpacking to three mask files, and the masks loaded into the holes.

#include "FuzzSupport.h"

#include "composition/CompositionState.h"
#include "library/HoleMaskLoader.h"
#include "library/MaskContainer.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    const QByteArray bytes = fuzz::bytesOf(data, size);

    QBuffer container;
    container.setData(bytes);
    container.open(QIODevice::ReadOnly);
    const MaskContainerLayout layout = ReadMaskContainerLayout(container);
    if (layout.records.size() > 3)
        std::abort();
    for (const MaskRecord& record : layout.records) {
        // The reader promised every record lies wholly inside the file.
        if (record.offset < 0 || record.length < 0 || record.offset + record.length > bytes.size())
            std::abort();
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        if (!CopyMaskRecord(container, record, target) || target.data() != bytes.mid(record.offset, record.length))
            std::abort();
    }

    const QString base = fuzz::scratchFolder() + QStringLiteral("/mask");
    fuzz::writeScratch(QStringLiteral("mask.pjt"), bytes);
    UnpackMaskContainer(base + QStringLiteral(".pjt"), base + QStringLiteral("1.png"), base + QStringLiteral("2.png"),
                        base + QStringLiteral("3.png"));

    // One state for all inputs: a fresh one fills its large lasso buffers
    // every time, which would cost more than the reading under test.
    static CompositionState state;
    state.CurrentMaskBase = base;
    for (int h = 1; h <= kHoleCount; ++h)
        state.HoleMask[h] = imaging::Bitmap::createRgb24(64, 48);
    LoadHoleMasks(state);
    return 0;
}
