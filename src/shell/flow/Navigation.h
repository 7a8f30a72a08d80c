#pragma once
// Page changes: one place that shows a page, tells the old and new page, and
// sets the page title.

#include "shell/pages/PageIndex.h"

#include <QObject>

#include <array>

class QLabel;
class QStackedWidget;

namespace pj {

class LanguageTexts;
class PageBase;

class Navigation : public QObject {
    Q_OBJECT
public:
    Navigation(QStackedWidget& stack, QLabel& title, LanguageTexts& texts, QObject* parent = nullptr);

    void addPage(PageBase* page);
    PageBase* page(PageIndex index) const { return pages_[size_t(index)]; }
    PageIndex current() const { return current_; }
    // Makes the page the shown one.
    void open(PageIndex index);
    // Sets the title of the shown page again (after a language change).
    void refreshTitle();

signals:
    void pageChanged(pj::PageIndex index);

private:
    QStackedWidget& stack_;
    QLabel& title_;
    LanguageTexts& texts_;
    std::array<PageBase*, kPageCount> pages_{};
    PageIndex current_ = PageIndex::Main;
};

}  // namespace pj
