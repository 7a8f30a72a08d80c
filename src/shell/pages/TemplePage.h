#pragma once
// The template page: the template browser with its folder selector, four
// thumbnail slots, scrolling, Open, Del, Edit, OK and Cancel.

#include "shell/pages/PageBase.h"

#include <QStringList>

namespace pj {

class TemplePage : public PageBase {
    Q_OBJECT
public:
    TemplePage(ShellContext& context, QWidget* parent = nullptr);

    // The template folder names from the settings, in order; item 0 selected.
    void setFolders(const QStringList& folders);
    void RefreshTemplateBrowser();

private:
    QStringList folders_;
};

}  // namespace pj
