#include "shell/app/MainMenu.h"

#include "shell/app/LanguageApplier.h"
#include "shell/language/Languages.h"
#include "shell/pages/ControlRegistry.h"

#include <QActionGroup>

namespace pj {

MainMenu::MainMenu(ControlRegistry& controls, QWidget* parent) : QMenu(parent)
{
    auto add = [&](const char* name, const QString& caption, void (MainMenu::*signal)()) {
        QAction* a = addAction(caption);
        controls.addAction(QString::fromLatin1(name), a);
        connect(a, &QAction::triggered, this, signal);
        return a;
    };
    add("SubmitMyQuestion1", QStringLiteral("Submit My Question"), &MainMenu::submitQuestion);
    addSeparator();
    add("HelpContents1", QStringLiteral("Help Contents"), &MainMenu::helpContents);
    add("DemoVideo1", QStringLiteral("Demo Video"), &MainMenu::demoVideo);
    addSeparator();
    add("HomePage1", QString::fromLatin1(kHomePage), &MainMenu::homePage);
    add("AboutPicjester1", QStringLiteral("About Picjester..."), &MainMenu::about);

    QMenu* languages = addMenu(QStringLiteral("Language"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const LanguageInfo& info : kLanguages) {
        QAction* a = languages->addAction(QString::fromLatin1(info.menuEntry));
        a->setCheckable(true);
        a->setChecked(info.number == 1);
        group->addAction(a);
        controls.addAction(languageActionName(info.number), a);
        const int number = info.number;
        connect(a, &QAction::triggered, this, [this, number] { emit languageChosen(number); });
    }

    addSeparator();
    add("SaveComposition1", QStringLiteral("Save composition..."), &MainMenu::saveComposition);
    add("OpenComposition1", QStringLiteral("Open composition..."), &MainMenu::openComposition);
}

}  // namespace pj
