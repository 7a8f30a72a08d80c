#pragma once
// Handing a message with attachments to the user's mail program. The button
// fills a request of name=value pairs; the sender turns it into a message
// and starts the desktop's mail hand-off (xdg-email) with an argument list,
// never through a shell. The user completes and sends the message there.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace pj {

// The request between the E-mail button and the sender: "To", "Subject",
// "Body" and "Attachment0", "Attachment1", ... A name never set reads empty.
class MailRequest {
public:
    void setValue(const QString& name, const QString& value);
    QString value(const QString& name) const;

private:
    QList<QPair<QString, QString>> values_;
};

struct MailAttachment {
    QString path;
    QString fileName;
    bool operator==(const MailAttachment&) const = default;
};

struct MailMessage {
    QString recipient;  // empty: the mail program asks for one
    QString subject;
    QString body;
    QList<MailAttachment> attachments;
};

// The text after the last "\", "/" or ":"; the whole text when there is none.
QString AttachmentFileName(const QString& path);

// Attachments are read from "Attachment0" on and stop at the first empty
// one, so any after a gap are ignored.
MailMessage BuildMailMessage(const MailRequest& request);

inline constexpr const char* kMailProgram = "xdg-email";
QStringList MailProgramArguments(const MailMessage& message);

// Starts a program without waiting for it. False, with the reason in *error,
// when it could not be started at all.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments, QString* error)>;
bool StartDetached(const QString& program, const QStringList& arguments, QString* error);

// Builds the message and starts the mail program. False when the mail
// program could not be started; the caller tells the user.
bool SendMailWithAttachments(const MailRequest& request, const ProgramLauncher& launch, QString* error = nullptr);

}  // namespace pj
