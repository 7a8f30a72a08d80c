#include "shell/pages/TemplePage.h"

#include "caption/CaptionItem.h"
#include "composition/Geometry.h"
#include "library/TemplateLibrary.h"
#include "library/TemplatePreview.h"
#include "library/ThumbnailCache.h"
#include "shell/controls/TMyImage.h"
#include "shell/common/BigPictureMessage.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/undo/UndoController.h"
#include "shell/flow/Workflow.h"
#include "settings/DialogFolders.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>

#include <algorithm>

namespace pj {

namespace {

const ThumbnailBrowserLayout kLayout{
    {"Image1", "Image2", "Image3", "Image4"},
    "Shape1",
    "MyImage9", {133, 93},
    "MyImage12", {134, 401},
    "MyImage15", 137,
    "Image37", {136, 126},
};

constexpr int kSmallButtonHeight = 21;

// The wait cursor for as long as a browser step runs. Where the step lets
// pending work run as the cursor comes and goes (paints, timers), the user's
// clicks and keys stay queued: run in the middle of the step, a click on OK
// would act on the template before this one.
class WaitCursor {
public:
    enum class Pending { Run, Wait };

    explicit WaitCursor(Pending pending) : runPending_(pending == Pending::Run)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        runPending();
    }
    ~WaitCursor()
    {
        QApplication::restoreOverrideCursor();
        runPending();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    void runPending() const
    {
        if (runPending_)
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    bool runPending_;
};

}  // namespace

void ActivateWindowAfterDialog(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (window && window->isVisible())
        window->activateWindow();
}

QString ChooseListablePicture(ShellContext& context, QWidget* page,
                              const std::function<QString(QWidget* parent)>& chooseFile, QSize box)
{
    const QString path = chooseFile(context.window);
    ActivateWindowAfterDialog(page);
    if (path.isEmpty())
        return QString();
    RememberPictureFolder(context.settings, path);
    if (DecodePictureOrSay(context, path, box).isNull()) {
        ActivateWindowAfterDialog(page);
        return QString();
    }
    return path;
}

void RememberPictureFolder(Settings& settings, const QString& chosen)
{
    // Not worth a message when config.ini cannot keep it: the next Open
    // would only start elsewhere.
    RememberDialogFolder(settings, keys::kOpenPictureFolder, chosen);
}

QString choosePictureFile(QWidget* parent, const QString& folder)
{
    static const QString filters = QStringLiteral(
        "All pictures (*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff *.heic *.heif *.avif *.jxl);;"
        "JPEG pictures (*.jpg *.jpeg);;Bitmaps (*.bmp);;PNG pictures (*.png);;GIF pictures (*.gif);;"
        "TIFF pictures (*.tif *.tiff);;HEIF pictures (*.heic *.heif);;AVIF pictures (*.avif);;"
        "JPEG XL pictures (*.jxl)");
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), folder, filters, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

std::function<QString(QWidget* parent)> PictureChooserInLastFolder(Settings& settings)
{
    return [&settings](QWidget* parent) {
        return choosePictureFile(parent, LastDialogFolder(settings, keys::kOpenPictureFolder));
    };
}

TemplePage::TemplePage(ShellContext& context, QWidget* parent)
    : PageBase(context, PageIndex::Temple, parent)
{
    chooseFile_ = PictureChooserInLastFolder(context_.settings);
    makeOkCancel(QStringLiteral("MyImage5"), QStringLiteral("MyImage6"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->templateOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->templateCancel(); });

    comboBox1_ = new QComboBox(this);
    comboBox1_->setGeometry(11, 64, 113, 21);
    comboBox1_->setToolTip(QStringLiteral("Template directory"));
    context.controls.add(QStringLiteral("ComboBox1"), comboBox1_);
    // Only a change of folder by the user lists again; picking the shown one changes nothing.
    connect(comboBox1_, &QComboBox::activated, this, [this](int index) {
        if (index != listedFolder_)
            RefreshTemplateBrowser();
    });

    browser_ = new ThumbnailBrowser(context, this, kLayout,
                                    [this](Bitmap& image, const QString& path, int slot) { drawSlot(image, path, slot); });
    connect(browser_, &ThumbnailBrowser::slotClicked, this, &TemplePage::clickSlot);
    if (const ThumbnailCache* cache = context.thumbnailCache) {
        browser_->makeThumbnailsInBackground(
            [this](const QString& path) {
                const SettingsResult<QString> base = ResolveMaskBasePath(context_.settings, path);
                return base.ok() ? base.value : QString();
            },
            // The worker keeps its own copy of the cache's place: it may still
            // finish a picture while the window that owns the cache goes away.
            [cache = *cache, colours = context.state.HoleOverlayColor](const ThumbnailRequest& r) {
                Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
                DrawThumbnailFrom(slot, ThumbnailSource(r.path, &cache), 1, r.maskBase, colours);
                return slot.image();
            });
    }
    connect(browser_, &ThumbnailBrowser::slotDoubleClicked, this, [this](int slot) {
        if (!browser_->slotPath(slot).isEmpty())
            context_.controls.click(QStringLiteral("MyImage7"));
    });

    edit_ = makeSmallButton(context, this, QStringLiteral("MyImage7"), QStringLiteral("Edit"), QPoint(11, 0),
                            QPoint(6, 3), QStringLiteral("Edit this template"));
    del_ = makeSmallButton(context, this, QStringLiteral("MyImage8"), QStringLiteral("Del"), QPoint(11, 0),
                           QPoint(8, 3), QStringLiteral("Delete this template"));
    open_ = makeSmallButton(context, this, QStringLiteral("MyImage10"), QStringLiteral("Open"), QPoint(130, 64),
                            QPoint(3, 3), QStringLiteral("Open other Template"));
    edit_->hide();
    del_->hide();
    browser_->hideWithSlots(edit_);
    browser_->hideWithSlots(del_);
    // Edit opens the Mask page; the mask editing controls wire its click.
    connect(del_, &TMyImage::clicked, this, &TemplePage::deleteTemplate);
    connect(open_, &TMyImage::clicked, this, &TemplePage::openTemplate);
}

void TemplePage::setFolders(const QStringList& folders)
{
    const QSignalBlocker block(comboBox1_);
    comboBox1_->clear();
    comboBox1_->addItems(folders);
    // As many rows drop down as there are folders (Template/Count), not Qt's 10.
    comboBox1_->setMaxVisibleItems(int(folders.size()));
    comboBox1_->setCurrentIndex(folders.isEmpty() ? -1 : 0);
}

void TemplePage::reportError(const QString& text)
{
    showError(context_.window, text);
    ActivateWindowAfterDialog(this);
}

void TemplePage::drawSlot(Bitmap& slotImage, const QString& path, int slot)
{
    const SettingsResult<QString> base = ResolveMaskBasePath(context_.settings, path);
    DrawThumbnail(slotImage, path, slot, base.ok() ? base.value : QString(), context_.state.HoleOverlayColor);
}

void TemplePage::RefreshTemplateBrowser()
{
    SettingsResult<QStringList> list;
    {
        const WaitCursor wait(WaitCursor::Pending::Run);
        listedFolder_ = std::max(0, comboBox1_->currentIndex());
        list = BuildTemplateList(context_.settings, listedFolder_);
        if (list.ok())
            browser_->setList(list.value);
    }
    if (!list.ok())
        reportError(list.status.message());
}

void TemplePage::ShowTemplatePage()
{
    browser_->showPage();
}

void TemplePage::clickSlot(int slot)
{
    const QString path = browser_->slotPath(slot);
    if (path.isEmpty())
        return;
    const SettingsResult<QString> base = ResolveMaskBasePath(context_.settings, path);
    if (!base.ok()) {
        reportError(base.status.message());
        return;
    }
    // A listed file that no longer opens as a picture (gone, damaged,
    // replaced) is refused before anything changes: the composition keeps
    // its template and the canvas what it shows.
    Bitmap picture = DecodePictureOrSay(context_, path);
    if (picture.isNull()) {
        ActivateWindowAfterDialog(this);
        return;
    }

    const int slotTop = kSlotTops[size_t(slot - 1)];
    browser_->markSlot(slot);
    edit_->show();
    del_->setVisible(OffersTemplateDel(context_.settings, comboBox1_->currentIndex(), path));
    edit_->move(edit_->x(), slotTop + 66 / 2 - edit_->height() - 4);
    del_->move(del_->x(), slotTop + 66 / 2 + 4);

    CompositionState& s = context_.state;
    ResetTemplateColorMatrix(s);
    s.ViewX = 0;
    s.ViewY = 0;
    {
        const WaitCursor wait(WaitCursor::Pending::Wait);
        FrameHoles frame;
        LoadTemplate(s, context_.canvas.picture(), path, base.value, &frame);
        frameAreas_ = frame.holes > 0 ? frame.areas : 0;
    }
    // Nothing is lost here: the step's Cancel brings the template back, and
    // its OK is one undo step.
    if (context_.workflow)
        context_.workflow->templateLoaded();
    else if (context_.captions)
        context_.captions->ResetPositions(s.CanvasWidth(), s.CanvasHeight());
    context_.canvas.refresh();
}

void TemplePage::openTemplate()
{
    const QString path = ChooseListablePicture(context_, this, chooseFile_);
    if (path.isEmpty())
        return;
    addTemplateFiles({path});
}

void TemplePage::addTemplateFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    for (const QString& path : paths) {
        if (const SettingsStatus added = AddListedTemplate(context_.settings, path); !added.ok()) {
            reportError(added.message());
            return;
        }
    }
    const QString& path = paths.back();
    ResetTemplateColorMatrix(context_.state);
    context_.state.ViewX = 0;
    context_.state.ViewY = 0;
    comboBox1_->setCurrentIndex(0);
    RefreshTemplateBrowser();
    // Slot 1 shows the new picture unless the list skipped it (gone by now,
    // or not a file at all); whatever shows there instead is not the choice.
    if (browser_->slotPath(1) == path)
        clickSlot(1);
}

void TemplePage::deleteTemplate()
{
    const QString path = browser_->markedPath();
    const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(context_.settings, path);
    if (!removed.ok()) {
        reportError(removed.status.message());
        return;
    }
    browser_->hideFrame();
    edit_->hide();
    del_->hide();
    RefreshTemplateBrowser();
    context_.canvas.refresh();
}

}  // namespace pj
