// The options menu's "Smart fit" switch in the main window: it shows what
// config.ini holds, keeps every change there, reads in each language, and a
// settings file that cannot be written leaves it as stored.

#include "ProgramFolderFixture.h"

#include "shell/app/TForm1.h"
#include "shell/common/ControlRegistry.h"

#include <QAction>

namespace pj {
namespace {

class FitFacesMenu : public test::ProgramFolderFixture {
protected:
    QAction* fitFaces(TForm1& window) { return window.controls().action(QStringLiteral("FitFaces1")); }
};

TEST_F(FitFacesMenu, ShowsAndKeepsTheSwitch)
{
    set("Options", "IsFirst", QStringLiteral("0"));
    {
        TForm1 window(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window.create());
        QAction* action = fitFaces(window);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(action->isChecked()) << "on when config.ini says nothing";
        EXPECT_EQ(action->text(), QStringLiteral("Smart fit"));
        action->trigger();
        EXPECT_FALSE(action->isChecked());
        EXPECT_EQ(settings.ReadSetting(u"Options", u"NoFaceFit"), QStringLiteral("1"));
    }
    {
        TForm1 window(Settings(folder.path()), nullptr);
        ASSERT_TRUE(window.create());
        QAction* action = fitFaces(window);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isChecked()) << "a new start shows the stored choice";
        action->trigger();
        EXPECT_TRUE(action->isChecked());
        EXPECT_EQ(settings.ReadSetting(u"Options", u"NoFaceFit"), QStringLiteral("0"));
    }
}

TEST_F(FitFacesMenu, ReadsInTheChosenLanguage)
{
    set("Options", "IsFirst", QStringLiteral("0"));
    set("Options", "Language", QStringLiteral("3"));
    TForm1 window(Settings(folder.path()), nullptr);
    ASSERT_TRUE(window.create());
    ASSERT_NE(fitFaces(window), nullptr);
    EXPECT_EQ(fitFaces(window)->text(), QStringLiteral("Intelligent einpassen"));
}

TEST_F(FitFacesMenu, UnwritableSettingsLeaveTheSwitchAsStored)
{
    set("Options", "IsFirst", QStringLiteral("0"));
    TForm1 window(Settings(folder.path()), nullptr);
    ASSERT_TRUE(window.create());
    QAction* action = fitFaces(window);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isChecked());
    // A folder in the file's place cannot be replaced, whatever the rights.
    ASSERT_TRUE(QFile::remove(path(u"/config.ini")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.ini")));
    test::MessageBoxCatcher boxes;
    action->trigger();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Unable to write to ") + path(u"/config.ini"));
    EXPECT_TRUE(action->isChecked());
}

}  // namespace
}  // namespace pj
