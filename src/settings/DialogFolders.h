#pragma once
// Where each file dialog starts: the folder the user last chose a file in
// with it, kept in config.ini so that it outlives the run. A folder that is
// gone by now is forgotten.

#include "settings/Settings.h"

#include <QString>
#include <QStringView>

namespace pj {

namespace keys {
// Folders: the last folder of each dialog (and the last file printed to).
inline constexpr QStringView kFolders = u"Folders";
inline constexpr QStringView kOpenPictureFolder = u"OpenPicture";  // photo and template Open
inline constexpr QStringView kSavePictureFolder = u"SavePicture";  // "Save as"
inline constexpr QStringView kCompositionFolder = u"Composition";  // composition Open and Save
inline constexpr QStringView kPrintFile = u"PrintFile";            // the last file printed to
}  // namespace keys

// The folder stored under `key` when it still exists; empty otherwise.
QString LastDialogFolder(const Settings& settings, QStringView key);
// Stores the folder of `file` (a file chosen in the dialog) under `key`.
SettingsStatus RememberDialogFolder(Settings& settings, QStringView key, const QString& file);

// The file stored under `key` when its folder still exists; empty otherwise.
QString LastDialogFile(const Settings& settings, QStringView key);
// Stores `file` under `key`; an empty one forgets the file stored there.
SettingsStatus RememberDialogFile(Settings& settings, QStringView key, const QString& file);

}  // namespace pj
