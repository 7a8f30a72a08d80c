/*
 * Keeps each page both in an array slot and at the same position in the stacked widget, both
 * indexed by PageIndex; open switches pages, tells the old and new page, resets the title from the
 * language texts and emits pageChanged.
 */
#include "shell/flow/Navigation.h"

#include "shell/language/LanguageTexts.h"
#include "shell/language/TextTargets.h"
#include "shell/pages/PageBase.h"

#include <QLabel>
#include <QStackedWidget>

namespace pj {

Navigation::Navigation(QStackedWidget& stack, QLabel& title, LanguageTexts& texts, QObject* parent)
    : QObject(parent), stack_(stack), title_(title), texts_(texts)
{
    // Titles are language texts: shown as they are, never as markup.
    title_.setTextFormat(Qt::PlainText);
}

void Navigation::addPage(PageBase* page)
{
    pages_[size_t(page->index())] = page;
    stack_.insertWidget(int(page->index()), page);
}

void Navigation::open(PageIndex index)
{
    PageBase* next = page(index);
    if (!next)
        return;
    PageBase* previous = page(current_);
    const bool changing = stack_.currentWidget() != next;
    // onHidden runs only when the stack really leaves the page current_ names, so reopening the
    // shown page repeats onShown without an onHidden.
    if (changing && previous && stack_.currentWidget() == previous)
        previous->onHidden();
    current_ = index;
    stack_.setCurrentWidget(next);
    refreshTitle();
    next->onShown();
    emit pageChanged(index);
}

void Navigation::refreshTitle()
{
    title_.setText(texts_.slot(pageTitleSlot(int(current_))));
}

}  // namespace pj
