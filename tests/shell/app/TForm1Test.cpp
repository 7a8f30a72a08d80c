// The main window started on a program folder of its own, without the splash:
// the first-run label, the language at start-up, a damaged setting, the F12
// box, the help and video links, key preview and the pruning on the way out.

#include "ProgramFolderFixture.h"
#include "UrlRecorder.h"

#include "shell/app/TForm1.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/TextTargets.h"
#include "shell/flow/Navigation.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace pj {
namespace {

using test::MessageBoxCatcher;
using test::UrlRecorder;

// Each test writes its settings through the fixture's `settings` before calling start(), which
// builds the window on its own Settings over the same folder.
class MainWindowTest : public test::ProgramFolderFixture {
protected:
    void start()
    {
        window = std::make_unique<TForm1>(Settings(folder.path()), nullptr);
        // `created` keeps create()'s result, and the window is kept even when creation fails, so
        // tests can check which steps ran.
        created = window->create();
    }

    TMyImage* button(const char* name) const { return window->controls().button(QString::fromLatin1(name)); }
    QAction* action(const char* name) const { return window->controls().action(QString::fromLatin1(name)); }

    std::unique_ptr<TForm1> window;
    bool created = false;
};

TEST_F(MainWindowTest, FirstRunTypesTheDemoLabelOneCharacterPerTick)
{
    set("Options", "IsFirst", QStringLiteral("1"));
    start();
    ASSERT_TRUE(created);
    QLabel& label = window->demoLabel();
    EXPECT_EQ(label.text(), QString());
    EXPECT_FALSE(label.isHidden());
    EXPECT_TRUE(window->demoLabelTimer().isActive());
    EXPECT_EQ(window->demoLabelTimer().interval(), 300);
    // The label shows its text as plain text.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // The flag is written back at once, so the next start is no first run.
    EXPECT_EQ(settings.ReadSetting(u"Options", u"IsFirst"), QStringLiteral("0"));

    // The full English text is 19 characters: 15 letters and spaces, then four trailing blanks.
    // The label lags one tick behind: after tick n it shows the first n-1 characters. The first
    // tick shows nothing, and after 19 ticks it shows 18 characters.
    const QString full = QStringLiteral("Play Demo Video    ");
    for (int tick = 0; tick < full.size(); ++tick) {
        window->typeDemoLabel();
        ASSERT_EQ(label.text(), full.left(tick)) << "after tick " << tick + 1;
        ASSERT_TRUE(window->demoLabelTimer().isActive()) << "after tick " << tick + 1;
    }
    // It ends with three of the four blanks; the next tick stops the timer.
    EXPECT_EQ(label.text(), QStringLiteral("Play Demo Video   "));
    // The twentieth tick finds the typing done, stops the timer and leaves the text unchanged.
    window->typeDemoLabel();
    EXPECT_FALSE(window->demoLabelTimer().isActive());
    EXPECT_EQ(label.text(), QStringLiteral("Play Demo Video   "));
}

TEST_F(MainWindowTest, FirstRunTypesTheChosenLanguagesText)
{
    set("Options", "IsFirst", QStringLiteral("1"));
    set("Options", "Language", QStringLiteral("2"));
    start();
    ASSERT_TRUE(created);
    const QString full = QStringLiteral("Voir la démo    ");
    // Six ticks show five characters, the same one-tick lag as in English, here over the French
    // text "Voir ".
    for (int tick = 0; tick <= 5; ++tick)
        window->typeDemoLabel();
    EXPECT_EQ(window->demoLabel().text(), full.left(5));
}

TEST_F(MainWindowTest, LaterRunKeepsTheDemoLabelHidden)
{
    set("Options", "IsFirst", QStringLiteral("0"));
    start();
    ASSERT_TRUE(created);
    EXPECT_TRUE(window->demoLabel().isHidden());
    EXPECT_EQ(window->demoLabel().text(), QString());
    EXPECT_FALSE(window->demoLabelTimer().isActive());
    EXPECT_EQ(settings.ReadSetting(u"Options", u"IsFirst"), QStringLiteral("0"));
}

TEST_F(MainWindowTest, TheWindowIsTheSkinsSizeWithoutFrame)
{
    start();
    ASSERT_TRUE(created);
    EXPECT_EQ(window->size(), QSize(800, 600));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->navigation().current(), PageIndex::Main);
    // The outline is cut: a corner is outside, the body inside.
    EXPECT_FALSE(window->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(window->mask().contains(QPoint(400, 300)));
}

// Language numbers that name no file leave the window's English texts.
class StartLanguage : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartLanguage, UnknownNumberKeepsTheEnglishDesignTexts)
{
    // A null parameter removes the Language key entirely instead of writing a number.
    if (GetParam())
        set("Options", "Language", QString::fromLatin1(GetParam()));
    else
        settings.DeleteSetting(u"Options", u"Language");
    MessageBoxCatcher boxes;
    start();
    ASSERT_TRUE(created);
    // Any box that opened would have its texts joined into the failure message.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(button("MyImage5")->Text(), QStringLiteral("OK"));
    EXPECT_EQ(button("MyImage6")->Text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button("MyImage2")->Hint(), QStringLiteral("Help"));
    EXPECT_EQ(button("MyImage4")->Hint(), QStringLiteral("Close"));
    EXPECT_EQ(button("MyImage64")->Hint(), QStringLiteral("Select the Template"));
    EXPECT_EQ(action("HelpContents1")->text(), QStringLiteral("Help Contents"));
    EXPECT_EQ(action("AboutPicjester1")->text(), QStringLiteral("About Picjester..."));
    EXPECT_EQ(window->texts().slot(TextSlot::DemoVideoText), QStringLiteral("Play Demo Video    "));
    EXPECT_TRUE(action("English1")->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Numbers, StartLanguage, ::testing::Values("0", "9", "-1", nullptr),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The instance name is built from the value; the "-" in "-1" is
                             // spelled as "Minus1", and the null case is "Missing".
                             return info.param ? "Language" + std::string(info.param[0] == '-' ? "Minus1" : info.param)
                                               : std::string("Missing");
                         });

TEST_F(MainWindowTest, FrenchAtStartCaptionsButtonsHintsAndMenu)
{
    set("Options", "Language", QStringLiteral("2"));
    start();
    ASSERT_TRUE(created);
    // The OK caption reads "OK" in French as well, so both OK buttons are checked against it.
    for (const char* ok : {"MyImage5", "MyImage14"})
        EXPECT_EQ(button(ok)->Text(), QStringLiteral("OK")) << ok;
    for (const char* cancel : {"MyImage6", "MyImage16"})
        EXPECT_EQ(button(cancel)->Text(), QStringLiteral("Annuler")) << cancel;
    EXPECT_EQ(button("MyImage2")->Hint(), QStringLiteral("Aide"));
    EXPECT_EQ(button("MyImage3")->Hint(), QStringLiteral("Réduire"));
    EXPECT_EQ(button("MyImage4")->Hint(), QStringLiteral("Fermer"));
    EXPECT_EQ(button("MyImage64")->Hint(), QStringLiteral("Choisir le modèle"));
    EXPECT_EQ(action("HelpContents1")->text(), QStringLiteral("Sommaire de l'aide"));
    EXPECT_EQ(action("DemoVideo1")->text(), QStringLiteral("Vidéo de démonstration"));
    EXPECT_TRUE(action("French1")->isChecked());
    EXPECT_FALSE(action("English1")->isChecked());
}

TEST_F(MainWindowTest, LanguageMenuNotesTheRestartStoresAndApplies)
{
    set("Options", "Language", QStringLiteral("1"));
    start();
    ASSERT_TRUE(created);
    // The catcher starts after start(), so only boxes opened by the menu handler are caught.
    MessageBoxCatcher boxes;
    action("French1")->trigger();
    ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("Please restart this Program.")});
    EXPECT_EQ(boxes.titles.value(0), QStringLiteral("Note"));
    EXPECT_EQ(boxes.icons.value(0), QMessageBox::Warning);
    EXPECT_EQ(settings.ReadSetting(u"Options", u"Language"), QStringLiteral("2"));
    EXPECT_EQ(button("MyImage6")->Text(), QStringLiteral("Annuler"));
    EXPECT_TRUE(action("French1")->isChecked());

    // Choosing the active language again notes, stores and applies it again.
    action("French1")->trigger();
    // A second trigger adds a second note box.
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(settings.ReadSetting(u"Options", u"Language"), QStringLiteral("2"));
}

TEST_F(MainWindowTest, LanguageMenuOnAnUnwritableSettingsFileReportsAndStops)
{
    start();
    ASSERT_TRUE(created);
    // A folder in the file's place cannot be replaced, whatever the rights.
    ASSERT_TRUE(QFile::remove(path(u"/config.ini")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.ini")));
    MessageBoxCatcher boxes;
    action("German1")->trigger();
    // The restart note still comes first; the write failure follows as the second box, with the
    // config.ini path.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Please restart this Program."));
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Unable to write to ") + path(u"/config.ini"));
    // The error text is shown as plain text, so a path containing markup appears as written.
    EXPECT_EQ(boxes.formats.value(1), Qt::PlainText);
    // The handler stopped: German was not applied.
    EXPECT_EQ(button("MyImage6")->Text(), QStringLiteral("Cancel"));
}

TEST_F(MainWindowTest, DamagedFolderCountStopsTheCreationHandler)
{
    set("Template", "Count", QStringLiteral("abc"));
    set("Options", "Language", QStringLiteral("2"));
    set("Options", "IsFirst", QStringLiteral("1"));
    MessageBoxCatcher boxes;
    start();
    // create() reports failure when the folder count does not parse as an integer.
    EXPECT_FALSE(created);
    ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    EXPECT_EQ(boxes.formats.value(0), Qt::PlainText);
    // The steps after the failing read did not run: no first-run flip, no
    // language, no demo label.
    EXPECT_EQ(settings.ReadSetting(u"Options", u"IsFirst"), QStringLiteral("1"));
    EXPECT_EQ(button("MyImage6")->Text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(window->demoLabel().isHidden());
    EXPECT_FALSE(window->demoLabelTimer().isActive());
}

// Found by fuzzing: Count=2147483647 made start-up read that many keys.
TEST_F(MainWindowTest, HugeFolderCountIsRefusedAtOnce)
{
    set("Template", "Count", QStringLiteral("2147483647"));
    set("Template", "Template1", QStringLiteral("Party"));
    MessageBoxCatcher boxes;
    start();
    EXPECT_FALSE(created);
    // A single box reports the refused list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The list in section [Template] of ")))
        << boxes.texts[0].toStdString();
}

TEST_F(MainWindowTest, FolderCountSetsTheSelectorsRows)
{
    set("Template", "Count", QStringLiteral("3"));
    set("Template", "Template1", QStringLiteral("Party"));
    set("Template", "Template3", QStringLiteral("Cats"));
    // Template2 is removed so that row 1 has no key behind it; the selector then shows "0" there,
    // while row 2 keeps "Cats".
    settings.DeleteSetting(u"Template", u"Template2");
    start();
    ASSERT_TRUE(created);
    auto* selector = qobject_cast<QComboBox*>(window->controls().widget(QStringLiteral("ComboBox1")));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->itemText(1), QStringLiteral("0"));
    EXPECT_EQ(selector->itemText(2), QStringLiteral("Cats"));
    // The drop-down shows as many rows as the count without scrolling.
    EXPECT_EQ(selector->maxVisibleItems(), 3);
}

TEST_F(MainWindowTest, DamagedFlagStopsTheCreationHandlerWithItsText)
{
    set("Options", "IsFirst", QStringLiteral("<b>yes</b>"));
    MessageBoxCatcher boxes;
    start();
    EXPECT_FALSE(created);
    // The markup in the bad value is quoted as written and shown as plain text.
    ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("'<b>yes</b>' is not a valid integer value")});
    EXPECT_EQ(boxes.formats.value(0), Qt::PlainText);
}

TEST_F(MainWindowTest, F12ShowsTheCodeOnEveryPage)
{
    start();
    ASSERT_TRUE(created);
    // A fresh catcher for each page keeps each page's boxes apart, so each page must open exactly
    // one box with the same code text.
    for (int page = 0; page < kPageCount; ++page) {
        window->navigation().open(PageIndex(page));
        MessageBoxCatcher boxes;
        window->handleKey(Qt::Key_F12, Qt::NoModifier);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("886002")}) << "page " << page;
    }
}

TEST_F(MainWindowTest, HelpAndVideoOpenTheProgramFoldersPages)
{
    start();
    ASSERT_TRUE(created);
    // Showing the window lets the label and the actions reach the window's handlers.
    window->show();
    // The recorder takes file, mailto and https URLs, and `urls` keeps them in the order they were
    // opened.
    UrlRecorder recorder({QStringLiteral("file"), QStringLiteral("mailto"), QStringLiteral("https")});
    const QUrl help = QUrl::fromLocalFile(path(u"/help/index.html"));
    const QUrl video = QUrl::fromLocalFile(path(u"/video.htm"));

    // The help picture button, the help menu entry and F1 each open the help page once; the demo
    // menu entry and a click on the label each open the video page.
    EXPECT_TRUE(window->controls().click(QStringLiteral("MyImage2")));
    action("HelpContents1")->trigger();
    window->handleKey(Qt::Key_F1, Qt::NoModifier);
    action("DemoVideo1")->trigger();
    QLabel& label = window->demoLabel();
    // The label is shown explicitly so the click reaches it whatever the first-run state.
    label.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), label.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), label.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
    QApplication::sendEvent(&label, &release);
    action("SubmitMyQuestion1")->trigger();
    action("HomePage1")->trigger();

    ASSERT_EQ(recorder.urls.size(), 7);
    EXPECT_EQ(recorder.urls[0], help);
    EXPECT_EQ(recorder.urls[1], help);
    EXPECT_EQ(recorder.urls[2], help);
    EXPECT_EQ(recorder.urls[3], video);
    EXPECT_EQ(recorder.urls[4], video);
    EXPECT_EQ(recorder.urls[5].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(recorder.urls[5].path(), QStringLiteral("support@picjester.org"));
    // The home page URL is whatever the HomePage1 menu entry's caption says.
    EXPECT_EQ(recorder.urls[6], QUrl(action("HomePage1")->text()));
}

TEST_F(MainWindowTest, KeysGoThroughTheWindowOnceAndOnToTheFocusedControl)
{
    start();
    ASSERT_TRUE(created);
    auto* edit = new QLineEdit(window.get());
    edit->setGeometry(100, 520, 80, 20);
    window->show();
    window->activateWindow();
    // Keys sent to the window handle only reach the window once it is active, so the test waits
    // for that before sending them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    edit->setFocus();
    UrlRecorder recorder({QStringLiteral("file")});

    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    QTest::keyClick(window->windowHandle(), Qt::Key_F1);
    // "a" reaching the edit shows keys pass on to the focused control. A single recorded URL for
    // F1 shows the window handled it once, not twice.
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_EQ(recorder.urls.size(), 1);

    // F12 by the same path opens the code box exactly once.
    MessageBoxCatcher boxes;
    QTest::keyClick(window->windowHandle(), Qt::Key_F12);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("886002")});
}

TEST_F(MainWindowTest, DestroyingTheWindowPrunesUnlistedMaskContainers)
{
    set("SmallIndex", "File1", QStringLiteral("kept.pjt"));
    touch(u"/Mask/kept.pjt");
    touch(u"/Mask/stray.pjt");
    // Kept.pjt differs from the listed kept.pjt only in case, and it is removed, so the list match
    // is case-sensitive.
    touch(u"/Mask/Kept.pjt");
    start();
    ASSERT_TRUE(created);
    window->show();
    EXPECT_TRUE(window->close());
    // Closing ends the loop; the pruning belongs to the window's destruction.
    EXPECT_TRUE(QFile::exists(path(u"/Mask/stray.pjt")));
    // Destroying the window is what prunes: the listed container stays, and the unlisted ones go.
    window.reset();
    EXPECT_TRUE(QFile::exists(path(u"/Mask/kept.pjt")));
    EXPECT_FALSE(QFile::exists(path(u"/Mask/stray.pjt")));
    EXPECT_FALSE(QFile::exists(path(u"/Mask/Kept.pjt")));
}

TEST_F(MainWindowTest, CloseButtonClosesTheWindow)
{
    start();
    ASSERT_TRUE(created);
    window->show();
    // The click is sent only after the window is exposed; MyImage4 is the close button, and
    // clicking it hides the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->controls().click(QStringLiteral("MyImage4")));
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace pj
