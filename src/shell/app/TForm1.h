#pragma once
// The main window: the skinned, shaped 800 x 600 chrome around the canvas and
// the page stack, the program-wide timers and the keyboard table. Pages and
// their work live in their own classes; this window only holds them together.

#include "caption/CaptionItem.h"
#include "composition/CompositionState.h"
#include "composition/DeferredDrawing.h"
#include "composition/RepeatTimer.h"
#include "shell/app/KeyRouting.h"
#include "shell/language/LanguageTexts.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/ShellContext.h"
#include "library/ThumbnailCache.h"
#include "settings/Settings.h"
#include "resources/SkinResources.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;

namespace pj {

class CanvasDrop;
class CanvasView;
class CompositionFileController;
class DesktopOpener;
class DragStrip;
class MailController;
class MainMenu;
class MainPage;
class Navigation;
class PhotoPage;
class PrintController;
class SaveDialog;
class TextPage;
class TMyImage;
class TSplashForm;
class TemplePage;
class WebcamPanel;
class Workflow;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // settings: where config.ini and the program folders are.
    TForm1(Settings settings, TSplashForm* splash, QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation handler: reads the settings, applies the language, shows
    // the splash modally. False when a step failed (its message was shown).
    bool create();

    // Carries out what the keyboard table says for one key press.
    // `scanCode` as DigitRowScanCode gives it (0: match digits by character).
    void handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0);
    // Placement keys are drawn within a frame; this draws what they left
    // pending now (what the canvas shows once that frame has come).
    void drawPendingNow() { drawing_->flush(); }
    KeyContext keyContext() const;

    CompositionState& state() { return state_; }
    ControlRegistry& controls() { return controls_; }
    Navigation& navigation() { return *navigation_; }
    LanguageTexts& texts() { return texts_; }
    const Settings& settings() const { return settings_; }
    CanvasView& canvas() { return *canvas_; }
    QTimer& demoLabelTimer() { return timer4_; }
    QLabel& demoLabel() { return *label8_; }
    MainPage& mainPage() { return *mainPage_; }
    bool firstRun() const { return firstRun_; }
    WebcamPanel& webcam() { return *webcam_; }
    PrintController& printing() { return *printing_; }
    MailController& mailing() { return *mailing_; }
    DesktopOpener& opener() { return *opener_; }
    WorkflowCanvases& canvases() { return canvases_; }
    // Files dropped on the canvas and the template page; its
    // compositionDropped signal is where composition files get opened.
    CanvasDrop& drops() { return *drops_; }
    ShellContext& context() { return *context_; }
    CaptionSet& captions() { return captions_; }

    // The demo label's typing tick (every 300 ms on the first run).
    void typeDemoLabel();
    void applyLanguage(int n);
    void chooseLanguage(int n);

    // Opens a composition file (.pjc) in place of the current composition:
    // the command line's file and files dropped on the window come here.
    bool openCompositionFile(const QString& path);
    CompositionFileController& compositionFiles() { return *compositionFiles_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildChrome();
    void buildPages();
    void openHelp();
    void openDemoVideo();
    void showAbout();
    void hideAbout();
    bool reportFailure(const SettingsStatus& status);

    Settings settings_;
    TSplashForm* splash_;
    LanguageTexts texts_;
    CompositionState state_;
    WorkflowCanvases canvases_;
    CaptionSet captions_;
    ControlRegistry controls_;

    QImage background_;
    DevicePicture deviceBackground_;
    DragStrip* movebar_ = nullptr;
    QLabel* logo_ = nullptr;
    TMyImage* helpButton_ = nullptr;
    TMyImage* minimizeButton_ = nullptr;
    TMyImage* closeButton_ = nullptr;
    TMyImage* optionsButton_ = nullptr;
    QWidget* scrollBox_ = nullptr;
    CanvasView* canvas_ = nullptr;
    QLabel* label8_ = nullptr;
    TMyImage* zoomIn_ = nullptr;
    TMyImage* zoomOut_ = nullptr;
    QStackedWidget* pageControl_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* titleMark_ = nullptr;
    QWidget* webcamPanel_ = nullptr;
    QWidget* switchPanel_ = nullptr;
    MainMenu* menu_ = nullptr;

    QTimer timer1_;                                    // webcam preview
    std::unique_ptr<PlacementRepeatTimer> timer2_;     // press-and-hold repeat
    std::unique_ptr<DeferredDrawing> drawing_;         // placement keys drawn once per frame
    QTimer timer4_;                                    // demo label typing

    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<ShellContext> context_;
    std::unique_ptr<ThumbnailCache> thumbnailCache_;  // the desktop's shared one
    std::unique_ptr<Workflow> workflow_;
    MainPage* mainPage_ = nullptr;
    TemplePage* templePage_ = nullptr;
    PhotoPage* photoPage_ = nullptr;
    std::unique_ptr<WebcamPanel> webcam_;
    std::unique_ptr<PrintController> printing_;
    std::unique_ptr<MailController> mailing_;
    DesktopOpener* opener_ = nullptr;
    TextPage* textPage_ = nullptr;
    SaveDialog* saveDialog_ = nullptr;
    CanvasDrop* drops_ = nullptr;
    CompositionFileController* compositionFiles_ = nullptr;

    bool firstRun_ = false;
    bool toldSettingsHeld_ = false;  // the settings are read-only for this run, and the user knows
    int typed_ = 0;
};

}  // namespace pj
