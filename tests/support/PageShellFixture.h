#pragma once
// The window's pages wired as the program's main window wires them, inside a
// plain window without the skin: the page stack and its title, the canvas in
// its scroll box with the zoom buttons and the switch panel, the six pages,
// the workflow with mask editing and the Edit page's hole switch, undo, the
// save dialog, the canvas pointer, drops and composition files. A test makes
// its program folder below `root` first, then calls buildShell().

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "composition/RepeatTimer.h"
#include "shell/language/LanguageTexts.h"
#include "shell/files/CompositionFileController.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class QLabel;
class QStackedWidget;

namespace pj {

class CanvasDrop;
class CanvasView;
class CompositionFileController;
class EditPage;
class MainPage;
class MaskPage;
class Navigation;
class PhotoPage;
class SaveDialog;
class TemplePage;
class TextPage;
class UndoController;
class ZoomControls;

namespace test {

class PageShellFixture : public ::testing::Test {
protected:
    PageShellFixture();
    ~PageShellFixture() override;
    void TearDown() override;

    // Builds the window and opens the Main page. `templateFolders` fill the
    // template page's folder list, `photoFolder` is the photo page's item.
    void buildShell(const QStringList& templateFolders = {QStringLiteral("MyTemplate")},
                    const QString& photoFolder = QStringLiteral("MyPhoto"));

    QString path(const char* relative) const { return root.path() + QLatin1String(relative); }
    // A click on the named control as a user's click would land.
    void clickControl(const char* name) { ASSERT_TRUE(controls.click(QLatin1String(name))) << name; }
    bool shown(const char* name) const { return controls.isShown(QLatin1String(name)); }
    // What the canvas shows now.
    QImage screen() const;

    QTemporaryDir root;
    Settings settings{root.path()};
    LanguageTexts texts;
    CompositionState state;
    WorkflowCanvases canvases;
    CaptionSet captions;
    ControlRegistry controls;

    QWidget* window = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* title = nullptr;
    CanvasView* canvas = nullptr;
    std::unique_ptr<PlacementRepeatTimer> timer;
    std::unique_ptr<Navigation> navigation;
    std::unique_ptr<ShellContext> context;
    std::unique_ptr<Workflow> workflow;
    UndoController* undo = nullptr;
    SaveDialog* saveDialog = nullptr;
    MainPage* main = nullptr;
    TemplePage* temple = nullptr;
    PhotoPage* photo = nullptr;
    EditPage* edit = nullptr;
    TextPage* text = nullptr;
    MaskPage* mask = nullptr;
    ZoomControls* zoom = nullptr;
    CanvasDrop* drops = nullptr;
    CompositionFileController* compositionFiles = nullptr;
    // How often the question before unsaved work is lost was asked, and the
    // answer it gets.
    int questionsAsked = 0;
    CompositionFileController::Answer questionAnswer = CompositionFileController::Answer::Discard;
};

}  // namespace test
}  // namespace pj
