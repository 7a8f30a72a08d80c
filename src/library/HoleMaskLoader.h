#pragma once
// Moves a template's masks from its container into the composition state.

#include "composition/CompositionState.h"
#include "library/MaskContainer.h"

namespace pj {

// Fills the three HoleMask bitmaps from the container of CurrentMaskBase:
// unpacks it into the temporary mask files beside it, draws each mask file
// that decodes into its HoleMask at (0, 0) at its own size, then deletes the
// mask files (hole 3's first). A hole whose record is missing, empty or
// damaged keeps its mask. Without a container nothing changes and the result
// is ContainerMissing; ContainerDamaged means some holes could not be read;
// when the mask files cannot be written (WriteFailed) every hole is kept.
MaskContainerStatus LoadHoleMasks(CompositionState& state);

}  // namespace pj
