/*
 * Puts photos into template holes and decides when a face fit may move them. PlacePhotoFile
 * decodes a file and hands it to PlacePhoto, which selects the hole, fits the bitmap and, for the
 * smart rule, fits by a given face or by one searched now. LandFaceSearch and FollowLiveFace apply
 * a face only while the user has not touched the placement and the hole holds a fitted photo.
 * ReadingOrder sorts boxes into rows, top to bottom and left to right, and PlaceFacePerHole uses
 * it to pair faces with holes. Several functions switch CurrentHole while they work and set it
 * back afterwards.
 */
#include "placement/PlacementPolicy.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "faces/FaceDetect.h"
#include "faces/FaceFit.h"

#include <algorithm>

namespace pj {

namespace {

// Holes are numbered from 1, so 0 and anything above kHoleCount are refused by the public
// functions here that take a hole.
bool validHole(int hole)
{
    return hole >= 1 && hole <= kHoleCount;
}

bool holdsFittedPhoto(const CompositionState& s, int hole)
{
    const PhotoPlacement& p = s.Placement[hole];
    return !p.SourcePhoto.isNull() && p.FitWidth > 0 && p.FitHeight > 0;
}

// The smart fit of a face (or of none), the photo searched now when no
// answer is at hand.
void smartFit(CompositionState& s, int hole, std::optional<QRectF> face)
{
    // A given face is used as it is, even an empty one. Only a missing one runs DetectFace on the
    // full source picture, on the calling thread.
    const QRectF found = face ? *face : DetectFace(s.Placement[hole].SourcePhoto.image());
    ApplySmartFit(s, hole, found);
}

}  // namespace

bool PlacementTouched(const CompositionState& s, int hole)
{
    return validHole(hole) && s.Placement[hole].UserTouch != 0;
}

bool PlacePhoto(CompositionState& s, int hole, const Bitmap& photo, const QString& path, PlacementRule rule,
                std::optional<QRectF> face)
{
    if (!validHole(hole) || photo.isNull())
        return false;
    // FitBitmapIntoHole takes no hole and works on the current one, so the hole is selected first.
    if (s.CurrentHole != hole)
        SelectHole(s, hole);
    if (!FitBitmapIntoHole(s, photo))
        return false;
    if (rule == PlacementRule::Smart)
        smartFit(s, hole, face);
    // A saved composition refers to the file the photo came from.
    s.Placement[hole].SourcePath = path;
    return true;
}

bool PlacePhotoFile(CompositionState& s, int hole, const QString& path, PlacementRule rule)
{
    const Bitmap photo = DecodePhotoForHole(s, hole, path);
    return PlacePhoto(s, hole, photo, path, rule);
}

bool LandFaceSearch(CompositionState& s, int hole, QRectF face, bool current)
{
    // A search result for a hole that is no longer current, or that the user has since moved, is
    // dropped.
    if (!validHole(hole) || !current || PlacementTouched(s, hole) || !holdsFittedPhoto(s, hole))
        return false;
    return ApplySmartFit(s, hole, face);
}

void DropPhotosOutsideHoles(CompositionState& s)
{
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        // A photo in a hole whose mask has no bounds is cleared completely, placement included.
        if (HasPhoto(s, hole) && !ComputeHoleBounds(s.HoleMask[hole]).found)
            s.Placement[hole] = PhotoPlacement();
    }
}

void RefitPhotos(CompositionState& s, PlacementRule rule)
{
    const int current = s.CurrentHole;
    DropPhotosOutsideHoles(s);
    for (int hole = kHoleCount; hole >= 1; --hole) {
        PhotoPlacement& p = s.Placement[hole];
        if (!HasPhoto(s, hole))
            continue;
        // A placement made for other holes means nothing here: the photo is
        // fitted as if chosen again, its mirror and colours kept.
        const Bitmap photo = p.SourcePhoto;
        const QString source = p.SourcePath;
        // These are read before the fit replaces the placement. A face searched before is reused,
        // so no new detection runs for it.
        const bool searched = p.FaceSearched;
        const QRectF face = p.FaceRect;
        s.CurrentHole = hole;
        if (!FitBitmapIntoHole(s, photo)) {
            // A photo that no longer fits leaves its hole empty.
            p = PhotoPlacement();
            continue;
        }
        p.SourcePath = source;
        if (rule == PlacementRule::Smart)
            smartFit(s, hole, searched ? std::optional<QRectF>(face) : std::nullopt);
    }
    // The hole that was current stays current. If it was invalid, the first entry of HoleOrder is
    // used instead.
    s.CurrentHole = validHole(current) ? current : s.HoleOrder[0];
}

bool FollowLiveFace(CompositionState& s, int hole, QRectF face)
{
    if (!validHole(hole) || PlacementTouched(s, hole) || !holdsFittedPhoto(s, hole))
        return false;
    PhotoPlacement& p = s.Placement[hole];
    if (face.isEmpty()) {
        // The face is gone: the live picture goes back to its own size with
        // the next frame, as the design's preview shows it.
        const bool was = !p.FaceRect.isEmpty();
        p.FaceRect = QRectF();
        p.FaceSearched = false;
        return was;
    }
    return ApplyFaceFit(s, hole, face);
}

std::vector<int> ReadingOrder(const std::vector<QRectF>& boxes)
{
    std::vector<int> byCentre(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        byCentre[i] = int(i);
    // The sort is stable, so boxes whose centres are equally high keep their input order.
    std::stable_sort(byCentre.begin(), byCentre.end(), [&boxes](int a, int b) {
        return boxes[size_t(a)].center().y() < boxes[size_t(b)].center().y();
    });
    // Rows: a box opens a row unless its centre lies within the height of the
    // box that opened the row before.
    std::vector<std::vector<int>> rows;
    for (const int i : byCentre) {
        const double y = boxes[size_t(i)].center().y();
        if (!rows.empty()) {
            const QRectF& first = boxes[size_t(rows.back().front())];
            // A box is always checked against the first box of its row, not the last one. For a
            // first box spanning y 0..100, a centre at 90 joins the row, while one at 110 opens a
            // new row.
            if (y >= first.top() && y <= first.bottom()) {
                rows.back().push_back(i);
                continue;
            }
        }
        rows.push_back({i});
    }
    std::vector<int> order;
    for (std::vector<int>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [&boxes](int a, int b) {
            return boxes[size_t(a)].center().x() < boxes[size_t(b)].center().x();
        });
        order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

std::vector<int> HolesInReadingOrder(const CompositionState& s)
{
    std::vector<int> holes;
    std::vector<QRectF> boxes;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        const HoleBoundsResult bounds = ComputeHoleBounds(s.HoleMask[hole]);
        if (!bounds.found)
            continue;
        holes.push_back(hole);
        const HoleBox& b = bounds.box;
        // The box edges are treated as inclusive, so 1 is added to reach the far side: Left 10 and
        // Right 19 give a width of 10.
        boxes.push_back(QRectF(QPointF(b.Left, b.Top), QPointF(b.Right + 1, b.Bottom + 1)));
    }
    std::vector<int> ordered;
    for (const int i : ReadingOrder(boxes))
        ordered.push_back(holes[size_t(i)]);
    return ordered;
}

namespace {

// `hole` and the template's empty holes, in reading order.
std::vector<int> facePerHoleTargets(const CompositionState& s, int hole)
{
    std::vector<int> targets;
    for (const int h : HolesInReadingOrder(s))
        if (h == hole || !HasPhoto(s, h))
            targets.push_back(h);
    return targets;
}

}  // namespace

bool OffersFacePerHole(const CompositionState& s, int hole, size_t faces)
{
    if (!validHole(hole) || faces < 2)
        return false;
    const std::vector<int> targets = facePerHoleTargets(s, hole);
    // `hole` is always among the targets when its mask has bounds, so this in effect also requires
    // such a mask.
    return targets.size() >= 2 && std::find(targets.begin(), targets.end(), hole) != targets.end();
}

std::vector<int> PlaceFacePerHole(CompositionState& s, int hole, const Bitmap& photo, const QString& path,
                                  const std::vector<QRectF>& faces)
{
    if (photo.isNull() || !OffersFacePerHole(s, hole, faces.size()))
        return {};
    const std::vector<int> targets = facePerHoleTargets(s, hole);
    const std::vector<int> faceOrder = ReadingOrder(faces);
    std::vector<int> placed;
    // The i-th target takes the i-th face in reading order. With 3 faces and 2 targets, the face
    // that comes last is not used.
    for (size_t i = 0; i < targets.size() && i < faceOrder.size(); ++i) {
        const int h = targets[i];
        PhotoPlacement& p = s.Placement[h];
        p.PhotoChosen = true;
        p.RotationDegrees = 0;
        if (PlacePhoto(s, h, photo, path, PlacementRule::Smart, faces[size_t(faceOrder[i])]))
            placed.push_back(h);
    }
    // PlacePhoto selects each target in turn, which leaves the last target current, so `hole` is
    // selected again.
    if (s.CurrentHole != hole)
        SelectPhotoPageHole(s, hole);
    return placed;
}

bool PutBackSavedPlacement(CompositionState& s, int hole, const PhotoPlacement& saved, Bitmap photo,
                           const QString& path)
{
    if (!validHole(hole))
        return false;
    PhotoPlacement& p = s.Placement[hole];
    p = saved;
    p.SourcePhoto = std::move(photo);
    p.WorkingPhoto = Bitmap();
    p.SourcePath = path;
    const int current = s.CurrentHole;
    // The rebuild runs with `hole` as the current hole. The caller's hole comes back even when the
    // rebuild fails, and the placement then stays the saved one with the new source photo and no
    // working photo.
    s.CurrentHole = hole;
    const bool made = RebuildWorkingPhoto(s, hole);
    s.CurrentHole = current;
    if (!made)
        return false;
    // The rebuild derives the draw position and sizes again from the others;
    // the saved values are what the composition had.
    PhotoPlacement rebuilt = std::move(p);
    // From the rebuild, only the photos and the working-photo fields are kept.
    p = saved;
    p.SourcePhoto = std::move(rebuilt.SourcePhoto);
    p.WorkingPhoto = std::move(rebuilt.WorkingPhoto);
    p.SourcePath = path;
    p.WorkingFrame = rebuilt.WorkingFrame;
    p.WorkingOrigin = rebuilt.WorkingOrigin;
    p.WorkingPartial = rebuilt.WorkingPartial;
    p.WorkingStale = rebuilt.WorkingStale;
    return true;
}

}  // namespace pj
