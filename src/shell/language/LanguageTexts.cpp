/*
 * Keeps one text per key 1 to 199. The constructor fills each key from the window's texts, else
 * from the fallback slot texts, else with an empty text. apply overwrites keys from a language
 * list, and text and slot read them back, giving an empty text for any key outside 1 to 199.
 */
#include "shell/language/LanguageTexts.h"

namespace pj {

LanguageTexts::LanguageTexts()
{
    texts_.reserve(LanguageList::kLastLaterKey);
    for (int key = 1; key <= LanguageList::kLastLaterKey; ++key) {
        const char* text = windowText(key);
        if (!text)
            text = fallbackSlotText(key);
        texts_.append(text ? QString::fromUtf8(text) : QString());
    }
}

int LanguageTexts::apply(const LanguageList& list)
{
    const int count = list.usableCount();
    for (int key = 1; key <= count; ++key)
        texts_[key - 1] = list.text(key);
    for (int key = LanguageList::kFirstLaterKey; key <= LanguageList::kLastLaterKey; ++key) {
        const QString text = list.text(key);
        // An empty later text leaves the English one in place, so a file that lacks key 131 still
        // shows the fallback wording.
        if (!text.isEmpty())
            texts_[key - 1] = text;
    }
    return count;
}

QString LanguageTexts::text(int key) const
{
    if (key < 1 || key > texts_.size())
        return QString();
    return texts_[key - 1];
}

QString LanguageTexts::slot(TextSlot slot) const
{
    const int key = static_cast<int>(slot);
    if (slot == TextSlot::DemoVideoText)
        return text(key) + QStringLiteral("    ");
    return text(key);
}

}  // namespace pj
