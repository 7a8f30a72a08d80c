/*
 * Tests the numbered-list helpers, which keep a Count key and File1..FileN keys in one section of
 * config.ini, optionally paired position by position with [SmallIndex]. Each test writes raw
 * bytes, calls readList, findListEntry, appendListEntry, removeListEntry or readNumberedValues,
 * then checks the returned result and the exact bytes on disk. This pins down key order, blank
 * lines and the sections that must stay untouched. The failure cases check that a bad Count or a
 * failed write returns a message and leaves the file byte for byte as before. The second group
 * covers large and malformed inputs read from PJ_TEST_DATA, and checks that the one-pass removal
 * matches a reference built from individual SettingChange records.
 */
#include "SettingsFixture.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsLists.h"

namespace pj::test {
namespace {

using SettingsLists = SettingsFixture;

TEST_F(SettingsLists, AppendToAnEmptyListWritesTheEntryThenTheCount)
{
    // In an empty file the entry key is written before Count, so File1 comes first in the new
    // section.
    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/photos/a.jpg")).ok());
    EXPECT_EQ(readConfig(), QByteArray("[PhotoFiles]\nFile1=/photos/a.jpg\nCount=1\n"));

    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/photos/b.jpg")).ok());
    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/photos/a.jpg")).ok());
    // Later appends update Count where it already stands and add new keys after it; a duplicate
    // path is stored again, not refused.
    EXPECT_EQ(readConfig(), QByteArray("[PhotoFiles]\nFile1=/photos/a.jpg\nCount=3\n"
                                       "File2=/photos/b.jpg\nFile3=/photos/a.jpg\n"));
    const SettingsResult<QStringList> list = readList(settings, keys::kPhotoFiles);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value, QStringList({QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg"),
                                       QStringLiteral("/photos/a.jpg")}));
}

TEST_F(SettingsLists, ReadListGivesZeroForMissingEntries)
{
    // File2 is missing, so readList fills that position with "0", the value an absent key reads
    // as; the list still has Count entries.
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/a.jpg\nFile3=/c.jpg\n");
    const SettingsResult<QStringList> list = readList(settings, keys::kTemplateFiles);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value, QStringList({QStringLiteral("/a.jpg"), QStringLiteral("0"), QStringLiteral("/c.jpg")}));
}

TEST_F(SettingsLists, FindComparesExactCaseSensitiveText)
{
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/p/Cake.jpg\nFile2=/p/cake.jpg\nFile3=/p/cake.jpg\n");
    struct Case {
        const char* entry;
        int number;
    };
    // Positions count from 1 and 0 means not found. The match is exact, so a case change or a
    // trailing blank finds nothing; "0" is not an entry here either.
    const Case cases[] = {
        {"/p/Cake.jpg", 1},
        {"/p/cake.jpg", 2},  // the first of two equal entries
        {"/p/CAKE.jpg", 0},
        {"/p/cake.jpg ", 0},
        {"0", 0},
    };
    for (const Case& c : cases) {
        const SettingsResult<int> found = findListEntry(settings, keys::kTemplateFiles, QString::fromUtf8(c.entry));
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found.value, c.number) << c.entry;
    }
}

TEST_F(SettingsLists, RemoveKeepsTheSmallIndexPairing)
{
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/t/one.jpg\nFile2=/t/two.jpg\nFile3=/t/three.jpg\n"
                "[SmallIndex]\nFile1=1.pjt\nFile2=2.pjt\nFile3=3.pjt\n");

    // Removing position 2 of 3 moves File3 to File2 in both sections, lowers Count to 2 and
    // deletes the last keys. The result reports the removed position, entry and paired value.
    const SettingsResult<RemovedListEntry> removed =
        removeListEntry(settings, keys::kTemplateFiles, 2, keys::kSmallIndex);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.number, 2);
    EXPECT_EQ(removed.value.entry, QStringLiteral("/t/two.jpg"));
    EXPECT_EQ(removed.value.pairedEntry, QStringLiteral("2.pjt"));

    EXPECT_EQ(readConfig(), QByteArray("[TemplateFiles]\nCount=2\nFile1=/t/one.jpg\nFile2=/t/three.jpg\n"
                                       "[SmallIndex]\nFile1=1.pjt\nFile2=3.pjt\n"));
}

TEST_F(SettingsLists, RemoveWritesZeroWhereAPairedEntryWasMissing)
{
    writeConfig("[TemplateFiles]\nCount=3\nFile1=/a.jpg\nFile2=/b.jpg\nFile3=/c.jpg\n"
                "[SmallIndex]\nFile3=3.pjt\n[PhotoFiles]\nCount=0\n");
    // Only File3 exists in [SmallIndex]. Removing position 1 shifts the absent File2 down as an
    // explicit File1=0 and 3.pjt down to File2. The following [PhotoFiles] section keeps its
    // place.
    const SettingsResult<RemovedListEntry> removed =
        removeListEntry(settings, keys::kTemplateFiles, 1, keys::kSmallIndex);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.pairedEntry, QStringLiteral("0"));
    EXPECT_EQ(readConfig(), QByteArray("[TemplateFiles]\nCount=2\nFile1=/b.jpg\nFile2=/c.jpg\n"
                                       "[SmallIndex]\nFile1=0\nFile2=3.pjt\n[PhotoFiles]\nCount=0\n"));
}

TEST_F(SettingsLists, RemoveAddsThePairedSectionWhenItIsMissing)
{
    writeConfig("[TemplateFiles]\nCount=2\nFile1=/a.jpg\nFile2=/b.jpg\n");
    ASSERT_TRUE(removeListEntry(settings, keys::kTemplateFiles, 2, keys::kSmallIndex).ok());
    // A missing paired section is appended at the end after a blank line, holding "0" for the one
    // surviving entry.
    EXPECT_EQ(readConfig(), QByteArray("[TemplateFiles]\nCount=1\nFile1=/a.jpg\n\n[SmallIndex]\nFile1=0\n"));
}

TEST_F(SettingsLists, RemoveFromAnUnpairedList)
{
    writeConfig("; my photos\n[PhotoFiles]\nCount=3\nFile1=/a.jpg\nFile2=/b.jpg\nFile3=/c.jpg\n"
                "[SmallIndex]\nFile1=keep.pjt\n");
    // Without a paired section argument, [SmallIndex] stays untouched, and the leading comment
    // line is kept.
    const SettingsResult<RemovedListEntry> removed = removeListEntry(settings, keys::kPhotoFiles, 3);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.entry, QStringLiteral("/c.jpg"));
    EXPECT_EQ(readConfig(), QByteArray("; my photos\n[PhotoFiles]\nCount=2\nFile1=/a.jpg\nFile2=/b.jpg\n"
                                       "[SmallIndex]\nFile1=keep.pjt\n"));
}

TEST_F(SettingsLists, RemoveTheLastEntryLeavesCountZero)
{
    writeConfig("[PhotoFiles]\nCount=1\nFile1=/a.jpg\n");
    ASSERT_TRUE(removeListEntry(settings, keys::kPhotoFiles, 1).ok());
    // The section stays, with Count=0, rather than being deleted.
    EXPECT_EQ(readConfig(), QByteArray("[PhotoFiles]\nCount=0\n"));
}

TEST_F(SettingsLists, RemoveOutsideTheListChangesNothing)
{
    const QByteArray before = "[PhotoFiles]\nCount=2\nFile1=/a.jpg\nFile2=/b.jpg\n";
    writeConfig(before);
    // 0, -1 and one past Count=2 lie outside 1..Count: the call still succeeds, reports number 0
    // and writes nothing.
    for (const int number : {0, -1, 3}) {
        const SettingsResult<RemovedListEntry> removed = removeListEntry(settings, keys::kPhotoFiles, number);
        ASSERT_TRUE(removed.ok());
        EXPECT_EQ(removed.value.number, 0) << number;
    }
    EXPECT_EQ(readConfig(), before);
}

TEST_F(SettingsLists, RemoveWorksPastTheBrowsersTableSize)
{
    // The browsers' tables stop at 254 and 199 entries; a longer list must
    // still lose exactly one entry.
    QByteArray text = "[TemplateFiles]\nCount=300\n";
    // 300 entries; after removing File1, 299 remain, starting at /t/2.jpg, and File300 is gone, so
    // it reads "0".
    for (int n = 1; n <= 300; ++n)
        text += "File" + QByteArray::number(n) + "=/t/" + QByteArray::number(n) + ".jpg\n";
    writeConfig(text);
    ASSERT_TRUE(removeListEntry(settings, keys::kTemplateFiles, 1, keys::kSmallIndex).ok());

    const SettingsResult<QStringList> list = readList(settings, keys::kTemplateFiles);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value.size(), 299);
    EXPECT_EQ(list.value.front(), QStringLiteral("/t/2.jpg"));
    EXPECT_EQ(list.value.back(), QStringLiteral("/t/300.jpg"));
    EXPECT_EQ(settings.ReadSetting(keys::kTemplateFiles, u"File300"), QStringLiteral("0"));
}

TEST_F(SettingsLists, ANonNumericCountFailsEveryListOperationWithoutWriting)
{
    const QByteArray before = "[TemplateFiles]\nCount=abc\nFile1=/a.jpg\n";
    writeConfig(before);
    // The message comes from parsing Count as an integer. Reads report it too, and neither append
    // nor remove writes anything.
    const QString message = QStringLiteral("'abc' is not a valid integer value");

    EXPECT_EQ(readList(settings, keys::kTemplateFiles).status.message(), message);
    EXPECT_EQ(findListEntry(settings, keys::kTemplateFiles, QStringLiteral("/a.jpg")).status.message(), message);
    EXPECT_EQ(appendListEntry(settings, keys::kTemplateFiles, QStringLiteral("/b.jpg")).message(), message);
    EXPECT_EQ(removeListEntry(settings, keys::kTemplateFiles, 1, keys::kSmallIndex).status.message(), message);
    EXPECT_EQ(readConfig(), before);
}

TEST_F(SettingsLists, ADamagedHugeCountIsRefused)
{
    const QByteArray before = "[PhotoFiles]\nCount=2000000000\nFile1=/a.jpg\n";
    writeConfig(before);
    // A Count above kMaxListEntries is refused before any entry is read; the message names the
    // section and the file path.
    const QString message = QStringLiteral("The list in section [PhotoFiles] of %1 cannot hold more than %2 entries")
                                .arg(configPath())
                                .arg(kMaxListEntries);
    EXPECT_EQ(readList(settings, keys::kPhotoFiles).status.message(), message);
    EXPECT_EQ(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/b.jpg")).message(), message);
    EXPECT_EQ(removeListEntry(settings, keys::kPhotoFiles, 1).status.message(), message);
    EXPECT_EQ(readConfig(), before);
}

TEST_F(SettingsLists, ANegativeCountIsAnEmptyList)
{
    // A negative Count reads as an empty list. Appending then overwrites the old File1 and sets
    // Count to 1 in place.
    writeConfig("[PhotoFiles]\nCount=-4\nFile1=/old.jpg\n");
    const SettingsResult<QStringList> list = readList(settings, keys::kPhotoFiles);
    ASSERT_TRUE(list.ok());
    EXPECT_TRUE(list.value.isEmpty());

    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/new.jpg")).ok());
    EXPECT_EQ(readConfig(), QByteArray("[PhotoFiles]\nCount=1\nFile1=/new.jpg\n"));
}

TEST_F(SettingsLists, AFailedWriteLeavesTheListWhole)
{
    const QByteArray before = "[PhotoFiles]\nCount=2\nFile1=/a.jpg\nFile2=/b.jpg\n";
    writeConfig(before);
    // An owner-read-only file makes both writes fail with "Unable to write"; the last line gives
    // the owner write permission back.
    ASSERT_TRUE(QFile::setPermissions(configPath(), QFile::ReadOwner));

    const SettingsResult<RemovedListEntry> removed = removeListEntry(settings, keys::kPhotoFiles, 1);
    EXPECT_EQ(removed.status.message(), QStringLiteral("Unable to write to %1").arg(configPath()));
    EXPECT_EQ(removed.value.number, 0);
    const SettingsStatus appended = appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/c.jpg"));
    EXPECT_EQ(appended.message(), QStringLiteral("Unable to write to %1").arg(configPath()));
    EXPECT_EQ(readConfig(), before);
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SettingsLists, EntriesThatNeedQuotesSurviveARenumbering)
{
    writeConfig("[PhotoFiles]\nCount=0\n");
    // One entry ends in a blank and the other is wrapped in single quotes. After removal renumbers
    // them, both must still read back exactly.
    const QString odd = QStringLiteral("/photos/ends with a blank ");
    const QString quoted = QStringLiteral("'/photos/quoted'");
    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, QStringLiteral("/photos/first.jpg")).ok());
    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, odd).ok());
    ASSERT_TRUE(appendListEntry(settings, keys::kPhotoFiles, quoted).ok());
    ASSERT_TRUE(removeListEntry(settings, keys::kPhotoFiles, 1).ok());
    const SettingsResult<QStringList> list = readList(settings, keys::kPhotoFiles);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.value, QStringList({odd, quoted}));
}

}  // namespace
}  // namespace pj::test

namespace pj::test {
namespace {

QByteArray dataFile(const char* name)
{
    // An unreadable or missing data file yields an empty array, which each caller rejects with
    // ASSERT_FALSE before use.
    QFile file(qEnvironmentVariable("PJ_TEST_DATA") + QStringLiteral("/data/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using SettingsBadInputs = SettingsFixture;

// Found by fuzzing: [Template] Count=2147483647 made start-up read that many
// keys, each by reading the whole file again.
TEST_F(SettingsBadInputs, AHugeTemplateCountIsRefusedLikeTheOtherLists)
{
    const QByteArray config = dataFile("template-count-huge.ini");
    ASSERT_FALSE(config.isEmpty());
    writeConfig(config);
    // readNumberedValues reads Count and Template1..TemplateN under the same entry limit as the
    // list helpers.
    const SettingsResult<QStringList> folders = readNumberedValues(settings, keys::kTemplate, u"Template");
    EXPECT_FALSE(folders.ok());
    EXPECT_EQ(folders.status.message(),
              QStringLiteral("The list in section [Template] of %1 cannot hold more than %2 entries")
                  .arg(configPath())
                  .arg(kMaxListEntries));
    EXPECT_EQ(readConfig(), config);
}

TEST_F(SettingsBadInputs, TemplateFolderNamesAreReadInOrderWithDefaults)
{
    // Section and key names match whatever their case, and key order in the file does not matter.
    // The missing Template2 reads "0", and the same key under [Photo] is ignored.
    writeConfig("[Template]\nTemplate3=Cats\ncount=3\nTEMPLATE1=Party\n[Photo]\nTemplate2=NotThis\n");
    const SettingsResult<QStringList> folders = readNumberedValues(settings, keys::kTemplate, u"Template");
    ASSERT_TRUE(folders.ok());
    EXPECT_EQ(folders.value, QStringList({QStringLiteral("Party"), QStringLiteral("0"), QStringLiteral("Cats")}));
}

// Found by fuzzing: removing File1 with Count=10000 queued some 40 000 key
// changes, each parsing the whole file again (8.5 s).
TEST_F(SettingsBadInputs, RemovingFromTenThousandEntriesRenumbersThemAll)
{
    const QByteArray config = dataFile("templatefiles-count-10000.ini");
    ASSERT_FALSE(config.isEmpty());
    writeConfig(config);

    // By the checks below, the file's only non-"0" entry is File1. After the shift, all 9999
    // positions hold "0", written out explicitly, and File10000 is deleted.
    const SettingsResult<RemovedListEntry> removed =
        removeListEntry(settings, keys::kTemplateFiles, 1, keys::kSmallIndex);
    ASSERT_TRUE(removed.ok()) << removed.status.message().toStdString();
    EXPECT_EQ(removed.value.entry, QStringLiteral("/x/a.jpg"));

    const SettingsResult<QStringList> list = readList(settings, keys::kTemplateFiles);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value.size(), 9999);
    EXPECT_EQ(list.value.count(QStringLiteral("0")), 9999);
    EXPECT_EQ(settings.ReadSetting(keys::kTemplateFiles, u"File10000"), QStringLiteral("0"));
    EXPECT_EQ(settings.ReadSetting(keys::kSmallIndex, u"File9999"), QStringLiteral("0"));
    EXPECT_FALSE(readConfig().contains("File10000=")) << "the last key must be gone";
    EXPECT_TRUE(readConfig().contains("\nFile9999=0\n"));
}

// The one-pass rewrite must leave exactly the bytes the key-by-key changes
// left, in the odd files too.
TEST_F(SettingsBadInputs, OnePassRewriteWritesWhatKeyByKeyChangesWrote)
{
    // Odd inputs covered: a missing paired key; CRLF line ends with mixed-case names, a comment,
    // spaces around "=" and a repeated section; duplicate [SmallIndex] keys with a quoted value
    // and no final newline; and an empty duplicate section header.
    const QByteArray configs[] = {
        "[TemplateFiles]\nCount=3\nFile1=/a.jpg\nFile2=/b.jpg\nFile3=/c.jpg\n[SmallIndex]\nFile1=1.pjt\nFile3=3.pjt\n",
        "; head\r\n[templatefiles]\r\nfile2=/b.jpg\r\nCOUNT=2\r\nother=keep\r\nFile1 = /a.jpg\r\n"
        "[SmallIndex]\r\nFile2=2.pjt\r\n[TemplateFiles]\r\nFile1=/dup.jpg\r\n",
        "[SmallIndex]\nFile1=x.pjt\nFile1=y.pjt\n[TemplateFiles]\nCount=2\nFile1=/a.jpg\nFile2=\"/b .jpg \"",
        "[Other]\nk=v\n[TemplateFiles]\n[TemplateFiles]\nCount=1\nFile1=/only.jpg\n",
    };
    for (const QByteArray& config : configs) {
        writeConfig(config);
        const SettingsResult<int> count = readListCount(settings, keys::kTemplateFiles);
        ASSERT_TRUE(count.ok());
        const QStringList entries = readList(settings, keys::kTemplateFiles).value;
        QStringList fileKeys;
        // Keys File1..FileCount come from listEntryKey, the same names the list helpers use.
        for (int n = 1; n <= count.value; ++n)
            fileKeys << keys::listEntryKey(n);
        const QStringList paired = settings.readSettings(keys::kSmallIndex, fileKeys);

        // Key by key, in the order of the list discipline.
        std::vector<SettingChange> changes;
        // The reference deletes Count and every File key in both sections, writes Count-1, then
        // writes each surviving entry and paired value one position lower. With Count=3,
        // entries[1] and entries[2] go to File1 and File2.
        changes.push_back(SettingChange::remove(QStringLiteral("TemplateFiles"), QStringLiteral("Count")));
        for (const QString& key : fileKeys) {
            changes.push_back(SettingChange::remove(QStringLiteral("TemplateFiles"), key));
            changes.push_back(SettingChange::remove(QStringLiteral("SmallIndex"), key));
        }
        changes.push_back(SettingChange::write(QStringLiteral("TemplateFiles"), QStringLiteral("Count"),
                                               QString::number(count.value - 1)));
        for (int i = 1; i < count.value; ++i) {
            changes.push_back(SettingChange::write(QStringLiteral("TemplateFiles"), fileKeys[i - 1], entries[i]));
            changes.push_back(SettingChange::write(QStringLiteral("SmallIndex"), fileKeys[i - 1], paired[i]));
        }
        // All changes go through one writeSettings call, and the resulting bytes become the
        // expected output.
        ASSERT_TRUE(settings.writeSettings(changes).ok());
        const QByteArray keyByKey = readConfig();

        // The original bytes are restored before the one-pass removal runs on the same input.
        writeConfig(config);
        ASSERT_TRUE(removeListEntry(settings, keys::kTemplateFiles, 1, keys::kSmallIndex).ok());
        EXPECT_EQ(readConfig(), keyByKey) << config.toStdString();
    }
}

}  // namespace
}  // namespace pj::test
