#pragma once
// The Main page's E-mail button: the full-size picture into the temporary
// mail file, then a new message with it attached in the user's mail program.

#include "output/Mail.h"
#include "shell/output/RenderToFile.h"

#include <QObject>

namespace pj {

struct ShellContext;

class MailController : public QObject {
    Q_OBJECT
public:
    // subject: the fixed subject of every message (the product's home page).
    MailController(ShellContext& context, QString subject, QObject* parent = nullptr);

    void setRenderer(RenderToFile render) { render_ = std::move(render); }
    // Replaces the watched hand-off (tests record the call instead).
    void setLauncher(ProgramLauncher launch) { launch_ = std::move(launch); }
    // How long the mail hand-off is watched for a failure.
    void setHandOffWatchMs(int ms) { watchMs_ = ms; }

    // The button's click. False when no message reached the mail program
    // (the user was told). A mail hand-off that ends in failure a moment
    // later (no mail program set up) is told then.
    bool sendPicture();

    MailRequest request() const;

private:
    ShellContext& context_;
    QString subject_;
    RenderToFile render_;
    ProgramLauncher launch_;
    int watchMs_;

    void warnMailFailed();
};

}  // namespace pj
