/*
 * Assembles the application's pages inside a plain test window for gtest fixtures. buildShell
 * creates the chrome widgets and registers them in ControlRegistry, so pages, clickControl and
 * shown find them by name. It then builds a ShellContext over the fixture's shared state and hands
 * it to the pages and controllers. Context members whose owners need the context are filled in
 * once those owners exist. TearDown drops the workflow, then the window with every widget parented
 * to it.
 */
#include "support/PageShellFixture.h"

#include "shell/controls/TMyImage.h"
#include "shell/canvas/CanvasDrop.h"
#include "shell/canvas/CanvasPointer.h"
#include "shell/canvas/CanvasView.h"
#include "resources/SkinResources.h"
#include "shell/files/CompositionFileController.h"
#include "shell/pages/EditPage.h"
#include "shell/pages/MainPage.h"
#include "shell/pages/MaskPage.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/TextPage.h"
#include "shell/undo/UndoController.h"
#include "shell/flow/Workflow.h"
#include "shell/canvas/ZoomControls.h"

#include <QLabel>
#include <QStackedWidget>

namespace pj::test {

namespace {

constexpr int kCanvasWidth = 528;
constexpr int kCanvasHeight = 327;

}  // namespace

PageShellFixture::PageShellFixture() = default;
PageShellFixture::~PageShellFixture() = default;

// The workflow is no child of window and was given the pages at construction, so it goes first.
// Deleting window then removes the chrome and every controller created with window as parent.
void PageShellFixture::TearDown()
{
    workflow.reset();
    delete window;
    window = nullptr;
}

QImage PageShellFixture::screen() const
{
    // copy() detaches the snapshot from the canvas buffer, so later painting cannot alter an image
    // under comparison.
    return canvas->picture().image().copy();
}

void PageShellFixture::buildShell(const QStringList& templateFolders, const QString& photoFolder)
{
    // Settings live under root. ASSERT_TRUE leaves buildShell at once if the temporary directory
    // failed.
    ASSERT_TRUE(root.isValid());
    window = new QWidget;
    window->resize(800, 600);

    // The chrome the pages reach by name, at the main window's places.
    auto* scrollBox = new QWidget(window);
    scrollBox->setGeometry(46, 89, 528, 331);
    // Each widget is registered under its main-window name, the key that pages and clickControl
    // look up.
    controls.add(QStringLiteral("ScrollBox1"), scrollBox);
    canvas = new CanvasView(kCanvasWidth, kCanvasHeight, scrollBox);
    canvas->move(1, 2);
    controls.add(QStringLiteral("Screen"), canvas);
    // state.Screen points at the canvas picture before AllocateCanvasBuffers receives state.
    state.Screen = &canvas->picture();
    AllocateCanvasBuffers(state);
    auto* label8 = new QLabel(scrollBox);
    label8->hide();
    controls.add(QStringLiteral("Label8"), label8);
    const auto zoomButton = [this](const char* name, const char* picture, QPoint place, const char* hint) {
        auto* b = new TMyImage(window);
        b->SetNormalPicture(skinPicture(QString::fromLatin1(picture)));
        b->move(place);
        b->SetHint(QString::fromLatin1(hint));
        b->hide();
        controls.add(QString::fromLatin1(name), b);
    };
    zoomButton("MyImage32", "BTN_ZOOMIN", {483, 424}, "Zoom +");
    zoomButton("MyImage33", "BTN_ZOOMOUT", {527, 424}, "Zoom -");
    stack = new QStackedWidget(window);
    stack->setGeometry(596, 74, 197, 501);
    controls.add(QStringLiteral("PageControl1"), stack);
    title = new QLabel(window);
    title->setGeometry(608, 568, 89, 13);
    controls.add(QStringLiteral("Label5"), title);
    auto* webcamPanel = new QWidget(window);
    webcamPanel->setGeometry(259, 473, 162, 69);
    webcamPanel->hide();
    controls.add(QStringLiteral("Panel4"), webcamPanel);
    auto* switchPanel = new QWidget(window);
    switchPanel->setGeometry(524, 485, 58, 53);
    switchPanel->hide();
    controls.add(QStringLiteral("Panel12"), switchPanel);

    timer = std::make_unique<PlacementRepeatTimer>(state);
    QObject::connect(timer.get(), &PlacementRepeatTimer::stepped, canvas, &CanvasView::refresh);
    navigation = std::make_unique<Navigation>(*stack, *title, texts);
    // The context starts with a null last member. Captions, undo, save dialog, workflow and
    // composition files are stored into it below, because UndoController, Workflow and
    // CompositionFileController are built from the context itself.
    context = std::make_unique<ShellContext>(
        ShellContext{state, settings, texts, *canvas, controls, *navigation, canvases, *timer, window, nullptr});
    context->captions = &captions;
    undo = new UndoController(*context, window);
    context->undo = undo;
    saveDialog = new SaveDialog(window);
    context->saveDialog = saveDialog;
    saveDialog->setSettings(&settings);

    main = new MainPage(*context);
    temple = new TemplePage(*context);
    photo = new PhotoPage(*context);
    edit = new EditPage(*context);
    text = new TextPage(*context);
    mask = new MaskPage(*context);
    navigation->addPage(main);
    navigation->addPage(temple);
    navigation->addPage(photo);
    navigation->addPage(edit);
    navigation->addPage(text);
    navigation->addPage(mask);
    workflow = std::make_unique<Workflow>(*context, *main, *temple, *photo);
    context->workflow = workflow.get();
    // Kept alive only by its parent window.
    new CanvasPointer(*context, window);
    drops = new CanvasDrop(*context, *temple, window);
    zoom = new ZoomControls(*context, window);
    workflow->setMaskEditing(mask, zoom);
    workflow->attachEditPage(*edit);
    // Forwards the Edit page's chosen hole number to the workflow.
    edit->setHoleSwitch([this](int n) { workflow->editPageHoleSelected(n); });
    compositionFiles = new CompositionFileController(*context, window);
    context->compositionFiles = compositionFiles;
    // The question before unsaved work is lost, answered without a box.
    compositionFiles->setQuestion([this](QWidget*) {
        // Each time the controller would ask, the count rises and the preset answer returns:
        // Discard unless a test changes it.
        ++questionsAsked;
        return questionAnswer;
    });

    temple->setFolders(templateFolders);
    photo->setPhotoFolderItem(photoFolder);
    // Folders and the photo item are set before Main opens, and the window is shown last.
    navigation->open(PageIndex::Main);
    window->show();
}

}  // namespace pj::test
