#pragma once
// Saving the masks drawn on the Mask page with their template: each used
// mask as a PNG (with its reduced preview), packed into the template's mask
// container, the loose mask files removed again.

#include "composition/CompositionState.h"
#include "library/MaskContainer.h"
#include "settings/Settings.h"

#include <QString>

namespace pj {

enum class TemplateSaveStatus {
    Saved,
    NoMask,            // hole 1's mask is missing
    FolderNotWritable, // the container's folder is missing or read-only
    WriteFailed,       // a mask file or the container could not be written
    SettingsFailed,    // the container was written but its list entry not
};

struct TemplateSaveResult {
    TemplateSaveStatus status = TemplateSaveStatus::Saved;
    QString container;  // the container written, or the one that failed
    int records = 0;    // records packed (hole 2 counts when only hole 3 is drawn)
    QString message;    // for the user when the save failed
};

// Where the masks of a template picture are saved. A picture opened from
// anywhere (listed in TemplateFiles) is loaded through its SmallIndex
// container in the Mask folder, so its masks go there: the container it
// names alone, or a newly numbered one. Otherwise beside the picture. The
// SmallIndex value to write is returned in smallIndex (empty when none).
struct TemplateSaveTarget {
    QString maskBase;
    QString smallIndex;
    int listEntry = 0;
};
SettingsResult<TemplateSaveTarget> TemplateMaskTarget(const Settings& settings, const QString& picturePath);

// The masks of the template's container, every edit since discarded: with a
// container the three masks start white and take its records (a hole it has
// no record for stays empty); when the container cannot be read the masks
// stay as they were. Without a container nothing changes.
MaskContainerStatus ReloadHoleMasks(CompositionState& state);

// Writes the three hole masks of the state for the template picture: mask 1
// always, masks 2 and 3 when they hold a hole (a zero-length hole-2 record
// when only hole 3 does). An existing container is replaced only by a
// complete new one. On success CurrentMaskBase names the saved masks.
TemplateSaveResult SaveTemplateMasks(CompositionState& state, Settings& settings, const QString& picturePath);

}  // namespace pj
