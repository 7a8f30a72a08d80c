#pragma once
// The installed layout below the program folder. Each path starts with the
// separator so that it is appended to Settings::ProgramFolder() as it is.
// The program creates none of these folders; they come with the installation.

#include <QStringView>

namespace pj::folders {

inline constexpr QStringView kConfigFile = u"/config.ini";
inline constexpr QStringView kLanguageFolder = u"/Language";
// One template folder per name listed in section Template lies in here.
inline constexpr QStringView kTemplatesFolder = u"/PhotoTemplates";
inline constexpr QStringView kMyTemplateFolder = u"/PhotoTemplates/MyTemplate";
// The photo folder.
inline constexpr QStringView kMyPhotoFolder = u"/PhotoTemplates/MyPhoto";
// Mask containers of templates opened from anywhere, named by SmallIndex.
inline constexpr QStringView kMaskFolder = u"/Mask";
// Scratch pictures for e-mail and printing.
inline constexpr QStringView kTempFolder = u"/Temp";

// Whether a text names a file directly inside a folder: not empty, not "."
// or "..", and without a separator. Use it before joining a name read from
// the settings file to a folder, so that a damaged or hostile value cannot
// reach outside that folder.
bool isPlainFileName(QStringView name);

}  // namespace pj::folders
