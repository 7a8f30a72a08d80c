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

// The option off: exactly the design's fit, face or no face.
TEST(FaceFit, WithTheOptionOffTheDesignsFitStands)
{
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    for (const HoleCase& hole : {kCompact, kTall}) {
        for (const QString& path : {coffee, astronaut}) {
            SCOPED_TRACE(std::string(hole.name) + ", " + path.toStdString());
            FitFixture design(hole);
            ASSERT_TRUE(pj::FitPhotoIntoHole(design.state, path));
            FitFixture off(hole);
            ASSERT_TRUE(pj::FitPhotoIntoHole(off.state, path, FaceFitMode::Off));
            expectSamePlacement(design, off);
            EXPECT_TRUE(off.placement().FaceRect.isEmpty());
        }
    }
}

// The canvas shows no template colour inside the hole's box: the photo
// covers all of it.
void expectNoTemplateInHole(const FitFixture& f)
{
    const QRectF hole = f.holeBox();
    const QImage canvas = f.canvas();
    const QRgb templateColour = templatePicture().pixel(0, 0);
    int shown = 0;
    for (int y = int(std::ceil(hole.top())); y < int(hole.bottom()); ++y) {
        for (int x = int(std::ceil(hole.left())); x < int(hole.right()); ++x)
            shown += (canvas.pixel(x, y) & 0xFFFFFFu) == (templateColour & 0xFFFFFFu);
    }
    EXPECT_EQ(shown, 0);
}

// No face, option on: the photo covers the hole's bounding box, centred on
// it, whatever the photo's shape; the design's fit of the same photos leaves
// part of the hole empty.
TEST(FaceFit, WithoutAFaceThePhotoCoversTheHoleCentred)
{
    PJ_REQUIRE_SAMPLE(coffee, "coffee.png");   // 600 x 400, a cup
    PJ_REQUIRE_SAMPLE(cat, "chelsea.png");     // 451 x 300, a cat
    const Bitmap tallPlain(pj::test::gradientImage(200, 900));  // much taller than any hole
    for (const HoleCase& hole : {kCompact, kTall}) {
        for (const Bitmap& photo : {Bitmap::decodeFile(coffee), Bitmap::decodeFile(cat), tallPlain}) {
            SCOPED_TRACE(std::string(hole.name) + ", " + std::to_string(photo.width()) + "x" +
                         std::to_string(photo.height()));
            FitFixture f(hole);
            ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, photo, FaceFitMode::On));
            const pj::PhotoPlacement& p = f.placement();
            EXPECT_TRUE(p.FaceRect.isEmpty());
            expectCovers(f);
            // Centred: the photo reaches as far past the hole on either side,
            // to a pixel, and just covers it along one axis.
            const QRectF box = f.holeBox();
            const QRectF shown(double(p.DrawX), double(p.DrawY), p.WorkingPhoto.width(), p.WorkingPhoto.height());
            EXPECT_NEAR(shown.center().x(), box.center().x(), 1.0);
            EXPECT_NEAR(shown.center().y(), box.center().y(), 1.0);
            EXPECT_TRUE(shown.width() <= std::ceil(box.width()) + 2 || shown.height() <= std::ceil(box.height()) + 2)
                << "covers with no more than needed";
            expectNoTemplateInHole(f);
        }
    }
    // The design's fit of the wide cup into the tall hole leaves template
    // showing inside the hole: what the cover fit is for.
    FitFixture design(kTall);
    ASSERT_TRUE(pj::FitPhotoIntoHole(design.state, coffee));
    const QRectF box = design.holeBox();
    const pj::PhotoPlacement& p = design.placement();
    EXPECT_TRUE(double(p.DrawX) > box.left() || double(p.DrawX) + p.WorkingPhoto.width() < box.right() ||
                double(p.DrawY) > box.top() || double(p.DrawY) + p.WorkingPhoto.height() < box.bottom());
}

// A person far from the camera: the face, 1/30 of the photo's long side,
// top left in a large plain picture, is found by the finer pass and put in
// the hole.
TEST(FaceFit, ASmallFaceOffToOneSideLandsInTheHole)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage upright(astronaut);
    const QRectF bigFace = pj::DetectFace(upright);
    ASSERT_FALSE(bigFace.isEmpty());
    const struct {
        const char* name;
        QSize photo;
        double share;  // the face's height over the photo's long side
        QPointF at;    // where the portrait goes, a share of the photo's size
        const HoleCase& hole;
    } cases[] = {
        {"1/30, top left", {2400, 1800}, 1.0 / 30, {0.05, 0.05}, kCompact},
        {"1/20, right, portrait photo", {1600, 2400}, 1.0 / 20, {0.7, 0.4}, kTall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double k = c.share * std::max(c.photo.width(), c.photo.height()) / bigFace.height();
        QImage picture(c.photo, QImage::Format_RGB32);
        picture.fill(QColor(150, 160, 140));
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(c.at.x() * c.photo.width(), c.at.y() * c.photo.height(), upright.width() * k,
                               upright.height() * k),
                        upright);
        }
        // The first pass alone (its copy searched as it is) misses a face this small.
        EXPECT_TRUE(pj::DetectFace(pj::FaceSearchCopy(picture)).isEmpty());
        FitFixture f(c.hole);
        ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, Bitmap(picture), FaceFitMode::On));
        ASSERT_FALSE(f.placement().FaceRect.isEmpty()) << "no face found";
        EXPECT_NEAR(f.placement().FaceRect.height(), bigFace.height() * k, bigFace.height() * k * 0.3);
        EXPECT_NEAR(f.placement().FaceRect.center().x(),
                    c.at.x() * c.photo.width() + bigFace.center().x() * k, bigFace.height() * k * 0.3);
        expectFaceInHole(f);
        expectCovers(f);
    }
}

// Mirror after the smart fit flips the photo about the hole's centre line:
// the face stays in the hole. With the design's fit it flips about the
// photo's own centre, as designed.
TEST(FaceFit, MirrorKeepsTheFaceInTheHole)
{
    PJ_REQUIRE_SAMPLE(astronaut, "astronaut.png");
    const QImage upright(astronaut);
    // The portrait off to the right of a wide picture.
    QImage wide(1500, 600, QImage::Format_RGB32);
    wide.fill(QColor(90, 90, 100));
    {
        QPainter p(&wide);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(900, 0, 600, 600), upright);
    }
    for (const HoleCase& hole : {kCompact, kTall}) {
        SCOPED_TRACE(hole.name);
        FitFixture f(hole);
        ASSERT_TRUE(pj::FitBitmapIntoHole(f.state, Bitmap(wide), FaceFitMode::On));
        ASSERT_FALSE(f.placement().FaceRect.isEmpty());
        const QRectF before = f.faceOnCanvas();
        EXPECT_TRUE(f.holeBox().contains(before));
        pj::MirrorPhoto(f.state);
        ASSERT_TRUE(f.placement().Mirrored);
        const QRectF after = f.faceOnCanvas();
        EXPECT_TRUE(f.holeBox().contains(after)) << "face at " << after.x() << "," << after.y();
        // Mirrored about the hole's centre line: the face's centre too.
        EXPECT_NEAR(after.center().x(), 2 * f.holeBox().center().x() - before.center().x(), 1.5);
        EXPECT_NEAR(after.center().y(), before.center().y(), 0.5);
        expectCovers(f);
        // Mirrored back: the face returns to where the fit put it.
        pj::MirrorPhoto(f.state);
        EXPECT_FALSE(f.placement().Mirrored);
        EXPECT_NEAR(f.faceOnCanvas().center().x(), before.center().x(), 1.0);
    }
    // The design's fit: about the photo's own centre, the position unchanged.
    FitFixture design(kCompact);
    ASSERT_TRUE(pj::FitBitmapIntoHole(design.state, Bitmap(wide), FaceFitMode::Off));
    const long double x = design.placement().DrawX;
    pj::MirrorPhoto(design.state);
    EXPECT_EQ(design.placement().DrawX, x);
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
