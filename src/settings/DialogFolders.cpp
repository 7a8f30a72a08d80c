/*
 * Keeps, under the Folders section of the settings, the last folder or file each dialog used.
 * Reads go through stored(), which treats the never-written answer as empty, and return a path
 * only while it is absolute and still on disk. Writes skip the settings call and return a default
 * status when the value is unchanged.
 */
#include "settings/DialogFolders.h"

#include <QDir>
#include <QFileInfo>

namespace pj {

namespace {

// ReadSetting gives "0" for a key never written.
QString stored(const Settings& settings, QStringView key)
{
    const QString value = settings.ReadSetting(keys::kFolders, key);
    return value == QLatin1String("0") ? QString() : value;
}

}  // namespace

QString LastDialogFolder(const Settings& settings, QStringView key)
{
    const QString folder = stored(settings, key);
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir() ? folder : QString();
}

SettingsStatus RememberDialogFolder(Settings& settings, QStringView key, const QString& file)
{
    if (file.isEmpty())
        return {};
    const QString folder = QFileInfo(file).absolutePath();
    if (folder == stored(settings, key))
        return {};
    return settings.WriteSetting(keys::kFolders, key, folder);
}

QString LastDialogFile(const Settings& settings, QStringView key)
{
    const QString file = stored(settings, key);
    return !file.isEmpty() && QDir::isAbsolutePath(file) && QFileInfo(file).absoluteDir().exists() ? file : QString();
}

SettingsStatus RememberDialogFile(Settings& settings, QStringView key, const QString& file)
{
    // An empty file stores an empty value, which stored() reads back as empty too, so forgetting a
    // file already forgotten writes nothing.
    const QString absolute = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    if (absolute == stored(settings, key))
        return {};
    return settings.WriteSetting(keys::kFolders, key, absolute);
}

}  // namespace pj
