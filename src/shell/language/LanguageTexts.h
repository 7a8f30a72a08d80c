#pragma once
// The interface texts in force: the window's English texts until a language
// list changes them, then whatever the lists applied so far put there.

#include "shell/language/LanguageList.h"
#include "shell/language/TextTargets.h"

#include <QString>
#include <QStringList>

namespace pj {

class LanguageTexts {
public:
    // The window's own texts for the control keys; English texts in the slots.
    LanguageTexts();

    // Takes keys 1 to list.usableCount() and returns that count; the targets
    // of those keys (textTargets(), up to that key) must then be given their
    // new text. Keys beyond the list's end marker keep what they had. Later
    // keys (100 to 199) the list holds a text for take it as well.
    int apply(const LanguageList& list);

    // The text in force for a key 1 to 199 (empty for a key nothing has set).
    QString text(int key) const;

    // A slot's text; DemoVideoText carries its four trailing blanks.
    QString slot(TextSlot slot) const;

private:
    QStringList texts_;  // texts_[k - 1] is key k
};

}  // namespace pj
