#pragma once
// Message boxes of the window: a warning icon and one OK button, texts always
// shown as plain text (they come from language files, settings and file
// names, never from us as markup).

#include <QString>

class QWidget;

namespace pj {

void showWarning(QWidget* parent, const QString& caption, const QString& text);
// The toolkit's error box for an error raised in a handler.
void showError(QWidget* parent, const QString& text);
void showNote(QWidget* parent, const QString& caption, const QString& text);

}  // namespace pj
