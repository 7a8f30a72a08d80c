// picjester-render run as a program: a saved composition gives the picture
// the full-size save gives, and the batch mode puts photos in by the fit,
// skips a damaged photo and says so, and exits 0, 1 or 2.

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "document/CompositionFile.h"
#include "document/SceneFixture.h"
#include "faces/FaceDetect.h"
#include "faces/SamplePhotos.h"
#include "library/FramePicture.h"
#include "output/SaveComposition.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QtEndian>
#include <QRegion>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

using test::SceneFixture;

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
    // The lines on standard output.
    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

ToolRun runTool(const QStringList& args, const QString& workingFolder = QString())
{
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool needs no display whatever the environment says.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PJ_RENDER_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RenderTool : public ::testing::Test {
protected:
    SceneFixture scene;
};

TEST_F(RenderTool, ACompositionGivesWhatSaveAsGives)
{
    Bitmap canvas;
    CompositionState state;
    scene.compose(state, canvas);
    const QString pjc = scene.path("beach.pjc");
    ASSERT_TRUE(WriteCompositionFile(state, scene.captions, pjc).ok);

    struct Case {
        const char* output;
        int typeIndex;
        QStringList extra;
        int quality;
    };
    const Case cases[] = {
        {"tool.png", 3, {}, 90},
        {"tool.jpg", 1, {QStringLiteral("--quality"), QStringLiteral("73")}, 73},
        {"tool.bmp", 2, {}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const QString tool = scene.path(c.output);
        const QString direct = scene.path("direct") + QLatin1Char('.') + QFileInfo(tool).suffix();
        const ToolRun run = runTool(QStringList{pjc, QStringLiteral("-o"), tool} << c.extra);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_TRUE(SaveComposition(state, scene.captions, direct, c.typeIndex, c.quality).ok());
        // The same pixels, encoded the same way: the same bytes.
        EXPECT_EQ(readAll(tool), readAll(direct));
        const QImage picture(tool);
        EXPECT_EQ(picture.size(), SceneFixture::kTemplateSize);
        EXPECT_TRUE(test::imagesNear(picture.convertToFormat(QImage::Format_ARGB32),
                                     QImage(direct).convertToFormat(QImage::Format_ARGB32), 0));
    }
}

TEST_F(RenderTool, ACompositionThatCannotBeOpenedFails)
{
    const QString pjc = scene.path("broken.pjc");
    QFile f(pjc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    const ToolRun run = runTool({pjc, QStringLiteral("-o"), scene.path("x.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("is damaged"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(scene.path("x.png")));
}

TEST_F(RenderTool, BatchPutsEachPhotoInByTheFitAndSkipsADamagedOne)
{
    const QString broken = scene.path("photos/broken.jpg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(readAll(scene.photoA).left(200));  // a JPEG cut short after its header
    }
    const QString out = scene.path("out");
    const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), out,
                             QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--caption"),
                             QStringLiteral("Summer"), scene.photoA, broken, scene.photoB});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // One line per picture written, in the order they were done; the skipped
    // photo with its reason, and the summary.
    QStringList written = run.outLines();
    written.sort();
    EXPECT_EQ(written, (QStringList{QDir::toNativeSeparators(out + "/a.png"), QDir::toNativeSeparators(out + "/b.png")}));
    for (const char* line : {"skipped broken.jpg: ", "cannot be read as a picture", "2 written, 1 skipped"})
        EXPECT_TRUE(run.err.contains(QLatin1String(line))) << line << "\n" << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(out + "/a.png"));
    EXPECT_TRUE(QFile::exists(out + "/b.png"));
    EXPECT_FALSE(QFile::exists(out + "/broken.png"));

    // Photo b alone in hole 1 by the ordinary fit, with caption 1.
    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    Bitmap canvas;
    CompositionState state;
    ASSERT_TRUE(BuildBatchComposition(tmpl, {scene.photoB}, state, canvas, nullptr));
    const QString direct = scene.path("direct.png");
    ASSERT_TRUE(
        SaveComposition(state, BatchCaptions(BatchCaption(QStringLiteral("Summer")), tmpl.picture.size()), direct, 3, 90)
            .ok());
    EXPECT_TRUE(test::imagesNear(QImage(out + "/b.png").convertToFormat(QImage::Format_ARGB32),
                                 QImage(direct).convertToFormat(QImage::Format_ARGB32), 0));
}

// A photo saved in Adobe RGB with its profile comes out in the sRGB colours
// it was made from, and a phone's HEIC goes in as a JPEG does.
TEST_F(RenderTool, WideGamutAndPhonePhotosKeepTheirColours)
{
    const QRgb red = qRgb(200, 40, 40), green = qRgb(40, 170, 60), blue = qRgb(30, 60, 220);
    QImage srgb(400, 300, QImage::Format_RGB32);
    srgb.fill(red);
    srgb.setColorSpace(QColorSpace::SRgb);
    const QImage adobe = srgb.convertedToColorSpace(QColorSpace::AdobeRgb);
    ASSERT_GT(std::abs(qRed(adobe.pixel(0, 0)) - 200), 10);  // visibly other numbers
    const QString adobeJpeg = scene.path("photos/adobe.jpg");
    ASSERT_TRUE(adobe.save(adobeJpeg, "JPEG", 100));
    QImage greenPicture(300, 400, QImage::Format_RGB32);
    greenPicture.fill(green);
    greenPicture.setColorSpace(QColorSpace::SRgb);
    const QString adobePng = scene.path("photos/adobe-green.png");
    ASSERT_TRUE(greenPicture.convertedToColorSpace(QColorSpace::AdobeRgb).save(adobePng));
    QImage bluePicture(400, 300, QImage::Format_RGB32);
    bluePicture.fill(blue);
    const QString bluePng = scene.path("blue.png"), heic = scene.path("photos/phone.heic");
    ASSERT_TRUE(bluePicture.save(bluePng));
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("90"), QStringLiteral("-o"), heic, bluePng});
    ASSERT_TRUE(encoder.waitForFinished(60000) && encoder.exitCode() == 0)
        << "heif-enc (libheif-examples): " << encoder.readAll().toStdString();

    const QString out = scene.path("colours");
    const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), out,
                                 QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--no-face-fit"),
                                 adobeJpeg, adobePng, heic});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each photo alone in hole 1 (60, 60, 240 x 340): its middle.
    const struct {
        const char* output;
        QRgb colour;
        int tolerance;
    } cases[] = {{"adobe.png", red, 3}, {"adobe-green.png", green, 3}, {"phone.png", blue, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const QImage picture(out + QLatin1Char('/') + QLatin1String(c.output));
        ASSERT_FALSE(picture.isNull()) << run.out.toStdString();
        EXPECT_TRUE(test::pixelNear(picture.convertToFormat(QImage::Format_ARGB32), 180, 230, c.colour, c.tolerance));
        EXPECT_EQ(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));  // and says it is sRGB
    }
}

TEST_F(RenderTool, BatchGroupsPhotosPerOutputAndExitsZeroWhenAllWent)
{
    const QString out = scene.path("groups");
    const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("--masks"),
                             scene.path("templates/scene.pjt"), QStringLiteral("-o"), out,
                             QStringLiteral("--per-output"), QStringLiteral("2"), scene.photoA, scene.photoB,
                             scene.photoB});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines().size(), 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("2 written, 0 skipped"))) << run.err.toStdString();
    // Two outputs, named after the first photo of each group.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

    // The first group: a in hole 1, b in hole 2.
    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    Bitmap canvas;
    CompositionState state;
    ASSERT_TRUE(BuildBatchComposition(tmpl, {scene.photoA, scene.photoB}, state, canvas, nullptr));
    const QString direct = scene.path("direct.jpg");
    ASSERT_TRUE(SaveComposition(state, BatchCaptions(QString()), direct, 1, 90).ok());
    EXPECT_EQ(readAll(out + "/a.jpg"), readAll(direct));
}

// A portrait goes in by the face fit unless --no-face-fit asks for the plain
// fit; each output is the picture the same composition built directly gives.
TEST_F(RenderTool, BatchFitsFacesUnlessToldNotTo)
{
    const QString portrait = QStringLiteral(PJ_SKIMAGE_DATA "/astronaut.png");
    if (!QFile::exists(portrait))
        GTEST_SKIP() << "python3-skimage's photos are not installed (" << PJ_SKIMAGE_DATA << ")";
    const QString faces = scene.path("faces");
    const QString plain = scene.path("plain");
    const auto batch = [&](const QString& out, bool noFaceFit) {
        QStringList args{QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), out,
                         QStringLiteral("--format"), QStringLiteral("png")};
        if (noFaceFit)
            args << QStringLiteral("--no-face-fit");
        return runTool(args << portrait);
    };
    ASSERT_EQ(batch(faces, false).exitCode, 0);
    ASSERT_EQ(batch(plain, true).exitCode, 0);

    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    const QImage withFaces = QImage(faces + "/astronaut.png").convertToFormat(QImage::Format_ARGB32);
    const QImage withoutFaces = QImage(plain + "/astronaut.png").convertToFormat(QImage::Format_ARGB32);
    const struct {
        FaceFitMode mode;
        const QImage& written;
    } cases[] = {{FaceFitMode::On, withFaces}, {FaceFitMode::Off, withoutFaces}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode == FaceFitMode::On ? "face fit" : "plain fit");
        Bitmap canvas;
        CompositionState state;
        ASSERT_TRUE(BuildBatchComposition(tmpl, {portrait}, state, canvas, nullptr, c.mode));
        EXPECT_EQ(!state.Placement[1].FaceRect.isEmpty(), c.mode == FaceFitMode::On);
        const QString direct = scene.path("direct.png");
        ASSERT_TRUE(SaveComposition(state, BatchCaptions(QString()), direct, 3, 90).ok());
        EXPECT_TRUE(test::imagesNear(c.written, QImage(direct).convertToFormat(QImage::Format_ARGB32), 0));
    }
    EXPECT_FALSE(test::imagesNear(withFaces, withoutFaces, 0));
}

// A camera photo whose only face is 1/30 of its long side: the batch finds it
// on a finer decode it asks for only then, and places it where the search of
// the photo decoded whole finds it (in the pixels of the photo it draws).
TEST_F(RenderTool, BatchFindsASmallFaceOnAFinerDecode)
{
    const QString portrait = QStringLiteral(PJ_SKIMAGE_DATA "/astronaut.png");
    if (!QFile::exists(portrait))
        GTEST_SKIP() << "python3-skimage's photos are not installed (" << PJ_SKIMAGE_DATA << ")";
    const QImage astronaut(portrait);
    QImage camera(3200, 2400, QImage::Format_RGB32);
    camera.fill(QColor(128, 128, 128));
    {
        // Her face (88 of her 512 pixels) 1/30 of 3200, right of centre.
        QPainter p(&camera);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(1900, 700), QSizeF(astronaut.size()) * (3200.0 / 30 / 88)), astronaut);
    }
    const QString photo = scene.path("camera.jpg");
    ASSERT_TRUE(camera.save(photo, "JPEG", 92));
    const QRectF whole = pj::DetectFace(Bitmap::decodeFile(photo).image());
    ASSERT_FALSE(whole.isEmpty());

    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    Bitmap canvas;
    CompositionState state;
    ASSERT_TRUE(BuildBatchComposition(tmpl, {photo}, state, canvas, nullptr, FaceFitMode::On));
    const PhotoPlacement& placed = state.Placement[1];
    ASSERT_FALSE(placed.FaceRect.isEmpty());
    const double k = 3200.0 / placed.SourcePhoto.width();
    const QRectF found(placed.FaceRect.x() * k, placed.FaceRect.y() * k, placed.FaceRect.width() * k,
                       placed.FaceRect.height() * k);
    EXPECT_NEAR(found.center().x(), whole.center().x(), whole.width() * 0.2);
    EXPECT_NEAR(found.center().y(), whole.center().y(), whole.height() * 0.2);
    EXPECT_NEAR(found.height(), whole.height(), whole.height() * 0.3);
}

// --face-per-hole: a group photo fills every hole, a face each, holes and
// faces both in reading order (the picture the composition built directly
// gives); a photo with one face goes into hole 1 alone, as without it; the
// option goes with neither the plain fit nor several photos per picture.
TEST_F(RenderTool, GroupPhotoPutsAFaceInEveryHole)
{
    const QString portrait = QStringLiteral(PJ_SKIMAGE_DATA "/astronaut.png");
    if (!QFile::exists(portrait))
        GTEST_SKIP() << "python3-skimage's photos are not installed (" << PJ_SKIMAGE_DATA << ")";
    const std::vector<QRgb> tints = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QString group = scene.path("photos/group.png");
    ASSERT_TRUE(test::groupPhoto(QImage(portrait), tints).save(group));
    const QString out = scene.path("out");
    const QStringList common{QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), out,
                             QStringLiteral("--format"), QStringLiteral("png")};
    const ToolRun run = runTool(QStringList(common) << QStringLiteral("--face-per-hole") << group << portrait);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    const struct {
        QString photo;
        QString written;
        std::vector<int> holes;  // the holes that show a photo
    } cases[] = {{group, out + "/group.png", {1, 2, 3}}, {portrait, out + "/astronaut.png", {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        Bitmap canvas;
        CompositionState state;
        ASSERT_TRUE(BuildBatchComposition(tmpl, {c.photo}, state, canvas, nullptr, FaceFitMode::On,
                                          BatchFaces::OnePerHole));
        std::vector<int> shown;
        for (int h = 1; h <= kHoleCount; ++h)
            if (HasPhoto(state, h))
                shown.push_back(h);
        EXPECT_EQ(shown, c.holes);
        const QString direct = scene.path("direct.png");
        ASSERT_TRUE(SaveComposition(state, BatchCaptions(QString()), direct, 3, 90).ok());
        const QImage written = QImage(c.written).convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(test::imagesNear(written, QImage(direct).convertToFormat(QImage::Format_ARGB32), 0));
    }
    // Hole 1 on the left of the top row, hole 2 on its right, hole 3 below:
    // the left, middle and right portraits.
    const QImage picture(out + "/group.png");
    const QRect holes[] = {{60, 60, 240, 340}, {400, 80, 250, 240}, {420, 360, 200, 90}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(test::dominantTint(picture, holes[i].adjusted(8, 8, -8, -8), tints), i);
    }

    const struct {
        const char* name;
        QStringList extra;
    } refused[] = {{"with the plain fit", {QStringLiteral("--no-face-fit")}},
                   {"two photos per picture", {QStringLiteral("--per-output"), QStringLiteral("2")}}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const ToolRun bad = runTool(QStringList(common) << QStringLiteral("--overwrite") << QStringLiteral("--face-per-hole")
                                                        << r.extra << group << portrait);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_TRUE(bad.err.contains(QStringLiteral("--face-per-hole"))) << bad.err.toStdString();
    }
}

// A transparent frame without a container is a template all the same: two
// plain photos into its two holes. Where the frame is fully transparent the
// picture shows only the photo, where it is opaque only the frame, and its
// soft edge blends the two by the alpha (no dark or light fringe).
TEST_F(RenderTool, ATransparentFrameIsATemplate)
{
    using test::FramePicture;
    const QImage frame = FramePicture::make();
    const QString framePath = scene.path("templates/frame.png");
    ASSERT_TRUE(frame.save(framePath));
    const QRgb green = qRgb(20, 200, 60), blue = qRgb(30, 60, 220);
    for (const auto& [name, colour] : {std::pair{"photos/green.png", green}, std::pair{"photos/blue.png", blue}}) {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(colour);
        ASSERT_TRUE(photo.save(scene.path(name)));
    }
    const QString out = scene.path("framed");
    const ToolRun run = runTool({QStringLiteral("--template"), framePath, QStringLiteral("-o"), out,
                                 QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--per-output"),
                                 QStringLiteral("2"), scene.path("photos/green.png"), scene.path("photos/blue.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(scene.path("templates/frame.pjt"))) << "the tool writes no container";
    const QImage picture = QImage(out + "/green.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), frame.size());

    using Channel = int (*)(QRgb);
    const Channel channels[] = {qRed, qGreen, qBlue};
    const auto blend = [](QRgb t, QRgb p, int a, Channel channel) {
        return (channel(t) * a + channel(p) * (255 - a)) / 255;
    };
    int photoWrong = 0, frameWrong = 0, edgeWrong = 0, edges = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (FramePicture::isSpeck(x, y))
                continue;
            const int a = qAlpha(frame.pixel(x, y));
            const QRgb got = picture.pixel(x, y);
            const QRgb photo = x < 600 ? green : blue;  // the ellipse is hole 1, left
            const QRgb want = a == 255 ? FramePicture::kFrameColour : photo;
            int worst = 0;
            for (const Channel channel : channels) {
                const int expected =
                    a == 0 || a == 255 ? channel(want) : blend(FramePicture::kFrameColour, photo, a, channel);
                worst = std::max(worst, std::abs(channel(got) - expected));
            }
            if (a == 0)
                photoWrong += worst > 3;
            else if (a == 255)
                frameWrong += worst > 3;
            else {
                ++edges;
                edgeWrong += worst > 12;
            }
        }
    }
    EXPECT_EQ(photoWrong, 0) << "template pixels inside the fully transparent areas";
    EXPECT_EQ(frameWrong, 0);
    EXPECT_GT(edges, 1000);
    EXPECT_EQ(edgeWrong, 0) << "a fringe at the soft edges";
}

TEST_F(RenderTool, UsageErrorsExitTwo)
{
    const QString t = scene.templatePath;
    const QString o = scene.path("o");
    const QStringList cases[] = {
        {},
        {scene.path("c.pjc")},
        {scene.path("c.pjc"), QStringLiteral("-o"), scene.path("out.xyz")},
        {QStringLiteral("--template"), t, QStringLiteral("-o"), o},
        {QStringLiteral("--template"), t, QStringLiteral("-o"), o, QStringLiteral("--quality"), QStringLiteral("0"),
         scene.photoA},
        {QStringLiteral("--template"), t, QStringLiteral("-o"), o, QStringLiteral("--per-output"), QStringLiteral("4"),
         scene.photoA},
        {QStringLiteral("--template"), t, QStringLiteral("-o"), o, QStringLiteral("--frobnicate"), scene.photoA},
        {scene.path("c.pjc"), QStringLiteral("-o"), scene.path("out.jpg"), QStringLiteral("--no-face-fit")},
        {scene.path("c.pjc"), QStringLiteral("-o"), scene.path("out.jpg"), QStringLiteral("--jobs"), QStringLiteral("2")},
        {scene.path("c.pjc"), QStringLiteral("-o"), scene.path("out.jpg"), QStringLiteral("--caption-color"),
         QStringLiteral("red")},
    };
    // The options for scripts refuse what they cannot take.
    const std::pair<const char*, const char*> badValues[] = {
        {"--caption-size", "0"},          {"--caption-size", "0.8"},       {"--caption-size", "big"},
        {"--caption-color", "nocolour"},  {"--caption-font", "No Such Font Family"},
        {"--caption-position", "middle"}, {"--caption-position", "1.5,0.5"}, {"--caption-position", "0.5"},
        {"--caption-shadow", "#12345"},   {"--jobs", "0"},                 {"--jobs", "1.5"},
        {"--jobs", "x"},                  {"--caption-size", ""},
    };
    for (const auto& [option, value] : badValues) {
        SCOPED_TRACE(std::string(option) + " " + value);
        const ToolRun run = runTool({QStringLiteral("--template"), t, QStringLiteral("-o"), o,
                                     QStringLiteral("--caption"), QStringLiteral("x"), QString::fromUtf8(option),
                                     QString::fromUtf8(value), scene.photoA});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(option))) << run.err.toStdString();
    }
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String("usage:"))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(o));
}

TEST_F(RenderTool, ATemplateWithoutMasksFailsTheWholeBatch)
{
    QFile::remove(scene.path("templates/scene.pjt"));
    const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"),
                             scene.path("o"), scene.photoA});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("scene.pjt were not found"))) << run.err.toStdString();
}

// A container that cannot give its masks says why, rather than that mask 1
// has no hole.
TEST_F(RenderTool, AContainerThatGivesNoMaskSaysWhy)
{
    const auto le32 = [](qint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray container;
        const char* says;
    };
    const Case cases[] = {
        {"negative length", le32(-1) + QByteArray(20, 'x') + char(1), "are damaged: record 1 has a negative length"},
        {"past the end", le32(5000) + QByteArray(20, 'x') + char(1), "are damaged: record 1 claims 5000 bytes"},
        {"not a picture", le32(20) + QByteArray(20, 'x') + char(1), "cannot be used: mask 1 is not a PNG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile container(scene.path("templates/scene.pjt"));
        ASSERT_TRUE(container.open(QIODevice::WriteOnly | QIODevice::Truncate));
        container.write(c.container);
        container.close();
        const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"),
                                     scene.path("o"), scene.photoA});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("has no hole"))) << run.err.toStdString();
    }
}

// Today's loading against the loading the renderer had before it decoded
// JPEG rows straight into 32 bits, replaced white masks by opaque decoded
// ones and decoded a job's photos side by side: Qt's reader for every
// picture, each mask drawn over a white one, the photos one after another.
// The pictures rendered must be the same to the last bit (tolerance 0): the
// faster loading changes no pixel, so no photo moves either.
struct LoadingCase {
    const char* name;
    bool jpegTemplate;
    int photos;      // a, b, a in holes 1, 2, 3
    bool edited;     // hole 1 zoomed, turned, mirrored and moved afterwards
};

class FasterLoading : public ::testing::TestWithParam<LoadingCase> {
protected:
    SceneFixture scene;
};

QImage readWithQt(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

TEST_P(FasterLoading, RendersWhatTheOldLoadingRendered)
{
    const LoadingCase& c = GetParam();
    QString templatePath = scene.templatePath;
    if (c.jpegTemplate) {
        templatePath = scene.path("templates/scene-jpeg.jpg");
        ASSERT_TRUE(QImage(scene.templatePath).save(templatePath, "JPEG", 92));
        ASSERT_TRUE(QFile::copy(scene.path("templates/scene.pjt"), scene.path("templates/scene-jpeg.pjt")));
    }
    const QStringList photos = QStringList{scene.photoA, scene.photoB, scene.photoA}.mid(0, c.photos);
    auto edit = [&](CompositionState& s) {
        if (!c.edited)
            return;
        SelectPhotoPageHole(s, 1);
        for (int i = 0; i < 4; ++i)
            EnlargePhoto(s);
        RotatePhotoClockwise(s);
        MirrorPhoto(s);
        MovePhotoLeft(s);
        ReleasePlacementButton(s, nullptr);
    };

    // As picjester-render loads it: masks one byte a pixel.
    const BatchTemplate tmpl = LoadBatchTemplate(templatePath, QString(), BatchMasks::ForRenderingOnly);
    ASSERT_TRUE(tmpl.usable()) << tmpl.problem.toStdString();
    Bitmap canvas;
    CompositionState now;
    ASSERT_TRUE(BuildBatchComposition(tmpl, photos, now, canvas, nullptr, FaceFitMode::Off));
    edit(now);

    // The old way, step by step.
    BatchTemplate old;
    old.picturePath = templatePath;
    old.maskBase = templatePath;
    old.picture = Bitmap(readWithQt(templatePath));
    old.holes = 3;
    const QRect holes[] = {QRect(60, 60, 240, 340), QRect(400, 80, 250, 240), QRect(420, 360, 200, 90)};
    for (int h = 1; h <= 3; ++h) {
        old.masks[h] = Bitmap::createRgb24(old.picture.width(), old.picture.height());
        imaging::Graphics g(old.masks[h]);
        g.drawImage(Bitmap(test::maskImage(SceneFixture::kTemplateSize, holes[h - 1], h == 1 ? 20 : 0)), 0, 0);
    }
    // The photo step set up as the batch sets it up; the first photo is then
    // fitted again from Qt's decode, which a fit does from scratch.
    Bitmap oldCanvas;
    CompositionState before;
    ASSERT_TRUE(BuildBatchComposition(old, photos.mid(0, 1), before, oldCanvas, nullptr, FaceFitMode::Off));
    for (int i = 0; i < photos.size(); ++i) {
        if (i > 0)
            SelectPhotoPageHole(before, i + 1);
        before.Placement[i + 1].PhotoChosen = true;
        ASSERT_TRUE(FitBitmapIntoHole(before, Bitmap(readWithQt(photos[i])), FaceFitMode::Off));
    }
    edit(before);

    for (int h = 1; h <= 3; ++h) {
        EXPECT_EQ(now.HoleMask[h].image().format(), QImage::Format_Grayscale8);
        EXPECT_EQ(now.HoleMask[h].image(), imaging::GreyMask(before.HoleMask[h].image())) << "mask " << h;
        // A photo decoded reduced lies exactly where the whole one lies.
        const PhotoPlacement& p = now.Placement[h];
        const PhotoPlacement& q = before.Placement[h];
        EXPECT_EQ(std::tuple(p.FitWidth, p.FitHeight, p.ScaledWidth, p.ScaledHeight, p.DrawX, p.DrawY),
                  std::tuple(q.FitWidth, q.FitHeight, q.ScaledWidth, q.ScaledHeight, q.DrawX, q.DrawY))
            << "hole " << h;
    }
    const CaptionSet captions = BatchCaptions(QStringLiteral("Same"));
    const Bitmap a = RenderFullSize(now, captions);
    const Bitmap b = RenderFullSize(before, captions);
    ASSERT_FALSE(a.isNull());
    // Where a photo drawn at a fraction of its size was decoded at that
    // fraction, its pixels may differ by a little: the decoder averages what
    // the scaler only samples (the test photos are high-frequency patterns,
    // where that shows most). Everything else is the same to the level.
    QRegion reduced;
    for (int h = 1; h <= 3; ++h) {
        if (now.Placement[h].SourcePhoto.width() < before.Placement[h].SourcePhoto.width()) {
            const HoleBox box = now.HoleBounds[h];
            reduced += QRect(QPoint(box.Left, box.Top), QPoint(box.Right, box.Bottom));
        }
    }
    const QImage x = a.image().convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(x.size(), y.size());
    int outside = 0;
    qint64 inside = 0, insideSum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb u = x.pixel(col, row), v = y.pixel(col, row);
            const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                    std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            if (reduced.contains(QPoint(col, row))) {
                ++inside;
                insideSum += d;
            } else {
                outside += d != 0;
            }
        }
    }
    EXPECT_EQ(outside, 0) << "pixels changed outside the holes of photos decoded reduced";
    if (inside > 0) {
        EXPECT_LE(double(insideSum) / double(inside), 12.0) << "mean difference in the holes of reduced photos";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FasterLoading,
                         ::testing::Values(LoadingCase{"PngTemplateOnePhoto", false, 1, false},
                                           LoadingCase{"JpegTemplateTwoPhotos", true, 2, false},
                                           LoadingCase{"JpegTemplateThreePhotosEdited", true, 3, true},
                                           LoadingCase{"PngTemplateTwoPhotosEdited", false, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });
// Where the caption's pixels are: the picture against the same batch without
// a caption (the scene's template is noise, so nothing else changes).
struct CaptionInk {
    QRect box;
    QRgb commonest = 0;       // the commonest changed colour: the text's own
    bool darkPixels = false;  // some changed pixel is near black: a shadow
};

CaptionInk captionInk(const QImage& with, const QImage& without)
{
    CaptionInk ink;
    QHash<QRgb, int> counts;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            if (a == without.pixel(x, y))
                continue;
            ink.box |= QRect(x, y, 1, 1);
            ++counts[a];
            ink.darkPixels = ink.darkPixels || qRed(a) + qGreen(a) + qBlue(a) < 30;
        }
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ink.commonest = it.key();
        }
    return ink;
}

// The caption options: each run gives what the batch renderer gives for the
// same style, and the text lands where, how large and in the colour asked.
TEST_F(RenderTool, CaptionOptionsSizePlaceColourFontAndShadow)
{
    const QString plainDir = scene.path("plain");
    ASSERT_EQ(runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), plainDir,
                       QStringLiteral("--format"), QStringLiteral("png"), scene.photoB})
                  .exitCode,
              0);
    const QImage plain = QImage(plainDir + "/b.png").convertToFormat(QImage::Format_RGB32);
    const int w = SceneFixture::kTemplateSize.width();
    const int h = SceneFixture::kTemplateSize.height();

    using Place = BatchCaptionStyle::Place;
    struct Case {
        const char* name;
        QStringList options;
        BatchCaptionStyle style;
        QRect where;       // the ink's box lies within
        int minHeight, maxHeight;  // of the ink box, in pixels
        QRgb color;
        bool shadow;
    };
    BatchCaptionStyle top;
    top.place = Place::Top;
    top.color = qRgb(255, 255, 0);
    top.height = 0.16;
    BatchCaptionStyle at;
    at.place = Place::At;
    at.at = QPointF(0.25, 0.5);
    at.shadow = false;
    at.font = QStringLiteral("DejaVu Sans");
    at.color = qRgb(0, 255, 255);
    const Case cases[] = {
        // Bottom centre, 8 % of 480 pixels: capitals about 27 pixels tall.
        {"defaults", {}, BatchCaptionStyle{}, QRect(w / 2 - 150, h * 3 / 4, 300, h / 4), 18, 45, qRgb(255, 255, 255),
         true},
        {"top, yellow, twice as large",
         {QStringLiteral("--caption-position"), QStringLiteral("top"), QStringLiteral("--caption-color"),
          QStringLiteral("yellow"), QStringLiteral("--caption-size"), QStringLiteral("0.16")},
         top, QRect(w / 2 - 300, 0, 600, h / 4), 40, 90, qRgb(255, 255, 0), true},
        {"at a quarter across, half down, no shadow, another font",
         {QStringLiteral("--caption-position"), QStringLiteral("0.25,0.5"), QStringLiteral("--caption-shadow"),
          QStringLiteral("none"), QStringLiteral("--caption-font"), QStringLiteral("dejavu sans"),
          QStringLiteral("--caption-colour"), QStringLiteral("#00FFFF")},
         at, QRect(w / 4 - 150, h / 2 - 40, 300, 80), 18, 45, qRgb(0, 255, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = scene.path("captioned");
        QDir(out).removeRecursively();
        const ToolRun run = runTool(QStringList{QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"),
                                                out, QStringLiteral("--format"), QStringLiteral("png"),
                                                QStringLiteral("--caption"), QStringLiteral("Summer")}
                                    << c.options << scene.photoB);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage written = QImage(out + "/b.png").convertToFormat(QImage::Format_RGB32);

        const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
        Bitmap canvas;
        CompositionState state;
        ASSERT_TRUE(BuildBatchComposition(tmpl, {scene.photoB}, state, canvas, nullptr));
        const QString direct = scene.path("direct.png");
        ASSERT_TRUE(SaveComposition(state, BatchCaptions(BatchCaption(QStringLiteral("Summer"), c.style),
                                                         tmpl.picture.size()),
                                    direct, 3, 90)
                        .ok());
        EXPECT_TRUE(test::imagesNear(written, QImage(direct).convertToFormat(QImage::Format_RGB32), 0));

        const CaptionInk ink = captionInk(written, plain);
        ASSERT_FALSE(ink.box.isEmpty());
        EXPECT_TRUE(c.where.contains(ink.box)) << ink.box.x() << "," << ink.box.y() << " " << ink.box.width() << "x"
                                               << ink.box.height();
        EXPECT_GE(ink.box.height(), c.minHeight);
        EXPECT_LE(ink.box.height(), c.maxHeight);
        EXPECT_EQ(ink.commonest, c.color);
        EXPECT_EQ(ink.darkPixels, c.shadow);
    }
}

// A caption longer than the template is wide is made smaller, not cut off.
TEST_F(RenderTool, ALongCaptionIsMadeSmallerToFit)
{
    const QString text = QStringLiteral("A very long caption that would never fit across this template at all");
    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath);
    const CaptionSet captions = BatchCaptions(BatchCaption(text), tmpl.picture.size());
    const CaptionItem& item = captions.CaptionItems[1];
    const float scale = ComputeFitScale(tmpl.picture.width(), tmpl.picture.height(), kBatchCanvasSize.width(),
                                        kBatchCanvasSize.height());
    const Bitmap drawn = DrawCaptionItem(item, scale, tmpl.picture.size());
    ASSERT_FALSE(drawn.isNull());
    // One line, inside the picture.
    EXPECT_LT(item.FontSize, int(0.08 * SceneFixture::kTemplateSize.height() * 72 / 96));
    EXPECT_LE(drawn.width(), SceneFixture::kTemplateSize.width());
    EXPECT_LT(drawn.height(), SceneFixture::kTemplateSize.height() / 10);
    EXPECT_GE(item.CaptionX * scale, 0.0f);
    EXPECT_LE(item.CaptionX * scale + float(drawn.width()), float(SceneFixture::kTemplateSize.width()));
}

// What a script sees: the written paths on standard output, one a line; a
// missing photo reported as missing with the summary; nothing with --quiet
// when all went well; the same pictures whatever --jobs.
TEST_F(RenderTool, OutputLinesSummaryQuietAndJobs)
{
    const QString missing = scene.path("photos/gone.jpg");
    const QString out = scene.path("lines");
    ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), out,
                           QStringLiteral("--jobs"), QStringLiteral("1"), scene.photoA, missing, scene.photoB});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.outLines(), (QStringList{QDir::toNativeSeparators(out + "/a.jpg"),
                                           QDir::toNativeSeparators(out + "/b.jpg")}));
    EXPECT_TRUE(run.err.contains(QLatin1String("skipped gone.jpg: "))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("was not found"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("cannot be read"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("2 written, 1 skipped \\(1 missing\\), [0-9.]+ s"))))
        << run.err.toStdString();

    const QString quiet = scene.path("quiet");
    run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), quiet,
                   QStringLiteral("--quiet"), QStringLiteral("--jobs"), QStringLiteral("3"), scene.photoA,
                   scene.photoB});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err, QString());
    for (const char* name : {"/a.jpg", "/b.jpg"})
        EXPECT_EQ(readAll(quiet + name), readAll(out + name)) << name;

    // A quiet run still reports what went wrong.
    run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"), scene.path("q2"),
                   QStringLiteral("-q"), missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("was not found"))) << run.err.toStdString();
}

// The file's inode and change time: a picture written again, even with the
// same bytes, gets a new inode (it is renamed into place).
std::pair<quint64, qint64> identity(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_ino), qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// --skip-existing: what exists is left alone and counts as done; the rest is
// written; an input is still never taken for a finished picture.
TEST_F(RenderTool, SkipExistingWritesOnlyWhatIsMissing)
{
    const QString t = QStringLiteral("--template"), o = QStringLiteral("-o"), skip = QStringLiteral("--skip-existing");
    const QString out = scene.path("resume");
    ToolRun run = runTool({t, scene.templatePath, o, out, scene.photoA});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto first = identity(out + "/a.jpg");

    run = runTool({t, scene.templatePath, o, out, skip, scene.photoA, scene.photoB});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList{QDir::toNativeSeparators(out + "/b.jpg")});
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("1 written, 0 skipped, 1 there already, "))))
        << run.err.toStdString();
    EXPECT_EQ(identity(out + "/a.jpg"), first);

    // All there: nothing written, exit 0, and --quiet says nothing.
    run = runTool({t, scene.templatePath, o, out, skip, QStringLiteral("--quiet"), scene.photoA, scene.photoB});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, QString());
    EXPECT_EQ(identity(out + "/a.jpg"), first);

    // A photo that cannot be read still fails the run.
    run = runTool({t, scene.templatePath, o, out, skip, scene.photoA, scene.path("photos/gone.jpg")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("0 written, 1 skipped (1 missing), 1 there already")))
        << run.err.toStdString();

    // An output that is an input is refused, not taken for a finished one.
    run = runTool({t, scene.templatePath, o, scene.path("photos"), skip, QStringLiteral("--format"),
                   QStringLiteral("png"), scene.photoB});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("is one of the inputs"))) << run.err.toStdString();

    run = runTool({t, scene.templatePath, o, out, skip, QStringLiteral("--overwrite"), scene.photoA});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("either --overwrite or --skip-existing"))) << run.err.toStdString();
}

// A batch scaled out with GNU parallel, as the README shows it: one photo a
// job on two job slots of this machine (the plain fit, to keep it short). Its pictures are the bytes one run
// of the whole batch writes; a job that failed is found in the job log and
// run again by --resume-failed alone; the whole batch run again with
// --skip-existing writes nothing.
TEST_F(RenderTool, BatchThroughGnuParallelIsTheSingleRunAndResumes)
{
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    ASSERT_FALSE(parallel.isEmpty()) << "GNU parallel is missing (scripts/deps.sh test installs it)";
    QStringList photos{scene.photoA, scene.photoB};
    for (int i = 0; i < 2; ++i) {
        const QString p = scene.path("photos/p%1.jpg").arg(i);
        ASSERT_TRUE(test::patternImage(500 + 60 * i, 400, 20 + 30 * i).save(p, "JPEG", 92));
        photos.append(p);
    }
    // One photo is damaged for the first round.
    const QString damaged = photos[3];
    const QByteArray good = readAll(damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good.left(150));
    }
    const QString joblog = scene.path("jobs.log");
    const QString out = scene.path("parallel-out");
    auto runParallel = [&](const QStringList& extra) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), scene.path("."));  // parallel keeps its notes there
        p.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--will-cite"), QStringLiteral("--sshlogin"), QStringLiteral("2/:"),
                         QStringLiteral("--joblog"), joblog};
        args << extra << QStringLiteral(PJ_RENDER_TOOL) << QStringLiteral("--template") << scene.templatePath
             << QStringLiteral("-o") << out << QStringLiteral("--no-face-fit") << QStringLiteral("--skip-existing")
             << QStringLiteral("--quiet")
             << QStringLiteral("{}") << QStringLiteral(":::") << photos;
        p.start(parallel, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        ToolRun r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    };
    // The job log's exit value per photo.
    auto exitValues = [&] {
        QHash<QString, QString> values;
        const QStringList lines = QString::fromUtf8(readAll(joblog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() >= 9)
                values[fields[8].section(QLatin1Char(' '), -1)] = fields[6];
        }
        return values;
    };

    ToolRun run = runParallel({});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();  // parallel: the number of jobs that failed
    QHash<QString, QString> exits = exitValues();
    ASSERT_EQ(exits.size(), photos.size()) << readAll(joblog).toStdString();
    for (const QString& photo : photos)
        EXPECT_EQ(exits.value(photo), photo == damaged ? QStringLiteral("1") : QStringLiteral("0")) << photo.toStdString();

    // Mended, the failed job alone runs again.
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good);
    }
    QHash<QString, std::pair<quint64, qint64>> before;
    for (const QString& name : QDir(out).entryList(QDir::Files))
        before[name] = identity(out + "/" + name);
    EXPECT_EQ(before.size(), photos.size() - 1);
    run = runParallel({QStringLiteral("--resume-failed")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(identity(out + "/" + it.key()), it.value()) << it.key().toStdString() << " was written again";
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), photos.size());

    // The whole batch once more without the job log: nothing is written.
    QFile::remove(joblog);
    QHash<QString, std::pair<quint64, qint64>> all;
    for (const QString& name : QDir(out).entryList(QDir::Files))
        all[name] = identity(out + "/" + name);
    run = runParallel({});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_EQ(identity(out + "/" + it.key()), it.value()) << it.key().toStdString() << " was written again";

    // One run of the whole batch writes the same pictures, byte for byte.
    const QString single = scene.path("single-out");
    const ToolRun one = runTool(QStringList{QStringLiteral("--template"), scene.templatePath, QStringLiteral("-o"),
                                            single, QStringLiteral("--no-face-fit"), QStringLiteral("--quiet")}
                                + photos);
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QStringList names = QDir(single).entryList(QDir::Files);
    ASSERT_EQ(names.size(), photos.size());
    EXPECT_EQ(QDir(out).entryList(QDir::Files), names);
    for (const QString& name : names)
        EXPECT_EQ(readAll(out + "/" + name), readAll(single + "/" + name)) << name.toStdString();
}

TEST_F(RenderTool, HelpExplainsEveryOptionAndVersionPrintsIt)
{
    const auto stdoutOf = [](const QStringList& args, int* code) {
        QProcess p;
        p.start(QStringLiteral(PJ_RENDER_TOOL), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *code = p.exitCode();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };
    int code = -1;
    const QString help = stdoutOf({QStringLiteral("--template"), QStringLiteral("x.jpg"), QStringLiteral("--help")},
                                  &code);
    EXPECT_EQ(code, 0);
    for (const char* option : {"--output", "--quality", "--template", "--masks", "--per-output", "--format",
                               "--no-face-fit", "--jobs", "--quiet", "--skip-existing", "--caption ", "--caption-size",
                               "--caption-color", "--caption-font", "--caption-position", "--caption-shadow",
                               "--version", "Example", "Exit status"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    const QString version = stdoutOf({QStringLiteral("--version")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^picjester-render \\d+\\.\\d+\\.\\d+\n$")).match(version).hasMatch())
        << version.toStdString();
}

// No output replaces one of its inputs, whatever name reaches it, and no
// existing file is replaced without --overwrite.
TEST_F(RenderTool, OutputsNeverReplaceInputsOrExistingFiles)
{
    Bitmap canvas;
    CompositionState state;
    scene.compose(state, canvas);
    const QString pjc = scene.path("beach.pjc");
    ASSERT_TRUE(WriteCompositionFile(state, scene.captions, pjc).ok);
    const QString photoCopy = scene.path("photos/p1.png");
    ASSERT_TRUE(QFile::copy(scene.photoA, photoCopy));
    ASSERT_TRUE(QFile::link(scene.templatePath, scene.path("link-to-template.png")));
    const QString existing = scene.path("existing.png");
    ASSERT_TRUE(QFile::copy(scene.photoB, existing));
    const QStringList inputs{pjc, scene.templatePath, scene.path("templates/scene.pjt"), scene.photoA, photoCopy,
                             existing};
    std::vector<QByteArray> before;
    for (const QString& f : inputs)
        before.push_back(readAll(f));

    const QString t = QStringLiteral("--template"), o = QStringLiteral("-o"), ow = QStringLiteral("--overwrite");
    const QString fmt = QStringLiteral("--format"), png = QStringLiteral("png");
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {"the composition's template", {pjc, o, scene.templatePath}, "is one of the inputs"},
        {"the template through a link, with --overwrite", {pjc, o, scene.path("link-to-template.png"), ow},
         "is one of the inputs"},
        {"the composition itself", {pjc, o, scene.path("beach.pjc.png"), ow}, nullptr},  // a new file: fine
        {"an existing file", {pjc, o, existing}, "exists; give --overwrite to replace it"},
        {"the photos' own folder", {t, scene.templatePath, o, scene.path("photos"), ow, fmt, png, photoCopy},
         "is one of the inputs"},
        {"a photo's folder through ..",
         {t, scene.templatePath, o, scene.path("photos/../photos"), fmt, png, photoCopy}, "is one of the inputs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.args);
        if (!c.message) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(readAll(inputs[int(i)]), before[i]) << inputs[int(i)].toStdString() << " was changed";

    // With --overwrite an existing output that is no input is replaced.
    const ToolRun replaced = runTool({pjc, o, existing, ow});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_NE(readAll(existing), before[5]);

    // One photo given three times: three outputs, none read back as a photo.
    const ToolRun thrice =
        runTool({t, scene.templatePath, o, scene.path("thrice"), scene.photoA, scene.photoA, scene.photoA});
    EXPECT_EQ(thrice.exitCode, 0) << thrice.err.toStdString();
    for (const char* name : {"thrice/a.jpg", "thrice/a-2.jpg", "thrice/a-3.jpg"})
        EXPECT_TRUE(QFile::exists(scene.path(name))) << name;
    // Run again, the outputs exist: nothing is written without --overwrite.
    const ToolRun again = runTool({t, scene.templatePath, o, scene.path("thrice"), scene.photoA});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("nothing was written"))) << again.err.toStdString();
}

// What is at an output's name is decided when the picture is put there, not
// when the batch began: a link or file planted meanwhile is neither written
// through nor, without --overwrite, replaced.
TEST_F(RenderTool, OutputsPlantedDuringABatchAreNotWrittenThrough)
{
    const QString precious = scene.path("precious.txt");
    ASSERT_TRUE(QFile(precious).open(QIODevice::WriteOnly));
    {
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const BatchTemplate tmpl = LoadBatchTemplate(scene.templatePath, QString(), BatchMasks::ForRenderingOnly);
    ASSERT_TRUE(tmpl.usable()) << tmpl.problem.toStdString();
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "with --overwrite" : "without --overwrite");
        const QString out = scene.path(overwrite ? "replacing" : "keeping");
        ASSERT_TRUE(QDir().mkpath(out));
        std::vector<BatchJob> jobs;
        for (const char* name : {"first.jpg", "link.jpg", "file.jpg"})
            jobs.push_back({{scene.photoA}, out + QLatin1Char('/') + QLatin1String(name), overwrite});
        std::vector<BatchOutcome> outcomes(jobs.size());
        // One thread: each job ends (and plants) before the next begins.
        RunBatch(tmpl, jobs, BatchCaption(), 1, 90, 1,
                 [&](int index, const BatchOutcome& outcome) {
                     outcomes[size_t(index)] = outcome;
                     if (index == 0) {
                         QFile::link(precious, jobs[1].output);
                         QFile planted(jobs[2].output);
                         if (planted.open(QIODevice::WriteOnly))
                             planted.write("planted");
                     }
                 },
                 FaceFitMode::Off);
        EXPECT_TRUE(outcomes[0].ok) << outcomes[0].message.toStdString();
        EXPECT_EQ(readAll(precious), "precious");
        if (overwrite) {
            EXPECT_TRUE(outcomes[1].ok && outcomes[2].ok);
            // The link itself was replaced by the picture.
            EXPECT_FALSE(QFileInfo(jobs[1].output).isSymLink());
            EXPECT_FALSE(QImage(jobs[1].output).isNull());
            EXPECT_FALSE(QImage(jobs[2].output).isNull());
        } else {
            for (size_t i : {1, 2}) {
                EXPECT_FALSE(outcomes[i].ok);
                EXPECT_TRUE(outcomes[i].message.contains(QLatin1String("appeared while the batch ran")))
                    << outcomes[i].message.toStdString();
            }
            EXPECT_TRUE(QFileInfo(jobs[1].output).isSymLink());
            EXPECT_EQ(readAll(jobs[2].output), "planted");
        }
    }
}

// A request for more jobs at a time than the memory holds is lowered, and
// the tool says so.
TEST_F(RenderTool, JobsAreBoundedByMemory)
{
    const QSize camera(4000, 3000);
    const qint64 perJob = BatchJobMemoryBytes(camera);
    EXPECT_GT(BatchJobMemoryBytes(QSize()), 0);
    EXPECT_GT(perJob, 4 * 4000LL * 3000);  // at least its output picture
    struct Case {
        int requested;
        qint64 available;
        int expected;
    };
    const Case cases[] = {
        {8, -1, 8},                       // memory unknown: as asked
        {8, 100 * perJob, 8},             // plenty
        {8, 4 * perJob, 3},               // a quarter is left to the machine
        {256, 0, 1},                      // none at all: still one
        {0, 100 * perJob, 1},             // at least one
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobsWithinMemory(c.requested, camera, c.available), c.expected)
            << c.requested << " jobs, " << c.available << " bytes";
    const qint64 available = AvailableMemoryBytes();
    EXPECT_NE(available, 0);

    // A template just large enough that 256 jobs of it are more than this
    // machine has (a third more than the tool allows itself).
    if (available < 0)
        GTEST_SKIP() << "this machine's memory cannot be told";
    const qint64 pixels = std::max<qint64>(100 * 100, (available / 256 - BatchJobMemoryBytes(QSize())) / 16);
    if (pixels > 4000LL * 3000)
        GTEST_SKIP() << "this machine's memory holds 256 camera-sized jobs";
    const int side = int(std::ceil(std::sqrt(double(pixels))));
    const QSize size(side, side);
    EXPECT_LT(JobsWithinMemory(256, size, available), 256);
    // A transparent frame: its hole comes from its alpha, no masks needed.
    const QString frame = scene.path("templates/frame.png");
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(qRgb(40, 90, 160));
        for (int y = side / 4; y < side / 2; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + side / 4, side / 4, 0u);
        ASSERT_TRUE(picture.save(frame));
    }
    // The note comes before any picture is made; a missing photo keeps the
    // run short.
    const ToolRun run = runTool({QStringLiteral("--template"), frame, QStringLiteral("-o"), scene.path("many"),
                                 QStringLiteral("--no-face-fit"), QStringLiteral("--jobs"), QStringLiteral("256"),
                                 scene.path("photos/gone.jpg")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral("--jobs 256 lowered to \\d+: each picture needs about "
                                                                   "\\d+ MB and \\d+ MB of memory are available"))))
        << run.err.toStdString();
    // A request the memory holds is not mentioned.
    const ToolRun small = runTool({QStringLiteral("--template"), frame, QStringLiteral("-o"), scene.path("few"),
                                   QStringLiteral("--no-face-fit"), QStringLiteral("--jobs"), QStringLiteral("1"),
                                   scene.path("photos/gone.jpg")});
    EXPECT_FALSE(small.err.contains(QLatin1String("lowered"))) << small.err.toStdString();
}

// Each wrong command or input is named with what is wrong about it.
TEST_F(RenderTool, MessagesSayWhatIsWrong)
{
    Bitmap canvas;
    CompositionState state;
    scene.compose(state, canvas);
    const QString pjc = scene.path("beach.pjc");
    ASSERT_TRUE(WriteCompositionFile(state, scene.captions, pjc).ok);
    QByteArray json = readAll(pjc);
    const QString typed = scene.path("typed.pjc");
    {
        QFile f(typed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first photo's path as a number instead of a text.
        const qsizetype at = json.indexOf("\"path\": \"");
        ASSERT_GE(at, 0);
        const qsizetype end = json.indexOf('"', at + 9);
        f.write(json.left(at) + "\"path\": 5" + json.mid(end + 1));
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), scene.path("zero.pjc")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(scene.path("fifo.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::copy(scene.photoA, scene.path("-dash.jpg")));

    const QString t = QStringLiteral("--template"), o = QStringLiteral("-o");
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"-o twice", {pjc, o, scene.path("a.png"), o, scene.path("b.png")}, 2, "-o was given twice"},
        {"--template twice", {t, scene.templatePath, t, scene.templatePath, o, scene.path("x"), scene.photoA}, 2,
         "--template was given twice"},
        {"a caption too long",
         {t, scene.templatePath, o, scene.path("x"), QStringLiteral("--caption"), QString(5000, QLatin1Char('c')),
          scene.photoA},
         2, "--caption takes at most 4000 characters"},
        {"no such output folder", {pjc, o, scene.path("no/such/folder/out.png")}, 1, "no/such/folder does not exist"},
        {"an output folder that is a file", {t, scene.templatePath, o, scene.path("beach.pjc/out"), scene.photoA}, 1,
         "beach.pjc is not a folder"},
        {"a photo that is missing", {t, scene.templatePath, o, scene.path("x"), scene.path("gone.jpg")}, 1,
         "gone.jpg was not found"},
        {"a photo that is a pipe", {t, scene.templatePath, o, scene.path("x"), scene.path("fifo.jpg")}, 1,
         "fifo.jpg cannot be read: it is a pipe, not a file"},
        {"a template that is a folder", {t, scene.dir.path(), o, scene.path("y"), scene.photoA}, 1,
         "cannot be read: it is a folder, not a file"},
        {"a template that is a device", {t, QStringLiteral("/dev/zero"), o, scene.path("y"), scene.photoA}, 1,
         "the template /dev/zero cannot be read: it is a device, not a file"},
        {"a photo name that is not UTF-8", {t, scene.templatePath, o, scene.path("x"), QStringLiteral("bad\uFFFD.jpg")},
         1, "its name is not valid UTF-8"},
        {"a field of the wrong type", {typed, o, scene.path("typed.png")}, 1, "hole 1: photo: path is not a text"},
        {"a composition that is a device", {scene.path("zero.pjc"), o, scene.path("zero.png")}, 1,
         "it is a device, not a file"},
        {"a photo that starts with a dash, after --", {t, scene.templatePath, o, scene.path("dash"), "--", "-dash.jpg"},
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.args, scene.dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (c.message) {
            EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(scene.path("dash/-dash.jpg")));
    {
        // A name with an escape sequence and a direction override is printed
        // as visible escapes, not sent to the terminal.
        const QString odd = scene.path("gone") + QStringLiteral("\x1b[2J") + QChar(0x202e) + QStringLiteral("gpj.exe");
        const ToolRun run = runTool({t, scene.templatePath, o, scene.path("x"), odd});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("gone\\x1b[2J\\u202egpj.exe was not found"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QChar(0x1b)));
        EXPECT_FALSE(run.err.contains(QChar(0x202e)));
    }
    if (::geteuid() != 0) {  // root writes in every folder
        QDir().mkpath(scene.path("locked"));
        ::chmod(QFile::encodeName(scene.path("locked")).constData(), 0500);
        const ToolRun run = runTool({pjc, o, scene.path("locked/out.png")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String("permission denied"))) << run.err.toStdString();
    }
}

}  // namespace
}  // namespace pj
