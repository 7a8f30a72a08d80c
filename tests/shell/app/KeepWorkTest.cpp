// What the window does so that nothing the user made is lost or spoilt:
// files that are not pictures refused as photos and templates, the question
// before a changed composition is closed or replaced, the folders the
// dialogs remember, and the smaller points around them (the About picture,
// a template folder that cannot be written, a caption font the list lacks).

#include "BoxTemplate.h"
#include "ProgramFolderFixture.h"

#include "caption/CaptionItem.h"
#include "composition/Geometry.h"
#include "library/MaskContainer.h"
#include "settings/DialogFolders.h"
#include "shell/app/TForm1.h"
#include "shell/app/TSplashForm.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/files/CompositionFileController.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/TextPage.h"
#include "shell/pages/ThumbnailBrowser.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

constexpr QSize kTemplateSize(600, 300);

// A JPEG whose header claims width x height, followed by a small picture's
// data: refused for its size before anything is decoded.
QByteArray jpegClaiming(int width, int height)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        test::PixelGradient(QSize(64, 48)).save(&buffer, "JPEG");
    }
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const uchar code = uchar(jpeg[at + 1]);
        if (code == 0xC0 || code == 0xC2) {
            qToBigEndian<quint16>(quint16(height), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(width), jpeg.data() + at + 7);
            return jpeg;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return {};
}

class KeepWorkTest : public test::ProgramFolderFixture {
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        set("Options", "IsFirst", QStringLiteral("0"));
        test::WriteBoxTemplate(path(u"/PhotoTemplates/MyTemplate/a.png"), kTemplateSize,
                               {QRect(100, 75, 150, 150), QRect(400, 50, 100, 100)}, QColor(200, 60, 40));
        test::WriteBoxTemplate(path(u"/PhotoTemplates/MyTemplate/b.png"), kTemplateSize, {QRect(300, 100, 100, 100)},
                               QColor(40, 160, 90));
        ASSERT_TRUE(test::PixelGradient(QSize(400, 300)).save(path(u"/PhotoTemplates/MyPhoto/a.png")));
        start();
    }

    void start()
    {
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window->create());
        window->show();
        files().setQuestion([this](QWidget*) {
            ++questions;
            return answer;
        });
        files().setFileChooser([this](QWidget*, bool) { return chosenComposition; });
    }

    void click(const char* name) { ASSERT_TRUE(window->controls().click(QString::fromLatin1(name))) << name; }
    TemplePage& temple() { return *static_cast<TemplePage*>(window->navigation().page(PageIndex::Temple)); }
    PhotoPage& photo() { return *static_cast<PhotoPage*>(window->navigation().page(PageIndex::Photo)); }
    CompositionFileController& files() { return window->compositionFiles(); }
    CompositionState& state() { return window->state(); }
    QImage screen() { return window->canvas().picture().image().copy(); }

    // Steps 1 and 2: template `slot`, the photo in hole 1.
    void compose(int slot = 1)
    {
        click("MyImage64");
        temple().clickSlot(slot);
        click("MyImage5");
        click("MyImage65");
        photo().clickSlot(1);
        click("MyImage14");
        ASSERT_EQ(window->navigation().current(), PageIndex::Main);
    }

    QString write(const char* name, const QByteArray& bytes)
    {
        const QString file = out.filePath(QString::fromLatin1(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }

    QTemporaryDir out;
    std::unique_ptr<TForm1> window;
    CompositionFileController::Answer answer = CompositionFileController::Answer::Cancel;
    int questions = 0;
    QString chosenComposition;
};

// --- Files that are not pictures ----------------------------------------------

struct RefusedFile {
    const char* name;
    std::function<QByteArray(const QString& folder)> bytes;
    TextSlot why;  // WarningCaption: the size message
};

std::vector<RefusedFile> refusedFiles()
{
    return {
        {"notes.png", [](const QString&) { return QByteArray("Shopping list: bread, milk\n"); }, TextSlot::NotAPictureMessage},
        {"cut.png",
         [](const QString&) {
             QByteArray png;
             QBuffer buffer(&png);
             buffer.open(QIODevice::WriteOnly);
             test::PixelGradient(QSize(300, 200)).save(&buffer, "PNG");
             return png.left(png.size() / 2);
         },
         TextSlot::PictureDamagedMessage},
        {"tool.jpg",
         [](const QString&) {
             QFile program(QStringLiteral("/bin/true"));
             return program.open(QIODevice::ReadOnly) ? program.readAll() : QByteArray("\x7f" "ELF\x02\x01\x01", 7);
         },
         TextSlot::NotAPictureMessage},
        {"huge.jpg", [](const QString&) { return jpegClaiming(12000, 9000); }, TextSlot::WarningCaption},
    };
}

// Opened as a photo or as a template, a file that is not a picture (or one
// too large) is refused with a message naming it and why; nothing is listed,
// and the composition and canvas stay as they were.
TEST_F(KeepWorkTest, AFileThatIsNotAPictureIsRefusedAndChangesNothing)
{
    compose();
    for (const bool asTemplate : {false, true}) {
        for (const RefusedFile& r : refusedFiles()) {
            SCOPED_TRACE(std::string(r.name) + (asTemplate ? " as template" : " as photo"));
            const QString file = write(r.name, r.bytes(out.path()));
            QString opened;
            if (asTemplate) {
                click("MyImage64");
                temple().setFileChooser([&](QWidget*) { return file; });
            } else {
                click("MyImage65");
                photo().setFileChooser([&](QWidget*) { return file; });
            }
            const QImage canvasBefore = screen();
            const QString templateBefore = state().TemplatePath;
            const QSize photoBefore = state().Placement[1].SourcePhoto.size();
            test::MessageBoxCatcher boxes;
            click(asTemplate ? "MyImage10" : "MyImage11");
            ASSERT_EQ(boxes.texts.size(), 1);
            const QString shown = boxes.texts[0];
            EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(file))) << shown.toStdString();
            if (r.why == TextSlot::WarningCaption)
                EXPECT_TRUE(shown.contains(QStringLiteral("12000 x 9000"))) << shown.toStdString();
            else
                EXPECT_EQ(shown, window->texts().slot(r.why).arg(QDir::toNativeSeparators(file)));
            QFile config(path(u"/config.ini"));
            ASSERT_TRUE(config.open(QIODevice::ReadOnly));
            const QByteArray configAfter = config.readAll();
            EXPECT_FALSE(configAfter.contains(QFileInfo(file).fileName().toUtf8())) << "not listed";
            EXPECT_EQ(screen(), canvasBefore);
            EXPECT_EQ(state().TemplatePath, templateBefore);
            EXPECT_EQ(state().Placement[1].SourcePhoto.size(), photoBefore);
            click(asTemplate ? "MyImage6" : "MyImage16");  // Cancel
        }
    }
}

// A template listed earlier that no longer opens (damaged since) is refused
// when clicked: the template on the canvas stays, and so does what Edit works on.
TEST_F(KeepWorkTest, AListedTemplateThatNoLongerOpensChangesNothing)
{
    compose();
    click("MyImage64");
    const QImage canvasBefore = screen();
    QFile damaged(path(u"/PhotoTemplates/MyTemplate/b.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("gone");
    damaged.close();
    answer = CompositionFileController::Answer::Discard;
    test::MessageBoxCatcher boxes;
    temple().clickSlot(2);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("b.png")));
    EXPECT_EQ(state().TemplatePath, path(u"/PhotoTemplates/MyTemplate/a.png"));
    EXPECT_FALSE(state().TemplatePicture.isNull());
    EXPECT_EQ(screen(), canvasBefore) << "the canvas did not turn black";
}

// --- The question before unsaved work is lost ---------------------------------

TEST_F(KeepWorkTest, ClosingAChangedCompositionAsksAndCancelKeepsTheWindow)
{
    // Nothing made yet: nothing to ask; nor with a template alone, picked
    // and accepted but never given a photo or caption.
    EXPECT_FALSE(files().hasUnsavedChanges());
    click("MyImage64");
    temple().clickSlot(1);
    click("MyImage5");
    EXPECT_FALSE(files().hasUnsavedChanges());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, 0);
    window->show();
    compose();
    EXPECT_TRUE(files().hasUnsavedChanges());

    answer = CompositionFileController::Answer::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(window->isVisible());

    // Save: the composition file is written, then the window closes.
    answer = CompositionFileController::Answer::Save;
    chosenComposition = out.filePath(QStringLiteral("kept.pjc"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(QFile::exists(chosenComposition));
}

TEST_F(KeepWorkTest, SavingOpeningOrDiscardingEndsTheQuestion)
{
    compose();
    // A Save whose file dialog is cancelled keeps the window open.
    answer = CompositionFileController::Answer::Save;
    chosenComposition.clear();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questions, 1);

    // A picture saved with "Save as" is not the composition: it stays unsaved.
    window->context().saveDialog->setRunner([this](SaveDialog&) { return out.filePath(QStringLiteral("p.png")); });
    click("MyImage68");
    ASSERT_TRUE(QFile::exists(out.filePath(QStringLiteral("p.png"))));
    EXPECT_TRUE(files().hasUnsavedChanges());

    // A composition file saved: no question.
    chosenComposition = out.filePath(QStringLiteral("c.pjc"));
    files().saveComposition();
    EXPECT_FALSE(files().hasUnsavedChanges());
    // Only looking (another hole current) is no change; a caption is.
    state().CurrentHole = 2;
    EXPECT_FALSE(files().hasUnsavedChanges());
    window->captions().CaptionItems[1].Text = QStringLiteral("Hello");
    EXPECT_TRUE(files().hasUnsavedChanges());
    files().saveComposition();
    EXPECT_FALSE(files().hasUnsavedChanges());

    // Saved, then opened: no question.
    ASSERT_TRUE(files().openCompositionFile(chosenComposition));
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(files().hasUnsavedChanges());

    // Discard closes without writing anything.
    window->captions().CaptionItems[1].Text = QStringLiteral("Changed");
    answer = CompositionFileController::Answer::Discard;
    const QDateTime written = QFileInfo(chosenComposition).lastModified();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(QFileInfo(chosenComposition).lastModified(), written);
}

TEST_F(KeepWorkTest, OpeningACompositionAsksFirstATemplateClickDoesNot)
{
    compose();
    chosenComposition = out.filePath(QStringLiteral("first.pjc"));
    files().saveComposition();
    window->captions().CaptionItems[1].Text = QStringLiteral("Unsaved");

    // Opening a composition file: Cancel keeps the current one.
    answer = CompositionFileController::Answer::Cancel;
    EXPECT_FALSE(files().openCompositionFile(chosenComposition));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(window->captions().CaptionItems[1].Text, QStringLiteral("Unsaved"));

    // Another template loses nothing (Cancel brings the composition back, OK
    // can be undone): no question, whatever the answer would be.
    click("MyImage64");
    temple().clickSlot(2);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(state().TemplatePath, path(u"/PhotoTemplates/MyTemplate/b.png"));
    temple().clickSlot(1);
    EXPECT_EQ(questions, 1);
    click("MyImage6");  // Template Cancel brings the composition back
    EXPECT_EQ(state().TemplatePath, path(u"/PhotoTemplates/MyTemplate/a.png"));
    EXPECT_EQ(window->captions().CaptionItems[1].Text, QStringLiteral("Unsaved"));
    EXPECT_TRUE(files().hasUnsavedChanges());
}

// --- The dialogs' folders --------------------------------------------------------

TEST_F(KeepWorkTest, EachDialogRemembersItsFolderInTheSettings)
{
    QDir(out.path()).mkpath(QStringLiteral("photos"));
    QDir(out.path()).mkpath(QStringLiteral("pictures"));
    QDir(out.path()).mkpath(QStringLiteral("compositions"));
    const QString photoFile = out.filePath(QStringLiteral("photos/p.png"));
    ASSERT_TRUE(test::PixelGradient(QSize(200, 100)).save(photoFile));
    compose();

    click("MyImage65");
    photo().setFileChooser([&](QWidget*) { return photoFile; });
    click("MyImage11");
    click("MyImage14");
    window->context().saveDialog->setRunner(
        [this](SaveDialog&) { return out.filePath(QStringLiteral("pictures/one.jpg")); });
    click("MyImage68");
    chosenComposition = out.filePath(QStringLiteral("compositions/c.pjc"));
    files().saveComposition();

    // Read back as the next run reads them.
    const Settings next(folder.path());
    EXPECT_EQ(LastDialogFolder(next, keys::kOpenPictureFolder), out.filePath(QStringLiteral("photos")));
    EXPECT_EQ(LastDialogFolder(next, keys::kSavePictureFolder), out.filePath(QStringLiteral("pictures")));
    EXPECT_EQ(LastDialogFolder(next, keys::kCompositionFolder), out.filePath(QStringLiteral("compositions")));
    // A folder gone since is forgotten.
    ASSERT_TRUE(QDir(out.filePath(QStringLiteral("pictures"))).removeRecursively());
    EXPECT_TRUE(LastDialogFolder(next, keys::kSavePictureFolder).isEmpty());
    EXPECT_TRUE(LastDialogFile(next, keys::kPrintFile).isEmpty());
}

// --- Smaller points ------------------------------------------------------------------

TEST_F(KeepWorkTest, TheAboutPictureGoesWithAPageChange)
{
    window.reset();
    TSplashForm splash;
    window = std::make_unique<TForm1>(Settings(folder.path()), &splash);
    QTimer::singleShot(0, &splash, [&] { splash.done(0); });
    ASSERT_TRUE(window->create());
    window->show();
    QWidget* scrollBox = window->controls().widget(QStringLiteral("ScrollBox1"));
    window->controls().action(QStringLiteral("AboutPicjester1"))->trigger();
    ASSERT_EQ(splash.panel()->parentWidget(), scrollBox);
    click("MyImage64");
    EXPECT_NE(splash.panel()->parentWidget(), scrollBox);
    EXPECT_FALSE(splash.panel()->isVisibleTo(window.get()));
    window.reset();
}

// The template's folder cannot be written: Mask OK says so, then goes on
// with the drawn masks in memory.
TEST_F(KeepWorkTest, MaskOkInAFolderThatCannotBeWrittenGoesOnWithTheDrawnMasks)
{
    const QString locked = path(u"/PhotoTemplates/MyTemplate");
    ASSERT_TRUE(QFile::remove(path(u"/PhotoTemplates/MyTemplate/b.png")));
    QFile::remove(MaskContainerPath(path(u"/PhotoTemplates/MyTemplate/b.png")));
    click("MyImage64");
    temple().clickSlot(1);
    click("MyImage7");  // Edit
    ASSERT_EQ(window->navigation().current(), PageIndex::Mask);
    // A hole drawn in memory.
    QPainter(&state().HoleMask[3].image()).fillRect(QRect(20, 20, 50, 50), Qt::black);

    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path(u"/PhotoTemplates")).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const bool asRoot = geteuid() == 0;
    test::MessageBoxCatcher boxes;
    if (asRoot) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    click("MyImage42");  // Mask OK
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    chmod(QFile::encodeName(locked).constData(), 0755);

    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(
        window->texts().slot(TextSlot::UnableToWriteMessage).arg(QDir::toNativeSeparators(locked))))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].endsWith(window->texts().slot(TextSlot::MasksKeptMessage)));
    EXPECT_EQ(window->navigation().current(), PageIndex::Main) << "the design's flow goes on";
    EXPECT_TRUE(ComputeHoleBounds(state().HoleMask[3]).found) << "the drawn hole is kept";
    click("MyImage65");
    EXPECT_EQ(window->navigation().current(), PageIndex::Photo) << "step 2 is open";
}

// A caption whose font the list lacks (a composition made on another
// machine) keeps its font when another control of the caption changes.
TEST_F(KeepWorkTest, ACaptionFontNotInTheListIsKept)
{
    compose();
    window->captions().CaptionItems[1].FontName = QStringLiteral("No Such Font Family");
    window->captions().CaptionItems[1].Text = QStringLiteral("Hi");
    click("MyImage67");
    auto* text = static_cast<TextPage*>(window->navigation().page(PageIndex::Text));
    EXPECT_EQ(text->fontList().currentText(), QStringLiteral("No Such Font Family"));
    click("MyImage91");  // size +
    EXPECT_EQ(window->captions().CaptionItems[1].FontName, QStringLiteral("No Such Font Family"));
    EXPECT_EQ(window->captions().CaptionItems[1].FontSize, 26);
}

}  // namespace
}  // namespace pj
