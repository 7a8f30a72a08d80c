#pragma once
// The numbered lists of config.ini (TemplateFiles with its parallel
// SmallIndex, and PhotoFiles): key Count holds the number of entries, keys
// File1 .. File<Count> hold them, numbered from 1 without gaps. Every writer
// goes through these helpers so that all keep the same order. Each change is
// written as one replacement of the file, so a crash half-way through a
// renumbering cannot leave a list without its Count or with entries missing.

#include "settings/Settings.h"

namespace pj {

// Lists are handled up to this many entries, far above what the browsers
// show. A damaged Count beyond it is refused with a message instead of
// making the program read or rewrite millions of keys.
inline constexpr int kMaxListEntries = 10000;

// The entries File1 .. File<Count> ("0" for a missing one). A Count below 0
// reads as an empty list.
SettingsResult<QStringList> readList(const Settings& settings, QStringView section);

// Count of a section as a list length: below 0 reads as 0, above
// kMaxListEntries is refused with a message.
SettingsResult<int> readListCount(const Settings& settings, QStringView section);

// The values of keys <prefix>1 .. <prefix><Count> of a section ("0" for a
// missing one), Count read as readListCount does, all in one reading of the
// file. The template folders are such a list with the prefix "Template".
SettingsResult<QStringList> readNumberedValues(const Settings& settings, QStringView section,
                                               QStringView keyPrefix);

// Reads Count c, writes File<c+1> with the entry, then Count as c+1.
[[nodiscard]] SettingsStatus appendListEntry(Settings& settings, QStringView section,
                                             const QString& entry);

// The number (from 1) of the first entry equal to `entry` as exact,
// case-sensitive text; 0 when no entry is.
SettingsResult<int> findListEntry(const Settings& settings, QStringView section,
                                  const QString& entry);

struct RemovedListEntry {
    int number = 0;       // 0 when nothing was removed
    QString entry;        // the removed entry
    QString pairedEntry;  // its entry in the paired section ("0" when it had none)
};

// Removes entry `number` and moves the later ones up: deletes Count and
// File1 .. File<c> (in the paired section too), writes Count as c-1 and the
// remaining entries as File1 .. File<c-1> in their old order, each paired
// entry alongside its own so that they keep their pairing. A number outside
// 1 .. Count changes nothing. Pass kSmallIndex as the paired section when
// removing from TemplateFiles.
SettingsResult<RemovedListEntry> removeListEntry(Settings& settings, QStringView section, int number,
                                                 QStringView pairedSection = {});

}  // namespace pj
