// A composition file's bytes read as the window and picjester-render read
// one: beside it the small template picture the seeds name.

#include "FuzzSupport.h"

#include "document/CompositionFile.h"

#include <QImage>

#include <cstdlib>

namespace {

// The seeds keep their template as "template.png" beside the file; the same
// 64 x 48 picture the seed maker drew.
void writeTemplate()
{
    static const bool written = [] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 200));
        return image.save(pj::fuzz::scratchFolder() + QStringLiteral("/template.png"));
    }();
    if (!written)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    writeTemplate();
    const QString path = fuzz::writeScratch(QStringLiteral("x.pjc"), fuzz::bytesOf(data, size));
    const CompositionReadResult read = ReadCompositionFile(path, QSize(528, 327));
    // A composition that opened has its state, canvas and template; one that
    // did not says why.
    if (read.ok) {
        const LoadedComposition& c = read.composition;
        if (!c.state || !c.canvas || c.state->TemplatePicture.isNull())
            std::abort();
        for (int hole = 1; hole <= kHoleCount; ++hole) {
            const Bitmap& mask = c.state->HoleMask[hole];
            if (!mask.isNull() && mask.size() != c.state->TemplatePicture.size())
                std::abort();
        }
    } else if (read.message.isEmpty()) {
        std::abort();
    }
    return 0;
}
