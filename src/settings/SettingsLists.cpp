/*
 * Reads and edits the numbered lists of config.ini through Settings, re-reading the file on every
 * call with no state kept between calls. readListCount checks Count first; readList and
 * readNumberedValues then fetch every entry key in a single readSettings call. appendListEntry and
 * removeListEntry change a list with one batched write, so each edit replaces the file only once.
 */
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

}  // namespace

SettingsResult<int> readListCount(const Settings& settings, QStringView section)
{
    // A missing Count reads as "0", which parses to an empty list; only text that is not a number
    // fails here.
    SettingsResult<int> count = settings.ReadSettingNumber(section, keys::kCount);
    if (!count.ok())
        return count;
    // The upper bound is checked before clamping, so a Count of "-3" passes and becomes 0 below.
    if (count.value > kMaxListEntries) {
        count.status = tooLong(settings, section);
        return count;
    }
    count.value = std::max(count.value, 0);
    return count;
}

namespace {

// For ("File", 3) this gives File1, File2, File3; a count of 0 gives no keys.
QStringList numberedKeys(QStringView prefix, int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int number = 1; number <= count; ++number)
        keys.append(prefix.toString() + QString::number(number));
    return keys;
}

QStringList entryKeys(int count)
{
    return numberedKeys(u"File", count);
}

}  // namespace

SettingsResult<QStringList> readNumberedValues(const Settings& settings, QStringView section,
                                               QStringView keyPrefix)
{
    const SettingsResult<int> count = readListCount(settings, section);
    if (!count.ok())
        return {{}, count.status};
    return {settings.readSettings(section, numberedKeys(keyPrefix, count.value)), {}};
}

SettingsResult<QStringList> readList(const Settings& settings, QStringView section)
{
    const SettingsResult<int> count = readListCount(settings, section);
    if (!count.ok())
        return {{}, count.status};
    return {settings.readSettings(section, entryKeys(count.value)), {}};
}

SettingsStatus appendListEntry(Settings& settings, QStringView section, const QString& entry)
{
    const SettingsResult<int> count = readListCount(settings, section);
    if (!count.ok())
        return count.status;
    const int c = count.value;
    // Refusing c equal to the limit keeps the new number c+1 within kMaxListEntries.
    if (c >= kMaxListEntries)
        return tooLong(settings, section);
    const QString name = section.toString();
    // The entry and the new Count go in one batch, so the file never holds one without the other.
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
    // A missing entry reads as "0", so an `entry` of "0" can match it.
    const qsizetype index = list.value.indexOf(entry);  // exact, case-sensitive
    return {index < 0 ? 0 : static_cast<int>(index) + 1, {}};
}

SettingsResult<RemovedListEntry> removeListEntry(Settings& settings, QStringView section, int number,
                                                 QStringView pairedSection)
{
    const SettingsResult<int> count = readListCount(settings, section);
    if (!count.ok())
        return {{}, count.status};
    const int c = count.value;
    // An out-of-range number returns number 0 with an ok status, and nothing is written.
    if (number < 1 || number > c)
        return {};

    const bool paired = !pairedSection.isEmpty();
    const QStringList keys = entryKeys(c);
    QStringList entries = settings.readSettings(section, keys);
    // The paired section is read with the same File keys, and a missing value comes back as "0".
    QStringList pairedEntries = paired ? settings.readSettings(pairedSection, keys) : QStringList();

    RemovedListEntry removed;
    removed.number = number;
    removed.entry = entries.takeAt(number - 1);
    if (paired)
        removed.pairedEntry = pairedEntries.takeAt(number - 1);

    // Both sections are rewritten in one pass each: queued one key at a
    // time, a list of thousands of entries took seconds.
    SectionRewrite list{section.toString(), keys, {}};
    // For c=3 and number 2, File1..File3 and Count are removed, then Count=2, File1=old File1 and
    // File2=old File3 are written.
    list.removedKeys.append(keys::kCount.toString());
    list.writes.reserve(static_cast<std::size_t>(c));
    list.writes.emplace_back(keys::kCount.toString(), QString::number(c - 1));
    for (int i = 0; i < c - 1; ++i)
        list.writes.emplace_back(keys[i], entries[i]);
    std::vector<SectionRewrite> rewrites{std::move(list)};
    if (paired) {
        // The paired section has no Count of its own, so only its File keys are removed and
        // rewritten.
        SectionRewrite pairedList{pairedSection.toString(), keys, {}};
        pairedList.writes.reserve(static_cast<std::size_t>(c));
        for (int i = 0; i < c - 1; ++i)
            pairedList.writes.emplace_back(keys[i], pairedEntries[i]);
        rewrites.push_back(std::move(pairedList));
    }
    const SettingsStatus written = settings.rewriteSections(rewrites);
    // On a failed write the result has number 0, so the caller does not treat the entry as
    // removed.
    if (!written.ok())
        return {{}, written};
    return {removed, {}};
}

}  // namespace pj
