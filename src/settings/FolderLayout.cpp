/*
 * Chooses where the program's writable files live: the program folder when the system lets the
 * user write there, otherwise the standard per-user configuration, data and cache locations. The
 * user's folders are prepared on every call, but config.ini and the mask containers are copied
 * only while the user's config.ini does not exist yet. rootOf maps a program-folder-relative path
 * to whichever of the four roots holds it, so a caller joins that root with the same relative
 * path.
 */
#include "settings/FolderLayout.h"

#include "settings/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pj {

namespace {

QString joined(const QString& folder, QStringView relative)
{
    return QString(folder).append(relative);
}

bool isBelow(QStringView relative, QStringView folder)
{
    // Matches the folder itself or a path that goes on past it with '/', so "/Mask" covers
    // "/Mask/a.pjt" but not "/Masks".
    return relative == folder || (relative.startsWith(folder) && relative.size() > folder.size()
                                  && relative[folder.size()] == u'/');
}

// The copy carries the installed file's permissions (read-only there); the
// user's own copy must take the program's writes.
bool copyAsOwnFile(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        return false;
    // Owner read and write, read for group and others, whatever the source had; a failed
    // permission change is ignored and the copy still counts as made.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadOther);
    return true;
}

// First run in the user's folders: the installed settings (template folders,
// language, first-run flag) and the containers they name become the user's.
void prepareUserFolders(const FolderLayout& layout)
{
    QDir().mkpath(layout.configFolder);
    QDir().mkpath(joined(layout.maskRoot, folders::kMaskFolder));
    QDir().mkpath(joined(layout.tempRoot, folders::kTempFolder));

    const QString config = joined(layout.configFolder, folders::kConfigFile);
    // An existing config.ini marks the first run as done, so later runs copy nothing, not even
    // containers that were installed afterwards.
    if (QFileInfo::exists(config))
        return;
    const QString installed = joined(layout.programFolder, folders::kConfigFile);
    if (QFileInfo(installed).isFile())
        copyAsOwnFile(installed, config);

    const QDir installedMasks(joined(layout.programFolder, folders::kMaskFolder));
    const QDir userMasks(joined(layout.maskRoot, folders::kMaskFolder));
    const QStringList containers = installedMasks.entryList({QStringLiteral("*.pjt")}, QDir::Files);
    for (const QString& name : containers) {
        // A container the user already has is never overwritten by the installed one.
        if (!QFileInfo::exists(userMasks.filePath(name)))
            copyAsOwnFile(installedMasks.filePath(name), userMasks.filePath(name));
    }
}

}  // namespace

bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & anyWrite);
}

FolderLayout FolderLayout::inProgramFolder(const QString& programFolder)
{
    return FolderLayout{programFolder, programFolder, programFolder, programFolder};
}

FolderLayout FolderLayout::forProgramFolder(const QString& programFolder)
{
    if (isWritableFolder(programFolder))
        return inProgramFolder(programFolder);

    FolderLayout layout{programFolder,
                        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    // Without a home folder there is nowhere else to go: stay, and let each
    // write report that it failed.
    if (layout.configFolder.isEmpty() || layout.maskRoot.isEmpty() || layout.tempRoot.isEmpty())
        return inProgramFolder(programFolder);
    prepareUserFolders(layout);
    return layout;
}

const QString& FolderLayout::rootOf(QStringView relative) const
{
    if (isBelow(relative, folders::kMaskFolder))
        return maskRoot;
    if (isBelow(relative, folders::kTempFolder))
        return tempRoot;
    if (relative == folders::kConfigFile)
        return configFolder;
    // Anything not under the mask or temp folders and not config.ini itself stays under the
    // program folder.
    return programFolder;
}

}  // namespace pj
