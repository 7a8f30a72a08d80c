/*
 * Snapshots the placement and view state of a CompositionState into a PlacementScene, compares two
 * snapshots area by area, puts one back, and measures the photo memory one snapshot holds beyond
 * another. TakePlacementScene and RestorePlacementScene copy the same fields in both directions,
 * so a field added to one also belongs in the other and in CompareScenes. Bitmaps are compared and
 * counted by their image cache key, not by their pixels, so scenes that hold the same image count
 * it once.
 */
#include "composition/PlacementScene.h"

#include <set>

namespace pj {

namespace {

// Photos match only when their images carry the same cache key; an equal-looking copy with its own
// pixel data counts as a change.
bool samePlacement(const PhotoPlacement& a, const PhotoPlacement& b)
{
    return a.PhotoChosen == b.PhotoChosen && a.SourcePhoto.image().cacheKey() == b.SourcePhoto.image().cacheKey() &&
           a.WorkingPhoto.image().cacheKey() == b.WorkingPhoto.image().cacheKey() && a.FitWidth == b.FitWidth &&
           a.FitHeight == b.FitHeight && a.ZoomSteps == b.ZoomSteps && a.ScaledWidth == b.ScaledWidth &&
           a.ScaledHeight == b.ScaledHeight && a.RotationDegrees == b.RotationDegrees && a.Mirrored == b.Mirrored &&
           a.AnchorX == b.AnchorX && a.AnchorY == b.AnchorY && a.LastAnchorX == b.LastAnchorX &&
           a.LastAnchorY == b.LastAnchorY && a.PivotX == b.PivotX && a.PivotY == b.PivotY &&
           a.ScalePivotX == b.ScalePivotX && a.ScalePivotY == b.ScalePivotY && a.BoundsOffsetX == b.BoundsOffsetX &&
           a.BoundsOffsetY == b.BoundsOffsetY && a.DrawX == b.DrawX && a.DrawY == b.DrawY &&
           a.FitDrawX == b.FitDrawX && a.FitDrawY == b.FitDrawY;
}

qint64 imageBytes(const Bitmap& b)
{
    // A null bitmap counts as zero bytes, so empty holes add nothing.
    return b.isNull() ? 0 : qint64(b.image().sizeInBytes());
}

}  // namespace

// Everything a restore needs to put the canvas back, including the colour settings, goes into the
// snapshot.
PlacementScene TakePlacementScene(const CompositionState& s)
{
    PlacementScene c;
    c.Placement = s.Placement;
    c.HoleCenterX = s.HoleCenterX;
    c.HoleCenterY = s.HoleCenterY;
    c.FitCenterX = s.FitCenterX;
    c.FitCenterY = s.FitCenterY;
    c.CurrentHole = s.CurrentHole;
    c.HoleOrder = s.HoleOrder;
    c.ViewX = s.ViewX;
    c.ViewY = s.ViewY;
    c.ViewWidth = s.ViewWidth;
    c.ViewHeight = s.ViewHeight;
    c.ViewStepX = s.ViewStepX;
    c.ViewStepY = s.ViewStepY;
    c.ZoomFit = s.ZoomFit;
    c.ZoomState = s.ZoomState;
    c.HoleMagnifyX = s.HoleMagnifyX;
    c.HoleMagnifyY = s.HoleMagnifyY;
    c.LooseViewX = s.LooseViewX;
    c.LooseViewY = s.LooseViewY;
    c.TightViewX = s.TightViewX;
    c.TightViewY = s.TightViewY;
    c.FullViewX = s.FullViewX;
    c.FullViewY = s.FullViewY;
    c.HoleAdjustment = s.HoleAdjustment;
    c.HoleColorMatrix = s.HoleColorMatrix;
    c.TemplateAdjustment = s.TemplateAdjustment;
    c.TemplateColorMatrix = s.TemplateColorMatrix;
    return c;
}

SceneDifference CompareScenes(const PlacementScene& a, const PlacementScene& b)
{
    SceneDifference d;
    // Only holes 1 to kHoleCount are compared; slot 0 is never looked at. A difference in any one
    // hole sets the placements flag.
    for (int h = 1; h <= kHoleCount; ++h) {
        if (!samePlacement(a.Placement[h], b.Placement[h]) || a.HoleCenterX[h] != b.HoleCenterX[h] ||
            a.HoleCenterY[h] != b.HoleCenterY[h] || a.FitCenterX[h] != b.FitCenterX[h] ||
            a.FitCenterY[h] != b.FitCenterY[h])
            d.placements = true;
    }
    // View covers hole selection and order, the view rectangle and steps, zoom state and the
    // per-hole magnification and view offsets.
    d.view = a.CurrentHole != b.CurrentHole || a.HoleOrder != b.HoleOrder || a.ViewX != b.ViewX ||
             a.ViewY != b.ViewY || a.ViewWidth != b.ViewWidth || a.ViewHeight != b.ViewHeight ||
             a.ViewStepX != b.ViewStepX || a.ViewStepY != b.ViewStepY || a.ZoomFit != b.ZoomFit || a.ZoomState != b.ZoomState ||
             a.HoleMagnifyX != b.HoleMagnifyX || a.HoleMagnifyY != b.HoleMagnifyY || a.LooseViewX != b.LooseViewX ||
             a.LooseViewY != b.LooseViewY || a.TightViewX != b.TightViewX || a.TightViewY != b.TightViewY ||
             a.FullViewX != b.FullViewX || a.FullViewY != b.FullViewY;
    d.holeColours = a.HoleAdjustment != b.HoleAdjustment || a.HoleColorMatrix != b.HoleColorMatrix;
    d.templateColours = !(a.TemplateAdjustment == b.TemplateAdjustment) ||
                        !(a.TemplateColorMatrix == b.TemplateColorMatrix);
    return d;
}

// Writes back exactly the fields TakePlacementScene copied; nothing is re-rendered here.
void RestorePlacementScene(CompositionState& s, const PlacementScene& c)
{
    s.Placement = c.Placement;
    s.HoleCenterX = c.HoleCenterX;
    s.HoleCenterY = c.HoleCenterY;
    s.FitCenterX = c.FitCenterX;
    s.FitCenterY = c.FitCenterY;
    s.CurrentHole = c.CurrentHole;
    s.HoleOrder = c.HoleOrder;
    s.ViewX = c.ViewX;
    s.ViewY = c.ViewY;
    s.ViewWidth = c.ViewWidth;
    s.ViewHeight = c.ViewHeight;
    s.ViewStepX = c.ViewStepX;
    s.ViewStepY = c.ViewStepY;
    s.ZoomFit = c.ZoomFit;
    s.ZoomState = c.ZoomState;
    s.HoleMagnifyX = c.HoleMagnifyX;
    s.HoleMagnifyY = c.HoleMagnifyY;
    s.LooseViewX = c.LooseViewX;
    s.LooseViewY = c.LooseViewY;
    s.TightViewX = c.TightViewX;
    s.TightViewY = c.TightViewY;
    s.FullViewX = c.FullViewX;
    s.FullViewY = c.FullViewY;
    s.HoleAdjustment = c.HoleAdjustment;
    s.HoleColorMatrix = c.HoleColorMatrix;
    s.TemplateAdjustment = c.TemplateAdjustment;
    s.TemplateColorMatrix = c.TemplateColorMatrix;
}

// Returns the bytes the scene would free if dropped while `other` is kept. For example, if holes 1
// and 2 of the scene share a 4 MB source image that `other` lacks, and hole 3 holds a working
// photo that `other` also holds, the result is 4 MB.
qint64 ScenePhotoBytesNotIn(const PlacementScene& scene, const PlacementScene& other)
{
    std::set<qint64> shared;
    for (int h = 1; h <= kHoleCount; ++h) {
        // Keys of `other`'s images, null ones included, mark what is already paid for.
        shared.insert(other.Placement[h].SourcePhoto.image().cacheKey());
        shared.insert(other.Placement[h].WorkingPhoto.image().cacheKey());
    }
    qint64 bytes = 0;
    std::set<qint64> counted;
    for (int h = 1; h <= kHoleCount; ++h) {
        for (const Bitmap* b : {&scene.Placement[h].SourcePhoto, &scene.Placement[h].WorkingPhoto}) {
            const qint64 key = b->image().cacheKey();
            // An image is skipped if it is null, if `other` holds it, or if an earlier hole of
            // this scene already counted its key.
            if (b->isNull() || shared.count(key) || !counted.insert(key).second)
                continue;
            bytes += imageBytes(*b);
        }
    }
    return bytes;
}

}  // namespace pj
