/*
 * Sends the current picture by e-mail when the MyImage70 button is clicked. sendPicture renders
 * the picture through render_ into the mail temp file, then passes a MailRequest naming that file
 * to SendMailWithAttachments together with a launcher, by default a watched hand-off. A failed
 * render and a failed mail hand-off each end in a warning box over the window, with its caption
 * and text taken from the language slots.
 */
#include "shell/output/MailController.h"

#include "output/PrintLayout.h"
#include "settings/Settings.h"
#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/common/ControlRegistry.h"
#include "shell/common/Messages.h"
#include "shell/common/ShellContext.h"
#include "shell/output/HandOff.h"

#include <QDir>
#include <QFile>

namespace pj {

MailController::MailController(ShellContext& context, QString subject, QObject* parent)
    : QObject(parent), context_(context), subject_(std::move(subject)), watchMs_(kHandOffWatchMs)
{
    if (TMyImage* button = context.controls.button(QStringLiteral("MyImage70")))
        connect(button, &TMyImage::clicked, this, &MailController::sendPicture);
}

MailRequest MailController::request() const
{
    MailRequest r;
    r.setValue(QStringLiteral("To"), QString());
    r.setValue(QStringLiteral("Subject"), subject_);
    r.setValue(QStringLiteral("Body"), QString());
    r.setValue(QStringLiteral("Attachment0"), MailTempPath(context_.settings.layout().tempRoot));
    return r;
}

bool MailController::sendPicture()
{
    const QString path = MailTempPath(context_.settings.layout().tempRoot);
    // The mail program reads the file after the hand-off returns, so it
    // stays; it is overwritten by the next send.
    QString error;
    // Removing the old file first means that a render which reports success but writes nothing is
    // still caught by the exists check.
    QFile::remove(path);
    bool ok = render_ && render_(path, &error) && QFile::exists(path);
    // A render that failed is not the mail program's fault: the user is
    // told the real cause (a full disk, a missing Temp folder ...).
    if (!ok) {
        const QString cause = error.isEmpty() ? context_.texts.slot(TextSlot::FileNotWrittenMessage)
                                                    .arg(QDir::toNativeSeparators(path))
                                              : error;
        // A disk-full error is shown on its own; any other cause follows the mail-prepare message
        // after a blank line.
        showWarning(context_.window, context_.texts.slot(TextSlot::OutputCaption),
                    error == context_.texts.slot(TextSlot::DiskFullMessage)
                        ? error
                        : context_.texts.slot(TextSlot::MailPrepareFailedMessage) + QStringLiteral("\n\n") + cause);
        return false;
    }
    ProgramLauncher launch = launch_;
    if (!launch) {
        // Without an injected launcher, a hand-off that later ends with a nonzero status warns
        // through warnMailFailed, and the watch lives no longer than this controller.
        launch = [this](const QString& program, const QStringList& arguments, QString*) {
            return HandOffWatched(program, arguments, [this] { warnMailFailed(); }, this, watchMs_);
        };
    }
    ok = SendMailWithAttachments(request(), launch, &error);
    if (!ok)
        warnMailFailed();
    return ok;
}

void MailController::warnMailFailed()
{
    showWarning(context_.window, context_.texts.slot(TextSlot::OutputCaption),
                context_.texts.slot(TextSlot::MailFailureMessage));
}

}  // namespace pj
