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
