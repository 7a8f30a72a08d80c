#pragma once
// The photo page: the photo browser, the hole selectors, Open, Del, OK and
// Cancel.

#include "shell/pages/PageBase.h"

namespace pj {

class HoleSelectorRow;

class PhotoPage : public PageBase {
    Q_OBJECT
public:
    PhotoPage(ShellContext& context, QWidget* parent = nullptr);

    // The page's look when the photo step begins: hole 1 current.
    void prepareForPhotoStep();
    void RefreshPhotoBrowser();
    // The photo-folder selector's single item, from the settings.
    void setPhotoFolderItem(const QString& item);

    HoleSelectorRow& selectors() { return *selectors_; }

private:
    void selectHole(int n);
    HoleSelectorRow* selectors_ = nullptr;
    QString photoFolderItem_;
};

}  // namespace pj
