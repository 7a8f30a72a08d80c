#include "library/TemplateLibrary.h"

#include "library/TemplateFiles.h"
#include "settings/ProgramFolders.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace pj {

namespace {

// Entries of a user list, newest first, that still name a picture file. A
// relative entry would depend on where the program was started from, so only
// full paths count.
SettingsResult<QStringList> existingListEntries(const Settings& settings, QStringView section)
{
    const SettingsResult<QStringList> list = readList(settings, section);
    if (!list.ok())
        return list;
    QStringList result;
    for (qsizetype i = list.value.size() - 1; i >= 0; --i) {
        const QFileInfo info(list.value[i]);
        if (info.isAbsolute() && info.isFile())
            result.append(list.value[i]);
    }
    return {result, {}};
}

// The start of a page's picture list: on the first folder (index 0) the
// user's list of `section` comes before the folder's own pictures.
SettingsResult<QStringList> listStart(const Settings& settings, QStringView section, int folderIndex)
{
    if (folderIndex != 0)
        return {};
    return existingListEntries(settings, section);
}

}  // namespace

QStringList PicturePatterns()
{
    // Phone photos (HEIC, HEIF, AVIF) and JPEG XL after the classic four,
    // which keep their order.
    return {QStringLiteral("*.jpg"),  QStringLiteral("*.bmp"),  QStringLiteral("*.png"),
            QStringLiteral("*.gif"),  QStringLiteral("*.heic"), QStringLiteral("*.heif"),
            QStringLiteral("*.avif"), QStringLiteral("*.jxl")};
}

QStringList ListFolderPictures(const QString& folder)
{
    QStringList result;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return result;
    // One pass over the folder for all patterns (a folder of thousands of
    // photos is read once, not once per pattern), then the names sorted into
    // the pattern order; each pattern's names keep the sorted order.
    // Without QDir::CaseSensitive the patterns ignore letter case; without
    // QDir::Hidden and QDir::System dot files, sockets and devices stay out.
    const QStringList patterns = PicturePatterns();
    const QStringList names =
        dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    std::vector<QStringList> byPattern(size_t(patterns.size()));
    for (const QString& name : names) {
        for (qsizetype k = 0; k < patterns.size(); ++k) {
            if (name.endsWith(QStringView(patterns[k]).mid(1), Qt::CaseInsensitive)) {  // "*.jpg" -> ".jpg"
                byPattern[size_t(k)].append(folder + QLatin1Char('/') + name);
                break;
            }
        }
    }
    for (const QStringList& group : byPattern)
        result.append(group);
    return result;
}

SettingsResult<QStringList> ReadTemplateFolders(const Settings& settings)
{
    return readNumberedValues(settings, keys::kTemplate, u"Template");
}

SettingsResult<QString> TemplateFolderPath(const Settings& settings, int k)
{
    const SettingsResult<int> count = readListCount(settings, keys::kTemplate);
    if (!count.ok())
        return {QString(), count.status};
    if (k < 1 || k > count.value)
        return {};
    const QString name = settings.ReadSetting(keys::kTemplate, keys::templateFolderKey(k));
    return {settings.programPath(folders::kTemplatesFolder) + QLatin1Char('/') + name, {}};
}

SettingsResult<QStringList> BuildTemplateList(const Settings& settings, int folderIndex)
{
    SettingsResult<QStringList> list = listStart(settings, keys::kTemplateFiles, folderIndex);
    if (!list.ok())
        return list;
    const SettingsResult<QString> folder = TemplateFolderPath(settings, folderIndex + 1);
    if (!folder.ok())
        return {{}, folder.status};
    list.value.append(ListFolderPictures(folder.value));
    return {std::move(list.value), {}};
}

SettingsResult<int> FindListedTemplate(const Settings& settings, const QString& picturePath)
{
    return findListEntry(settings, keys::kTemplateFiles, picturePath);
}

SettingsResult<QString> ResolveMaskBasePath(const Settings& settings, const QString& picturePath)
{
    const SettingsResult<int> n = FindListedTemplate(settings, picturePath);
    if (!n.ok())
        return {QString(), n.status};
    if (n.value == 0)
        return {picturePath, {}};
    const QString value = settings.ReadSetting(keys::kSmallIndex, keys::listEntryKey(n.value));
    if (!folders::isPlainFileName(value))
        return {};
    return {settings.programPath(folders::kMaskFolder) + QLatin1Char('/') + value, {}};
}

QString ContainerOfMaskBase(const QString& maskBase)
{
    return maskBase.isEmpty() ? QString() : MaskContainerPath(maskBase);
}

QString FolderOfPath(const QString& path)
{
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return separator < 0 ? QString() : path.left(separator);
}

bool OffersTemplateDel(const Settings& settings, int folderIndex, const QString& picturePath)
{
    return folderIndex == 0 && FolderOfPath(picturePath) != settings.programPath(folders::kMyTemplateFolder);
}

SettingsStatus AddListedTemplate(Settings& settings, const QString& picturePath)
{
    return appendListEntry(settings, keys::kTemplateFiles, picturePath);
}

SettingsResult<RemovedTemplate> RemoveListedTemplate(Settings& settings, const QString& picturePath)
{
    const SettingsResult<int> n = FindListedTemplate(settings, picturePath);
    if (!n.ok() || n.value == 0)
        return {{}, n.status};

    // The lists are rewritten first: if that fails, the container is still
    // there for the entry that still names it.
    const SettingsResult<RemovedListEntry> removed =
        removeListEntry(settings, keys::kTemplateFiles, n.value, keys::kSmallIndex);
    if (!removed.ok() || removed.value.number == 0)
        return {{}, removed.status};

    RemovedTemplate result;
    result.number = removed.value.number;
    result.smallIndex = removed.value.pairedEntry;
    if (!folders::isPlainFileName(result.smallIndex))
        return {result, {}};

    // Entries may share a container ("0" by default); it goes only with the last.
    const SettingsResult<QStringList> remaining = readList(settings, keys::kTemplateFiles);
    if (!remaining.ok())
        return {result, {}};
    QStringList keysOfRemaining;
    for (qsizetype i = 1; i <= remaining.value.size(); ++i)
        keysOfRemaining.append(keys::listEntryKey(int(i)));
    if (settings.readSettings(keys::kSmallIndex, keysOfRemaining).contains(result.smallIndex))
        return {result, {}};

    const QString container = settings.programPath(folders::kMaskFolder) + QLatin1Char('/') + result.smallIndex;
    const QFileInfo info(container);
    if ((info.isFile() || info.isSymLink()) && QFile::remove(container))
        result.container = container;
    return {result, {}};
}

QString PhotoFolderPath(const Settings& settings)
{
    return settings.programPath(folders::kMyPhotoFolder);
}

SettingsResult<QStringList> BuildPhotoList(const Settings& settings, int folderIndex)
{
    SettingsResult<QStringList> list = listStart(settings, keys::kPhotoFiles, folderIndex);
    if (!list.ok())
        return list;
    list.value.append(ListFolderPictures(PhotoFolderPath(settings)));
    return {std::move(list.value), {}};
}

bool OffersPhotoDel(const Settings& settings, int folderIndex, const QString& photoPath)
{
    return folderIndex == 0 && FolderOfPath(photoPath) != PhotoFolderPath(settings);
}

SettingsStatus AddListedPhoto(Settings& settings, const QString& photoPath)
{
    return appendListEntry(settings, keys::kPhotoFiles, photoPath);
}

SettingsResult<int> RemoveListedPhoto(Settings& settings, const QString& photoPath)
{
    const SettingsResult<int> n = findListEntry(settings, keys::kPhotoFiles, photoPath);
    if (!n.ok() || n.value == 0)
        return n;
    const SettingsResult<RemovedListEntry> removed = removeListEntry(settings, keys::kPhotoFiles, n.value);
    return {removed.value.number, removed.status};
}

}  // namespace pj
