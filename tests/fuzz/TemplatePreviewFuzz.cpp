// The template preview path: a template picture and its mask container drawn
// into a browser slot and onto the canvas. The first four bytes (little-endian)
// say how many of the rest belong to the picture; the others are the container.

#include "FuzzSupport.h"

#include "composition/CompositionState.h"
#include "library/TemplatePreview.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    using imaging::Bitmap;
    if (size < 4)
        return 0;
    quint32 split = 0;
    std::memcpy(&split, data, 4);
    const QByteArray rest = fuzz::bytesOf(data + 4, size - 4);
    const qsizetype pictureSize = qsizetype(split % quint32(rest.size() + 1));
    const QString picture = fuzz::writeScratch(QStringLiteral("template.jpg"), rest.left(pictureSize));
    fuzz::writeScratch(QStringLiteral("template.pjt"), rest.mid(pictureSize));
    const QString maskBase = fuzz::scratchFolder() + QStringLiteral("/template");

    const PerHole<QRgb> colours{0, 0x800000FFu, 0x80FFFF00u, 0x8080FF80u};
    Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
    DrawThumbnail(slot, picture, 1, maskBase, colours);
    (void)ReadContainerMasks(maskBase + QStringLiteral(".pjt"), QSize(kThumbnailWidth, kThumbnailHeight));

    // One state for all inputs: a fresh one fills its large lasso buffers
    // every time, which would cost more than the drawing under test.
    static CompositionState state;
    Bitmap canvas = Bitmap::createArgb(176, 109);
    LoadTemplate(state, canvas, picture, maskBase);
    return 0;
}
