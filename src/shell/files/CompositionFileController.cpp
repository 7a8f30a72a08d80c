/*
 * Saves and opens composition files (.pjc), but only from the main page. Menu commands ask for a
 * path through the chooseFile_ member, remember its folder, and write or read through the document
 * layer. Unsaved work is found by comparing a compact JSON fingerprint of the composition with the
 * one taken at the last save or open. Before an open replaces the work, askToKeepChanges offers to
 * save it. Opening reads the whole file first, then adopts it, clears undo, rebuilds the step
 * canvases and captions, and sets which main-page steps are unlocked.
 */
#include "shell/files/CompositionFileController.h"

#include "caption/CaptionRender.h"
#include "composition/Geometry.h"
#include "document/CompositionFile.h"
#include "settings/DialogFolders.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/canvas/CanvasView.h"
#include "shell/common/ControlRegistry.h"
#include "shell/pages/MainPage.h"
#include "shell/common/Messages.h"
#include "shell/flow/Navigation.h"
#include "shell/common/ShellContext.h"
#include "shell/pages/TemplePage.h"
#include "shell/undo/UndoController.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace pj {

namespace {

// Keys into the language texts: the save and open menu entries give the dialog titles, and the
// third key gives the Cancel button.
constexpr int kSaveMenuKey = 73;
constexpr int kOpenMenuKey = 74;
constexpr int kCancelKey = 18;

// The dialog's title is the menu entry without its trailing dots.
QString dialogTitle(const QString& menuText)
{
    // For example, "Save composition..." becomes "Save composition". Trimming after the chop also
    // drops a space left before the dots.
    QString title = menuText;
    while (title.endsWith(QLatin1Char('.')))
        title.chop(1);
    return title.trimmed();
}

// Shows the wait cursor for its lifetime. Callers scope it so that the cursor is back before any
// warning dialog appears.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

CompositionFileController::CompositionFileController(ShellContext& context, QObject* parent)
    : QObject(parent), context_(context)
{
    // Falls back to the home folder when no folder was remembered.
    lastFolder_ = LastDialogFolder(context_.settings, keys::kCompositionFolder);
    if (lastFolder_.isEmpty())
        lastFolder_ = QDir::homePath();
    // The default chooser uses native dialogs filtered to *.pjc. An empty string from it means no
    // file was chosen.
    chooseFile_ = [this](QWidget* parentWidget, bool forSaving) {
        const QString filter = context_.texts.slot(TextSlot::CompositionFileType) + QStringLiteral(" (*.pjc)");
        if (forSaving)
            return QFileDialog::getSaveFileName(parentWidget, dialogTitle(context_.texts.text(kSaveMenuKey)),
                                                lastFolder_, filter);
        return QFileDialog::getOpenFileName(parentWidget, dialogTitle(context_.texts.text(kOpenMenuKey)),
                                            lastFolder_, filter);
    };
}

bool CompositionFileController::onHub()
{
    // On any other page the command is dropped after a warning.
    if (context_.navigation.current() == PageIndex::Main)
        return true;
    warn(TextSlot::CompositionFinishStep, QString());
    return false;
}

void CompositionFileController::warn(TextSlot heading, const QString& detail)
{
    QString text = context_.texts.slot(heading);
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    showWarning(context_.window, context_.texts.slot(TextSlot::WarningCaption), text);
    ActivateWindowAfterDialog(context_.window);
}

QString CompositionFileController::askForFile(bool forSaving)
{
    // Without a chooser the path is empty, which is handled like a cancelled dialog.
    QString path = chooseFile_ ? chooseFile_(context_.window, forSaving) : QString();
    ActivateWindowAfterDialog(context_.window);
    if (path.isEmpty())
        return path;
    // A save name without an extension gets .pjc, so "album" becomes "album.pjc". "album.v2" keeps
    // its own suffix.
    if (forSaving && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pjc");
    lastFolder_ = QFileInfo(path).absolutePath();
    // Not worth a message when config.ini cannot keep it.
    RememberDialogFolder(context_.settings, keys::kCompositionFolder, path);
    return path;
}

void CompositionFileController::saveComposition()
{
    if (!onHub())
        return;
    // A composition without a template cannot be written, so the file dialog is not even shown.
    if (context_.state.TemplatePicture.isNull() || context_.state.TemplatePath.isEmpty()) {
        warn(TextSlot::CompositionNoTemplate, QString());
        return;
    }
    const QString path = askForFile(true);
    if (!path.isEmpty())
        saveCompositionFile(path);
}

void CompositionFileController::openComposition()
{
    if (!onHub())
        return;
    const QString path = askForFile(false);
    if (!path.isEmpty())
        openCompositionFile(path);
}

bool CompositionFileController::saveCompositionFile(const QString& path)
{
    if (!context_.captions)
        return false;
    CompositionWriteResult written;
    {
        const BusyCursor busy;
        written = WriteCompositionFile(context_.state, *context_.captions, path);
    }
    if (written.ok)
        markSaved();
    // A full disk gets its own heading. Any other failure shows the writer's message under the
    // generic save heading.
    if (!written.ok && written.diskFull)
        warn(TextSlot::DiskFullMessage, written.message);
    else if (!written.ok)
        warn(TextSlot::CompositionSaveFailed, written.message);
    return written.ok;
}

QByteArray CompositionFileController::fingerprint() const
{
    if (!context_.captions || context_.state.TemplatePicture.isNull())
        return QByteArray();
    // Paths are compared as written beside one fixed place.
    const QByteArray json = CompositionToJson(context_.state, *context_.captions, QDir::rootPath() + QStringLiteral("x.pjc"));
    QJsonObject root = QJsonDocument::fromJson(json).object();
    // These keys are dropped, so changing only them never counts as an unsaved change.
    for (const char* onlyLooking : {"view", "currentHole", "holeOrder"})
        root.remove(QLatin1String(onlyLooking));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool CompositionFileController::hasUnsavedChanges() const
{
    const CompositionState& s = context_.state;
    if (s.TemplatePicture.isNull())
        return false;
    // A template alone, never given a photo or a caption, is nothing to lose.
    bool made = false;
    // Holes and captions are counted from 1. made stays false only if no hole has a photo and
    // every caption text is empty.
    for (int hole = 1; hole <= kHoleCount; ++hole)
        made = made || HasPhoto(s, hole);
    if (context_.captions) {
        for (int n = 1; n <= kCaptionCount; ++n)
            made = made || !context_.captions->CaptionItems[size_t(n)].Text.isEmpty();
    }
    // Compares against the fingerprint markSaved took at the last save or open.
    return made && fingerprint() != saved_;
}

void CompositionFileController::markSaved()
{
    saved_ = fingerprint();
}

CompositionFileController::Answer CompositionFileController::ask(QWidget* parent) const
{
    // When question_ is set, it answers instead of the message box.
    if (question_)
        return question_(parent);
    QMessageBox box(QMessageBox::Question, context_.texts.slot(TextSlot::WarningCaption),
                    context_.texts.slot(TextSlot::UnsavedChangesMessage), QMessageBox::NoButton, parent);
    // Plain text, so language texts are never read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(context_.texts.slot(TextSlot::SaveChangesButton), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(context_.texts.slot(TextSlot::DiscardChangesButton), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(context_.texts.text(kCancelKey), QMessageBox::RejectRole);
    // The keys of the usual save question: Ctrl+S saves, Ctrl+D does not,
    // Escape stays.
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return Answer::Save;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    // Closing the box any other way counts as Cancel.
    return Answer::Cancel;
}

bool CompositionFileController::askToKeepChanges()
{
    if (!hasUnsavedChanges())
        return true;
    const Answer answer = ask(context_.window);
    ActivateWindowAfterDialog(context_.window);
    switch (answer) {
    case Answer::Discard:
        return true;
    case Answer::Cancel:
        return false;
    // Save falls through to the file dialog below.
    case Answer::Save:
        break;
    }
    // Saved from wherever the user is: the composition as it stands.
    const QString path = askForFile(true);
    // A cancelled file dialog or a failed save keeps the current composition, as Cancel would.
    return !path.isEmpty() && saveCompositionFile(path);
}

bool CompositionFileController::openCompositionFile(const QString& path)
{
    // The unsaved-changes question comes only after the page check, so it is never asked off the
    // main page.
    if (!context_.captions || !onHub())
        return false;
    if (!askToKeepChanges())
        return false;
    CompositionReadResult read;
    {
        const BusyCursor busy;
        const Bitmap& canvas = context_.canvas.picture();
        read = ReadCompositionFile(path, canvas.size());
    }
    // On a failed read the current composition is left untouched.
    if (!read.ok) {
        warn(TextSlot::CompositionOpenFailed, read.message);
        return false;
    }

    // Everything was read; only now does the current composition go.
    CompositionState& s = context_.state;
    WorkflowCanvases& canvases = context_.canvases;
    // Taken before AdoptComposition moves read.composition away.
    const Bitmap templateView = read.composition.templateView;
    AdoptComposition(s, *context_.captions, std::move(read.composition));
    // Nothing done on the previous composition can be undone on this one.
    if (context_.undo)
        context_.undo->clear();
    // The step canvases restart from the opened file. There is no pre-template canvas, the
    // template view is the photo step's base, and the photo step result is a deep copy of the
    // canvas.
    canvases.CanvasBeforeTemplateStep = Bitmap();
    canvases.CanvasBeforePhotoStep = templateView;
    canvases.PhotoStepResult = Bitmap(context_.canvas.picture().image().copy());
    RenderCaptions(s, *context_.captions, canvases.PhotoStepResult, canvases.CaptionLayer);
    // The hub lays the captions over the composite itself.
    {
        QPainter p(&context_.canvas.picture().image());
        // Source mode replaces the canvas pixels outright, alpha included, with the captioned
        // result.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, canvases.PhotoStepResult.image());
    }
    if (QWidget* label = context_.controls.widget(QStringLiteral("Label8")))
        label->hide();

    if (auto* hub = qobject_cast<MainPage*>(context_.navigation.page(PageIndex::Main))) {
        hub->unlockPhotoStep();
        // Adjust and output are unlocked only when hole 1's placement has a positive fit width,
        // and locked otherwise.
        if (s.Placement[1].FitWidth > 0)
            hub->unlockAdjustAndOutput();
        else
            hub->lockAdjustAndOutput();
    }
    context_.navigation.open(PageIndex::Main);
    context_.canvas.refresh();

    // The fingerprint is taken after everything is adopted, so a freshly opened file counts as
    // saved.
    markSaved();
    // A successful read may still carry a message. It is shown under the missing-photos heading
    // once the page is open, and the open still succeeds.
    if (!read.message.isEmpty())
        warn(TextSlot::CompositionPhotosMissing, read.message);
    return true;
}

}  // namespace pj
