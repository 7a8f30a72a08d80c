#pragma once

#include "settings/Settings.h"

namespace pj {

// Shut-down housekeeping: deletes every mask container ("*.pjt" in any
// letter case, ordinary visible files only) directly in the program's Mask folder whose file name
// no SmallIndex key File1 .. File998 holds. Names compare as exact,
// case-sensitive texts. Only names listed from the Mask folder itself are
// ever deleted, so no settings value can point the deletion anywhere else.
// A container that cannot be deleted stays without a message; config.ini is
// not changed.
void PruneMaskContainers(const Settings& settings);

}  // namespace pj
