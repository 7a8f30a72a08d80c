// Composition files: a round trip keeps every byte and the saved picture,
// paths are stored relative or absolute by where they lie, masks by their
// container or inside the file, and every bad input is refused with a
// message that says why.

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "document/CompositionFile.h"
#include "document/SceneFixture.h"
#include "output/SaveComposition.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace pj {
namespace {

using test::SceneFixture;

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one in the byte checks below.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the open succeeds and every byte goes out. Truncate drops the old contents, so
// writing 300 bytes over a longer file leaves exactly those 300.
bool writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that is not a JSON object yields an empty object, so later lookups give undefined values
// instead of failing here.
QJsonObject jsonOf(const QString& file)
{
    return QJsonDocument::fromJson(readAll(file)).object();
}

// A composition opened into a state of its own, as the window adopts one.
struct Opened {
    // Sized like the kBatchCanvasSize that every read in this file passes, so the opened composite
    // is drawn onto a screen of the size it expects.
    Bitmap canvas = Bitmap::createArgb(kBatchCanvasSize.width(), kBatchCanvasSize.height());
    CompositionState state;
    CaptionSet captions;
    // The state points at this object's own canvas, so an Opened must stay where it was built: a
    // copy would still draw into the original's bitmap.
    Opened() { state.Screen = &canvas; }
};

// Each test starts with the scene composed into state and canvas and written as beach.pjc in the
// scene's folder; the tests then open, rewrite or spoil that file.
class CompositionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the write, which serializes what the state holds.
        scene.compose(state, canvas);
        pjc = scene.path("beach.pjc");
        const CompositionWriteResult written = WriteCompositionFile(state, scene.captions, pjc);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // file.
        ASSERT_TRUE(written.ok) << written.message.toStdString();
    }

    // Adopts only on success, so after a failed read the target keeps its state and the caller
    // still gets ok and the message; after adoption the composition has been moved out of the
    // result.
    CompositionReadResult open(Opened& into, const QString& file)
    {
        CompositionReadResult read = ReadCompositionFile(file, kBatchCanvasSize);
        if (read.ok)
            AdoptComposition(into.state, into.captions, std::move(read.composition));
        return read;
    }

    // Converted to ARGB32 so that pixel comparisons do not depend on the format the PNG loads as.
    // EXPECT is used instead of ASSERT because gtest's fatal assertions need a function that
    // returns void.
    QImage savedPicture(CompositionState& s, const CaptionSet& c, const char* name)
    {
        const QString file = scene.path(name);
        EXPECT_TRUE(SaveComposition(s, c, file, 3, 90).ok());
        return QImage(file).convertToFormat(QImage::Format_ARGB32);
    }

    // Owns the temporary folder with the template, the photos, the mask container and every file
    // the tests write.
    SceneFixture scene;
    Bitmap canvas;
    CompositionState state;
    QString pjc;
};

// The file has to be stable: writing what was read gives the same bytes, both beside the original
// and over it, and the saved PNG matches pixel for pixel.
TEST_F(CompositionFile, SaveOpenSaveWritesTheSameBytesAndTheSamePicture)
{
    Opened opened;
    const CompositionReadResult read = open(opened, pjc);
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    // An empty message on a successful open means nothing was left out or replaced.
    EXPECT_TRUE(read.message.isEmpty());

    const QString again = scene.path("again.pjc");
    ASSERT_TRUE(WriteCompositionFile(opened.state, opened.captions, again).ok);
    // again.pjc lies in the same folder as beach.pjc, so relative paths come out the same and any
    // byte difference would come from the opened state itself.
    EXPECT_EQ(readAll(again), readAll(pjc));
    // And the file it writes in the same place is the same file.
    ASSERT_TRUE(WriteCompositionFile(opened.state, opened.captions, pjc).ok);
    EXPECT_EQ(readAll(again), readAll(pjc));

    const QImage before = savedPicture(state, scene.captions, "before.png");
    const QImage after = savedPicture(opened.state, opened.captions, "after.png");
    // The saved picture has the template's size, not the canvas's, so this checks the save and not
    // the screen.
    ASSERT_EQ(before.size(), SceneFixture::kTemplateSize);
    EXPECT_TRUE(test::imagesNear(after, before, 0));
    // The picture really holds the work: not just the template.
    EXPECT_NE(before, QImage(scene.templatePath).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(CompositionFile, OpenedCanvasShowsTheCompositeAndEveryPlacementValue)
{
    Opened opened;
    ASSERT_TRUE(open(opened, pjc).ok);
    const CompositionState& s = opened.state;
    // Holes are numbered from 1 to kHoleCount; index 0 of these arrays is not compared.
    for (int h = 1; h <= kHoleCount; ++h) {
        SCOPED_TRACE(h);
        const PhotoPlacement& a = state.Placement[h];
        const PhotoPlacement& b = s.Placement[h];
        EXPECT_EQ(b.RotationDegrees, a.RotationDegrees);
        EXPECT_EQ(b.Mirrored, a.Mirrored);
        EXPECT_EQ(b.ZoomSteps, a.ZoomSteps);
        EXPECT_EQ(b.AnchorX, a.AnchorX);
        EXPECT_EQ(b.AnchorY, a.AnchorY);
        EXPECT_EQ(b.DrawX, a.DrawX);
        EXPECT_EQ(b.FitDrawY, a.FitDrawY);
        EXPECT_EQ(b.PhotoChosen, a.PhotoChosen);
        // The working photo is rebuilt from its source on opening, so only its size is compared
        // here; its pixels are checked through the composite at the end.
        EXPECT_EQ(b.WorkingPhoto.size(), a.WorkingPhoto.size());
        EXPECT_EQ(s.HoleColorMatrix[h], state.HoleColorMatrix[h]);
        EXPECT_EQ(s.HoleAdjustment[h], state.HoleAdjustment[h]);
        EXPECT_EQ(s.HoleMask[h].image(), state.HoleMask[h].image());
        EXPECT_TRUE(HasPhoto(s, h));
    }
    EXPECT_EQ(s.HoleOrder, state.HoleOrder);
    EXPECT_EQ(s.CurrentHole, state.CurrentHole);
    EXPECT_EQ(s.TemplatePath, scene.templatePath);
    EXPECT_EQ(s.Placement[1].SourcePath, scene.photoA);
    // Hole 3 has no source path because its photo is kept inside the file, as the next test shows.
    EXPECT_TRUE(s.Placement[3].SourcePath.isEmpty());
    EXPECT_EQ(opened.captions.CaptionItems[2].Text, scene.captions.CaptionItems[2].Text);
    EXPECT_EQ(opened.captions.CaptionItems[2].TextColor, scene.captions.CaptionItems[2].TextColor);
    EXPECT_EQ(opened.captions.CaptionItems[2].ShadowDX, scene.captions.CaptionItems[2].ShadowDX);
    // The canvas is what the window showed, with the working photos made
    // again from their sources. Holes 1 and 2 were last made by a zoom or a
    // turn, which the opening repeats; hole 3 was only fitted, and the fit
    // draws at a fractional size, so the window would show it as opened only
    // once it is made again the same way.
    const PhotoPlacement fitted = state.Placement[3];
    // Hole 3 is made current for the rebuild and the previous current hole is put back afterwards,
    // so CurrentHole still matches what the file stored.
    const int current = state.CurrentHole;
    state.CurrentHole = 3;
    ASSERT_TRUE(RebuildWorkingPhoto(state, 3));
    Bitmap remade = state.Placement[3].WorkingPhoto;
    // Whatever the rebuild changed in the placement is undone, and only the remade bitmap is kept,
    // so the original state differs from the opened one in nothing but how hole 3's pixels were
    // made.
    state.Placement[3] = fitted;
    state.Placement[3].WorkingPhoto = remade;
    state.CurrentHole = current;
    // Layers are rebuilt and the composite drawn again so canvas shows the state just patched; the
    // tolerance of 2, not 0, allows for small pixel differences between the two drawings.
    RebuildLayers(state);
    RenderComposite(state);
    EXPECT_TRUE(test::imagesNear(opened.canvas.image().convertToFormat(QImage::Format_ARGB32),
                                 canvas.image().convertToFormat(QImage::Format_ARGB32), 2));
}

// The file in the scene folder reaches the template and photos by going down, so they are stored
// relative; from deeper/ they lie one level up and are stored absolute.
TEST_F(CompositionFile, PathsAreRelativeBesideOrBelowTheFileAndAbsoluteElsewhere)
{
    const QJsonObject root = jsonOf(pjc);
    EXPECT_EQ(root[QStringLiteral("template")][QStringLiteral("picture")].toString(), "templates/scene.png");
    EXPECT_EQ(root[QStringLiteral("template")][QStringLiteral("masks")][QStringLiteral("container")].toString(),
              "templates/scene.pjt");
    const QJsonArray holes = root[QStringLiteral("holes")].toArray();
    EXPECT_EQ(holes[0][QStringLiteral("photo")][QStringLiteral("path")].toString(), "photos/a.jpg");
    // Hole 3's photo is kept in the file as a string, not as a path.
    EXPECT_TRUE(holes[2][QStringLiteral("photo")][QStringLiteral("embedded")].isString());

    QDir(scene.dir.path()).mkpath(QStringLiteral("deeper"));
    const QString below = scene.path("deeper/beach.pjc");
    ASSERT_TRUE(WriteCompositionFile(state, scene.captions, below).ok);
    const QJsonObject moved = jsonOf(below);
    EXPECT_EQ(moved[QStringLiteral("template")][QStringLiteral("picture")].toString(), scene.templatePath);
    EXPECT_EQ(moved[QStringLiteral("holes")][1][QStringLiteral("photo")][QStringLiteral("path")].toString(),
              scene.photoB);
    // Opened from there, the paths lead to the same files.
    Opened opened;
    // Both storage forms must lead back to the same files when opened from the deeper folder.
    ASSERT_TRUE(open(opened, below).ok);
    EXPECT_EQ(opened.state.Placement[2].SourcePath, scene.photoB);
}

TEST_F(CompositionFile, MasksDrawnSinceTheContainerGoIntoTheFile)
{
    // Mask 2 gains a strip the container does not have.
    QImage& mask = state.HoleMask[2].image();
    // Blackens x 10 to 199 and y 10 to 29, a strip of 190 by 20, that is 3800 pixels.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 200; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    const QString drawn = scene.path("drawn.pjc");
    ASSERT_TRUE(WriteCompositionFile(state, scene.captions, drawn).ok);
    const QJsonObject masks = jsonOf(drawn)[QStringLiteral("template")][QStringLiteral("masks")].toObject();
    // Once one mask differs from the container, the reference to the container is dropped and all
    // three masks are embedded, not only mask 2.
    EXPECT_FALSE(masks.contains(QStringLiteral("container")));
    ASSERT_EQ(masks[QStringLiteral("embedded")].toArray().size(), 3);

    Opened opened;
    ASSERT_TRUE(open(opened, drawn).ok);
    for (int h = 1; h <= kHoleCount; ++h)
        EXPECT_EQ(opened.state.HoleMask[h].image(), state.HoleMask[h].image()) << "hole " << h;
    // The mask base also comes back when the masks are read from the file and not from the
    // container.
    EXPECT_EQ(opened.state.CurrentMaskBase, state.CurrentMaskBase);
}

TEST_F(CompositionFile, AMissingPhotoOpensItsHoleEmptyAndIsNamed)
{
    // photoB is hole 2's source, as the path test shows.
    ASSERT_TRUE(QFile::remove(scene.photoB));
    Opened opened;
    const CompositionReadResult read = open(opened, pjc);
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    // The read still succeeds; the warning names the missing file in the platform's separators.
    EXPECT_TRUE(read.message.contains(QDir::toNativeSeparators(scene.photoB))) << read.message.toStdString();
    EXPECT_FALSE(HasPhoto(opened.state, 2));
    // An empty hole keeps no fit size.
    EXPECT_EQ(opened.state.Placement[2].FitWidth, 0);
    EXPECT_TRUE(HasPhoto(opened.state, 1));
    EXPECT_TRUE(HasPhoto(opened.state, 3));
    // Its colour knobs stay with the hole.
    EXPECT_EQ(opened.state.HoleAdjustment[2], state.HoleAdjustment[2]);
    // The picture saves with that hole showing the template.
    EXPECT_TRUE(SaveComposition(opened.state, opened.captions, scene.path("partly.png"), 3, 90).ok());
}

// Photos that cannot be used open their holes empty, each named with its
// reason; none of them blocks or decodes what it should not.
TEST_F(CompositionFile, UnreadablePhotosAreNamedWithTheirReason)
{
    // spoil turns hole 2's photo into something unusable and returns whether it managed; reason is
    // the part of the message that must appear.
    struct Case {
        const char* name;
        std::function<bool(const QString& photo)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"gone", [](const QString& p) { return QFile::remove(p); }, "was not found"},
        {"a pipe",
         [](const QString& p) { return QFile::remove(p) && ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "cannot be read: it is a pipe, not a file"},
        {"a folder", [](const QString& p) { return QFile::remove(p) && QDir().mkdir(p); },
         "cannot be read: it is a folder, not a file"},
        {"a drawing of 10000 x 10000",
         [](const QString& p) {
             // A vector drawing claiming 10000 by 10000 in place of the photo; the expected reason
             // is that it is not a picture this program reads.
             return QFile::remove(p) && writeAll(p, "<svg xmlns='http://www.w3.org/2000/svg' width='10000' "
                                                    "height='10000'><circle cx='50' cy='50' r='40'/></svg>");
         },
         "is not a picture this program reads"},
        {"not readable",
         [](const QString& p) { return ::chmod(QFile::encodeName(p).constData(), 0) == 0; }, "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The euid 0 check skips only the permission case, since mode 0 does not stop root from
        // reading.
        if (QByteArray(c.name) == "not readable" && ::geteuid() == 0)
            continue;  // root reads every file
        // Each case gets a fresh scene and writes its own file, because the spoiling changes files
        // on disk and must not carry over to the next case.
        SceneFixture fresh;
        CompositionState s;
        Bitmap screen;
        fresh.compose(s, screen);
        const QString file = fresh.path("c.pjc");
        ASSERT_TRUE(WriteCompositionFile(s, fresh.captions, file).ok);
        // If a case cannot be set up, the ASSERT ends the whole test, so no later case passes
        // without being run.
        ASSERT_TRUE(c.spoil(fresh.photoB));
        Opened opened;
        const CompositionReadResult read = open(opened, file);
        ASSERT_TRUE(read.ok) << read.message.toStdString();
        EXPECT_TRUE(read.message.contains(QDir::toNativeSeparators(fresh.photoB))) << read.message.toStdString();
        EXPECT_TRUE(read.message.contains(QLatin1String(c.reason))) << read.message.toStdString();
        EXPECT_FALSE(HasPhoto(opened.state, 2));
        EXPECT_TRUE(HasPhoto(opened.state, 1));
    }
}

// A real PNG of width x height, one bit a pixel, all black: a picture that
// claims many pixels in a few kilobytes (its rows compress to almost
// nothing), as the embedded bombs do.
QByteArray claimingPng(int width, int height)
{
    // Builds one PNG chunk: a four-byte big-endian length of the data, then the type and data,
    // then a big-endian CRC-32 over type and data.
    auto chunk = [](QByteArray& png, const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        const quint32 length = quint32(data.size());
        const char len[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
        png.append(len, 4);
        png.append(body);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        const char c[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        png.append(c, 4);
    };
    // The eight-byte signature every PNG starts with.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    // The first eight header bytes hold width and height, big-endian: at i = 0 the shift of 24
    // writes the top byte first.
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    // The remaining bytes 10 to 12 stay zero: compression 0, filter 0, no interlace.
    header[8] = 1;  // bit depth
    header[9] = 0;  // grey
    chunk(png, "IHDR", header);
    // Each row is one filter byte plus (width + 7) / 8 bytes; for 10000 by 10000 that is 1251
    // bytes times 10000 rows, 12,510,000 zero bytes. The qsizetype cast keeps the product out of
    // int arithmetic.
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    chunk(png, "IDAT", qCompress(rows, 9).mid(4));  // a zlib stream without Qt's length prefix
    chunk(png, "IEND", QByteArray());
    return png;
}

// Each case turns the good file into a bad one.
struct BadInput {
    const char* name;
    std::function<void(SceneFixture&, const QString& pjc)> spoil;
    const char* message;  // part of the message that must say why
};

// Parses, edits and writes back; rewriting through QJsonDocument reformats the whole file, so
// cases that need raw bytes edit them directly. The ASSERT only returns from this helper, not from
// the calling test.
void editJson(const QString& pjc, const std::function<void(QJsonObject&)>& edit)
{
    QJsonObject root = jsonOf(pjc);
    edit(root);
    ASSERT_TRUE(writeAll(pjc, QJsonDocument(root).toJson()));
}

// index counts from 0 while messages count holes from 1: index 1 is reported as hole 2. The array
// and the hole are edited as copies and stored back, since toArray and toObject return copies.
void editHole(QJsonObject& root, int index, const char* key, const QJsonValue& value)
{
    QJsonArray holes = root[QStringLiteral("holes")].toArray();
    QJsonObject hole = holes[index].toObject();
    hole[QLatin1String(key)] = value;
    holes[index] = hole;
    root[QStringLiteral("holes")] = holes;
}

TEST_F(CompositionFile, BadInputIsRefusedWithItsReason)
{
    // Read once; every case starts from these bytes in a new scene whose layout is the same, so
    // the relative paths resolve into that scene.
    const QByteArray good = readAll(pjc);
    const BadInput cases[] = {
        {"cut-off file", [](SceneFixture&, const QString& f) { writeAll(f, readAll(f).left(300)); }, "is damaged"},
        {"not JSON at all", [](SceneFixture&, const QString& f) { writeAll(f, "\x89PNG\r\n\x1a\n garbage"); },
         "is damaged"},
        {"JSON of something else",
         [](SceneFixture&, const QString& f) { writeAll(f, R"({"name": "my settings", "version": 1})"); },
         "is not a Picjester composition"},
        {"a JSON list", [](SceneFixture&, const QString& f) { writeAll(f, "[1, 2, 3]"); },
         "is not a Picjester composition"},
        {"newer format version",
         [](SceneFixture&, const QString& f) { editJson(f, [](QJsonObject& r) { r[QStringLiteral("version")] = 2; }); },
         "newer Picjester (format version 2"},
        {"template gone",
         [](SceneFixture& s, const QString&) { QFile::remove(s.templatePath); }, "templates/scene.png was not found"},
        {"template a folder",
         [](SceneFixture& s, const QString&) {
             // A folder where the template picture should be.
             QFile::remove(s.templatePath);
             QDir().mkdir(s.templatePath);
         },
         "cannot be read: it is a folder, not a file"},
        {"template a link to /dev/zero",
         [](SceneFixture& s, const QString&) {
             QFile::remove(s.templatePath);
             // A link to a device that never ends; the read has to refuse it by its type, as the
             // expected message says.
             QFile::link(QStringLiteral("/dev/zero"), s.templatePath);
         },
         "cannot be read: it is a device, not a file"},
        {"masks of another size",
         [](SceneFixture& s, const QString&) { s.packMasks(QSize(360, 240)); }, "the template was changed"},
        {"mask container gone",
         [](SceneFixture& s, const QString&) { QFile::remove(s.path("templates/scene.pjt")); }, "were not found"},
        {"hole order that is no order",
         [](SceneFixture&, const QString& f) {
             // 1 is repeated and 3 is missing, so this is not a permutation of the holes.
             editJson(f, [](QJsonObject& r) { r[QStringLiteral("holeOrder")] = QJsonArray{1, 1, 2}; });
         },
         "holeOrder is not an order"},
        {"a field missing",
         [](SceneFixture&, const QString& f) {
             editJson(f, [](QJsonObject& r) {
                 QJsonArray holes = r[QStringLiteral("holes")].toArray();
                 QJsonObject hole = holes[0].toObject();
                 hole.remove(QStringLiteral("anchorX"));
                 holes[0] = hole;
                 r[QStringLiteral("holes")] = holes;
             });
         },
         "hole 1: anchorX is missing"},
        {"a zoom no canvas could show",
         [](SceneFixture&, const QString& f) {
             // A zoom step count far beyond any working photo the canvas could hold.
             editJson(f, [](QJsonObject& r) { editHole(r, 0, "zoomSteps", 900000); });
         },
         "zoomed beyond the largest working photo"},
        {"a number that is text",
         [](SceneFixture&, const QString& f) {
             // Numbers are stored as text, so this parses as a string but names no usable
             // position.
             editJson(f, [](QJsonObject& r) { editHole(r, 1, "drawX", QStringLiteral("nan")); });
         },
         "hole 2: drawX is out of range"},
        // Devices, pipes and odd files where the composition should be.
        {"a pipe", [](SceneFixture&, const QString& f) {
             // A named pipe where the composition should be; opening a pipe for reading waits for
             // a writer, so it must be told apart by its type.
             QFile::remove(f);
             ::mkfifo(QFile::encodeName(f).constData(), 0600);
         },
         "it is a pipe, not a file"},
        {"a link to /dev/zero", [](SceneFixture&, const QString& f) {
             QFile::remove(f);
             QFile::link(QStringLiteral("/dev/zero"), f);
         },
         "it is a device, not a file"},
        {"masks in a file that is no container",
         [](SceneFixture& s, const QString& f) {
             // A text file put in the container's place, with content of no container format.
             writeAll(s.path("notes.txt"), "root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/:/bin/false\n");
             editJson(f, [&](QJsonObject& r) {
                 QJsonObject t = r[QStringLiteral("template")].toObject();
                 QJsonObject m = t[QStringLiteral("masks")].toObject();
                 m[QStringLiteral("container")] = s.path("notes.txt");
                 t[QStringLiteral("masks")] = m;
                 r[QStringLiteral("template")] = t;
             });
         },
         "damaged or not a mask container"},
        // Working photos of gigabytes, asked for by size or by magnification.
        {"a fit of 30000 x 30000",
         [](SceneFixture&, const QString& f) {
             // A fit of 30000 by 30000 would be 900 million pixels.
             editJson(f, [](QJsonObject& r) {
                 editHole(r, 0, "fitWidth", 30000);
                 editHole(r, 0, "fitHeight", 30000);
             });
         },
         "zoomed beyond the largest working photo"},
        {"a magnification of 1000",
         [](SceneFixture&, const QString& f) {
             // A 65 by 65 fit magnified 1000 times each way would be 65000 by 65000, about 4.2
             // billion pixels.
             editJson(f, [](QJsonObject& r) {
                 editHole(r, 0, "fitWidth", 65);
                 editHole(r, 0, "fitHeight", 65);
                 editHole(r, 0, "magnifyX", 1000);
                 editHole(r, 0, "magnifyY", 1000);
             });
         },
         "zoomed beyond the largest working photo"},
        {"a photo path that is a number",
         [](SceneFixture&, const QString& f) {
             // The path key is present but holds a number.
             editJson(f, [](QJsonObject& r) { editHole(r, 0, "photo", QJsonObject{{QStringLiteral("path"), 5}}); });
         },
         "hole 1: photo: path is not a text"},
        {"a photo that names no picture",
         [](SceneFixture&, const QString& f) {
             // A photo object with neither of the keys the reader accepts.
             editJson(f, [](QJsonObject& r) { editHole(r, 0, "photo", QJsonObject{{QStringLiteral("url"), "x"}}); });
         },
         "hole 1: photo has neither a path nor an embedded picture"},
        {"a caption of a megabyte",
         [](SceneFixture&, const QString& f) {
             // captions[1] is caption 2; 1 << 20 is 1,048,576 characters against the limit of
             // 4000.
             editJson(f, [](QJsonObject& r) {
                 QJsonArray captions = r[QStringLiteral("captions")].toArray();
                 QJsonObject c = captions[1].toObject();
                 c[QStringLiteral("text")] = QString(1 << 20, QLatin1Char('x'));
                 captions[1] = c;
                 r[QStringLiteral("captions")] = captions;
             });
         },
         "caption 2: text is longer than 4000 characters"},
        // Pictures kept in the file that claim 100 megapixels: refused from
        // their headers.
        {"embedded masks of 10000 x 10000",
         [](SceneFixture&, const QString& f) {
             // The container reference is removed so that the three embedded pictures are what the
             // read uses.
             const QString big = QString::fromLatin1(claimingPng(10000, 10000).toBase64());
             editJson(f, [&](QJsonObject& r) {
                 QJsonObject t = r[QStringLiteral("template")].toObject();
                 QJsonObject m = t[QStringLiteral("masks")].toObject();
                 m.remove(QStringLiteral("container"));
                 m[QStringLiteral("embedded")] = QJsonArray{big, big, big};
                 t[QStringLiteral("masks")] = m;
                 r[QStringLiteral("template")] = t;
             });
         },
         "hole 1 kept in the file is 10000 x 10000 pixels, but the template is now 720 x 480"},
        {"an embedded photo of 10000 x 10000",
         [](SceneFixture&, const QString& f) {
             // Hole 3 already keeps its photo in the file; it is replaced by one that claims 100
             // megapixels.
             const QString big = QString::fromLatin1(claimingPng(10000, 10000).toBase64());
             editJson(f, [&](QJsonObject& r) {
                 editHole(r, 2, "photo", QJsonObject{{QStringLiteral("embedded"), big}});
             });
         },
         "the photo of hole 3 kept in the file claims 10000 x 10000 pixels"},
        // Structure far beyond a composition's, refused before a document is
        // built of it (250 MB of "0," once cost 2.4 GB).
        {"25000 values under a key no one reads",
         [](SceneFixture&, const QString& f) {
             // Inserted just after the first brace, so the key comes first in the root object; it
             // holds 25001 values against the limit of 20000.
             QByteArray bytes = readAll(f);
             bytes.insert(bytes.indexOf('{') + 1, "\"padding\": [" + QByteArray("0,").repeated(25000) + "0],");
             writeAll(f, bytes);
         },
         "it holds more than 20000 values"},
        {"nested 40 deep",
         [](SceneFixture&, const QString& f) {
             QByteArray bytes = readAll(f);
             // 40 opening and 40 closing brackets, against a limit of 32 levels.
             bytes.insert(bytes.indexOf('{') + 1, "\"deep\": " + QByteArray("[").repeated(40) + QByteArray("]").repeated(40) + ",");
             writeAll(f, bytes);
         },
         "nested more than 32 levels deep"},
        {"two megabytes of blanks",
         [](SceneFixture&, const QString& f) { writeAll(f, readAll(f) + QByteArray(2 << 20, ' ')); },
         "besides its embedded pictures it is larger than"},
        {"seven long texts",
         [](SceneFixture&, const QString& f) {
             // Each of the seven keys holds 70000 characters and goes in right after the opening
             // brace, one more long text than the six the limit allows.
             QByteArray bytes = readAll(f);
             for (int i = 0; i < 7; ++i)
                 bytes.insert(bytes.indexOf('{') + 1, "\"t" + QByteArray::number(i) + "\": \"" + QByteArray(70000, 'A') + "\",");
             writeAll(f, bytes);
         },
         "more long texts than a composition's 6 embedded pictures"},
        {"a damaged embedded photo",
         [](SceneFixture&, const QString& f) {
             // Not valid base64, so the embedded photo cannot be decoded.
             editJson(f, [](QJsonObject& r) {
                 editHole(r, 2, "photo", QJsonObject{{QStringLiteral("embedded"), QStringLiteral("!!!")}});
             });
         },
         "the photo of hole 3 kept in the file cannot be read"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture fresh;  // files the case may spoil
        const QString file = fresh.path("bad.pjc");
        ASSERT_TRUE(writeAll(file, good));
        // The good file names the scene's files relative to itself.
        c.spoil(fresh, file);
        // Read without adopting, since no case should yield a composition.
        const CompositionReadResult read = ReadCompositionFile(file, kBatchCanvasSize);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.message.contains(QLatin1String(c.message))) << read.message.toStdString();
        // A refused file must carry no state at all.
        EXPECT_FALSE(read.composition.state);
    }
}

TEST_F(CompositionFile, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    const QByteArray before = readAll(pjc);
    // The folder does not exist; the message must name the file.
    const CompositionWriteResult nowhere =
        WriteCompositionFile(state, scene.captions, scene.path("no/such/folder/x.pjc"));
    EXPECT_FALSE(nowhere.ok);
    EXPECT_TRUE(nowhere.message.contains(QLatin1String("x.pjc"))) << nowhere.message.toStdString();

    CompositionState empty;
    // An empty state has no template; the write is refused and the existing pjc stays byte for
    // byte as it was.
    const CompositionWriteResult noTemplate = WriteCompositionFile(empty, scene.captions, pjc);
    EXPECT_FALSE(noTemplate.ok);
    EXPECT_TRUE(noTemplate.message.contains(QLatin1String("no template")));
    EXPECT_EQ(readAll(pjc), before);
}

// Switches the C library's number format to German (decimal comma) for as
// long as it lives, building the locale into a folder of its own when the
// system has none installed.
class GermanNumbers {
public:
    // The locale is switched only if the check below proves it; active() tells the test whether it
    // ran with a decimal comma.
    GermanNumbers()
    {
        // The query with nullptr returns the current name; it is copied because later setlocale
        // calls may overwrite the string it points to.
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        // Building one needs the temporary folder; if it could not be made, only the installed
        // locale is tried.
        if (!active_ && locales_.isValid()) {
            // German numbers alone: a decimal comma and a point between
            // thousands, which is all that a number written or read sees.
            const QString source = locales_.path() + QStringLiteral("/de_DE.numbers");
            QFile file(source);
            if (file.open(QIODevice::WriteOnly))
                file.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                           "END LC_NUMERIC\n");
            file.close();
            // -c writes the locale even when localedef warns; the output goes into the temporary
            // folder.
            QProcess localedef;
            localedef.setProcessChannelMode(QProcess::MergedChannels);
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
                             QStringLiteral("ANSI_X3.4-1968"), locales_.path() + QStringLiteral("/de_DE")});
            // Waits up to 30 seconds; success is judged by setlocale and the check below, not by
            // the exit status.
            localedef.waitForFinished(30000);
            // LOCPATH makes the C library look for locales in the temporary folder, so the built
            // de_DE can be found.
            qputenv("LOCPATH", QFile::encodeName(locales_.path()));
            active_ = std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
        }
        // The final proof: 1.5 printed with %.1f must read "1,5", otherwise active_ is false even
        // if setlocale succeeded.
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        active_ = active_ && QByteArray(text) == "1,5";
    }
    // Runs before the members are destroyed, so the old locale is restored while the temporary
    // folder still exists.
    ~GermanNumbers()
    {
        std::setlocale(LC_NUMERIC, saved_.constData());
        qunsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    // The locale name in force before construction, restored by the destructor.
    QByteArray saved_;
    QTemporaryDir locales_;
    bool active_ = false;
};

TEST_F(CompositionFile, NumbersAreTheSameInEveryLocale)
{
    // A draw position a double cannot hold: it is kept as text, digit by digit.
    const long double drawX = -25.1154642872827877295L;
    state.Placement[1].DrawX = drawX;
    const QString file = scene.path("numbers.pjc");
    auto readDrawX = [&](const QString& f) {
        const CompositionReadResult read = ReadCompositionFile(f, kBatchCanvasSize, CanvasDrawing::Skip);
        EXPECT_TRUE(read.ok) << read.message.toStdString();
        // 0 on failure, so the comparison fails instead of reading through a null state.
        return read.ok ? read.composition.state->Placement[1].DrawX : 0.0L;
    };
    // Recorded inside the scope, because the switch has ended by the time the test decides whether
    // to skip.
    bool german = false;
    {
        // Its scope ends just after the checks, restoring the C library's number format.
        GermanNumbers numbers;
        german = numbers.active();
        ASSERT_TRUE(WriteCompositionFile(state, scene.captions, file).ok);
        const QJsonValue stored = jsonOf(file)[QStringLiteral("holes")].toArray()[0].toObject()[QStringLiteral("drawX")];
        // Stored with a point and every digit even while the decimal comma is active.
        EXPECT_EQ(stored.toString(), QStringLiteral("-25.1154642872827877295"));
        EXPECT_EQ(readDrawX(file), drawX);
    }
    // Written in German, read in C; and the files written with a comma
    // before numbers were locale-free still read as what they meant.
    EXPECT_EQ(readDrawX(file), drawX);
    // The comma form must give the same value both in the C locale and with the decimal comma
    // active.
    editJson(file, [](QJsonObject& r) { editHole(r, 0, "drawX", QStringLiteral("-25,1154642872827877295")); });
    EXPECT_EQ(readDrawX(file), drawX);
    {
        GermanNumbers numbers;
        EXPECT_EQ(readDrawX(file), drawX);
    }
    // The skip comes last, so the checks in the C locale still run and count.
    if (!german)
        GTEST_SKIP() << "no German locale could be made: checked in the C locale only";
}

}  // namespace
}  // namespace pj
