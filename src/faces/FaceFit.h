#pragma once
// The smart fit. When the photo put into a hole shows a face, the photo
// is scaled and placed so that the face sits in the hole's head area, then
// moved or enlarged as far as needed to cover the hole's bounding box. The
// result is an ordinary placement (fit size, anchor and draw position), so
// moving, zooming, rotating and saving work from it as from the design's fit.
//
// The rule, with the hole's bounding box w x h on the canvas and a = h / w:
// - the face (the detector's box, brows to chin) is scaled to 55 % of h when
//   the hole is no taller than wide, and to 55 % of h / a^1.5 when it is
//   taller: about 36 % of a magazine cover (a = 4/3), 14 % of a standing
//   figure (a = 2.5), so that a tall hole shows the shoulders or the body too;
// - the face's centre goes on the hole's centre line, min(h / 2, face height)
//   below the hole's top: the hole's centre for compact holes, the head area
//   near the top for tall ones;
// - the photo is then enlarged until it covers the bounding box and shifted
//   until no photo edge lies inside it.
// No face found: the photo is scaled to cover the hole's bounding box and
// centred on it (the face fit's covering step alone), so that no strip of the
// empty hole shows whatever the photo's shape. The option off: the design's
// fit, unchanged.

#include "composition/CompositionState.h"

#include <QRectF>
#include <QSizeF>

namespace pj {

inline constexpr double kFaceShareOfHeight = 0.55;

// Where the rule wants the face in a hole of that bounding box, before the
// photo is made to cover it: the face's height and centre on the canvas.
struct FaceTarget {
    double height = 0;
    QPointF centre;
};
FaceTarget FaceTargetInHole(QRectF hole);

enum class FaceFitMode { Off, On };

// Where the rule puts a photo: `factor` photo pixels per canvas pixel, the
// scaled photo's size and its top-left on the canvas (whole pixels).
struct FaceFitLayout {
    double factor = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool valid() const { return factor > 0 && width > 0 && height > 0; }
};

// The rule alone. `hole` is the hole's bounding box on the canvas, `face` the
// face in photo pixels; `mirrored` when the photo is shown mirrored. Invalid
// for an empty face or photo.
FaceFitLayout ComputeFaceFit(QRectF hole, QSizeF photo, QRectF face, bool mirrored);

// The covering step alone: the photo scaled to cover the hole's bounding box
// (every canvas pixel it touches), centred on it. Invalid for an empty photo
// or hole.
FaceFitLayout ComputeCoverFit(QRectF hole, QSizeF photo);

// The bounding box of a hole on the unzoomed canvas, every template pixel of
// the hole inside it.
QRectF HoleBoxOnCanvas(const CompositionState& state, int hole);

// Keeps `face` (photo pixels) with the hole's photo and, when it is not
// empty, replaces the hole's placement by the face fit: one placement change,
// then the layers are rebuilt and the composite rendered. False, with the
// placement unchanged, when the face is empty or the hole holds no fitted photo.
bool ApplyFaceFit(CompositionState& state, int hole, QRectF face);

// The cover fit of the hole's photo, as one placement change; false, with
// the placement unchanged, when the hole holds no fitted photo.
bool ApplyCoverFit(CompositionState& state, int hole);

// What the smart fit does with a search's result: the face fit for a face,
// the cover fit for none. A face fit keeps the face (FaceRect), and mirroring
// such a placement flips it about the hole's centre line (MirrorPhoto).
bool ApplySmartFit(CompositionState& state, int hole, QRectF face);

// The one entry point for putting a photo into the current hole: the design's
// fit, then with FaceFitMode::On a face search on the photo as loaded (EXIF
// orientation applied) and the smart fit of what it found. Runs the search
// on the calling thread; the window searches in a worker instead (see
// FaceFitController) and applies the result with ApplySmartFit.
bool FitPhotoIntoHole(CompositionState& state, const QString& path, FaceFitMode mode);
bool FitBitmapIntoHole(CompositionState& state, const Bitmap& photo, FaceFitMode mode);

// What a hole's placement looked like when a face search began. A search
// result is applied only while the stamp still matches: the same photo, not
// moved, zoomed, turned or mirrored since, on the same template and unzoomed view.
struct PlacementStamp {
    qint64 photoKey = 0;
    qint64 templateKey = 0;
    float templateScale = 0;
    float fitWidth = 0, fitHeight = 0, zoomSteps = 0, rotation = 0;
    bool mirrored = false;
    float anchorX = 0, anchorY = 0;
    long double drawX = 0, drawY = 0;
    int zoomFit = 0;
    bool operator==(const PlacementStamp&) const = default;
};
PlacementStamp TakePlacementStamp(const CompositionState& state, int hole);

}  // namespace pj
