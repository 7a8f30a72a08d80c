#pragma once
// Moves a template's masks from its container into the composition state.

#include "composition/CompositionState.h"
#include "library/MaskContainer.h"

namespace pj {

// Fills the three HoleMask bitmaps from the container of CurrentMaskBase:
// reads each record in memory, decodes it as PNG and draws it into its
// HoleMask at (0, 0) at its own size. No file is written or deleted. A hole
// whose record is missing, empty, damaged or not a PNG keeps its mask.
// Without a container nothing changes and the result is ContainerMissing;
// ContainerDamaged means some holes could not be read. `oneBytePerPixel`:
// an opaque mask of the template's size comes as Format_Grayscale8 (for a
// render that only reads its masks; the others stay 24-bit).
//
// Each record is judged from its length and PNG header before it is read
// (CheckMaskRecord): one larger than the template, or longer than its size
// can need, is not read. `report`, when given, tells how many records were
// loaded and the first one that was not, in words.
struct MaskLoadReport {
    int records = 0;  // records with bytes (at most three)
    int loaded = 0;   // of those, decoded into their holes
    QString problem;  // the first record not loaded, and why
};
MaskContainerStatus LoadHoleMasks(CompositionState& state, bool oneBytePerPixel = false,
                                  MaskLoadReport* report = nullptr);

}  // namespace pj
