/*
 * Builds and runs the main window: a frameless, skinned 800 by 600 form with a drag strip, chrome
 * buttons, the canvas inside a black scroll box, a stack of side pages and the options menu. The
 * constructor lays out the chrome first, then the repeat timer and deferred drawing that need the
 * canvas, then the shared ShellContext and the pages and controllers that use it. create() must
 * follow to load the skin, read the settings, apply the language and run the splash. An
 * application-wide event filter sends each key press through RouteKey and handleKey before the
 * focused control sees it, and flushes pending drawing before clicks. Closing asks whether to keep
 * an unsaved composition.
 */
#include "shell/app/TForm1.h"

#include "composition/Placement.h"
#include "output/SaveComposition.h"
#include "library/TemplateLibrary.h"
#include "resources/SkinResources.h"
#include "shell/app/DragStrip.h"
#include "shell/app/LanguageApplier.h"
#include "shell/app/MainMenu.h"
#include "shell/app/TSplashForm.h"
#include "shell/app/WindowRegion.h"
#include "shell/camera/CameraChoice.h"
#include "shell/controls/DeviceArt.h"
#include "shell/controls/TMyImage.h"
#include "shell/output/HandOff.h"
#include "shell/output/MailController.h"
#include "shell/output/PrintController.h"
#include "shell/language/Languages.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasDrop.h"
#include "shell/canvas/CanvasPointer.h"
#include "shell/canvas/CanvasView.h"
#include "shell/files/CompositionFileController.h"
#include "shell/pages/EditPage.h"
#include "shell/flow/FaceFitController.h"
#include "shell/pages/HolderPage.h"
#include "shell/pages/MainPage.h"
#include "shell/pages/MaskPage.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/pages/PhotoPage.h"
#include "shell/files/SaveDialog.h"
#include "shell/pages/TemplePage.h"
#include "shell/pages/TextPage.h"
#include "shell/undo/UndoController.h"
#include "shell/pages/WebcamPanel.h"
#include "shell/flow/Workflow.h"
#include "shell/canvas/ZoomControls.h"
#include "settings/MaskPruning.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStackedWidget>
#include <QUrl>
#include <QWindow>

namespace pj {

namespace {

// These are fixed window and canvas sizes. The canvas size also sets the area of the skin that
// create() copies onto the canvas.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kCanvasWidth = 528;
constexpr int kCanvasHeight = 327;

// A transparent label that reacts to clicks (the logo) or shows plain text.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Both callbacks are optional; when one is unset, its event does nothing.
    std::function<void()> onClick;
    std::function<void(bool)> onHover;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the label cancels the click, so dragging off the label does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
    void enterEvent(QEnterEvent*) override
    {
        if (onHover)
            onHover(true);
    }
    void leaveEvent(QEvent*) override
    {
        if (onHover)
            onHover(false);
    }
};

// Creates a skinned image button at a fixed place, gives it a design-time hint that language texts
// may replace later, and registers it under the given name.
TMyImage* chromeButton(QWidget* parent, ControlRegistry& controls, const char* name, const char* picture,
                       QPoint place, const char* hint)
{
    auto* b = new TMyImage(parent);
    b->SetNormalPicture(skinPicture(QString::fromLatin1(picture)));
    b->move(place);
    b->SetHint(QString::fromLatin1(hint));
    controls.add(QString::fromLatin1(name), b);
    return b;
}

}  // namespace

TForm1::TForm1(Settings settings, TSplashForm* splash, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), splash_(splash)
{
    setWindowTitle(QStringLiteral("Picjester"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    // Timer 1 ticks every millisecond and is handed to the webcam panel. Timer 4 types the demo
    // label, one step per 300 ms tick.
    timer1_.setInterval(1);
    timer4_.setInterval(300);
    connect(&timer4_, &QTimer::timeout, this, &TForm1::typeDemoLabel);

    buildChrome();
    // This is made after buildChrome because its stepped signal redraws canvas_, which exists only
    // from that point on.
    timer2_ = std::make_unique<PlacementRepeatTimer>(state_);
    connect(timer2_.get(), &PlacementRepeatTimer::stepped, canvas_, &CanvasView::refresh);
    drawing_ = std::make_unique<DeferredDrawing>(state_);
    connect(drawing_.get(), &DeferredDrawing::drawn, canvas_, &CanvasView::refresh);
    buildPages();
    // With 99 as upToKey, every design text with a key up to 99, plus all later keys, goes onto
    // its control before any language file is read.
    PutTextsOnTargets(texts_, controls_, 99);
    // The texts just put on the controls may have filled the demo label; it stays empty until
    // create() decides whether to type it.
    label8_->clear();

    // The window sees every key before the focused control.
    qApp->installEventFilter(this);
}

// The filter is removed first, so no event reaches this window while its members are being
// destroyed.
TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // Containers no list entry names are cleared away on the way out.
    PruneMaskContainers(settings_);
}

void TForm1::buildChrome()
{
    movebar_ = new DragStrip(this);
    // The strip spans the top of the skin; pressing and dragging there moves the frameless window.
    movebar_->setGeometry(16, 16, 801, 49);
    controls_.add(QStringLiteral("Movebar"), movebar_);

    auto* logo = new ClickLabel(this);
    logo->setGeometry(24, 24, 257, 33);
    logo->setCursor(Qt::PointingHandCursor);
    // Clicking the logo shows the About panel over the canvas.
    logo->onClick = [this] { showAbout(); };
    logo_ = logo;
    controls_.add(QStringLiteral("Image27"), logo_);

    helpButton_ = chromeButton(this, controls_, "MyImage2", "BTN_HELP", {684, 17}, "Help");
    minimizeButton_ = chromeButton(this, controls_, "MyImage3", "BTN_MINIMIZE", {717, 17}, "Minz");
    closeButton_ = chromeButton(this, controls_, "MyImage4", "BTN_CLOSE", {750, 17}, "Close");
    optionsButton_ = chromeButton(this, controls_, "MyImage1", "BTN_OPTIONS", {68, 480}, "Options");
    connect(helpButton_, &TMyImage::clicked, this, &TForm1::openHelp);
    connect(minimizeButton_, &TMyImage::clicked, this, &QWidget::showMinimized);
    connect(closeButton_, &TMyImage::clicked, this, &QWidget::close);

    scrollBox_ = new QWidget(this);
    scrollBox_->setGeometry(46, 89, 528, 331);
    scrollBox_->setAutoFillBackground(true);
    QPalette black = scrollBox_->palette();
    black.setColor(QPalette::Window, Qt::black);
    scrollBox_->setPalette(black);
    controls_.add(QStringLiteral("ScrollBox1"), scrollBox_);

    canvas_ = new CanvasView(kCanvasWidth, kCanvasHeight, scrollBox_);
    canvas_->move(1, 2);
    controls_.add(QStringLiteral("Screen"), canvas_);
    // Points the shared state at the canvas picture. create() sets this pointer again after
    // assigning a new picture.
    state_.Screen = &canvas_->picture();

    auto* label = new ClickLabel(scrollBox_);
    label->setGeometry(416, 312, 105, 13);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setCursor(Qt::PointingHandCursor);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setText(QStringLiteral("Play Demo Video"));
    // Hovering turns the text white and leaving turns it back to grey. The label starts hidden and
    // is shown only on the first run.
    auto setLabelColour = [label](QColor c) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    };
    setLabelColour(QColor(0xA0, 0xA0, 0xA4));
    label->onHover = [setLabelColour](bool in) { setLabelColour(in ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xA0, 0xA0, 0xA4)); };
    label->onClick = [this] { openDemoVideo(); };
    label->hide();
    label8_ = label;
    controls_.add(QStringLiteral("Label8"), label8_);

    zoomIn_ = chromeButton(this, controls_, "MyImage32", "BTN_ZOOMIN", {483, 424}, "Zoom +");
    zoomOut_ = chromeButton(this, controls_, "MyImage33", "BTN_ZOOMOUT", {527, 424}, "Zoom -");
    zoomIn_->hide();
    zoomOut_->hide();

    // The mask set below keeps x 4 to 177 and y 6 to 482 of the stack's 197 by 501 area.
    pageControl_ = new QStackedWidget(this);
    pageControl_->setGeometry(596, 74, 197, 501);
    // The stack shows only the inner part of its area; the rim belongs to the skin.
    pageControl_->setMask(QRegion(4, 6, 178 - 4, 483 - 6));
    controls_.add(QStringLiteral("PageControl1"), pageControl_);

    title_ = new QLabel(this);
    title_->setGeometry(608, 568, 89, 13);
    title_->setTextFormat(Qt::PlainText);
    QFont titleFont = font();
    // The 8 pixel font fits the page title into its 13 pixel high strip.
    titleFont.setPixelSize(8);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0x16, 0x3C, 0x5C));
    title_->setPalette(titlePalette);
    controls_.add(QStringLiteral("Label5"), title_);

    titleMark_ = new QLabel(this);
    titleMark_->setGeometry(600, 567, 4, 15);
    titleMark_->setPixmap(devicePixmap(skinPicture(QStringLiteral("TITLEMARK")), titleMark_));
    controls_.add(QStringLiteral("Image14"), titleMark_);

    webcamPanel_ = new QWidget(this);
    webcamPanel_->setGeometry(259, 473, 162, 69);
    webcamPanel_->hide();
    controls_.add(QStringLiteral("Panel4"), webcamPanel_);

    switchPanel_ = new QWidget(this);
    switchPanel_->setGeometry(524, 485, 58, 53);
    switchPanel_->hide();
    controls_.add(QStringLiteral("Panel12"), switchPanel_);

    menu_ = new MainMenu(controls_, this);
    // The menu pops up where the button was released, with the point mapped from the button's own
    // coordinates to the screen.
    connect(optionsButton_, &TMyImage::mouseUp, this, [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) {
        menu_->popup(optionsButton_->mapToGlobal(at));
    });
    // Re-emits the help button's click, so both routes reach openHelp through that one connection.
    connect(menu_, &MainMenu::helpContents, this, [this] { emit helpButton_->clicked(); });
    connect(menu_, &MainMenu::demoVideo, this, &TForm1::openDemoVideo);
    connect(menu_, &MainMenu::homePage, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(MainMenu::kHomePage))); });
    connect(menu_, &MainMenu::submitQuestion, this, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(MainMenu::kSupportAddress)));
    });
    connect(menu_, &MainMenu::about, this, &TForm1::showAbout);
    connect(menu_, &MainMenu::languageChosen, this, &TForm1::chooseLanguage);
    // "Smart fit" shows what config.ini holds; a write that fails shows the
    // error and leaves the switch as stored.
    if (QAction* fitFaces = controls_.action(QStringLiteral("FitFaces1"))) {
        fitFaces->setChecked(FaceFitController::enabled(settings_));
        connect(menu_, &MainMenu::fitFacesToggled, this, [this, fitFaces](bool on) {
            reportFailure(FaceFitController::setEnabled(settings_, on));
            fitFaces->setChecked(FaceFitController::enabled(settings_));
        });
    }
}

void TForm1::buildPages()
{
    // Navigation comes first because ShellContext holds a reference to it, and the undo
    // controller, the dialogs and the pages all take that context.
    navigation_ = std::make_unique<Navigation>(*pageControl_, *title_, texts_);
    // The About picture covers the canvas; a page change shows the canvas
    // the new page works on.
    connect(navigation_.get(), &Navigation::pageChanged, this, &TForm1::hideAbout);
    // Context members not given here are set one by one below as each object comes to exist. Code
    // that reads the context during construction sees only the members set so far.
    context_ = std::make_unique<ShellContext>(ShellContext{state_, settings_, texts_, *canvas_, controls_,
                                                           *navigation_, canvases_, *timer2_, this, nullptr});
    context_->captions = &captions_;
    context_->undo = new UndoController(*context_, this);
    connect(menu_, &MainMenu::undoChosen, context_->undo, &UndoController::undo);
    connect(menu_, &MainMenu::redoChosen, context_->undo, &UndoController::redo);
    if (QAction* undo = controls_.action(QStringLiteral("Undo1"))) {
        // Undo and Redo start disabled and then follow the undo stack's can-undo and can-redo
        // signals.
        undo->setEnabled(false);
        connect(&context_->undo->stack(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    }
    if (QAction* redo = controls_.action(QStringLiteral("Redo1"))) {
        redo->setEnabled(false);
        connect(&context_->undo->stack(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    }
    thumbnailCache_ = std::make_unique<ThumbnailCache>(ThumbnailCache::defaultRoot());
    context_->thumbnailCache = thumbnailCache_.get();
    saveDialog_ = new SaveDialog(this);
    context_->saveDialog = saveDialog_;
    saveDialog_->setSettings(&settings_);
    context_->faceFit = new FaceFitController(*context_, this);
    mainPage_ = new MainPage(*context_);
    templePage_ = new TemplePage(*context_);
    photoPage_ = new PhotoPage(*context_);
    navigation_->addPage(mainPage_);
    navigation_->addPage(templePage_);
    navigation_->addPage(photoPage_);
    auto* editPage = new EditPage(*context_);
    navigation_->addPage(editPage);
    textPage_ = new TextPage(*context_);
    navigation_->addPage(textPage_);
    auto* maskPage = new MaskPage(*context_);
    navigation_->addPage(maskPage);
    workflow_ = std::make_unique<Workflow>(*context_, *mainPage_, *templePage_, *photoPage_);
    context_->workflow = workflow_.get();
    webcam_ = std::make_unique<WebcamPanel>(*context_, *webcamPanel_, timer1_,
                                            [] { return MakeCameraSource(); });
    context_->webcam = webcam_.get();
    printing_ = std::make_unique<PrintController>(*context_);
    mailing_ = std::make_unique<MailController>(*context_, QString::fromLatin1(MainMenu::kHomePage));
    // Printing and e-mail render the same full-size picture as "Save as".
    // The mail attachment is a JPEG at the save dialog's quality, as its
    // name says; the print gets a lossless picture, whatever type the last
    // save chose.
    auto renderToFile = [this](int typeIndex) {
        // Each call makes a renderer bound to one save type. The error text is filled only when
        // the save fails and the caller passed a place for it.
        return [this, typeIndex](const QString& path, QString* error) {
            const SaveResult result = SaveComposition(state_, captions_, path, typeIndex, saveDialog_->quality());
            if (!result.ok() && error) {
                // Disk full and write failure get the language's own messages, and the write
                // failure names the path with native separators. Any other status falls back to
                // its generic text.
                if (result.status == imaging::Status::DiskFull)
                    *error = texts_.slot(TextSlot::DiskFullMessage);
                else if (result.status == imaging::Status::WriteFailed)
                    *error = texts_.slot(TextSlot::FileNotWrittenMessage).arg(QDir::toNativeSeparators(path));
                else
                    *error = imaging::statusText(result.status);
            }
            return result.ok();
        };
    };
    printing_->setRenderer(renderToFile(kPrintSaveType));
    mailing_->setRenderer(renderToFile(kMailSaveType));
    // Help, the demo video, the home page and the support address: a
    // hand-off that finds no browser or mail program is said.
    opener_ = new DesktopOpener(
        [this](bool mail) {
            // When the flag is true, the mail caption and mail message are used; otherwise the
            // warning caption and browser message are used.
            showWarning(this, texts_.slot(mail ? TextSlot::OutputCaption : TextSlot::WarningCaption),
                        texts_.slot(mail ? TextSlot::MailFailureMessage : TextSlot::BrowserFailureMessage));
        },
        this);
    // It is owned through its Qt parent, so nothing else keeps the pointer.
    new CanvasPointer(*context_, this);
    drops_ = new CanvasDrop(*context_, *templePage_, this);
    workflow_->setMaskEditing(maskPage, new ZoomControls(*context_, this));
    workflow_->attachEditPage(*editPage);
    editPage->setHoleSwitch([this](int n) { workflow_->editPageHoleSelected(n); });
    compositionFiles_ = new CompositionFileController(*context_, this);
    context_->compositionFiles = compositionFiles_;
    connect(menu_, &MainMenu::saveComposition, compositionFiles_, &CompositionFileController::saveComposition);
    connect(menu_, &MainMenu::openComposition, compositionFiles_, &CompositionFileController::openComposition);
    // A composition file dropped on the canvas opens through the same controller as the menu
    // entry.
    connect(drops_, &CanvasDrop::compositionDropped, this, [this](const QString& path) { openCompositionFile(path); });
}

bool TForm1::openCompositionFile(const QString& path)
{
    return compositionFiles_->openCompositionFile(path);
}

bool TForm1::reportFailure(const SettingsStatus& status)
{
    // Returns true only for a failure the caller should stop on. Success and settings held by
    // another program both return false.
    if (status.ok())
        return false;
    // Another running program holds the settings: this one goes on with
    // what it changed unsaved, and says so once rather than at every change.
    if (status.isHeldElsewhere()) {
        // Example: three changes made while another program holds the settings show the message
        // once, at the first change.
        if (!toldSettingsHeld_) {
            toldSettingsHeld_ = true;
            showError(this, status.message());
        }
        return false;
    }
    showError(this, status.message());
    return true;
}

bool TForm1::create()
{
    // The size is fixed because the skin and the window mask are drawn for 800 by 600.
    setFixedSize(kWindowWidth, kWindowHeight);

    background_ = skinPicture(QStringLiteral("MAIN"));
    // Each page gets its numbered panel picture: PANEL0 for the page at index 0, and so on.
    for (int i = 0; i < kPageCount; ++i)
        navigation_->page(PageIndex(i))->setBackground(skinPicture(QStringLiteral("PANEL%1").arg(i)));

    AllocateCanvasBuffers(state_);

    setMask(BuildWindowRegion(skinPicture(QString::fromLatin1(kOutlineMask)), 0xFFFFFFFFu));
    navigation_->open(PageIndex::Main);

    // Template folders, the photo folder item and the first-run flag.
    const SettingsResult<QStringList> folders = ReadTemplateFolders(settings_);
    // When the read fails, create() returns false after the error has been shown.
    if (reportFailure(folders.status))
        return false;
    templePage_->setFolders(folders.value);
    photoPage_->setPhotoFolderItem(settings_.ReadSetting(keys::kPhoto, keys::templateFolderKey(1)));
    const SettingsResult<int> isFirst = settings_.ReadSettingNumber(keys::kOptions, keys::kIsFirst);
    if (reportFailure(isFirst.status))
        return false;
    // Only a stored 1 marks the first run. Writing 0 at once means the next start is not a first
    // run.
    firstRun_ = isFirst.value == 1;
    if (firstRun_ && reportFailure(settings_.WriteSetting(keys::kOptions, keys::kIsFirst, QStringLiteral("0"))))
        return false;

    // The canvas starts with the part of the skin it covers.
    canvas_->picture() = imaging::Bitmap(background_.copy(47, 90, kCanvasWidth, kCanvasHeight)
                                             .convertToFormat(QImage::Format_ARGB32));
    // The shared state is pointed again at the canvas picture that was just assigned.
    state_.Screen = &canvas_->picture();

    // The photo page shares the template page's background; the template
    // page's title strip comes from the hub's.
    QImage templeBackground = navigation_->page(PageIndex::Temple)->background();
    // The photo page receives the template background before anything is painted on it. Because
    // QImage copies on write, the painting below leaves the photo page's copy unchanged.
    navigation_->page(PageIndex::Photo)->setBackground(templeBackground);
    {
        QPainter p(&templeBackground);
        // Source mode replaces the strip's pixels, alpha included, instead of blending them over
        // the template picture.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(56, 5), navigation_->page(PageIndex::Main)->background(), QRect(56, 5, 121, 47));
    }
    composeDeviceDrawing(templeBackground, navigation_->page(PageIndex::Photo)->background(),
                         navigation_->page(PageIndex::Main)->background(), QRect(56, 5, 121, 47));
    navigation_->page(PageIndex::Temple)->setBackground(templeBackground);

    const SettingsResult<int> language = settings_.ReadSettingNumber(keys::kOptions, keys::kLanguage);
    if (reportFailure(language.status))
        return false;
    // Applies the stored language number; a number outside 1 to 5 leaves the design texts in
    // place.
    applyLanguage(language.value);
    // The title is set again because the texts it comes from have just changed.
    navigation_->refreshTitle();

    // This blocks until the splash closes, so the demo label starts typing only after that.
    if (splash_)
        splash_->exec();

    label8_->clear();
    if (firstRun_) {
        label8_->show();
        typed_ = 0;
        timer4_.start();
    }
    return true;
}

void TForm1::typeDemoLabel()
{
    // The text is read again on each tick, so a language change during the typing goes on in the
    // new language.
    const QString text = texts_.slot(TextSlot::DemoVideoText);
    if (typed_ < text.size()) {
        // Each tick shows one character more than the last one did; the first tick shows nothing.
        label8_->setText(text.left(typed_));
        ++typed_;
    } else {
        timer4_.stop();
    }
}

void TForm1::applyLanguage(int n)
{
    ApplyLanguage(n, settings_.ProgramFolder(), texts_, controls_);
    // Before the first run's typing starts the label stays empty.
    if (!timer4_.isActive() && !firstRun_)
        label8_->clear();
}

void TForm1::chooseLanguage(int n)
{
    // The restart note comes before the setting is written. If the write fails for any reason
    // other than the settings being held by another program, the method returns before the texts
    // change.
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kRestartNoteCaption),
                    QString::fromLatin1(kRestartNoteText), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (reportFailure(settings_.WriteSetting(keys::kOptions, keys::kLanguage, QString::number(n))))
        return;
    applyLanguage(n);
}

void TForm1::openHelp()
{
    // Help and the demo video are local files under the program folder, opened with the desktop's
    // handler.
    QDesktopServices::openUrl(QUrl::fromLocalFile(settings_.programPath(u"/help/index.html")));
}

void TForm1::openDemoVideo()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(settings_.programPath(u"/video.htm")));
}

void TForm1::showAbout()
{
    // Moves the splash's panel into the scroll box so that it covers the canvas; without a splash,
    // nothing happens.
    if (splash_)
        splash_->lendPanel(scrollBox_);
}

void TForm1::hideAbout()
{
    // Only a panel lent to the canvas is taken back: during start-up the
    // splash shows it itself.
    if (splash_ && splash_->panel()->parentWidget() == scrollBox_)
        splash_->takePanelBack();
}

KeyContext TForm1::keyContext() const
{
    KeyContext c;
    // Takes a snapshot of everything RouteKey needs. The two delete flags come from whether those
    // buttons are shown.
    c.page = navigation_->current();
    c.templateDelVisible = controls_.isShown(QStringLiteral("MyImage8"));
    c.photoDelVisible = controls_.isShown(QStringLiteral("MyImage13"));
    c.brushSize = state_.BrushSize;
    c.maskEditFromEditPage = state_.MaskEditFromEditPage;
    c.textFieldFocused = IsEditableTextField(QApplication::focusWidget());
    return c;
}

void TForm1::handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    // Selector names are listed by digit: entry 0 is for key 1, so a.value - 1 picks the name.
    static const char* const kPhotoSelectors[] = {"MyImage83", "MyImage82", "MyImage81"};
    static const char* const kEditSelectors[] = {"MyImage80", "MyImage79", "MyImage78"};
    static const char* const kTextSelectors[] = {"MyImage75", "MyImage76", "MyImage77"};
    static const char* const kMaskSelectors[] = {"MyImage72", "MyImage73", "MyImage74"};
    const KeyContext context = keyContext();
    // The actions run in the order RouteKey produced them, and all of them see the context taken
    // before the first one ran.
    for (const KeyAction& a : RouteKey(key, modifiers, context, scanCode)) {
        // Placement keys and the Edit page's hole keys take their steps at
        // once and are drawn within a frame; anything else sees the canvas
        // as those steps left it.
        const bool deferred = a.kind == KeyAction::Kind::EditStep ||
                              (a.kind == KeyAction::Kind::ClickHoleSelector && context.page == PageIndex::Edit);
        // Flushing first makes any pending deferred drawing land before a non-placement action
        // works on the canvas.
        if (!deferred)
            drawing_->flush();
        switch (a.kind) {
        case KeyAction::Kind::ShowCode: {
            QMessageBox box(QMessageBox::NoIcon, windowTitle(), QStringLiteral("886002"), QMessageBox::Ok, this);
            box.exec();
            break;
        }
        case KeyAction::Kind::OpenHelp:
            emit helpButton_->clicked();
            break;
        case KeyAction::Kind::ClickHoleSelector: {
            // On the Edit page the click runs inside the deferred drawing, so its redraw joins the
            // others drawn in that frame.
            const auto* names = context.page == PageIndex::Photo ? kPhotoSelectors : kEditSelectors;
            if (deferred)
                drawing_->run([&] { controls_.click(QString::fromLatin1(names[a.value - 1])); });
            else
                controls_.click(QString::fromLatin1(names[a.value - 1]));
            break;
        }
        case KeyAction::Kind::ClickCaptionSelector:
            controls_.click(QString::fromLatin1(kTextSelectors[a.value - 1]));
            break;
        case KeyAction::Kind::ClickMaskSelector:
            controls_.click(QString::fromLatin1(kMaskSelectors[a.value - 1]));
            break;
        case KeyAction::Kind::ClickTemplateDel:
            controls_.click(QStringLiteral("MyImage8"));
            break;
        case KeyAction::Kind::ClickPhotoDel:
            controls_.click(QStringLiteral("MyImage13"));
            break;
        case KeyAction::Kind::Beep:
            QApplication::beep();
            break;
        case KeyAction::Kind::ClickTool: {
            static const QHash<int, QString> tools{{'L', QStringLiteral("MyImage34")}, {'D', QStringLiteral("MyImage35")},
                                                   {'B', QStringLiteral("MyImage36")}, {'E', QStringLiteral("MyImage38")},
                                                   {'R', QStringLiteral("MyImage37")}};
            // The hash maps each of the five letters RouteKey produces to its tool button's name.
            controls_.click(tools.value(a.value));
            break;
        }
        case KeyAction::Kind::ClickPointSize: {
            // Point sizes 5, 10, 15, 20 are buttons 45 to 48.
            controls_.click(QStringLiteral("MyImage%1").arg(44 + a.value / 5));
            break;
        }
        case KeyAction::Kind::EditStep: {
            // A key pressed while a button is held belongs to that button's step.
            const bool ownStep = a.value != RepeatNone && !context_->undo->placementOpen();
            if (ownStep)
                context_->undo->beginPlacement();
            // Keys may come faster than the canvas draws: the step is taken
            // now, the drawing within a frame from the newest state.
            drawing_->run([&] { RunKeyboardStep(state_, RepeatCode(a.value), timer2_.get()); });
            if (ownStep)
                context_->undo->endPlacement(UndoController::PlacementKind::KeyPress);
            break;
        }
        case KeyAction::Kind::Undo:
            context_->undo->undo();
            break;
        case KeyAction::Kind::Redo:
            context_->undo->redo();
            break;
        }
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A click acts on the canvas as the last key left it, not a frame behind.
    const QEvent::Type type = event->type();
    // Only pending drawing is flushed, so ordinary clicks cost nothing extra.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick) &&
        drawing_ && drawing_->pending())
        drawing_->flush();
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        // Every key press of this window passes its native window exactly
        // once before any widget sees it: act there, then let it go on.
        if (windowHandle() && watched == windowHandle()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The platform name decides whether the native scan code is passed on or replaced by
            // 0.
            handleKey(key->key(), key->modifiers(),
                      DigitRowScanCode(key->nativeScanCode(), QGuiApplication::platformName()));
        }
    }
    // The base filter's result is returned, so the event is passed on to its target rather than
    // stopped here.
    return QWidget::eventFilter(watched, event);
}

void TForm1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Nothing is drawn until create() loads the skin. The background goes through
    // deviceBackground_ for the screen's pixel ratio.
    if (!background_.isNull())
        p.drawImage(0, 0, deviceBackground_.forPainting(background_, devicePixelRatioF()));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A composition changed since it was last saved is not lost unasked.
    if (!compositionFiles_->askToKeepChanges()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    // The camera timer and the webcam stop before the window is allowed to close.
    timer1_.stop();
    webcam_->stop();
    webcamPanel_->hide();
    event->accept();
}

}  // namespace pj
