#include "shell/pages/TemplePage.h"

#include "shell/controls/TMyImage.h"
#include "shell/pages/ShellContext.h"
#include "shell/pages/Workflow.h"

namespace pj {

TemplePage::TemplePage(ShellContext& context, QWidget* parent) : PageBase(context, PageIndex::Temple, parent)
{
    makeOkCancel(QStringLiteral("MyImage5"), QStringLiteral("MyImage6"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->templateOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->templateCancel(); });
}

void TemplePage::setFolders(const QStringList& folders)
{
    folders_ = folders;
}

void TemplePage::RefreshTemplateBrowser() {}

}  // namespace pj
