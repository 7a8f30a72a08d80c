/*
 * Writes the current language's texts onto the window's registered controls. ApplyLanguage checks
 * the chosen radio entry and loads the numbered language file into the shared texts. It then calls
 * PutTextsOnTargets with the key count it got back. PutTextsOnTargets walks the target table and
 * writes each text in the way its kind of control takes it.
 */
#include "shell/app/LanguageApplier.h"

#include "shell/controls/TMyImage.h"
#include "shell/language/LanguageList.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/Languages.h"
#include "shell/language/TextTargets.h"
#include "shell/common/ControlRegistry.h"

#include <QAction>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace pj {

QString languageActionName(int n)
{
    // An unknown number gives an empty name. The trailing '1' matches how MainMenu registers the
    // entries: the entry whose menu text is X is found under the name X1.
    const LanguageInfo* info = findLanguage(n);
    return info ? QString::fromLatin1(info->menuEntry) + QLatin1Char('1') : QString();
}

void PutTextsOnTargets(const LanguageTexts& texts, ControlRegistry& controls, int upToKey)
{
    // Targets whose key lies between upToKey and kFirstLaterKey are skipped, so their controls
    // keep what they already show.
    for (const TextTarget& t : textTargets()) {
        // Later keys hold their text whatever the list's end marker.
        if (t.key > upToKey && t.key < LanguageList::kFirstLaterKey)
            continue;
        const QString name = QString::fromLatin1(t.name);
        const QString text = texts.text(t.key);
        switch (t.kind) {
        case TextTargetKind::MenuCaption:
            // A menu caption would read a single "&" as a mnemonic mark.
            if (QAction* a = controls.action(name))
                a->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
            break;
        case TextTargetKind::ButtonCaption:
            if (TMyImage* b = controls.button(name))
                b->writeTexta(text);
            break;
        case TextTargetKind::LabelCaption:
            // Plain text format makes any markup in a translation show exactly as typed.
            if (auto* l = qobject_cast<QLabel*>(controls.widget(name))) {
                l->setTextFormat(Qt::PlainText);
                l->setText(text);
            }
            break;
        case TextTargetKind::Hint:
            if (TMyImage* b = controls.button(name))
                b->SetHint(text);
            else if (QWidget* w = controls.widget(name))
                // Tooltips guess between plain and rich text; wrapping the
                // text as rich text shows it literally either way.
                w->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
            break;
        case TextTargetKind::Slot:
            // Slot texts have no control of their own; callers read them from the texts when they
            // need them.
            break;
        }
    }
}

int ApplyLanguage(int n, const QString& programFolder, LanguageTexts& texts, ControlRegistry& controls)
{
    if (!findLanguage(n))
        return 0;
    // Entries 1 to 5 are checked or cleared by number, so only the chosen one ends up checked.
    for (int i = 1; i <= 5; ++i) {
        if (QAction* a = controls.action(languageActionName(i)))
            a->setChecked(i == n);
    }
    const int count = texts.apply(LanguageList::fromFile(languageFilePath(programFolder, n)));
    PutTextsOnTargets(texts, controls, count);
    return count;
}

}  // namespace pj
