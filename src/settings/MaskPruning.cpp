#include "settings/MaskPruning.h"

#include "settings/ProgramFolders.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace pj {

void PruneMaskContainers(const Settings& settings)
{
    const QDir mask(settings.programPath(folders::kMaskFolder));
    if (!mask.exists())
        return;
    // Without QDir::Hidden and QDir::System: hidden files, sockets, pipes and
    // devices are left out, as are folders that happen to end in ".pjt".
    // Without QDir::CaseSensitive "X.PJT" is listed too, as the template
    // lists match their patterns.
    const QStringList containers = mask.entryList({QStringLiteral("*.pjt")}, QDir::Files, QDir::NoSort);
    if (containers.isEmpty())
        return;

    // One reading of the file gives every key the step compares with.
    QStringList keyNames;
    keyNames.reserve(keys::kPrunedSmallIndexKeys);
    for (int number = 1; number <= keys::kPrunedSmallIndexKeys; ++number)
        keyNames.append(keys::listEntryKey(number));
    const QStringList values = settings.readSettings(keys::kSmallIndex, keyNames);
    const QSet<QString> named(values.cbegin(), values.cend());

    for (const QString& name : containers) {
        if (named.contains(name) || !folders::isPlainFileName(name))
            continue;
        QFile::remove(mask.filePath(name));
    }
}

}  // namespace pj
