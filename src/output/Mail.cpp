/*
 * Turns a request of name/value pairs into a mail message and an argument list for xdg-email, then
 * hands that list to a launcher. The launcher can be StartDetached or any other function of the
 * same shape.
 */
#include "output/Mail.h"

#include <QProcess>

namespace pj {

void MailRequest::setValue(const QString& name, const QString& value)
{
    // Linear search. Setting a name again overwrites its value in place and keeps the pair's
    // original position.
    for (auto& pair : values_) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    values_.append({name, value});
}

QString MailRequest::value(const QString& name) const
{
    for (const auto& pair : values_) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

QString AttachmentFileName(const QString& path)
{
    // lastIndexOf returns -1 for a missing separator, so the max is -1 only when none occurs.
    // Example: "C:\Temp\a.jpg" cuts at index 7, giving "a.jpg".
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return cut < 0 ? path : path.mid(cut + 1);
}

MailMessage BuildMailMessage(const MailRequest& request)
{
    MailMessage m;
    m.recipient = request.value(QStringLiteral("To"));
    m.subject = request.value(QStringLiteral("Subject"));
    m.body = request.value(QStringLiteral("Body"));
    // Counts from Attachment0 until the first name that reads empty.
    for (int i = 0;; ++i) {
        const QString path = request.value(QStringLiteral("Attachment") + QString::number(i));
        if (path.isEmpty())
            break;
        m.attachments.append({path, AttachmentFileName(path)});
    }
    return m;
}

QStringList MailProgramArguments(const MailMessage& m)
{
    // Qt hands the arguments over as UTF-8; --utf8 tells xdg-email so.
    QStringList args{QStringLiteral("--utf8")};
    // Empty subject and body add no option, so xdg-email leaves those fields to the user.
    if (!m.subject.isEmpty())
        args << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty())
        args << QStringLiteral("--body") << m.body;
    for (const MailAttachment& a : m.attachments)
        args << QStringLiteral("--attach") << a.path;
    // Through --to, an address that begins with "-" is never read as an option.
    if (!m.recipient.isEmpty())
        args << QStringLiteral("--to") << m.recipient;
    return args;
}

bool StartDetached(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The started program gets the null device as input and cannot read from the parent's input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

bool SendMailWithAttachments(const MailRequest& request, const ProgramLauncher& launch, QString* error)
{
    const MailMessage message = BuildMailMessage(request);
    // An empty launcher returns false without setting *error.
    if (!launch)
        return false;
    return launch(QString::fromLatin1(kMailProgram), MailProgramArguments(message), error);
}

}  // namespace pj
