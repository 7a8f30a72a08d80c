/*
 * Finds one of the five interface languages by its stored number, scanning kLanguages in turn, and
 * builds that language's file path under the program folder.
 */
#include "shell/language/Languages.h"

namespace pj {

const LanguageInfo* findLanguage(int number)
{
    for (const LanguageInfo& language : kLanguages) {
        if (language.number == number)
            return &language;
    }
    return nullptr;
}

QString languageFilePath(const QString& programFolder, int number)
{
    const LanguageInfo* language = findLanguage(number);
    if (!language)
        return QString();
    return programFolder + QStringLiteral("/Language/") + QString::fromLatin1(language->fileName);
}

}  // namespace pj
