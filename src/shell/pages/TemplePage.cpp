#include "shell/pages/TemplePage.h"

#include "composition/Geometry.h"
#include "library/TemplateLibrary.h"
#include "library/TemplatePreview.h"
#include "shell/controls/TMyImage.h"
#include "shell/pages/CanvasView.h"
#include "shell/pages/ControlRegistry.h"
#include "shell/pages/Messages.h"
#include "shell/pages/ShellContext.h"
#include "shell/pages/ThumbnailBrowser.h"
#include "shell/pages/Workflow.h"
#include "shell/settings/Settings.h"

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

// The wait cursor for as long as a browser step runs.
class WaitCursor {
public:
    WaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents();
    }
    ~WaitCursor()
    {
        QApplication::restoreOverrideCursor();
        QApplication::processEvents();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QString choosePictureFile(QWidget* parent)
{
    static const QString filters = QStringLiteral(
        "All pictures (*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff);;"
        "JPEG pictures (*.jpg *.jpeg);;Bitmaps (*.bmp);;PNG pictures (*.png);;GIF pictures (*.gif);;"
        "TIFF pictures (*.tif *.tiff)");
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(), filters, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

TemplePage::TemplePage(ShellContext& context, QWidget* parent)
    : PageBase(context, PageIndex::Temple, parent), chooseFile_(choosePictureFile)
{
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
    // Edit opens the Mask page, which comes with mask editing; until then its click has no handler.
    connect(del_, &TMyImage::clicked, this, &TemplePage::deleteTemplate);
    connect(open_, &TMyImage::clicked, this, &TemplePage::openTemplate);
}

void TemplePage::setFolders(const QStringList& folders)
{
    const QSignalBlocker block(comboBox1_);
    comboBox1_->clear();
    comboBox1_->addItems(folders);
    comboBox1_->setCurrentIndex(folders.isEmpty() ? -1 : 0);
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
        const WaitCursor wait;
        listedFolder_ = std::max(0, comboBox1_->currentIndex());
        list = BuildTemplateList(context_.settings, listedFolder_);
        if (list.ok())
            browser_->setList(list.value);
    }
    if (!list.ok())
        showError(context_.window, list.status.message());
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
        showError(context_.window, base.status.message());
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
        const WaitCursor wait;
        LoadTemplate(s, context_.canvas.picture(), path, base.value);
    }
    context_.canvas.refresh();
}

void TemplePage::openTemplate()
{
    const QString path = chooseFile_(context_.window);
    if (path.isEmpty())
        return;
    if (const SettingsStatus added = AddListedTemplate(context_.settings, path); !added.ok()) {
        showError(context_.window, added.message());
        return;
    }
    ResetTemplateColorMatrix(context_.state);
    context_.state.ViewX = 0;
    context_.state.ViewY = 0;
    comboBox1_->setCurrentIndex(0);
    RefreshTemplateBrowser();
    clickSlot(1);
}

void TemplePage::deleteTemplate()
{
    const QString path = browser_->markedPath();
    const SettingsResult<RemovedTemplate> removed = RemoveListedTemplate(context_.settings, path);
    if (!removed.ok()) {
        showError(context_.window, removed.status.message());
        return;
    }
    browser_->hideFrame();
    edit_->hide();
    del_->hide();
    RefreshTemplateBrowser();
    context_.canvas.refresh();
}

}  // namespace pj
