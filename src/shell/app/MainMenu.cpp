/*
 * Builds the options menu and registers each entry in the control registry under a fixed name, so
 * the window and the language texts can find it later. Most entries only re-emit a menu signal
 * that the window connects to. The language entries form an exclusive group, and triggering one
 * emits languageChosen with that entry's number.
 */
#include "shell/app/MainMenu.h"

#include "shell/app/LanguageApplier.h"
#include "shell/language/Languages.h"
#include "shell/common/ControlRegistry.h"

#include <QActionGroup>
#include <QKeySequence>

namespace pj {

MainMenu::MainMenu(ControlRegistry& controls, QWidget* parent) : QMenu(parent)
{
    // Registers the action under its name before wiring it. The triggered flag is dropped because
    // these signals take no arguments.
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

    // Compositions kept in files, undo and the face fit come before the
    // language list, which stays the menu's last entry.
    addSeparator();
    add("SaveComposition1", QStringLiteral("Save composition..."), &MainMenu::saveComposition);
    add("OpenComposition1", QStringLiteral("Open composition..."), &MainMenu::openComposition);
    addSeparator();
    // The window routes the keys; the entries only show them.
    QAction* undo = add("Undo1", QStringLiteral("Undo"), &MainMenu::undoChosen);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With a widget shortcut context, the keys fire only while the menu itself has focus. This
    // keeps the main window's key routing as the single path for Ctrl+Z and Ctrl+Y, while the
    // entries still show the keys.
    undo->setShortcutContext(Qt::WidgetShortcut);
    QAction* redo = add("Redo1", QStringLiteral("Redo"), &MainMenu::redoChosen);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcutContext(Qt::WidgetShortcut);
    addSeparator();
    // It is checked by default here, and the window then sets it from the stored setting. Its
    // triggered signal carries the new checked state into fitFacesToggled.
    QAction* fitFaces = addAction(QStringLiteral("Smart fit"));
    fitFaces->setCheckable(true);
    fitFaces->setChecked(true);
    controls.addAction(QStringLiteral("FitFaces1"), fitFaces);
    connect(fitFaces, &QAction::triggered, this, &MainMenu::fitFacesToggled);

    // The language submenu is added after everything else, so it stays the menu's final entry.
    QMenu* languages = addMenu(QStringLiteral("Language"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const LanguageInfo& info : kLanguages) {
        QAction* a = languages->addAction(QString::fromLatin1(info.menuEntry));
        a->setCheckable(true);
        // Language 1 stays checked until the stored language is applied.
        a->setChecked(info.number == 1);
        group->addAction(a);
        controls.addAction(languageActionName(info.number), a);
        // The number is copied for each entry, so each connection emits its own number.
        const int number = info.number;
        connect(a, &QAction::triggered, this, [this, number] { emit languageChosen(number); });
    }
}

}  // namespace pj
