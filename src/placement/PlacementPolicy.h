#pragma once
// Where a photo lands in its hole. Every way a photo gets a place goes
// through here: a photo chosen on the Photo page or dropped on the canvas,
// a face search that ends later, the refit when the holes change (another
// template, edited masks), the webcam's live picture, a composition file
// opened again, and the batch renderer.
//
// One rule above all: a placement belongs to the user from the moment the
// user moves, zooms, turns or mirrors it (PhotoPlacement::UserTouch).
// Automatic placement (a face search that lands, the webcam following a
// face) acts only on placements nobody has touched. A photo put in afresh,
// and the refit after the holes change, start untouched again.
//
// The rules:
// - Designed: the design's fit (FitBitmapIntoHole), what "Smart fit" off does;
// - Smart: the face fit when the photo shows a face, the cover fit when it
//   does not (faces/FaceFit.h has the geometry);
// - Live: the webcam picture, placed by the face fit while it follows a
//   face (placement/FaceFollow.h) and as the design's preview otherwise.

#include "composition/CompositionState.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace pj {

enum class PlacementRule { Designed, Smart, Live };

// The rule "Smart fit" on or off asks for.
inline PlacementRule RuleForSmartFit(bool smartFit)
{
    return smartFit ? PlacementRule::Smart : PlacementRule::Designed;
}

// Whether the user's hand has moved, zoomed, turned or mirrored the hole's
// placement since its photo was put in.
bool PlacementTouched(const CompositionState& state, int hole);

// Puts a photo into `hole` (made current) by the rule. With Smart the photo
// is searched for a face on the calling thread unless `face` gives the
// answer of a search already made (an empty rectangle: no face). False, the
// hole unchanged, when there is no template to fit into. `path` is the file
// the photo came from (empty for a picture without one).
bool PlacePhoto(CompositionState& state, int hole, const Bitmap& photo, const QString& path, PlacementRule rule,
                std::optional<QRectF> face = std::nullopt);
// The same from a file: false when it does not decode.
bool PlacePhotoFile(CompositionState& state, int hole, const QString& path, PlacementRule rule);

// A face search made elsewhere (a worker) has ended for the photo in `hole`:
// the smart fit of its answer, as one placement change, but only while the
// placement is untouched and still the one the search began on (`current`).
// True when the placement changed.
bool LandFaceSearch(CompositionState& state, int hole, QRectF face, bool current);

// The holes changed: a photo whose hole is gone is dropped.
void DropPhotosOutsideHoles(CompositionState& state);

// The holes changed: each photo is placed again as if it were chosen now,
// by the rule (its mirror and colours kept; a face found before is used
// again, a photo never searched is searched now). A photo whose hole is gone
// is dropped. Leaves the current hole as it found it when that still exists.
void RefitPhotos(CompositionState& state, PlacementRule rule);

// The webcam follows a face: `face` (frame pixels) places the live picture
// by the face fit while the user has not touched it; an empty face, while
// untouched, hands the picture back to the design's preview. True when the
// placement changed.
bool FollowLiveFace(CompositionState& state, int hole, QRectF face);

// Boxes in reading order: rows from top to bottom, each row left to right.
// A box belongs to the row of the box above it when its centre lies within
// that box's height, so holes or faces set on a slant (a film strip, heads of
// different heights) still read as one row. Returns indices into `boxes`.
std::vector<int> ReadingOrder(const std::vector<QRectF>& boxes);

// The template's holes (those with a hole in their mask) in reading order.
std::vector<int> HolesInReadingOrder(const CompositionState& state);

// Whether a photo with `faces` faces just put into `hole` may go into every
// empty hole, a face each: two faces or more, and another hole of the
// template still empty.
bool OffersFacePerHole(const CompositionState& state, int hole, size_t faces);

// A group photo, a face in every hole: `hole` and every empty hole of the
// template, in reading order, get the faces in reading order, each hole the
// smart fit of its face. Holes beyond the faces are left as they are. The
// current hole stays `hole`. Returns the holes that got a face (none when
// the offer does not hold).
std::vector<int> PlaceFacePerHole(CompositionState& state, int hole, const Bitmap& photo, const QString& path,
                                  const std::vector<QRectF>& faces);

// A placement read back from a composition file: the photo drawn exactly as
// the numbers say, no fit of any rule. False when the working photo cannot
// be made (memory).
bool PutBackSavedPlacement(CompositionState& state, int hole, const PhotoPlacement& saved, Bitmap photo,
                           const QString& path);

}  // namespace pj
