#pragma once
// What a placement step changes, kept so that undo and redo can put it back:
// every hole's photo and placement, the colour adjustments, and the view the
// placements are stated in (a zoom step re-maps every placement into its new
// view, so a placement only means something together with its view). The
// photos are shared copies: a scene costs memory only for pictures the
// composition no longer shows.

#include "composition/CompositionState.h"

namespace pj {

struct PlacementScene {
    PerHole<PhotoPlacement> Placement{};
    PerHole<float> HoleCenterX{}, HoleCenterY{};
    PerHole<float> FitCenterX{}, FitCenterY{};

    // The view and the current hole it was zoomed around, with the order
    // the zoom steps go through the holes (the current one last, so first).
    int CurrentHole = 1;
    std::array<int, kHoleCount> HoleOrder{1, 2, 3};
    float ViewX = 0, ViewY = 0, ViewWidth = 0, ViewHeight = 0, ViewStepX = 0, ViewStepY = 0;
    int ZoomFit = 1, ZoomState = 4;
    PerHole<long double> HoleMagnifyX{}, HoleMagnifyY{};
    PerHole<float> LooseViewX{}, LooseViewY{}, TightViewX{}, TightViewY{}, FullViewX{}, FullViewY{};

    // Colour knobs of the photos and of the template.
    PerHole<ColorAdjustment> HoleAdjustment{};
    PerHole<ColorMatrix> HoleColorMatrix{};
    ColorAdjustment TemplateAdjustment;
    ColorMatrix TemplateColorMatrix = ColorMatrix::zero();
};

// What differs between two scenes, so that a restore redraws no more than it must.
struct SceneDifference {
    bool placements = false;
    bool view = false;
    bool holeColours = false;
    bool templateColours = false;
    bool any() const { return placements || view || holeColours || templateColours; }
};

PlacementScene TakePlacementScene(const CompositionState& state);
SceneDifference CompareScenes(const PlacementScene& a, const PlacementScene& b);

// Puts the scene back into the state; layers and canvas are left to the caller.
void RestorePlacementScene(CompositionState& state, const PlacementScene& scene);

// The bytes of photo pixels `scene` keeps alive that `other` does not share:
// a replaced photo stays in memory only for undo's sake.
qint64 ScenePhotoBytesNotIn(const PlacementScene& scene, const PlacementScene& other);

}  // namespace pj
