#pragma once
// The five interface languages: their numbers (as stored in the settings),
// the radio entries of the Language menu and the files that hold their texts.

#include <QString>

#include <array>

namespace pj {

struct LanguageInfo {
    int number;             // 1 to 5, the value of Options/Language
    const char* menuEntry;  // never translated
    const char* fileName;   // inside <program folder>/Language/
};

inline constexpr std::array<LanguageInfo, 5> kLanguages{{
    {1, "English", "English.txt"},
    {2, "French", "French.txt"},
    {3, "German", "German.txt"},
    {4, "Italy", "Italy.txt"},
    {5, "Spanish", "Spanish.txt"},
}};

// Where the chosen language is remembered (through the settings component).
inline constexpr const char* kLanguageSettingSection = "Options";
inline constexpr const char* kLanguageSettingKey = "Language";

// The note the Language menu shows before it stores the choice.
inline constexpr const char* kRestartNoteText = "Please restart this Program.";
inline constexpr const char* kRestartNoteCaption = "Note";

// The language with that number, or nullptr outside 1 to 5 (a missing or
// damaged setting names no language).
const LanguageInfo* findLanguage(int number);

// <programFolder>/Language/<file> for languages 1 to 5; empty otherwise.
QString languageFilePath(const QString& programFolder, int number);

}  // namespace pj
