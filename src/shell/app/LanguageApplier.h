#pragma once
// Puts a language's texts on the window: captions, hints, menu entries and
// the demo label, walking the table of where each key goes.

#include <QString>

namespace pj {

class ControlRegistry;
class LanguageTexts;

// Applies language n (1 to 5) from the program folder's Language files and
// checks its menu entry. A number outside 1..5, a missing file or a file
// without an end marker changes nothing. Returns the number of keys applied.
int ApplyLanguage(int n, const QString& programFolder, LanguageTexts& texts, ControlRegistry& controls);

// Puts the texts now in force on every target (the window's design texts at
// start-up, before any language is applied).
void PutTextsOnTargets(const LanguageTexts& texts, ControlRegistry& controls, int upToKey);

// The menu entry names of the five language radio entries.
QString languageActionName(int n);

}  // namespace pj
