// The placement policy: each rule places a photo as its own fit does, the
// user's hand owns a placement from the first touch (no automatic placement
// changes it after), mirror flips in place once the user has moved it, the
// refit after the holes change places every photo afresh by the rule, and a
// saved placement comes back exactly.

#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "composition/Pointer.h"
#include "faces/FaceDetect.h"
#include "faces/FaceFit.h"
#include "faces/SamplePhotos.h"
#include "output/SaveComposition.h"
#include "placement/PlacementPolicy.h"

#include <QPainter>

#include <functional>

namespace {

using pj::PlacementRule;
using pj::imaging::Bitmap;
using pj::test::CompositeFixture;

// A 1056 x 654 template on the 528 x 327 canvas with a compact hole 1 and a
// tall hole 2.
class PolicyFixture : public CompositeFixture {
public:
    PolicyFixture() : CompositeFixture(528, 327, pj::test::solidImage(1056, 654, 0xFF406080u))
    {
        paintHole(1, QRect(400, 100, 240, 260));
        paintHole(2, QRect(760, 40, 200, 440));
        beginPhotoStep();
    }
    pj::PhotoPlacement& placement(int hole = 1) { return state.Placement[hole]; }
};

struct Where {
    long double x, y;
    float fitWidth, fitHeight, zoom, rotation;
    bool operator==(const Where&) const = default;
};
Where where(const pj::PhotoPlacement& p)
{
    return {p.DrawX, p.DrawY, p.FitWidth, p.FitHeight, p.ZoomSteps, p.RotationDegrees};
}

// Each rule lands the photo where its own fit puts it, and the placement
// starts untouched.
TEST(PlacementPolicy, EachRulePlacesThePhotoAsItsFitDoes)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    for (const QString& path : {astronaut, coffee}) {
        const Bitmap photo = Bitmap::decodeFile(path);
        for (const auto& [rule, mode] : {std::pair{PlacementRule::Designed, pj::FaceFitMode::Off},
                                         std::pair{PlacementRule::Smart, pj::FaceFitMode::On}}) {
            SCOPED_TRACE(path.toStdString() + (rule == PlacementRule::Smart ? " smart" : " designed"));
            PolicyFixture placed, reference;
            ASSERT_TRUE(pj::PlacePhotoFile(placed.state, 1, path, rule));
            ASSERT_TRUE(pj::FitBitmapIntoHole(reference.state, photo, mode));
            EXPECT_EQ(where(placed.placement()), where(reference.placement()));
            EXPECT_EQ(placed.placement().SourcePath, path);
            EXPECT_FALSE(pj::PlacementTouched(placed.state, 1));
            EXPECT_EQ(placed.canvas(), reference.canvas());
        }
    }
    // No template to fit into, or a file that is no picture: nothing changes.
    PolicyFixture empty;
    empty.state.TemplateScale = 0;
    EXPECT_FALSE(pj::PlacePhoto(empty.state, 1, Bitmap(pj::test::gradientImage(40, 30)), QString(),
                                PlacementRule::Designed));
    EXPECT_FALSE(empty.placement().PhotoChosen || empty.placement().FitWidth > 0);
    PolicyFixture missing;
    EXPECT_FALSE(pj::PlacePhotoFile(missing.state, 1, QStringLiteral("/nonexistent/photo.png"), PlacementRule::Smart));
    EXPECT_EQ(missing.placement().FitWidth, 0);
}

// Every way the user's hand changes the placement makes it the user's: a
// face search that lands later and the webcam's follow leave it where the
// user put it. A new photo starts untouched again.
TEST(PlacementPolicy, TheUsersHandWinsOverEveryAutomaticPlacement)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const Bitmap photo = Bitmap::decodeFile(astronaut);
    const QRectF face = pj::DetectFace(photo.image());
    ASSERT_FALSE(face.isEmpty());
    const struct {
        const char* name;
        std::function<void(pj::CompositionState&)> touch;
    } touches[] = {
        {"moved", [](pj::CompositionState& s) { pj::MovePhotoDown(s); }},
        {"zoomed", [](pj::CompositionState& s) { pj::EnlargePhoto(s); }},
        {"shrunk", [](pj::CompositionState& s) { pj::ShrinkPhoto(s); }},
        {"turned", [](pj::CompositionState& s) { pj::RotatePhotoClockwise(s); }},
        {"mirrored", [](pj::CompositionState& s) { pj::MirrorPhoto(s); }},
        {"dragged",
         [](pj::CompositionState& s) {
             pj::PhotoGrab(s, 200, 150);
             pj::PhotoDragStep(s, 190, 158);
         }},
    };
    for (const auto& t : touches) {
        SCOPED_TRACE(t.name);
        PolicyFixture f;
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, photo, QString(), PlacementRule::Designed));
        EXPECT_FALSE(pj::PlacementTouched(f.state, 1));
        t.touch(f.state);
        EXPECT_TRUE(pj::PlacementTouched(f.state, 1));
        const Where mine = where(f.placement());
        const QImage shown = f.canvas().copy();
        EXPECT_FALSE(pj::LandFaceSearch(f.state, 1, face, true));
        EXPECT_FALSE(pj::FollowLiveFace(f.state, 1, face));
        EXPECT_EQ(where(f.placement()), mine);
        EXPECT_EQ(f.canvas(), shown);
        // Another photo into the hole belongs to nobody yet.
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, photo, QString(), PlacementRule::Designed));
        EXPECT_FALSE(pj::PlacementTouched(f.state, 1));
        EXPECT_TRUE(pj::LandFaceSearch(f.state, 1, face, true));
    }
    // Untouched, a search lands only while it is still about this placement.
    PolicyFixture f;
    ASSERT_TRUE(pj::PlacePhoto(f.state, 1, photo, QString(), PlacementRule::Designed));
    EXPECT_FALSE(pj::LandFaceSearch(f.state, 1, face, false));
    EXPECT_TRUE(pj::LandFaceSearch(f.state, 1, face, true));
    EXPECT_EQ(f.placement().FaceRect, face);
}

// A search that lands on a hole while another is current: the full-size
// position the save uses is that of the photo on the canvas at once, not
// only after the hole is next drawn as the current one.
TEST(PlacementPolicy, ASearchLandingOnAnotherHoleMovesWhatTheSaveWrites)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const Bitmap photo = Bitmap::decodeFile(astronaut);
    const QRectF face = pj::DetectFace(photo.image());
    ASSERT_FALSE(face.isEmpty());
    for (const QRectF& found : {face, QRectF()}) {
        SCOPED_TRACE(found.isEmpty() ? "no face: cover fit" : "face fit");
        PolicyFixture f;
        ASSERT_TRUE(pj::PlacePhoto(f.state, 2, photo, QString(), PlacementRule::Designed));
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, Bitmap(pj::test::gradientImage(400, 300)), QString(),
                                   PlacementRule::Designed));
        ASSERT_EQ(f.state.CurrentHole, 1);
        const long double designedX = f.placement(2).FitDrawX;
        ASSERT_TRUE(pj::LandFaceSearch(f.state, 2, found, true));
        EXPECT_NE(f.placement(2).DrawX, designedX) << "the fit moved the photo";
        const pj::PhotoPlacement landed = f.placement(2);
        const QImage saved = pj::RenderFullSize(f.state, pj::CaptionSet()).image().copy();

        // Drawn as the current hole, the photo is where it was.
        pj::SelectPhotoPageHole(f.state, 2);
        EXPECT_EQ(f.placement(2).FitDrawX, landed.FitDrawX);
        EXPECT_EQ(f.placement(2).FitDrawY, landed.FitDrawY);
        EXPECT_EQ(f.placement(2).FitDrawX, f.placement(2).DrawX) << "the unzoomed view: the same numbers";
        EXPECT_EQ(pj::RenderFullSize(f.state, pj::CaptionSet()).image(), saved);
    }
}

// Mirror about the hole's centre line keeps a face-fitted face in the hole;
// once the user has moved, zoomed or turned the photo it flips in place.
TEST(PlacementPolicy, MirrorFlipsInPlaceOnceTheUserMovedThePhoto)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PolicyFixture f;
    ASSERT_TRUE(pj::PlacePhotoFile(f.state, 1, astronaut, PlacementRule::Smart));
    ASSERT_FALSE(f.placement().FaceRect.isEmpty());
    // Untouched: about the hole's line, and twice is where it began.
    const long double fitted = f.placement().DrawX;
    pj::MirrorPhoto(f.state);
    const long double mirrored = f.placement().DrawX;
    pj::MirrorPhoto(f.state);
    EXPECT_EQ(f.placement().DrawX, fitted);
    // Moved: the photo stays where the user put it, only flipped.
    const bool photoWiderThanHole = mirrored != fitted;
    pj::MovePhotoLeft(f.state);
    pj::MovePhotoLeft(f.state);
    const long double moved = f.placement().DrawX;
    const QSize size = pj::WorkingPhotoSize(f.placement());
    pj::MirrorPhoto(f.state);
    EXPECT_EQ(f.placement().DrawX, moved);
    EXPECT_EQ(pj::WorkingPhotoSize(f.placement()), size);
    EXPECT_TRUE(f.placement().Mirrored);
    EXPECT_TRUE(photoWiderThanHole) << "the sample photo should be wider than the hole, or this case shows nothing";
}

// The holes changed: every photo is placed again as if chosen now, by the
// rule in force; the face found before is used again, a placement the user
// touched starts afresh, mirror is kept, and a photo whose hole is gone goes.
TEST(PlacementPolicy, RefitPlacesEveryPhotoAsIfChosenAgain)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    const Bitmap face = Bitmap::decodeFile(astronaut);
    const Bitmap cup = Bitmap::decodeFile(coffee);
    for (const PlacementRule rule : {PlacementRule::Designed, PlacementRule::Smart}) {
        SCOPED_TRACE(rule == PlacementRule::Smart ? "smart" : "designed");
        PolicyFixture f;
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, face, astronaut, rule));
        ASSERT_TRUE(pj::PlacePhoto(f.state, 2, cup, coffee, rule));
        pj::EnlargePhoto(f.state);  // hole 2 is current: the user zooms the cup
        pj::MirrorPhoto(f.state);
        f.state.CurrentHole = 1;
        pj::MirrorPhoto(f.state);
        pj::MovePhotoUp(f.state);
        // Other holes: hole 1 moves and grows tall, hole 2 is gone.
        QPainter(&f.state.HoleMask[1].image()).fillRect(QRect(0, 0, 1056, 654), Qt::white);
        QPainter(&f.state.HoleMask[1].image()).fillRect(QRect(100, 60, 300, 520), Qt::black);
        QPainter(&f.state.HoleMask[2].image()).fillRect(QRect(0, 0, 1056, 654), Qt::white);
        f.beginPhotoStep();
        f.state.CurrentHole = 1;
        pj::RefitPhotos(f.state, rule);

        PolicyFixture want;
        want.state.HoleMask[1] = f.state.HoleMask[1];
        want.beginPhotoStep();
        want.placement(1).Mirrored = true;
        ASSERT_TRUE(pj::PlacePhoto(want.state, 1, face, astronaut, rule));
        EXPECT_EQ(where(f.placement(1)), where(want.placement(1)));
        EXPECT_TRUE(f.placement(1).Mirrored) << "a hole keeps its mirror for the next photo";
        EXPECT_FALSE(pj::PlacementTouched(f.state, 1));
        EXPECT_EQ(f.placement(1).SourcePath, astronaut);
        EXPECT_EQ(f.placement(1).FaceSearched, rule == PlacementRule::Smart);
        EXPECT_EQ(f.placement(2).FitWidth, 0) << "the photo of a hole that is gone goes";
        EXPECT_TRUE(f.placement(2).SourcePhoto.isNull());
        EXPECT_EQ(f.state.CurrentHole, 1);
    }
}

// A smart refit uses the face found before instead of searching again: a
// face kept with the photo (even one the detector would not find) decides.
TEST(PlacementPolicy, SmartRefitUsesTheFaceFoundBefore)
{
    PolicyFixture f;
    const Bitmap photo(pj::test::gradientImage(400, 300));
    const QRectF kept(300, 40, 60, 60);
    ASSERT_TRUE(pj::PlacePhoto(f.state, 1, photo, QString(), PlacementRule::Smart, kept));
    EXPECT_EQ(f.placement().FaceRect, kept);
    pj::RefitPhotos(f.state, PlacementRule::Smart);
    EXPECT_EQ(f.placement().FaceRect, kept);
    PolicyFixture want;
    ASSERT_TRUE(pj::PlacePhoto(want.state, 1, photo, QString(), PlacementRule::Smart, kept));
    EXPECT_EQ(where(f.placement()), where(want.placement()));
}

// A saved placement comes back exactly, whatever a rebuild would derive.
TEST(PlacementPolicy, SavedPlacementComesBackExactly)
{
    PolicyFixture f;
    const Bitmap photo(pj::test::gradientImage(400, 300));
    ASSERT_TRUE(pj::PlacePhoto(f.state, 1, photo, QString(), PlacementRule::Designed));
    pj::EnlargePhoto(f.state);
    pj::RotatePhotoClockwise(f.state);
    pj::MovePhotoLeft(f.state);
    const pj::PhotoPlacement saved = f.placement();

    PolicyFixture g;
    ASSERT_TRUE(pj::PutBackSavedPlacement(g.state, 1, saved, photo, QStringLiteral("/p.png")));
    const pj::PhotoPlacement& back = g.placement();
    EXPECT_EQ(where(back), where(saved));
    EXPECT_EQ(back.AnchorX, saved.AnchorX);
    EXPECT_EQ(back.AnchorY, saved.AnchorY);
    EXPECT_EQ(back.ScaledWidth, saved.ScaledWidth);
    EXPECT_EQ(back.UserTouch, saved.UserTouch);
    EXPECT_EQ(back.SourcePath, QStringLiteral("/p.png"));
    EXPECT_EQ(pj::WorkingPhotoSize(back), pj::WorkingPhotoSize(saved));
    EXPECT_EQ(g.state.CurrentHole, 1);
}

}  // namespace

namespace {

// Reading order: rows from top to bottom, each left to right; boxes on a
// slant (a film strip, heads at different heights) stay one row.
TEST(PlacementPolicy, ReadingOrderReadsRowsThenLeftToRight)
{
    const struct {
        const char* name;
        std::vector<QRectF> boxes;
        std::vector<int> order;
    } cases[] = {
        {"none", {}, {}},
        {"one row given right to left", {{700, 100, 200, 200}, {400, 100, 200, 200}, {100, 100, 200, 200}}, {2, 1, 0}},
        // Each box higher than the one before: sorting by top alone reads it backwards.
        {"a film strip rising to the right", {{51, 500, 648, 474}, {676, 423, 648, 474}, {1301, 346, 648, 474}}, {0, 1, 2}},
        {"heads of different heights", {{500, 130, 90, 90}, {100, 100, 120, 120}, {300, 160, 60, 60}}, {1, 2, 0}},
        {"two rows", {{600, 400, 200, 200}, {100, 420, 200, 200}, {350, 50, 200, 200}}, {2, 1, 0}},
        {"a column", {{100, 700, 80, 80}, {100, 100, 80, 80}, {100, 400, 80, 80}}, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pj::ReadingOrder(c.boxes), c.order);
    }
}

const std::vector<QRgb> kTints = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// A template with three holes on a slant: hole 1 on the right and highest,
// hole 2 on the left, hole 3 in the middle, so that they read 2, 3, 1.
class GroupFixture : public CompositeFixture {
public:
    GroupFixture() : CompositeFixture(528, 327, pj::test::solidImage(1056, 654, 0xFF808080u))
    {
        paintHole(1, QRect(760, 60, 220, 260));
        paintHole(2, QRect(60, 140, 220, 260));
        paintHole(3, QRect(410, 100, 220, 260));
        beginPhotoStep();
    }
};

// The faces of a group photo in reading order.
std::vector<QRectF> facesInReadingOrder(const std::vector<QRectF>& faces)
{
    std::vector<QRectF> ordered;
    for (const int i : pj::ReadingOrder(faces))
        ordered.push_back(faces[size_t(i)]);
    return ordered;
}

// A group photo put into one hole goes into every empty hole, a face each:
// holes and faces both in reading order, each hole placed as the smart fit
// places that face alone, and the hole it was put into stays current.
TEST(PlacementPolicy, GroupPhotoPutsAFaceInEveryHole)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const Bitmap group(pj::test::groupPhoto(QImage(astronaut), kTints));
    const std::vector<QRectF> faces = pj::DetectFaces(group.image());
    ASSERT_EQ(faces.size(), 3u);
    const std::vector<QRectF> ordered = facesInReadingOrder(faces);

    GroupFixture f;
    EXPECT_EQ(pj::HolesInReadingOrder(f.state), (std::vector<int>{2, 3, 1}));
    ASSERT_TRUE(pj::PlacePhoto(f.state, 3, group, QStringLiteral("group.png"), PlacementRule::Smart, faces.front()));
    ASSERT_TRUE(pj::OffersFacePerHole(f.state, 3, faces.size()));
    EXPECT_EQ(pj::PlaceFacePerHole(f.state, 3, group, QStringLiteral("group.png"), faces), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(f.state.CurrentHole, 3);

    const std::array<int, 3> holes{2, 3, 1};
    for (size_t i = 0; i < holes.size(); ++i) {
        const int hole = holes[i];
        SCOPED_TRACE(hole);
        const pj::PhotoPlacement& p = f.state.Placement[hole];
        EXPECT_EQ(p.FaceRect, ordered[i]);
        EXPECT_EQ(p.SourcePath, QStringLiteral("group.png"));
        EXPECT_FALSE(pj::PlacementTouched(f.state, hole));
        // The placement the smart fit gives that face alone.
        GroupFixture alone;
        ASSERT_TRUE(pj::PlacePhoto(alone.state, hole, group, QString(), PlacementRule::Smart, ordered[i]));
        EXPECT_EQ(where(p), where(alone.state.Placement[hole]));
        // The hole shows the tint of the portrait in its place in the group.
        const QRectF box = pj::HoleBoxOnCanvas(f.state, hole);
        EXPECT_EQ(pj::test::dominantTint(f.canvas(), box.toAlignedRect().adjusted(8, 8, -8, -8), kTints), int(i));
    }
}

// When the offer holds: two faces or more, and another hole still empty. With
// fewer faces than holes the first holes in reading order get them, and a
// hole that holds a photo keeps it.
TEST(PlacementPolicy, FacePerHoleOnlyIntoEmptyHolesAndOnlyForGroups)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const Bitmap pair(pj::test::groupPhoto(QImage(astronaut), {kTints[0], kTints[1]}));
    const std::vector<QRectF> faces = pj::DetectFaces(pair.image());
    ASSERT_EQ(faces.size(), 2u);
    const Bitmap single = Bitmap::decodeFile(astronaut);

    {
        SCOPED_TRACE("one face");
        GroupFixture f;
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, single, QString(), PlacementRule::Smart));
        EXPECT_FALSE(pj::OffersFacePerHole(f.state, 1, 1));
        EXPECT_TRUE(pj::PlaceFacePerHole(f.state, 1, single, QString(), {pj::DetectFace(single.image())}).empty());
        EXPECT_FALSE(pj::HasPhoto(f.state, 2) || pj::HasPhoto(f.state, 3));
    }
    {
        SCOPED_TRACE("one hole in the template");
        PolicyFixture f;  // holes 1 and 2 ...
        QImage& mask = f.state.HoleMask[2].image();
        mask.fill(Qt::white);  // ... and hole 2 taken away again
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, pair, QString(), PlacementRule::Smart, faces.front()));
        EXPECT_FALSE(pj::OffersFacePerHole(f.state, 1, faces.size()));
    }
    {
        SCOPED_TRACE("two faces, three holes, hole 3 filled already");
        GroupFixture f;
        ASSERT_TRUE(pj::PlacePhoto(f.state, 3, single, QString(), PlacementRule::Smart));
        const pj::PhotoPlacement kept = f.state.Placement[3];
        ASSERT_TRUE(pj::PlacePhoto(f.state, 1, pair, QString(), PlacementRule::Smart, faces.front()));
        EXPECT_TRUE(pj::OffersFacePerHole(f.state, 1, faces.size()));
        // Holes 2 and 1 (reading order) get the left and the right face.
        EXPECT_EQ(pj::PlaceFacePerHole(f.state, 1, pair, QString(), faces), (std::vector<int>{2, 1}));
        const std::vector<QRectF> ordered = facesInReadingOrder(faces);
        EXPECT_EQ(f.state.Placement[2].FaceRect, ordered[0]);
        EXPECT_EQ(f.state.Placement[1].FaceRect, ordered[1]);
        EXPECT_EQ(where(f.state.Placement[3]), where(kept));
        EXPECT_EQ(f.state.Placement[3].SourcePhoto.image().cacheKey(), kept.SourcePhoto.image().cacheKey());
        // Every hole full now: nothing more to offer.
        EXPECT_FALSE(pj::OffersFacePerHole(f.state, 1, faces.size()));
    }
    {
        SCOPED_TRACE("three faces, two empty holes besides hole 2");
        GroupFixture f;
        const Bitmap trio(pj::test::groupPhoto(QImage(astronaut), kTints));
        const std::vector<QRectF> three = pj::DetectFaces(trio.image());
        ASSERT_EQ(three.size(), 3u);
        ASSERT_TRUE(pj::PlacePhoto(f.state, 2, trio, QString(), PlacementRule::Smart, three.front()));
        EXPECT_EQ(pj::PlaceFacePerHole(f.state, 2, trio, QString(), three), (std::vector<int>{2, 3, 1}));
    }
}

}  // namespace
