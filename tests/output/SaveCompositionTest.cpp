// The full-size save: picture size, the hole layers cut by the masks, a hole
// without a photo, the encoder and its quality, the file-name rules, and
// saves that cannot write.

#include "caption/CaptionItem.h"
#include "composition/CompositeFixture.h"
#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "output/SaveComposition.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

using test::CompositeFixture;

constexpr QRgb kTemplateColour = 0xFFC81E28u;  // (200, 30, 40)
constexpr QRgb kPhotoColour = 0xFF1E3CDCu;     // (30, 60, 220)

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 1200 x 800 red template on the real canvas; hole 1 a black box with a
// grey band along its right side; hole 2 a box with no photo.
class Save : public ::testing::Test {
protected:
    Save() : f(528, 327, test::solidImage(1200, 800, kTemplateColour)) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        f.paintHole(1, QRect(100, 100, 300, 300), 0);
        f.paintHole(1, QRect(400, 100, 40, 300), 128);
        f.paintHole(2, QRect(700, 200, 200, 200), 0);
        f.beginPhotoStep();
        f.state.CurrentHole = 1;
        ASSERT_TRUE(FitBitmapIntoHole(f.state, Bitmap(test::solidImage(900, 600, kPhotoColour))));
    }

    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    CompositeFixture f;
    CaptionSet captions;
    QTemporaryDir dir;
};

TEST_F(Save, PictureHasTheTemplatesSizeWhateverTheView)
{
    struct Case {
        const char* name;
        float viewX, viewY;
    };
    for (const Case& c : {Case{"fit", f.state.ViewX, f.state.ViewY}, Case{"shifted view", -40.0f, 25.0f}}) {
        SCOPED_TRACE(c.name);
        f.state.ViewX = c.viewX;
        f.state.ViewY = c.viewY;
        const SaveResult r = SaveComposition(f.state, captions, file("size.png"), 3, 90);
        ASSERT_TRUE(r.ok()) << statusText(r.status).toStdString();
        EXPECT_EQ(QImageReader(file("size.png")).size(), QSize(1200, 800));
    }
}

TEST_F(Save, MaskCutsThePhotoWithPartialAlphaOnGreyEdges)
{
    const Bitmap out = RenderFullSize(f.state, captions);
    ASSERT_EQ(out.size(), QSize(1200, 800));
    const QImage& img = out.image();
    EXPECT_TRUE(test::pixelNear(img, 250, 250, kPhotoColour, 2)) << "inside the hole";
    EXPECT_TRUE(test::pixelNear(img, 50, 50, kTemplateColour, 0)) << "outside every hole";
    // Grey 128: the photo at alpha 127 over the template drawn below it.
    EXPECT_TRUE(test::pixelNear(img, 420, 250, test::over(kPhotoColour, 127, kTemplateColour), 2));
}

TEST_F(Save, HoleWithAMaskButNoPhotoShowsTheTemplateThroughItsMatrix)
{
    ColorMatrix noRed = ColorMatrix::identity();
    noRed.at(0, 0) = 0;
    f.state.HoleColorMatrix[2] = noRed;
    const QSize before = f.state.Placement[2].WorkingPhoto.size();
    const Bitmap out = RenderFullSize(f.state, captions);
    EXPECT_TRUE(test::pixelNear(out.image(), 800, 300, qRgb(0, 30, 40), 1));
    EXPECT_TRUE(test::pixelNear(out.image(), 650, 300, kTemplateColour, 0));
    EXPECT_FALSE(HasPhoto(f.state, 2)) << "the empty hole stays empty";
    EXPECT_EQ(f.state.Placement[2].WorkingPhoto.size(), before);
}

TEST_F(Save, PlacementsAreAsBeforeSoTheNextStepDoesNotMoveThePhoto)
{
    RotatePhotoClockwise(f.state);
    EnlargePhoto(f.state);
    const PhotoPlacement before = f.state.Placement[1];
    ASSERT_TRUE(SaveComposition(f.state, captions, file("a.jpg"), 1, 90).ok());
    const PhotoPlacement& after = f.state.Placement[1];
    EXPECT_EQ(after.WorkingPhoto.size(), before.WorkingPhoto.size());
    EXPECT_EQ(after.DrawX, before.DrawX);
    EXPECT_EQ(after.DrawY, before.DrawY);
    EXPECT_EQ(after.AnchorX, before.AnchorX);
    EXPECT_EQ(after.AnchorY, before.AnchorY);
    EXPECT_EQ(f.state.HoleMagnifyX[1], 1.0L);
    EXPECT_EQ(f.state.CurrentHole, f.state.HoleOrder[0]);

    // A step after a save lands where the same step without the save lands.
    using Step = void (*)(CompositionState&, RepeatTimer*);
    for (Step step : {Step(&MovePhotoLeft), Step(&RotatePhotoClockwise), Step(&EnlargePhoto)}) {
        f.state.Placement[1] = before;
        ASSERT_TRUE(SaveComposition(f.state, captions, file("a.jpg"), 1, 90).ok());
        step(f.state, nullptr);
        const PhotoPlacement withSave = f.state.Placement[1];
        f.state.Placement[1] = before;
        step(f.state, nullptr);
        EXPECT_EQ(withSave.DrawX, f.state.Placement[1].DrawX);
        EXPECT_EQ(withSave.DrawY, f.state.Placement[1].DrawY);
        EXPECT_EQ(withSave.AnchorX, f.state.Placement[1].AnchorX);
        EXPECT_EQ(withSave.AnchorY, f.state.Placement[1].AnchorY);
        EXPECT_EQ(withSave.WorkingPhoto.size(), f.state.Placement[1].WorkingPhoto.size());
    }
}

// The save draws only what falls inside each hole's box; the picture is the
// one the steps give with the whole working photo rebuilt at full size,
// drawn onto the template and cut by the mask.
TEST_F(Save, CroppedWorkGivesTheWholeRebuildsPixels)
{
    // A photo whose every pixel differs: a wrong crop, mirror or turn shows.
    f.state.Placement[1].SourcePhoto = Bitmap(test::gradientImage(900, 600));
    f.state.Placement[1].Mirrored = true;
    for (int i = 0; i < 7; ++i)
        RotatePhotoClockwise(f.state);
    for (int i = 0; i < 3; ++i)
        EnlargePhoto(f.state);
    MovePhotoRight(f.state);

    // The reference, step by step on a copy of the placement.
    CompositionState& s = f.state;
    const PhotoPlacement keep = s.Placement[1];
    const float scale = s.TemplateScale;
    PhotoPlacement& p = s.Placement[1];
    const double a = -double(p.RotationDegrees) * 6.28318530914 / 360.0;
    const double ax = std::cos(a) * p.AnchorX - std::sin(a) * p.AnchorY;
    const double ay = std::sin(a) * p.AnchorX + std::cos(a) * p.AnchorY;
    p.AnchorX = float(ax);
    p.AnchorY = float(ay);
    p.PivotX = qint32(s.HoleCenterX[1] - p.AnchorX);
    p.PivotY = qint32(s.HoleCenterY[1] - p.AnchorY);
    s.HoleMagnifyX[1] = s.HoleMagnifyY[1] = scale;
    ASSERT_TRUE(RebuildWorkingPhoto(s, 1));
    // The whole working photo (a rebuild this large only lays it out).
    const Bitmap whole = DrawWorkingPhotoArea(s, 1, p.WorkingFrame, QRect(QPoint(), WorkingPhotoSize(p)));
    const QRectF fit = ComputeFitRect(s);
    const long double dx = p.FitDrawX * scale - (long double)s.ViewX * scale - 2 * (long double)fit.x() * scale;
    const long double dy = p.FitDrawY * scale - (long double)s.ViewY * scale - 2 * (long double)fit.y() * scale;
    QImage work = s.TemplatePicture.image().convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&work);
        painter.drawImage(QPoint(int(dx), int(dy)), whole.image());
    }
    QImage expected = work.copy();
    for (int y = 0; y < work.height(); ++y)
        for (int x = 0; x < work.width(); ++x) {
            const int g = qGreen(s.HoleMask[1].image().pixel(x, y));
            expected.setPixel(x, y, test::over(work.pixel(x, y), 255 - g, kTemplateColour));
        }
    s.Placement[1] = keep;
    s.HoleMagnifyX[1] = s.HoleMagnifyY[1] = 1;

    const Bitmap out = RenderFullSize(s, captions);
    // Hole 2 has no photo and an identity matrix: the template there.
    EXPECT_TRUE(test::imagesNear(out.image().convertToFormat(QImage::Format_ARGB32), expected, 2));
}

// The batch keeps its masks one byte a pixel: the same holes, the same
// picture, to the bit, as with the 24-bit masks the window edits.
TEST_F(Save, GreyMasksGiveTheSamePictureAsTheirTwentyFourBitForm)
{
    f.state.Placement[1].SourcePhoto = Bitmap(test::gradientImage(900, 600));
    RotatePhotoClockwise(f.state);
    EnlargePhoto(f.state);
    const Bitmap fromBytes = RenderFullSize(f.state, captions);
    PerHole<HoleBox> boxes;
    for (int h = 1; h <= kHoleCount; ++h) {
        boxes[h] = ComputeHoleBounds(f.state.HoleMask[h]).box;
        f.state.HoleMask[h] = Bitmap(imaging::GreyMask(f.state.HoleMask[h].image()));
        ASSERT_EQ(f.state.HoleMask[h].image().format(), QImage::Format_Grayscale8);
    }
    for (int h = 1; h <= kHoleCount; ++h) {
        SCOPED_TRACE(h);
        const HoleBox grey = ComputeHoleBounds(f.state.HoleMask[h]).box;
        EXPECT_EQ(QRect(QPoint(grey.Left, grey.Top), QPoint(grey.Right, grey.Bottom)),
                  QRect(QPoint(boxes[h].Left, boxes[h].Top), QPoint(boxes[h].Right, boxes[h].Bottom)));
    }
    const Bitmap fromGrey = RenderFullSize(f.state, captions);
    ASSERT_FALSE(fromGrey.isNull());
    EXPECT_EQ(fromGrey.image(), fromBytes.image());
}

// A last render may draw onto the template itself instead of a copy: the
// picture is the one a render that keeps the template gives, and the
// template is only taken when nothing else holds it and no two hole boxes
// meet (a hole's box is read after the layers below it are down).
TEST_F(Save, ALastRenderOntoTheTemplateGivesThePictureOfOneThatKeepsIt)
{
    struct Case {
        const char* name;
        bool heldElsewhere;
        bool boxesMeet;
        bool taken;
    };
    for (const Case& c : {Case{"only holder", false, false, true}, Case{"held elsewhere", true, false, false},
                          Case{"boxes meet", false, true, false}}) {
        SCOPED_TRACE(c.name);
        CompositeFixture g(528, 327, test::solidImage(1200, 800, kTemplateColour));
        g.paintHole(1, QRect(100, 100, 300, 300), 0);
        g.paintHole(2, QRect(700, 200, 200, 200), 0);
        if (c.boxesMeet) {
            // Hole 3 goes down first, tinted, over part of hole 2: read from
            // the picture drawn so far, hole 2 would show the tint.
            g.paintHole(3, QRect(600, 150, 200, 150), 0);
            ColorMatrix noRed = ColorMatrix::identity();
            noRed.at(0, 0) = 0;
            g.state.HoleColorMatrix[3] = noRed;
        }
        g.beginPhotoStep();
        g.state.CurrentHole = 1;
        ASSERT_TRUE(FitBitmapIntoHole(g.state, Bitmap(test::gradientImage(900, 600))));
        QImage scene = test::gradientImage(1200, 800).convertToFormat(QImage::Format_RGB32);
        const QImage pristine = scene.copy();
        g.state.TemplatePicture = Bitmap(scene);
        const Bitmap kept = RenderFullSize(g.state, captions);
        ASSERT_FALSE(kept.isNull());
        if (!c.heldElsewhere)
            scene = QImage();
        // A mask someone else holds stays whole and is read at its box.
        const Bitmap heldMask = c.boxesMeet ? g.state.HoleMask[2] : Bitmap();
        if (c.heldElsewhere) {
            // A last save writes the same picture and lets go of what it
            // no longer needs before encoding.
            ASSERT_TRUE(SaveComposition(g.state, captions, file("last.png"), 3, 90, TemplateUse::LastUse).ok());
            EXPECT_TRUE(test::imagesNear(QImage(file("last.png")).convertToFormat(QImage::Format_ARGB32),
                                         kept.image().convertToFormat(QImage::Format_ARGB32), 0));
            EXPECT_EQ(scene, pristine) << "a template someone else holds is never drawn on";
            EXPECT_TRUE(g.state.Placement[1].SourcePhoto.isNull());
        } else {
            const Bitmap last = RenderFullSize(g.state, captions, TemplateUse::LastUse);
            ASSERT_FALSE(last.isNull());
            EXPECT_EQ(last.image().format(), kept.image().format());
            EXPECT_TRUE(test::imagesNear(last.image(), kept.image(), 0));
            EXPECT_EQ(g.state.TemplatePicture.isNull(), c.taken);
        }
        EXPECT_TRUE(g.state.HoleMask[1].isNull()) << "the whole mask is let go";
        EXPECT_EQ(g.state.HoleMask[2].isNull(), !c.boxesMeet) << "unless someone else holds it";
    }
}

TEST_F(Save, CaptionsAreDrawnAtFullSize)
{
    captions.CaptionItems[1].Text = QStringLiteral("Hi");
    captions.CaptionItems[1].TextColor = qRgb(255, 255, 255);
    captions.CaptionItems[1].TextAlpha = 255;
    captions.CaptionItems[1].CaptionX = 0;
    captions.CaptionItems[1].CaptionY = 0;
    const Bitmap out = RenderFullSize(f.state, captions);
    int white = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            white += qRed(out.image().pixel(x, y)) > 240 && qGreen(out.image().pixel(x, y)) > 240;
    EXPECT_GT(white, 50) << "the caption at (0, 0) of the fitted template is the picture's top-left";
}

// The JPEG's quantisation tables are those of the quality asked for.
TEST_F(Save, JpegQualityIsPassedExactly)
{
    auto tables = [](const QByteArray& jpeg) {
        QByteArray dqt;
        for (qsizetype i = 0; i + 3 < jpeg.size(); ++i) {
            if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDB) {
                const int len = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
                dqt += jpeg.mid(i, len + 2);
            }
        }
        return dqt;
    };
    auto reference = [&](const QImage& img, int q) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QImageWriter w(&buf, "jpeg");
        w.setQuality(q);
        w.write(img);
        return tables(buf.data());
    };
    const QImage rendered = RenderFullSize(f.state, captions).image();
    for (int q : {1, 37, 90, 100}) {
        SCOPED_TRACE(q);
        ASSERT_TRUE(SaveComposition(f.state, captions, file("q.jpg"), 1, q).ok());
        const QByteArray saved = tables(readAll(file("q.jpg")));
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved, reference(rendered, q));
        if (q < 100) {
            EXPECT_NE(saved, reference(rendered, q + 1));
        }
    }
}

TEST_F(Save, TypeIndexChoosesTheEncoderWhateverTheName)
{
    struct Case {
        int type;
        const char* format;
    };
    for (const Case& c : {Case{1, "jpeg"}, Case{2, "bmp"}, Case{3, "png"}, Case{4, "tiff"}, Case{5, "gif"}}) {
        SCOPED_TRACE(c.format);
        // The name says PNG; the type decides.
        ASSERT_TRUE(SaveComposition(f.state, captions, file("typed.png"), c.type, 90).ok());
        QImageReader reader(file("typed.png"));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), QSize(1200, 800));
    }
    EXPECT_EQ(SaveComposition(f.state, captions, file("none.png"), 6, 90).status, imaging::Status::UnknownEncoder);
    EXPECT_FALSE(QFile::exists(file("none.png")));
}

TEST(SaveExtension, OnlyTheTextAfterTheLastDotChanges)
{
    struct Case {
        const char* typed;
        int type;
        const char* expected;
    };
    for (const Case& c : {Case{"photo.jpg", 3, "photo.png"}, Case{"a.b.jpg", 3, "a.b.png"},
                          Case{"noext", 3, "noext"}, Case{"x.png", 1, "x.jpg"}, Case{"x.", 4, "x.tif"},
                          Case{"dir.v2/name", 5, "dir.gif"}, Case{"a.jpg", 2, "a.bmp"}}) {
        EXPECT_EQ(SwapSaveExtension(QString::fromUtf8(c.typed), c.type), QString::fromUtf8(c.expected)) << c.typed;
    }
}

// What "Save as" writes: a typed extension of a picture type chooses the
// type, any other name gets the chosen type's extension, so that no file's
// extension disagrees with its content.
TEST(SaveExtension, TheWrittenNameAndTypeAgree)
{
    struct Case {
        const char* typed;
        int chosen;
        const char* written;
        int type;
    };
    for (const Case& c : {Case{"film-png", 3, "film-png.png", 3}, Case{"third.png", 5, "third.png", 3},
                          Case{"photo", 1, "photo.jpg", 1}, Case{"Holiday.JPEG", 3, "Holiday.JPEG", 1},
                          Case{"scan.TIFF", 1, "scan.TIFF", 4}, Case{"a.jpe", 2, "a.jpe", 1},
                          Case{"same.gif", 5, "same.gif", 5}, Case{"my.holiday", 3, "my.holiday.png", 3},
                          Case{"trailing.", 2, "trailing.bmp", 2}, Case{"/tmp/dir.png/name", 4, "/tmp/dir.png/name.tif", 4},
                          Case{"odd", 9, "odd.jpg", 1}}) {
        const SaveTarget t = ResolveSaveTarget(QString::fromUtf8(c.typed), c.chosen);
        EXPECT_EQ(t.fileName, QString::fromUtf8(c.written)) << c.typed;
        EXPECT_EQ(t.typeIndex, c.type) << c.typed;
        // Settled once, a name stays as it is.
        const SaveTarget again = ResolveSaveTarget(t.fileName, c.chosen);
        EXPECT_EQ(again.fileName, t.fileName) << c.typed;
        EXPECT_EQ(again.typeIndex, t.typeIndex) << c.typed;
        EXPECT_EQ(SaveTypeOfName(t.fileName), t.typeIndex) << c.typed;
    }
}

TEST_F(Save, MissingFolderFailsAndSaysSo)
{
    const SaveResult r = SaveComposition(f.state, captions, file("no/such/folder/x.jpg"), 1, 90);
    EXPECT_EQ(r.status, imaging::Status::WriteFailed);
}

// A read-only folder: the save fails, and the picture already there keeps
// its bytes.
TEST_F(Save, ReadOnlyFolderKeepsTheOldFile)
{
    const QString folder = file("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/old.jpg");
    {
        QFile f0(old);
        ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
        f0.write("old picture bytes");
    }
    // The file itself may be written; only the folder is locked.
    ASSERT_EQ(chmod(QFile::encodeName(old).constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);

    // Root may write anywhere: the save runs as "nobody" for the while.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const SaveResult r = SaveComposition(f.state, captions, old, 1, 90);
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    const int code = r.status == imaging::Status::WriteFailed ? 0 : 1;
    chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(code, 0) << "the save must report the failure";
    EXPECT_EQ(readAll(old), QByteArray("old picture bytes"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no stray temporary file";
}

TEST_F(Save, FailedEncodeKeepsTheOldFile)
{
    // GIF cannot hold a side longer than 65535 pixels: the encoder fails
    // after the file was opened.
    CompositeFixture wide(528, 327, test::solidImage(70000, 2, kTemplateColour));
    const QString old = file("wide.gif");
    {
        QFile f0(old);
        ASSERT_TRUE(f0.open(QIODevice::WriteOnly));
        f0.write("previous");
    }
    const SaveResult r = SaveComposition(wide.state, captions, old, 5, 90);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(readAll(old), QByteArray("previous"));
}

}  // namespace
}  // namespace pj
