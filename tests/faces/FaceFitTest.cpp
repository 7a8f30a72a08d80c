#include "composition/CompositeFixture.h"
#include "composition/Placement.h"
#include "faces/FaceDetect.h"
#include "faces/FaceFit.h"

#include "SamplePhotos.h"

#include <QTemporaryDir>

namespace {

using pj::FaceFitMode;
using pj::imaging::Bitmap;
using pj::test::CompositeFixture;

// A 1056 x 654 template on the 528 x 327 canvas: two template pixels per
// canvas pixel, shown at (0, 0).
QImage templatePicture()
{
    return pj::test::solidImage(1056, 654, 0xFF406080u);
}

struct HoleCase {
    const char* name;
    QRect templateArea;  // the hole, template pixels
};
// A compact hole (120 x 130 canvas pixels) and a tall one (100 x 220).
const HoleCase kCompact{"compact", QRect(400, 100, 240, 260)};
const HoleCase kTall{"tall", QRect(440, 40, 200, 440)};

class FitFixture : public CompositeFixture {
public:
    explicit FitFixture(const HoleCase& hole) : CompositeFixture(528, 327, templatePicture())
    {
        paintHole(1, hole.templateArea);
        beginPhotoStep();
    }
    const pj::PhotoPlacement& placement() const { return state.Placement[1]; }
    QRectF holeBox() const { return pj::HoleBoxOnCanvas(state, 1); }
    // The face the placement keeps, where it shows on the canvas.
    QRectF faceOnCanvas() const
    {
        const pj::PhotoPlacement& p = placement();
        const double k = p.FitWidth / p.SourcePhoto.width();
        const QRectF f = p.FaceRect;
        double x = f.x() * k;
        if (p.Mirrored)
            x = p.FitWidth - (f.x() + f.width()) * k;
        return QRectF(double(p.DrawX) + x, double(p.DrawY) + f.y() * k, f.width() * k, f.height() * k);
    }
};

QString writeTo(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Every canvas pixel the hole touches lies on the photo.
void expectCovers(const FitFixture& f)
{
    const pj::PhotoPlacement& p = f.placement();
    const QRectF hole = f.holeBox();
    const int x = int(p.DrawX), y = int(p.DrawY);
    EXPECT_LE(x, std::floor(hole.left()));
    EXPECT_LE(y, std::floor(hole.top()));
    EXPECT_GE(x + p.WorkingPhoto.width(), std::ceil(hole.right()));
    EXPECT_GE(y + p.WorkingPhoto.height(), std::ceil(hole.bottom()));
}

// The face lands well in the hole: its centre in the hole's upper half
// (the middle of a compact hole), the whole face inside the hole's box, and
// not smaller than the rule wants (covering the hole may enlarge it).
void expectFaceInHole(const FitFixture& f)
{
    const QRectF hole = f.holeBox();
    const QRectF face = f.faceOnCanvas();
    const pj::FaceTarget target = pj::FaceTargetInHole(hole);
    const QRectF upperHalf(hole.x(), hole.y(), hole.width(), hole.height() * 0.5 + 2);
    EXPECT_TRUE(upperHalf.contains(face.center())) << "face centre " << face.center().x() << ","
                                                   << face.center().y();
    EXPECT_NEAR(face.center().x(), hole.center().x(), 2.0);
    EXPECT_TRUE(hole.contains(face)) << "face " << face.x() << "," << face.y() << " " << face.width() << "x"
                                     << face.height();
    EXPECT_GE(face.height(), 0.9 * target.height);
    EXPECT_GE(face.height(), 0.15 * hole.height()) << "tiny";
}

// The real photo with a face, upright and EXIF-turned, into a compact and a
// tall hole. The design's fit of the same photo into the tall hole leaves the
// face above the hole, which is what the face fit is for.
TEST(FaceFit, FaceLandsInCompactAndTallHolesUprightAndExifTurned)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    QTemporaryDir dir;
    const QImage upright(astronaut);
    // A landscape shot with the face off to one side, stored turned.
    QImage wide(1050, 700, QImage::Format_RGB32);
    wide.fill(QColor(90, 90, 100));
    {
        QPainter p(&wide);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(350, 0, 700, 700), upright);
    }
    const struct {
        const char* name;
        QString path;
    } photos[] = {
        {"upright", astronaut},
        {"EXIF 6", writeTo(dir, "turned6.jpg", pj::test::exifRotatedJpeg(upright, 6))},
        {"wide, EXIF 8", writeTo(dir, "wide8.jpg", pj::test::exifRotatedJpeg(wide, 8))},
    };
    for (const HoleCase& hole : {kCompact, kTall}) {
        for (const auto& photo : photos) {
            SCOPED_TRACE(std::string(hole.name) + ", " + photo.name);
            ASSERT_FALSE(photo.path.isEmpty());
            FitFixture f(hole);
            ASSERT_TRUE(pj::FitPhotoIntoHole(f.state, photo.path, FaceFitMode::On));
            ASSERT_FALSE(f.placement().FaceRect.isEmpty()) << "no face found";
            expectFaceInHole(f);
            expectCovers(f);
        }
    }

    for (const HoleCase& hole : {kCompact, kTall}) {
        SCOPED_TRACE(std::string("design's fit, ") + hole.name);
        FitFixture design(hole);
        ASSERT_TRUE(pj::FitPhotoIntoHole(design.state, astronaut));
        design.state.Placement[1].FaceRect = pj::DetectFace(upright);
        EXPECT_FALSE(design.holeBox().contains(design.faceOnCanvas()));
    }
}

// Everything a placement is made of, compared value by value, plus what the
// canvas shows.
void expectSamePlacement(const FitFixture& a, const FitFixture& b)
{
    const pj::PhotoPlacement& p = a.placement();
    const pj::PhotoPlacement& q = b.placement();
    EXPECT_EQ(p.FitWidth, q.FitWidth);
    EXPECT_EQ(p.FitHeight, q.FitHeight);
    EXPECT_EQ(p.ScaledWidth, q.ScaledWidth);
    EXPECT_EQ(p.ScaledHeight, q.ScaledHeight);
    EXPECT_EQ(p.ZoomSteps, q.ZoomSteps);
    EXPECT_EQ(p.RotationDegrees, q.RotationDegrees);
    EXPECT_EQ(p.DrawX, q.DrawX);
    EXPECT_EQ(p.DrawY, q.DrawY);
    EXPECT_EQ(p.AnchorX, q.AnchorX);
    EXPECT_EQ(p.AnchorY, q.AnchorY);
    EXPECT_EQ(a.state.HoleCenterX[1], b.state.HoleCenterX[1]);
    EXPECT_EQ(a.state.HoleCenterY[1], b.state.HoleCenterY[1]);
    EXPECT_EQ(p.WorkingPhoto.image(), q.WorkingPhoto.image());
    EXPECT_EQ(a.canvas(), b.canvas());
}

// No face in the photo, or the option off: exactly the design's fit.
TEST(FaceFit, WithoutAFaceOrWithTheOptionOffTheDesignsFitStands)
{
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const struct {
        const char* name;
        QString path;
        FaceFitMode mode;
    } cases[] = {
        {"no face, option on", coffee, FaceFitMode::On},
        {"face, option off", astronaut, FaceFitMode::Off},
    };
    for (const HoleCase& hole : {kCompact, kTall}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(hole.name) + ", " + c.name);
            FitFixture design(hole);
            ASSERT_TRUE(pj::FitPhotoIntoHole(design.state, c.path));
            FitFixture faces(hole);
            ASSERT_TRUE(pj::FitPhotoIntoHole(faces.state, c.path, c.mode));
            expectSamePlacement(design, faces);
            EXPECT_TRUE(faces.placement().FaceRect.isEmpty());
        }
    }
}

// The face fit is an ordinary placement: zoom and move go on from it as from
// the design's fit, and a mirrored hole keeps the face in place.
TEST(FaceFit, PlacementWorksOnAsUsualAndHonoursTheMirror)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const Bitmap photo = Bitmap::decodeFile(astronaut);
    FitFixture f(kCompact);
    f.state.Placement[1].Mirrored = true;
    ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, photo, FaceFitMode::On));
    ASSERT_FALSE(f.placement().FaceRect.isEmpty());
    expectFaceInHole(f);
    expectCovers(f);
    // The working photo shows the mirrored source at the fitted size.
    EXPECT_EQ(f.placement().WorkingPhoto.width(), int(f.placement().FitWidth));
    const QImage& w = f.placement().WorkingPhoto.image();
    const QImage expected = photo.image()
                                .scaled(w.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .mirrored(true, false)
                                .convertToFormat(QImage::Format_ARGB32);
    const QPoint probe(w.width() / 3, w.height() / 3);
    EXPECT_NEAR(qRed(w.pixel(probe)), qRed(expected.pixel(probe)), 24);

    const float fitWidth = f.placement().FitWidth;
    pj::EnlargePhoto(f.state);
    EXPECT_GT(f.placement().WorkingPhoto.width(), int(fitWidth));
    const long double x = f.placement().DrawX;
    pj::MovePhotoRight(f.state);
    EXPECT_EQ(f.placement().DrawX, x + f.state.MoveStepPixels);
}

// The rule on its own: the face's share of the hole, where its centre goes,
// and the photo enlarged or shifted to cover the hole.
TEST(FaceFit, RuleScalesPlacesAndCovers)
{
    const struct {
        const char* name;
        QRectF hole;
        QSizeF photo;
        QRectF face;
        double faceHeight;  // on the canvas
        QPointF faceCentre; // on the canvas
    } cases[] = {
        // 55 % of a square hole's height, at its centre.
        {"square hole", {100, 50, 200, 200}, {2000, 2000}, {900, 900, 200, 200}, 110, {200, 150}},
        // A magazine cover, 4/3 as tall as wide: 55 % / (4/3)^1.5 = 35.7 %
        // of its height, that far below its top.
        {"cover", {0, 0, 300, 400}, {3000, 3000}, {1400, 1400, 200, 200}, 142.9, {150, 142.9}},
        // A standing figure, 2.5 times as tall as wide: 13.9 % of its height.
        {"tall hole", {100, 0, 100, 250}, {3000, 3000}, {1400, 1400, 200, 200}, 34.8, {150, 34.8}},
        // A wide hole: 55 % of its height.
        {"wide hole", {0, 0, 400, 100}, {4000, 4000}, {1900, 1900, 200, 200}, 55, {200, 50}},
        // The face fills most of a small photo: the photo is enlarged to cover
        // the hole, the face grows with it.
        {"enlarged to cover", {0, 0, 100, 100}, {100, 100}, {20, 20, 60, 60}, 60 * 100.5 / 100 * 1.0, {50, 50}},
        // The face near the photo's top: the photo is shifted down so that
        // its top edge stays at the hole's top, the face above the centre.
        {"shifted", {0, 0, 100, 100}, {1000, 1000}, {450, 0, 100, 100}, 55, {50, 27.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pj::FaceFitLayout l = pj::ComputeFaceFit(c.hole, c.photo, c.face, false);
        ASSERT_TRUE(l.valid());
        EXPECT_NEAR(c.face.height() / l.factor, c.faceHeight, 1.0);
        EXPECT_NEAR(l.x + c.face.center().x() / l.factor, c.faceCentre.x(), 1.0);
        EXPECT_NEAR(l.y + c.face.center().y() / l.factor, c.faceCentre.y(), 1.0);
        EXPECT_LE(l.x, c.hole.left());
        EXPECT_LE(l.y, c.hole.top());
        EXPECT_GE(l.x + l.width, c.hole.right());
        EXPECT_GE(l.y + l.height, c.hole.bottom());
    }
    EXPECT_FALSE(pj::ComputeFaceFit({0, 0, 100, 100}, {100, 100}, QRectF(), false).valid());
    EXPECT_FALSE(pj::ComputeFaceFit({0, 0, 100, 100}, QSizeF(), {1, 1, 5, 5}, false).valid());
    EXPECT_FALSE(pj::ComputeFaceFit(QRectF(), {100, 100}, {1, 1, 5, 5}, false).valid());
}

// A face search that finishes later applies only to the placement it began
// with: a new photo, a move, a zoom or a view zoom since makes the stamp differ.
TEST(FaceFit, StampTellsWhetherThePlacementChangedSinceTheSearchBegan)
{
    FitFixture f(kCompact);
    ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, Bitmap(pj::test::gradientImage(300, 200))));
    const pj::PlacementStamp before = pj::TakePlacementStamp(f.state, 1);
    EXPECT_EQ(pj::TakePlacementStamp(f.state, 1), before);
    pj::RenderComposite(f.state);
    EXPECT_EQ(pj::TakePlacementStamp(f.state, 1), before) << "a render changes nothing";

    const std::function<void(pj::CompositionState&)> changes[] = {
        [](pj::CompositionState& s) { pj::FitBitmapIntoHole(s, Bitmap(pj::test::gradientImage(300, 200))); },
        [](pj::CompositionState& s) { pj::MovePhotoLeft(s); },
        [](pj::CompositionState& s) { pj::EnlargePhoto(s); },
        [](pj::CompositionState& s) { pj::RotatePhotoClockwise(s); },
        [](pj::CompositionState& s) { pj::MirrorPhoto(s); },
        [](pj::CompositionState& s) { s.ZoomFit = 2; },
    };
    int i = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(i++);
        FitFixture g(kCompact);
        ASSERT_TRUE(pj::FitBitmapIntoHole(g.state, Bitmap(pj::test::gradientImage(300, 200))));
        const pj::PlacementStamp stamp = pj::TakePlacementStamp(g.state, 1);
        change(g.state);
        EXPECT_FALSE(pj::TakePlacementStamp(g.state, 1) == stamp);
    }
}

TEST(FaceFit, ApplyWithoutAPhotoOrFaceChangesNothing)
{
    FitFixture f(kCompact);
    EXPECT_FALSE(pj::ApplyFaceFit(f.state, 1, QRectF(10, 10, 50, 50)));  // no photo yet
    ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, Bitmap(pj::test::gradientImage(300, 200))));
    FitFixture design(kCompact);
    ASSERT_TRUE(pj::FitBitmapIntoHole(design.state, Bitmap(pj::test::gradientImage(300, 200))));
    EXPECT_FALSE(pj::ApplyFaceFit(f.state, 1, QRectF()));
    expectSamePlacement(design, f);
    EXPECT_FALSE(pj::ApplyFaceFit(f.state, 0, QRectF(10, 10, 50, 50)));
    EXPECT_FALSE(pj::ApplyFaceFit(f.state, 4, QRectF(10, 10, 50, 50)));
}

}  // namespace
