/*
 * Sets up the composition record's lasso point storage and hole colour matrices, and creates its
 * canvas-sized layers and template-sized hole masks for hole slots 1 to 3.
 */
#include "composition/CompositionState.h"

namespace pj {

CompositionState::CompositionState()
    : LassoPointsX(kMaxLassoPoints, 0), LassoPointsY(kMaxLassoPoints, 0)
{
    // All four slots, slot 0 included, start as identity, while the template's matrix starts as
    // zero.
    for (ColorMatrix& m : HoleColorMatrix)
        m = ColorMatrix::identity();
}

bool CompositionState::AppendLassoPoint(int x, int y)
{
    // A negative count, or one already at kMaxLassoPoints (100,000), stores nothing, so the index
    // below stays inside both vectors.
    if (LassoCount < 0 || LassoCount >= kMaxLassoPoints)
        return false;
    LassoPointsX[size_t(LassoCount)] = x;
    LassoPointsY[size_t(LassoCount)] = y;
    ++LassoCount;
    return true;
}

void AllocateCanvasBuffers(CompositionState& s)
{
    // Sizes come from Screen; with no screen attached both are 0.
    const int w = s.CanvasWidth();
    const int h = s.CanvasHeight();
    s.UnderLayer = Bitmap::createArgb(w, h);
    s.OverLayer = Bitmap::createArgb(w, h);
    s.BackgroundLayer = Bitmap::createArgb(w, h);
    s.TemplateViewCopy = Bitmap::createArgb(w, h);
    s.CanvasBuffer = Bitmap::createRgb24(w, h, 0xFF000000u);
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        s.HoleTint[hole] = Bitmap::createArgb(w, h);
        s.Placement[hole].SourcePhoto = Bitmap::createArgb(w, h);
        SetWholeWorkingPhoto(s.Placement[hole], Bitmap::createArgb(w, h));
        s.HoleViewMask[hole] = Bitmap::createArgb(w, h);
        // The masks are emptied here; RecreateHoleMasks gives them the template's size once
        // TemplatePicture is set.
        s.HoleMask[hole] = Bitmap();
        s.HoleColorMatrix[hole] = ColorMatrix::identity();
    }
    s.HoleOverlayColor = {0, 0x800000FFu, 0x80FFFF00u, 0x8080FF80u};
}

void RecreateHoleMasks(CompositionState& s)
{
    for (int hole = 1; hole <= kHoleCount; ++hole)
        s.HoleMask[hole] = Bitmap::createRgb24(s.TemplatePicture.width(), s.TemplatePicture.height());
}

}  // namespace pj
