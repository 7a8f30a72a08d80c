/*
 * Takes and restores the template step's seventeen fields between CompositionState and
 * TemplateStepBackup, so a restore writes back exactly what the backup took and leaves every other
 * composition field as it is.
 */
#include "shell/flow/TemplateStepBackup.h"

namespace pj {

namespace {

// One list of the fields for both directions, so that the two cannot drift apart.
template<typename From, typename To>
void copyTemplateFields(const From& from, To& to)
{
    // A field missing from this list is neither kept nor restored: added to the struct alone, it
    // stays at its default in every backup.
    to.TemplatePicture = from.TemplatePicture;
    to.TemplateScale = from.TemplateScale;
    to.ViewX = from.ViewX;
    to.ViewY = from.ViewY;
    to.ViewWidth = from.ViewWidth;
    to.ViewHeight = from.ViewHeight;
    to.ViewStepX = from.ViewStepX;
    to.ViewStepY = from.ViewStepY;
    to.TemplateColorMatrix = from.TemplateColorMatrix;
    to.CurrentMaskBase = from.CurrentMaskBase;
    to.TemplatePath = from.TemplatePath;
    to.HoleMask = from.HoleMask;
    to.HoleBounds = from.HoleBounds;
    to.HoleCenterX = from.HoleCenterX;
    to.HoleCenterY = from.HoleCenterY;
    to.FitCenterX = from.FitCenterX;
    to.FitCenterY = from.FitCenterY;
}

}  // namespace

TemplateStepBackup TakeTemplateStepBackup(const CompositionState& state)
{
    TemplateStepBackup backup;
    copyTemplateFields(state, backup);
    return backup;
}

void RestoreTemplateStepBackup(CompositionState& state, const TemplateStepBackup& backup)
{
    copyTemplateFields(backup, state);
}

}  // namespace pj
