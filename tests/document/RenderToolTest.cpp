// picjester-render run as a program: a saved composition gives the picture
// the full-size save gives, and the batch mode puts photos in by the fit,
// skips a damaged photo and says so, and exits 0, 1 or 2.

#include "document/CompositionFile.h"
#include "document/SceneFixture.h"
#include "library/FramePicture.h"
#include "output/SaveComposition.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

using test::SceneFixture;

struct ToolRun {
    int exitCode = -1;
    QString err;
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
    for (const char* line : {"[1/3] ", "[2/3] ", "[3/3] ", "broken.jpg: skipped"})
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
    ASSERT_TRUE(SaveComposition(state, BatchCaptions(QStringLiteral("Summer")), direct, 3, 90).ok());
    EXPECT_TRUE(test::imagesNear(QImage(out + "/b.png").convertToFormat(QImage::Format_ARGB32),
                                 QImage(direct).convertToFormat(QImage::Format_ARGB32), 0));
}

TEST_F(RenderTool, BatchGroupsPhotosPerOutputAndExitsZeroWhenAllWent)
{
    const QString out = scene.path("groups");
    const ToolRun run = runTool({QStringLiteral("--template"), scene.templatePath, QStringLiteral("--masks"),
                             scene.path("templates/scene.pjt"), QStringLiteral("-o"), out,
                             QStringLiteral("--per-output"), QStringLiteral("2"), scene.photoA, scene.photoB,
                             scene.photoB});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("[2/2] ")));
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
    };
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
         "fifo.jpg cannot be read: it is not a regular file"},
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
