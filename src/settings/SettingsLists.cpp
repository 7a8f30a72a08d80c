#include "settings/SettingsLists.h"

#include "settings/SettingsKeys.h"

#include <algorithm>

namespace pj {

namespace {

SettingsStatus tooLong(const Settings& settings, QStringView section)
{
    return SettingsStatus::failure(
        QStringLiteral("The list in section [%1] of %2 cannot hold more than %3 entries")
            .arg(section.toString(), settings.configFilePath())
            .arg(kMaxListEntries));
}

SettingsResult<int> readCount(const Settings& settings, QStringView section)
{
    SettingsResult<int> count = settings.ReadSettingNumber(section, keys::kCount);
    if (!count.ok())
        return count;
    if (count.value > kMaxListEntries) {
        count.status = tooLong(settings, section);
        return count;
    }
    count.value = std::max(count.value, 0);
    return count;
}

QStringList entryKeys(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int number = 1; number <= count; ++number)
        keys.append(keys::listEntryKey(number));
    return keys;
}

}  // namespace

SettingsResult<QStringList> readList(const Settings& settings, QStringView section)
{
    const SettingsResult<int> count = readCount(settings, section);
    if (!count.ok())
        return {{}, count.status};
    return {settings.readSettings(section, entryKeys(count.value)), {}};
}

SettingsStatus appendListEntry(Settings& settings, QStringView section, const QString& entry)
{
    const SettingsResult<int> count = readCount(settings, section);
    if (!count.ok())
        return count.status;
    const int c = count.value;
    if (c >= kMaxListEntries)
        return tooLong(settings, section);
    const QString name = section.toString();
    return settings.writeSettings({
        SettingChange::write(name, keys::listEntryKey(c + 1), entry),
        SettingChange::write(name, keys::kCount.toString(), QString::number(c + 1)),
    });
}

SettingsResult<int> findListEntry(const Settings& settings, QStringView section, const QString& entry)
{
    const SettingsResult<QStringList> list = readList(settings, section);
    if (!list.ok())
        return {0, list.status};
    const qsizetype index = list.value.indexOf(entry);  // exact, case-sensitive
    return {index < 0 ? 0 : static_cast<int>(index) + 1, {}};
}

SettingsResult<RemovedListEntry> removeListEntry(Settings& settings, QStringView section, int number,
                                                 QStringView pairedSection)
{
    const SettingsResult<int> count = readCount(settings, section);
    if (!count.ok())
        return {{}, count.status};
    const int c = count.value;
    if (number < 1 || number > c)
        return {};

    const bool paired = !pairedSection.isEmpty();
    const QStringList keys = entryKeys(c);
    QStringList entries = settings.readSettings(section, keys);
    QStringList pairedEntries = paired ? settings.readSettings(pairedSection, keys) : QStringList();

    RemovedListEntry removed;
    removed.number = number;
    removed.entry = entries.takeAt(number - 1);
    if (paired)
        removed.pairedEntry = pairedEntries.takeAt(number - 1);

    const QString name = section.toString();
    const QString pairedName = pairedSection.toString();
    std::vector<SettingChange> changes;
    changes.reserve(static_cast<std::size_t>(4 * c + 2));
    changes.push_back(SettingChange::remove(name, keys::kCount.toString()));
    for (const QString& key : keys) {
        changes.push_back(SettingChange::remove(name, key));
        if (paired)
            changes.push_back(SettingChange::remove(pairedName, key));
    }
    changes.push_back(SettingChange::write(name, keys::kCount.toString(), QString::number(c - 1)));
    for (int i = 0; i < c - 1; ++i) {
        changes.push_back(SettingChange::write(name, keys[i], entries[i]));
        if (paired)
            changes.push_back(SettingChange::write(pairedName, keys[i], pairedEntries[i]));
    }
    const SettingsStatus written = settings.writeSettings(changes);
    if (!written.ok())
        return {{}, written};
    return {removed, {}};
}

}  // namespace pj
