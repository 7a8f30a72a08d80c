#pragma once
// Every section and key of config.ini the program uses.

#include <QString>
#include <QStringView>

namespace pj::keys {

inline constexpr QStringView kOptions = u"Options";
inline constexpr QStringView kLanguage = u"Language";  // Options: 1 English .. 5 Spanish
inline constexpr QStringView kIsFirst = u"IsFirst";    // Options: "1" on the first run
// Options: "1" when "Fit faces" is switched off; any other value, or none, means on.
inline constexpr QStringView kNoFaceFit = u"NoFaceFit";

// Template: Count and Template1 .. Template<Count>, the template folder names.
inline constexpr QStringView kTemplate = u"Template";
// Photo: Template1, the text of the photo-folder selector's single item.
inline constexpr QStringView kPhoto = u"Photo";

// Numbered lists: Count plus File1 .. File<Count>, numbered from 1 without gaps.
inline constexpr QStringView kTemplateFiles = u"TemplateFiles";
inline constexpr QStringView kPhotoFiles = u"PhotoFiles";
// Runs parallel to TemplateFiles (File<N> belongs to its entry N) without a
// Count of its own: the name of that template's mask container in Mask.
inline constexpr QStringView kSmallIndex = u"SmallIndex";

inline constexpr QStringView kCount = u"Count";

// "File<number>", the key of a list entry.
inline QString listEntryKey(int number)
{
    return QStringLiteral("File") + QString::number(number);
}

// "Template<number>", the key of a template folder name (sections Template and Photo).
inline QString templateFolderKey(int number)
{
    return QStringLiteral("Template") + QString::number(number);
}

// How far the shut-down pruning looks into SmallIndex.
inline constexpr int kPrunedSmallIndexKeys = 998;

}  // namespace pj::keys
