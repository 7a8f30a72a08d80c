#pragma once
// What the template step may change in the composition, kept when the step
// opens so that its Cancel can put the previous template back: a thumbnail
// click loads another picture with fresh white masks, and the steps already
// unlocked would otherwise go on with a template that has no holes.

#include "composition/CompositionState.h"

namespace pj {

struct TemplateStepBackup {
    Bitmap TemplatePicture;
    float TemplateScale = 0;
    float ViewX = 0, ViewY = 0, ViewWidth = 0, ViewHeight = 0, ViewStepX = 0, ViewStepY = 0;
    ColorMatrix TemplateColorMatrix = ColorMatrix::zero();
    QString CurrentMaskBase;
    QString TemplatePath;
    PerHole<Bitmap> HoleMask;
    PerHole<HoleBox> HoleBounds{};
    PerHole<float> HoleCenterX{}, HoleCenterY{};
    PerHole<float> FitCenterX{}, FitCenterY{};
};

// Bitmaps are shared, not copied: a later change to the composition's
// bitmaps detaches them from the backup.
TemplateStepBackup TakeTemplateStepBackup(const CompositionState& state);
void RestoreTemplateStepBackup(CompositionState& state, const TemplateStepBackup& backup);

}  // namespace pj
