#include "shell/pages/PhotoPage.h"

#include "composition/Placement.h"
#include "shell/controls/TMyImage.h"
#include "shell/pages/CanvasView.h"
#include "shell/pages/HoleSelectorRow.h"
#include "shell/pages/ShellContext.h"
#include "shell/pages/Workflow.h"

namespace pj {

PhotoPage::PhotoPage(ShellContext& context, QWidget* parent) : PageBase(context, PageIndex::Photo, parent)
{
    makeOkCancel(QStringLiteral("MyImage14"), QStringLiteral("MyImage16"));
    connect(okButton_, &TMyImage::clicked, this, [this] { context_.workflow->photoOk(); });
    connect(cancelButton_, &TMyImage::clicked, this, [this] { context_.workflow->photoCancel(); });
    selectors_ = new HoleSelectorRow(context, this, {"MyImage83", "MyImage82", "MyImage81"});
    connect(selectors_, &HoleSelectorRow::selected, this, &PhotoPage::selectHole);
}

void PhotoPage::prepareForPhotoStep()
{
    selectors_->markCurrent(1);
}

void PhotoPage::RefreshPhotoBrowser() {}

void PhotoPage::setPhotoFolderItem(const QString& item)
{
    photoFolderItem_ = item;
}

void PhotoPage::selectHole(int n)
{
    SelectPhotoPageHole(context_.state, n);
    context_.canvas.refresh();
    selectors_->markCurrent(n);
}

}  // namespace pj
