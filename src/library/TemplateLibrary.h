#pragma once
// The template and photo lists the browsers show: the pictures the user added
// (kept in config.ini) and the pictures of the installed folders; where a
// template's masks are; and adding and removing the user's own entries.
//
// Every list operation reads config.ini afresh. A value there that is not a
// number stops the operation with the settings' own message, which the page
// shows in the error box.

#include "settings/Settings.h"

#include <QString>
#include <QStringList>

namespace pj {

// The picture patterns of a folder, in the order they are listed. They match
// whatever the letter case ("*.JPG" from a camera too).
QStringList PicturePatterns();

// The pictures of one folder for the patterns in order: ordinary files only
// (no folders, hidden or special files), sorted by name within a pattern, as
// full paths. Empty when the folder does not exist.
QStringList ListFolderPictures(const QString& folder);

// The template folder names Template1 .. Template<Count> of section Template,
// in order, read in one pass; a Count above the list limit is refused with
// a message.
SettingsResult<QStringList> ReadTemplateFolders(const Settings& settings);

// Template folder k (1-based) as named by Template<k> of section Template:
// <program folder>/PhotoTemplates/<name>. Empty when k is outside 1..Count.
SettingsResult<QString> TemplateFolderPath(const Settings& settings, int k);

// The templates of the 0-based folder index: for index 0 the user-added
// templates first, newest first (missing files skipped, they stay listed in
// the settings), then the folder's pictures.
SettingsResult<QStringList> BuildTemplateList(const Settings& settings, int folderIndex);

// 1-based number of the TemplateFiles entry equal to the path (exact,
// case-sensitive text), or 0.
SettingsResult<int> FindListedTemplate(const Settings& settings, const QString& picturePath);

// The mask base path of a template: the picture path itself for a folder
// template; for a user-added one <program folder>/Mask/ joined with its
// SmallIndex value ("0" when it has none). A SmallIndex value that is not a
// plain file name (a separator, "..", an absolute path) is never joined: the
// result is empty, meaning the template has no container.
SettingsResult<QString> ResolveMaskBasePath(const Settings& settings, const QString& picturePath);

// The container of a mask base path; empty for an empty base (no container).
QString ContainerOfMaskBase(const QString& maskBase);

// Whether the template browser offers Del for a picture: only while folder
// item 0 is selected, and only for a picture outside PhotoTemplates/MyTemplate.
bool OffersTemplateDel(const Settings& settings, int folderIndex, const QString& picturePath);

// Appends a picture the user opened to TemplateFiles. The same path may be
// listed more than once.
[[nodiscard]] SettingsStatus AddListedTemplate(Settings& settings, const QString& picturePath);

struct RemovedTemplate {
    int number = 0;           // the entry removed; 0 when the path was not listed
    QString smallIndex;       // its SmallIndex value ("0" when it had none)
    QString container;        // the container file deleted, empty when none was
};

// Removes the first TemplateFiles entry equal to the path and its SmallIndex
// pairing, renumbering the later entries, then deletes the container the
// SmallIndex value named in the Mask folder. The container is deleted only
// when the lists were written, when the value is a plain file name (nothing
// outside the Mask folder is ever deleted), and when no remaining entry names
// the same container. The picture itself is never deleted.
SettingsResult<RemovedTemplate> RemoveListedTemplate(Settings& settings, const QString& picturePath);

// The photo folder: <program folder>/PhotoTemplates/MyPhoto.
QString PhotoFolderPath(const Settings& settings);

// The photos of folder index 0 (the only one): the user-added photos first,
// newest first (missing files skipped), then the photo folder's pictures.
SettingsResult<QStringList> BuildPhotoList(const Settings& settings, int folderIndex);

// Whether the photo browser offers Del: only for a photo outside the photo folder.
bool OffersPhotoDel(const Settings& settings, int folderIndex, const QString& photoPath);

[[nodiscard]] SettingsStatus AddListedPhoto(Settings& settings, const QString& photoPath);

// Removes the first PhotoFiles entry equal to the path; returns its number,
// 0 when the path was not listed. The photo file is never deleted.
SettingsResult<int> RemoveListedPhoto(Settings& settings, const QString& photoPath);

// The folder part of a path (without the file name and its separator).
QString FolderOfPath(const QString& path);

}  // namespace pj
