// The reduced mask copy read from a mask PNG's private chunk.

#include "FuzzSupport.h"

#include "library/MaskPreview.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pj;
    const MaskPreview preview = ReadMaskPreview(fuzz::bytesOf(data, size));
    if (!preview.isNull()) {
        // A preview that reads must agree with the size and factor it states.
        if (preview.factor < 1 || preview.maskSize.isEmpty()
            || preview.samples.width() != (preview.maskSize.width() + preview.factor - 1) / preview.factor
            || preview.samples.height() != (preview.maskSize.height() + preview.factor - 1) / preview.factor)
            std::abort();
    }
    return 0;
}
