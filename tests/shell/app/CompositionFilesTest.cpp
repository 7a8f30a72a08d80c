// Composition files in the real window: saved from the hub after the
// template and photo steps, opened in a freshly started window, which then
// shows the same canvas, unlocks the same steps and saves the same picture;
// a file that cannot be opened is reported and changes nothing.

#include "ProgramFolderFixture.h"

#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "document/CompositionFile.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateFiles.h"
#include "output/SaveComposition.h"
#include "shell/app/TForm1.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/files/CompositionFileController.h"
#include "shell/pages/MainPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/pages/TemplePage.h"
#include "support/ImageCompare.h"

#include <QPainter>

namespace pj {
namespace {

// The two holes of the test template are boxes inside this size.
constexpr QSize kTemplateSize(600, 300);

// Each channel is a different function of x and y, so any shift or scaling changes pixels; the
// formula is the one in PixelGradient.
QImage gradient(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5 + 3 * x) % 256, (x * y + 40) % 256));
    return img;
}

// Empty on failure, so a missing file makes the comparison fail instead of stopping the test.
QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CompositionFilesTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        set("Options", "IsFirst", QStringLiteral("0"));
        const QString picture = path(u"/PhotoTemplates/MyTemplate/a.png");
        QImage scene(kTemplateSize, QImage::Format_RGB32);
        scene.fill(QColor(200, 60, 40));
        ASSERT_TRUE(scene.save(picture));
        const QString box = MaskContainerPath(picture);
        // Hole 1 is a 150x150 box and hole 2 a 100x100 box; each mask is black inside its box.
        const QRect holes[] = {QRect(100, 75, 150, 150), QRect(400, 50, 100, 100)};
        QStringList masks;
        for (int i = 0; i < 2; ++i) {
            Bitmap mask = Bitmap::createRgb24(kTemplateSize.width(), kTemplateSize.height());
            QPainter(&mask.image()).fillRect(holes[i], Qt::black);
            masks << MaskFilePath(box, i + 1);
            ASSERT_TRUE(WriteMaskPng(mask, masks.back()));
        }
        // An empty path for the third mask: the template has only two holes.
        ASSERT_EQ(PackMaskContainer(box, masks[0], masks[1], QString()), MaskContainerStatus::Ok);
        // The loose mask files go once packed, leaving only the container.
        for (const QString& m : masks)
            QFile::remove(m);
        ASSERT_TRUE(gradient(QSize(400, 300)).save(path(u"/PhotoTemplates/MyPhoto/a.png")));
        // b is upright where a lies flat, and is mirrored as well, so the two photos differ at any
        // scale.
        ASSERT_TRUE(gradient(QSize(300, 400)).mirrored(true, false).save(path(u"/PhotoTemplates/MyPhoto/b.png")));
        pjc = path(u"/Temp/mine.pjc");
        // The window starts only after every file is in place and IsFirst is set.
        window = start();
    }

    // Each window gets its own Settings on the same folder; the chooser returns chosen as it
    // stands when called, so a test can set it later.
    std::unique_ptr<TForm1> start()
    {
        auto w = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        EXPECT_TRUE(w->create());
        w->show();
        w->compositionFiles().setFileChooser([this](QWidget*, bool) { return chosen; });
        return w;
    }

    void click(TForm1& w, const char* name) { ASSERT_TRUE(w.controls().click(QString::fromLatin1(name))) << name; }

    // Steps 1 and 2 through the window's buttons: photo a in hole 1, b in 2.
    void compose(TForm1& w)
    {
        click(w, "MyImage64");
        static_cast<TemplePage*>(w.navigation().page(PageIndex::Temple))->clickSlot(1);
        click(w, "MyImage5");
        click(w, "MyImage65");
        auto* photos = static_cast<PhotoPage*>(w.navigation().page(PageIndex::Photo));
        photos->clickSlot(1);
        click(w, "MyImage82");
        photos->clickSlot(2);
        click(w, "MyImage14");
        // The flow has to end back on the hub, the only page that saves compositions.
        ASSERT_EQ(w.navigation().current(), PageIndex::Main);
    }

    // copy() takes a deep copy, so later redraws of the window do not change the image kept.
    QImage canvas(TForm1& w) { return w.canvas().picture().image().copy(); }

    QString pjc;
    QString chosen;
    std::unique_ptr<TForm1> window;
};

TEST_F(CompositionFilesTest, SavedFromTheMenuAndOpenedInANewWindowItShowsAndSavesTheSame)
{
    compose(*window);
    // No extension is given, so the file is expected at pjc, which ends in .pjc.
    chosen = path(u"/Temp/mine");  // the dialog adds the extension
    {
        test::MessageBoxCatcher boxes;
        window->compositionFiles().saveComposition();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_TRUE(QFile::exists(pjc));

    auto second = start();
    auto& hub = *static_cast<MainPage*>(second->navigation().page(PageIndex::Main));
    // A freshly started window has not unlocked step 2 until a composition is opened.
    EXPECT_FALSE(hub.isStepShown(2));
    {
        test::MessageBoxCatcher boxes;
        ASSERT_TRUE(second->openCompositionFile(pjc));
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(second->navigation().current(), PageIndex::Main);
    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE(hub.isStepShown(step)) << "step " << step;
    // The opened canvas has the working photos made again from their
    // sources at whole-pixel sizes; the fit had drawn them at fractional
    // ones, so the first window is shown that way too before comparing.
    CompositionState& s = window->state();
    // Each hole is made current in turn while its working photo is rebuilt; the fitted placement
    // is put back with only the rebuilt photo swapped in, and the current hole and canvas are
    // restored afterwards.
    const int current = s.CurrentHole;
    for (int h = 1; h <= 2; ++h) {
        const PhotoPlacement fitted = s.Placement[h];
        s.CurrentHole = h;
        ASSERT_TRUE(RebuildWorkingPhoto(s, h));
        const Bitmap remade = s.Placement[h].WorkingPhoto;
        s.Placement[h] = fitted;
        s.Placement[h].WorkingPhoto = remade;
    }
    s.CurrentHole = current;
    RebuildLayers(s);
    RenderComposite(s);
    // Up to 2 levels of difference per channel are allowed between the two canvases.
    EXPECT_TRUE(test::imagesNear(canvas(*second), canvas(*window), 2));

    // The same picture from both windows, and saving again writes the same file.
    ASSERT_TRUE(SaveComposition(window->state(), CaptionSet(), path(u"/Temp/one.png"), 3, 90).ok());
    ASSERT_TRUE(SaveComposition(second->state(), CaptionSet(), path(u"/Temp/two.png"), 3, 90).ok());
    // The saved pictures must match exactly.
    EXPECT_TRUE(test::imagesNear(QImage(path(u"/Temp/two.png")), QImage(path(u"/Temp/one.png")), 0));
    const QByteArray first = readAll(pjc);
    auto third = start();
    ASSERT_TRUE(third->openCompositionFile(pjc));
    // Opening the saved file and saving it again has to give the same bytes.
    ASSERT_TRUE(third->compositionFiles().saveCompositionFile(pjc));
    EXPECT_EQ(readAll(pjc), first);
}

TEST_F(CompositionFilesTest, AFileThatCannotBeOpenedChangesNothing)
{
    compose(*window);
    ASSERT_TRUE(window->compositionFiles().saveCompositionFile(pjc));
    // The state's JSON before any bad file is opened; after each attempt it must be unchanged.
    const QByteArray before = CompositionToJson(window->state(), CaptionSet(), pjc);
    const QImage shown = canvas(*window);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* detail;
    } cases[] = {
        {"damaged", readAll(pjc).left(100), "is damaged"},
        {"newer", readAll(pjc).replace("\"version\": 1", "\"version\": 7"), "newer Picjester"},
        {"template gone", readAll(pjc).replace("a.png", "gone.png"), "gone.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten with Truncate for each case, so no bytes carry over from the
        // case before.
        const QString bad = path(u"/Temp/bad.pjc");
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        test::MessageBoxCatcher boxes;
        EXPECT_FALSE(window->openCompositionFile(bad));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(window->texts().slot(TextSlot::CompositionOpenFailed)));
        EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.detail))) << boxes.texts[0].toStdString();
        // The refusal is shown with the warning icon.
        EXPECT_EQ(boxes.icons[0], QMessageBox::Warning);
        EXPECT_EQ(CompositionToJson(window->state(), CaptionSet(), pjc), before);
        EXPECT_EQ(canvas(*window), shown);
    }
}

// The composition still opens: one message names the missing b.png, hole 2 opens with no fit width
// and hole 1 keeps its photo.
TEST_F(CompositionFilesTest, AMissingPhotoIsNamedAndItsHoleOpensEmpty)
{
    compose(*window);
    ASSERT_TRUE(window->compositionFiles().saveCompositionFile(pjc));
    ASSERT_TRUE(QFile::remove(path(u"/PhotoTemplates/MyPhoto/b.png")));
    auto second = start();
    test::MessageBoxCatcher boxes;
    ASSERT_TRUE(second->openCompositionFile(pjc));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(second->texts().slot(TextSlot::CompositionPhotosMissing)));
    EXPECT_TRUE(boxes.texts[0].contains(QLatin1String("b.png")));
    EXPECT_EQ(second->state().Placement[2].FitWidth, 0);
    EXPECT_GT(second->state().Placement[1].FitWidth, 0);
}

// With the template step under way, open and save each show the finish-step text, the page stays
// and nothing is written.
TEST_F(CompositionFilesTest, OnlyTheHubSavesOrOpens)
{
    compose(*window);
    ASSERT_TRUE(window->compositionFiles().saveCompositionFile(pjc));
    click(*window, "MyImage64");  // the template step is under way
    const QByteArray before = CompositionToJson(window->state(), CaptionSet(), pjc);
    test::MessageBoxCatcher boxes;
    EXPECT_FALSE(window->openCompositionFile(pjc));
    chosen = path(u"/Temp/other.pjc");
    window->compositionFiles().saveComposition();
    ASSERT_EQ(boxes.texts.size(), 2);
    for (const QString& text : boxes.texts)
        EXPECT_EQ(text, window->texts().slot(TextSlot::CompositionFinishStep));
    EXPECT_EQ(window->navigation().current(), PageIndex::Temple);
    EXPECT_EQ(CompositionToJson(window->state(), CaptionSet(), pjc), before);
    EXPECT_FALSE(QFile::exists(chosen));
}

// Before any template is chosen, saving only shows CompositionNoTemplate and creates no file.
TEST_F(CompositionFilesTest, NothingToSaveBeforeATemplate)
{
    chosen = pjc;
    test::MessageBoxCatcher boxes;
    window->compositionFiles().saveComposition();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], window->texts().slot(TextSlot::CompositionNoTemplate));
    EXPECT_FALSE(QFile::exists(pjc));
}

}  // namespace
}  // namespace pj
