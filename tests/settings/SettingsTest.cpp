/*
 * Checks the settings component against a real config.ini in a scratch folder from
 * SettingsFixture, which supplies the settings object and the writeConfig, readConfig and
 * configPath helpers. The reading tests write raw bytes and then query sections and keys, which
 * pins down letter case, comments, quotes, the 2047-character cut and integer conversion. The
 * writing and deleting tests compare the whole file byte for byte afterwards, so every untouched
 * line, line ending and permission must survive a change. The lock tests hold an flock on the
 * hidden lock file beside config.ini and shorten the wait through a static hook that every
 * Settings object shares.
 */
#include "SettingsFixture.h"

#include "settings/ProgramFolders.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pj::test {
namespace {

// --- Program folder -------------------------------------------------------

TEST(ProgramFolder, DefaultIsTheExecutablesFolder)
{
    // A Settings built without a folder uses the running executable's folder, exactly as
    // applicationDirPath reports it.
    EXPECT_EQ(Settings().ProgramFolder(), QCoreApplication::applicationDirPath());
}

TEST(ProgramFolder, TrailingSeparatorsAreDropped)
{
    // Trailing slashes are stripped, so derived paths never double the separator: "/opt/pj//"
    // still gives "/opt/pj/config.ini".
    EXPECT_EQ(Settings(QStringLiteral("/opt/pj/")).ProgramFolder(), QStringLiteral("/opt/pj"));
    EXPECT_EQ(Settings(QStringLiteral("/opt/pj//")).configFilePath(), QStringLiteral("/opt/pj/config.ini"));
    // programPath appends the folder name from kMaskFolder to the program folder, giving
    // "/opt/pj/Mask" here.
    EXPECT_EQ(Settings(QStringLiteral("/opt/pj")).programPath(folders::kMaskFolder),
              QStringLiteral("/opt/pj/Mask"));
}

TEST(ProgramFolder, PlainFileNames)
{
    // Pairs a candidate name with whether isPlainFileName must accept it.
    struct Case {
        const char* name;
        bool plain;
    };
    // Only a single name component passes. Empty names, the names "." and ".." themselves, and
    // anything containing a forward slash or a backslash are refused, while "..x.pjt" is accepted
    // because it is neither of those two names.
    const Case cases[] = {
        {"7.pjt", true},         {"name with blanks.pjt", true}, {"..x.pjt", true},
        {"", false},             {".", false},                   {"..", false},
        {"../7.pjt", false},     {"sub/7.pjt", false},           {"/etc/passwd", false},
        {"..\\7.pjt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folders::isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

// --- Reading ----------------------------------------------------------------

using ReadSettings = SettingsFixture;

TEST_F(ReadSettings, WithoutAFileEveryReadGivesZero)
{
    // Covers every section and key kind the program reads, including the numbered keys built by
    // templateFolderKey and listEntryKey.
    const std::pair<QStringView, QString> wanted[] = {
        {keys::kOptions, keys::kLanguage.toString()},
        {keys::kOptions, keys::kIsFirst.toString()},
        {keys::kTemplate, keys::kCount.toString()},
        {keys::kTemplate, keys::templateFolderKey(1)},
        {keys::kPhoto, keys::templateFolderKey(1)},
        {keys::kTemplateFiles, keys::listEntryKey(1)},
        {keys::kSmallIndex, keys::listEntryKey(3)},
        {keys::kPhotoFiles, keys::kCount.toString()},
    };
    for (const auto& [section, key] : wanted) {
        // A missing value reads as the text 0, not as an empty string. The numeric read of that
        // same text then succeeds with value 0 instead of failing.
        EXPECT_EQ(settings.ReadSetting(section, key), QStringLiteral("0")) << key.toStdString();
        const SettingsResult<int> number = settings.ReadSettingNumber(section, key);
        EXPECT_TRUE(number.ok());
        EXPECT_EQ(number.value, 0);
    }
    // A read must leave the folder untouched. Only a write creates config.ini.
    EXPECT_FALSE(QFileInfo::exists(configPath())) << "reading must not create the file";
}

TEST_F(ReadSettings, AFileThatCannotBeReadReadsAsMissing)
{
    // A folder named config.ini makes the open fail. The read falls back to the same 0 as a
    // missing file and reports no error.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.ini")));
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kLanguage), QStringLiteral("0"));
}

TEST_F(ReadSettings, ReadingRules)
{
    // One file exercises every parsing rule at once. The case table below says which line proves
    // which rule.
    writeConfig(
        "top=outside any section\n"
        "[Options]\n"
        "Language=3\n"
        "; IsFirst=9 is only a comment\n"
        "# so is Count=9\n"
        "[ Template ]\n"
        "  Template1   =   Fun   \n"
        "TEMPLATE2=Frames\n"
        "Template3=\"  quoted with blanks  \"\n"
        "Template4='single'\n"
        "Template5=\"mismatched'\n"
        "Template6=\"\n"
        "Template7=\"\"inner\"\"\n"
        "Template8=\n"
        "Template9=a=b=c\n"
        "template1=second occurrence is ignored\n"
        "no equals sign here\n"
        "[photo]\n"
        "template1=\t'MyPhoto'\t\n"
        "[Template]\n"
        "Template10=from a repeated section\n");

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Sections and keys match without regard to letter case. Blanks and tabs around names, values
    // and the bracketed section name are stripped, as is one matching pair of quotes. The first
    // occurrence of a duplicated key wins, and a section header that appears again still
    // contributes keys.
    const Case cases[] = {
        {"Options", "Language", "3"},
        {"OPTIONS", "language", "3"},
        {"Options", "IsFirst", "0"},               // commented out
        {"Template", "Count", "0"},                // a comment is no key either
        {"Template", "Template1", "Fun"},          // blanks around name and value
        {"template", "template2", "Frames"},       // letter case of section and key
        {"Template", "Template3", "  quoted with blanks  "},
        {"Template", "Template4", "single"},
        {"Template", "Template5", "\"mismatched'"},  // not a pair: kept
        {"Template", "Template6", "\""},             // one quote alone is no pair
        {"Template", "Template7", "\"inner\""},      // only one pair comes off
        {"Template", "Template8", ""},               // present but empty is not missing
        {"Template", "Template9", "a=b=c"},          // the value starts after the first "="
        {"Template", "Template10", "from a repeated section"},
        {"Photo", "Template1", "MyPhoto"},
        {"Options", "top", "0"},                     // lines before any section belong to none
        {"Template", "no equals sign here", "0"},
        {"Photo", "Template2", "0"},                 // missing key
        {"Nowhere", "Template1", "0"},               // missing section
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings.ReadSetting(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << "[" << c.section << "] " << c.key;
    }
}

TEST_F(ReadSettings, WindowsLineEndingsAndByteOrderMark)
{
    // The byte order mark before the first header and each carriage return are discarded, so
    // [Options] is still recognised and the values carry no trailing carriage return.
    writeConfig("\xEF\xBB\xBF[Options]\r\nLanguage=2\r\nIsFirst=1\r\n");
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kLanguage), QStringLiteral("2"));
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kIsFirst), QStringLiteral("1"));
}

TEST_F(ReadSettings, Utf8PathsRoundTrip)
{
    // The path mixes accented letters, CJK text and a character outside the basic plane. An exact
    // round trip shows that the file is written and parsed as UTF-8.
    const QString path = QStringLiteral(u"/home/zoë/Bilder/Über 東京 \U0001F600.jpg");
    ASSERT_TRUE(settings.WriteSetting(keys::kPhotoFiles, u"File1", path).ok());
    EXPECT_EQ(settings.ReadSetting(keys::kPhotoFiles, u"File1"), path);
}

TEST_F(ReadSettings, ValuesAreCutAt2047Characters)
{
    const QString exact(2047, u'x');
    // Longer holds 2051 characters, so its four TAIL characters fall past the limit.
    const QString longer = QString(2047, u'y') + QStringLiteral("TAIL");
    // 2046 letters and one character outside the basic plane: 2047 characters
    // in 2048 UTF-16 units, so nothing may be cut.
    const QString wide = QString(2046, u'w') + QStringLiteral(u"\U0001F600");
    // The cut falls right after a character outside the basic plane: it stays whole.
    const QString wideAtCut = QString(2046, u'v') + QStringLiteral(u"\U0001F600") + QStringLiteral("zz");
    // Every value is written raw and unquoted except Quoted, which is wrapped in double quotes
    // around exactly 2047 characters.
    writeConfig("[Long]\nExact=" + exact.toUtf8() + "\nLonger=" + longer.toUtf8()
                + "\nQuoted=\"" + exact.toUtf8() + "\"\nWide=" + wide.toUtf8()
                + "\nWideAtCut=" + wideAtCut.toUtf8() + "\n");

    EXPECT_EQ(settings.ReadSetting(u"Long", u"Exact"), exact);
    // Text past 2047 characters is dropped without any failure being reported.
    EXPECT_EQ(settings.ReadSetting(u"Long", u"Longer"), QString(2047, u'y'));
    EXPECT_EQ(settings.ReadSetting(u"Long", u"Quoted"), exact) << "the quotes do not count";
    EXPECT_EQ(settings.ReadSetting(u"Long", u"Wide"), wide);
    // The limit counts characters, not UTF-16 units. WideAtCut is 2046 letters, one emoji taking
    // two units and then zz. The cut keeps 2047 characters, which keeps the emoji whole and drops
    // only zz.
    EXPECT_EQ(settings.ReadSetting(u"Long", u"WideAtCut"),
              QString(2046, u'v') + QStringLiteral(u"\U0001F600"));
}

TEST_F(ReadSettings, Numbers)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Only an optional sign followed by decimal digits in the 32-bit int range converts.
    // 2147483647 and -2147483648 pass, and one step beyond either end fails. The minimum is
    // written as -2147483647 - 1 because 2147483648 on its own is not an int literal.
    const Case cases[] = {
        {"42", true, 42},
        {"0", true, 0},
        {"-7", true, -7},
        {"+3", true, 3},
        {"007", true, 7},
        {"  12  ", true, 12},  // blanks are stripped by the reading rules
        {"\"5\"", true, 5},    // and so are quotes
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
    };
    for (const Case& c : cases) {
        // The file is rewritten for each case and read afresh, so no case can leak into the next
        // one.
        writeConfig(QByteArray("[TemplateFiles]\nCount=") + c.text + "\n");
        const SettingsResult<int> number = settings.ReadSettingNumber(keys::kTemplateFiles, keys::kCount);
        EXPECT_EQ(number.ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(number.value, c.value) << c.text;
        } else {
            // The failure message quotes the value as ReadSetting returns it, after blanks and
            // quotes are stripped, so the expected text is built from that read and not from the
            // raw case.
            const QString shown = settings.ReadSetting(keys::kTemplateFiles, keys::kCount);
            EXPECT_EQ(number.status.message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(shown))
                << c.text;
        }
    }
}

TEST_F(ReadSettings, CountAbcGivesTheConversionMessage)
{
    writeConfig("[TemplateFiles]\nCount=abc\n");
    const SettingsResult<int> count = settings.ReadSettingNumber(keys::kTemplateFiles, keys::kCount);
    ASSERT_FALSE(count.ok());
    // The user-visible wording is pinned exactly for the common case of a non-numeric count.
    EXPECT_EQ(count.status.message(), QStringLiteral("'abc' is not a valid integer value"));
}

TEST_F(ReadSettings, SeveralKeysInOneReading)
{
    // FILE2 is found before the later file2, so the first occurrence wins regardless of case.
    // File3 exists only under [Other], so it reads as missing.
    writeConfig("[SmallIndex]\nFILE2=b.pjt\nFile1=a.pjt\nfile2=shadowed.pjt\n[Other]\nFile3=x\n");
    const QStringList values = settings.readSettings(
        keys::kSmallIndex, {QStringLiteral("File1"), QStringLiteral("File2"), QStringLiteral("File3")});
    // The values come back in the order the keys were asked for, not in file order, and a missing
    // key yields 0.
    EXPECT_EQ(values, QStringList({QStringLiteral("a.pjt"), QStringLiteral("b.pjt"), QStringLiteral("0")}));
}

// --- Writing ----------------------------------------------------------------

using WriteSettings = SettingsFixture;

TEST_F(WriteSettings, TheFirstWriteCreatesTheFile)
{
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kIsFirst, QStringLiteral("0")).ok());
    // A missing file is created holding just the section header and the key, each ending in a
    // plain newline.
    EXPECT_EQ(readConfig(), QByteArray("[Options]\nIsFirst=0\n"));
}

TEST_F(WriteSettings, EveryOtherLineSurvivesExactly)
{
    // Includes a leading comment, an inline note after a value, a blank-padded key in lower case,
    // bytes that are not valid UTF-8 and a last line with no newline.
    const QByteArray before =
        "; installed by the setup\n"
        "[Options]\n"
        "  language = 1   ; trailing note\n"
        "IsFirst=1\n"
        "\n"
        "; the folders\n"
        "[Template]\n"
        "Count=1\n"
        "Template1=Fun\n"
        "\n"
        "[Unknown Section]\n"
        "whatever = \"kept\"\n"
        "\xC3(not UTF-8)\xFF\n"
        "no newline at the end";
    writeConfig(before);

    // Replacing a value keeps the key's own spelling and spacing.
    ASSERT_TRUE(settings.WriteSetting(u"OPTIONS", u"Language", QStringLiteral("4")).ok());
    // A new key goes after the last key of its section, a new section at the end.
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, u"Extra", QStringLiteral("yes")).ok());
    // PhotoFiles does not exist yet, so it is appended at the end of the file.
    ASSERT_TRUE(settings.WriteSetting(keys::kPhotoFiles, keys::kCount, QStringLiteral("0")).ok());

    // Only the text after the "=" of the matched key is replaced, which also drops its trailing
    // note. The unterminated last line gains a newline, a blank line separates the appended
    // section, and the invalid bytes are kept verbatim.
    EXPECT_EQ(readConfig(), QByteArray("; installed by the setup\n"
                                       "[Options]\n"
                                       "  language =4\n"
                                       "IsFirst=1\n"
                                       "Extra=yes\n"
                                       "\n"
                                       "; the folders\n"
                                       "[Template]\n"
                                       "Count=1\n"
                                       "Template1=Fun\n"
                                       "\n"
                                       "[Unknown Section]\n"
                                       "whatever = \"kept\"\n"
                                       "\xC3(not UTF-8)\xFF\n"
                                       "no newline at the end\n"
                                       "\n"
                                       "[PhotoFiles]\n"
                                       "Count=0\n"));
}

TEST_F(WriteSettings, NewKeysGoToTheFirstSectionOfThatName)
{
    // Section names match without regard to case, so [a] counts as the same section as [A].
    writeConfig("[A]\nk1=1\n[B]\nx=1\n[a]\nk2=2\n");
    ASSERT_TRUE(settings.WriteSetting(u"A", u"k3", QStringLiteral("3")).ok());
    ASSERT_TRUE(settings.WriteSetting(u"A", u"K2", QStringLiteral("two")).ok());
    // The new key k3 goes after the last key of the first [A] block. The existing K2 is replaced
    // where it stands, in the later [a] block, with its original spelling kept.
    EXPECT_EQ(readConfig(), QByteArray("[A]\nk1=1\nk3=3\n[B]\nx=1\n[a]\nk2=two\n"));
}

TEST_F(WriteSettings, NewKeyInASectionWithoutKeysFollowsItsHeader)
{
    // The comment belongs to the next section although it looks like a key.
    writeConfig("[SmallIndex]\n\n; photos = pictures opened from anywhere\n[PhotoFiles]\nCount=0\n");
    ASSERT_TRUE(settings.WriteSetting(keys::kSmallIndex, u"File1", QStringLiteral("1.pjt")).ok());
    // With no keys in the section, the new key goes straight after the header, ahead of the blank
    // line and the comment that lead into the next section.
    EXPECT_EQ(readConfig(), QByteArray("[SmallIndex]\nFile1=1.pjt\n\n; photos = pictures opened from anywhere\n"
                                       "[PhotoFiles]\nCount=0\n"));
}

TEST_F(WriteSettings, WindowsLineEndingsStayWindowsLineEndings)
{
    writeConfig("[Options]\r\nLanguage=1\r\n");
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kIsFirst, QStringLiteral("0")).ok());
    ASSERT_TRUE(settings.WriteSetting(keys::kPhotoFiles, keys::kCount, QStringLiteral("1")).ok());
    // The file's existing line ending, here CRLF, is reused for the new key, the blank separator
    // line and the appended section alike.
    EXPECT_EQ(readConfig(),
              QByteArray("[Options]\r\nLanguage=1\r\nIsFirst=0\r\n\r\n[PhotoFiles]\r\nCount=1\r\n"));
}

TEST_F(WriteSettings, ValuesReadBackExactlyAsWritten)
{
    // The reading rules would alter each of these values by stripping blanks or a surrounding pair
    // of quotes, or by treating ; # = [ ] specially. The writer must store them in a form that
    // reads back identical, the empty string and exactly 2047 characters included.
    const QString values[] = {
        QStringLiteral("/home/me/pic.jpg"),
        QStringLiteral(" leading blank"),
        QStringLiteral("trailing blank "),
        QStringLiteral("\ttab"),
        QStringLiteral("\"enclosed in quotes\""),
        QStringLiteral("'enclosed in single quotes'"),
        QStringLiteral("\"only at the start"),
        QStringLiteral("a=b;c#d[e]"),
        QStringLiteral(""),
        QString(2047, u'z'),
    };
    for (const QString& value : values) {
        ASSERT_TRUE(settings.WriteSetting(u"Values", u"V", value).ok()) << value.toStdString();
        EXPECT_EQ(settings.ReadSetting(u"Values", u"V"), value);
    }
}

TEST_F(WriteSettings, ValuesThatCannotBeStoredAreRefusedAndChangeNothing)
{
    const QByteArray before = "[Options]\nLanguage=1\n";
    writeConfig(before);
    // None of these values would read back as written, so each is refused with the same generic
    // message that an I/O failure gives.
    const QString refused[] = {
        QStringLiteral("/tmp/a\n[SmallIndex]\nFile1=../../x"),  // a line break would forge keys
        QStringLiteral("carriage\rreturn"),
        QString(2048, u'z'),  // would not read back whole
    };
    for (const QString& value : refused) {
        const SettingsStatus status = settings.WriteSetting(keys::kTemplateFiles, u"File1", value);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.message(), QStringLiteral("Unable to write to %1").arg(configPath()));
    }
    // A section name containing "]", a key containing "=" and an empty key are refused as well.
    EXPECT_FALSE(settings.WriteSetting(u"Bad]Name", u"k", QStringLiteral("v")).ok());
    EXPECT_FALSE(settings.WriteSetting(keys::kOptions, u"k=v", QStringLiteral("v")).ok());
    EXPECT_FALSE(settings.WriteSetting(keys::kOptions, u"", QStringLiteral("v")).ok());
    // None of the refused calls may touch the file.
    EXPECT_EQ(readConfig(), before);
}

TEST_F(WriteSettings, ReadOnlyFileGivesUnableToWrite)
{
    const QByteArray before = "[Options]\nLanguage=1\n";
    writeConfig(before);
    // Write permission is removed for owner, group and others alike.
    ASSERT_TRUE(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const SettingsStatus status = settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("2"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), QStringLiteral("Unable to write to %1").arg(configPath()));

    // DeleteSetting returns no status, so the only check is that the file keeps its bytes.
    settings.DeleteSetting(keys::kOptions, keys::kLanguage);  // fails without a report
    EXPECT_EQ(readConfig(), before);
    QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(WriteSettings, AFolderInThePlaceOfTheFileGivesUnableToWrite)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.ini")));
    // The write fails with the generic message and must not replace the folder.
    const SettingsStatus status = settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("2"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), QStringLiteral("Unable to write to %1").arg(configPath()));
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
}

TEST_F(WriteSettings, PermissionsOfTheFileAreKept)
{
    writeConfig("[Options]\nLanguage=1\n");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Owner read-write plus group read is a mode that no default would produce, so an exact match
    // shows the mode is kept.
    ASSERT_TRUE(QFile::setPermissions(configPath(), permissions));
    // The write must carry the earlier mode over to the file it leaves behind.
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("5")).ok());
        // Owner, group and others; the "current user" bits depend on who runs the test.
    constexpr int kModeBits = 0x7077;
    EXPECT_EQ(int(QFileInfo(configPath()).permissions() & kModeBits), int(permissions & kModeBits));
}

TEST_F(WriteSettings, NoScratchFilesAreLeftBehind)
{
    writeConfig("[Options]\nLanguage=1\n");
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("5")).ok());
    // Hidden files are listed too, so neither a temporary copy nor the .config.ini.lock file may
    // remain after a successful write.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("config.ini")}));
}

TEST_F(WriteSettings, BatchIsAllOrNothing)
{
    const QByteArray before = "[Options]\nLanguage=1\n";
    writeConfig(before);
    // The second change holds a line break and is refused. The first, valid change must then not
    // be written either, leaving the file byte for byte as before.
    const SettingsStatus status = settings.writeSettings({
        SettingChange::write(QStringLiteral("Options"), QStringLiteral("Language"), QStringLiteral("3")),
        SettingChange::write(QStringLiteral("Options"), QStringLiteral("Bad"), QStringLiteral("a\nb")),
    });
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(readConfig(), before);
}

// Another process holding the lock (a second descriptor's flock conflicts
// as another process's does): a write waits a bounded time, then the
// settings are read-only for the rest of the run, and no write reports a
// success it did not have.
TEST_F(WriteSettings, ALockHeldElsewhereIsWaitedForABoundedTimeThenReadOnly)
{
    writeConfig("[Options]\nLanguage=1\n");
    const QByteArray lockPath = QFile::encodeName(folder.path() + QStringLiteral("/.config.ini.lock"));
    // O_CREAT makes sure the lock file exists. A read-only descriptor is enough to take an flock.
    const int holder = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    // The lock is taken before the write starts, so the write finds it busy on its very first
    // attempt.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // Let go within the wait: the write goes through.
    Settings::setLockWaitForTesting(20000);
    // The release comes well inside the 20000 wait, so the write must keep waiting instead of
    // failing at the first refusal.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(holder);
    });
    const SettingsStatus waited = settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("2"));
    // Joining first ensures the lock has been released before the result is checked.
    release.join();
    EXPECT_TRUE(waited.ok()) << waited.message().toStdString();
    EXPECT_EQ(readConfig(), "[Options]\nLanguage=2\n");

    // Held past the wait: refused, said why, and later writes do not wait.
    const int stuck = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(stuck, 0);
    ASSERT_EQ(::flock(stuck, LOCK_EX), 0);
    // Now the wait is shorter than the hold, so both writes in the loop must be refused as held
    // elsewhere, naming the file and the reason.
    Settings::setLockWaitForTesting(100);
    for (int write = 0; write < 2; ++write) {
        const SettingsStatus refused = settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("3"));
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.isHeldElsewhere());
        EXPECT_TRUE(refused.message().contains(configPath())) << refused.message().toStdString();
        EXPECT_TRUE(refused.message().contains(QStringLiteral("in use by another running program")));
    }
    ::close(stuck);
    // Read-only for this run even once it is let go: the user was told so.
    EXPECT_TRUE(settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("4")).isHeldElsewhere());
    // None of the refused writes changed the file.
    EXPECT_EQ(readConfig(), "[Options]\nLanguage=2\n");
    // Setting the wait again ends the read-only state, so the next write succeeds. It also leaves
    // the shared wait at 2000 for the tests that follow.
    Settings::setLockWaitForTesting(2000);
    EXPECT_TRUE(settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("5")).ok());
}

TEST_F(WriteSettings, ALockThatCannotBeMendedRefusesTheWrite)
{
    writeConfig("[Options]\nLanguage=1\n");
    // A folder with content where the lock file belongs cannot be removed.
    const QString lock = folder.path() + QStringLiteral("/.config.ini.lock");
    // A non-empty folder stands where the lock file belongs.
    ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/inside")));
    const SettingsStatus status = settings.WriteSetting(keys::kOptions, keys::kLanguage, QStringLiteral("2"));
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.isHeldElsewhere());
    // The refusal is the generic write failure, not the held-elsewhere one. The file and the
    // folder in the lock's place are both left as they were.
    EXPECT_EQ(status.message(), QStringLiteral("Unable to write to %1").arg(configPath()));
    EXPECT_EQ(readConfig(), "[Options]\nLanguage=1\n");
    EXPECT_TRUE(QFileInfo(lock + QStringLiteral("/inside")).isDir());
}

// --- Deleting ---------------------------------------------------------------

using DeleteSettings = SettingsFixture;

TEST_F(DeleteSettings, RemovesTheKeyAndNothingElse)
{
    // FILE1 and file1 are the same key under case-insensitive matching. File1 under [Other]
    // belongs to another section.
    writeConfig("[PhotoFiles]\n; list\nCount=2\nFILE1=a\nFile2=b\nfile1=duplicate\n[Other]\nFile1=x\n");
    settings.DeleteSetting(keys::kPhotoFiles, u"File1");
    // Every occurrence of the key in that section goes, while the comment, Count, File2 and the
    // other section stay.
    EXPECT_EQ(readConfig(), QByteArray("[PhotoFiles]\n; list\nCount=2\nFile2=b\n[Other]\nFile1=x\n"));
    EXPECT_EQ(settings.ReadSetting(keys::kPhotoFiles, u"File1"), QStringLiteral("0"));
}

TEST_F(DeleteSettings, MissingKeyOrFileIsNoError)
{
    // Deleting with no file present must not create one.
    settings.DeleteSetting(keys::kOptions, keys::kLanguage);
    EXPECT_FALSE(QFileInfo::exists(configPath()));

    const QByteArray before = "[Options]\nLanguage=1\n";
    writeConfig(before);
    settings.DeleteSetting(keys::kOptions, keys::kIsFirst);
    // A missing key and a missing section both leave the file byte for byte as before.
    settings.DeleteSetting(u"Nowhere", keys::kLanguage);
    EXPECT_EQ(readConfig(), before);
}

// --- The shipped file -------------------------------------------------------

TEST_F(SettingsFixture, ShippedConfigStartsAFirstRunInEnglish)
{
    // PJ_SHIPPED_CONFIG names the config file shipped with the program, and copying it into the
    // fixture folder makes it the file under test.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PJ_SHIPPED_CONFIG), configPath()));

    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kIsFirst), QStringLiteral("1"));
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kLanguage), QStringLiteral("1"));
    const SettingsResult<int> folders = settings.ReadSettingNumber(keys::kTemplate, keys::kCount);
    ASSERT_TRUE(folders.ok());
    QStringList names;
    // Template folder names are read by number from 1 up to the Count value.
    for (int k = 1; k <= folders.value; ++k)
        names.append(settings.ReadSetting(keys::kTemplate, keys::templateFolderKey(k)));
    EXPECT_EQ(names, QStringList({QStringLiteral("MyTemplate"), QStringLiteral("Fun"), QStringLiteral("Frames")}));
    EXPECT_EQ(settings.ReadSetting(keys::kPhoto, keys::templateFolderKey(1)), QStringLiteral("MyPhoto"));
    // Both file lists start out empty, with a Count that converts to 0.
    for (const QStringView list : {keys::kTemplateFiles, keys::kPhotoFiles}) {
        const SettingsResult<int> count = settings.ReadSettingNumber(list, keys::kCount);
        EXPECT_TRUE(count.ok());
        EXPECT_EQ(count.value, 0);
    }

    // The first run flips the flag; the rest of the file stays as shipped.
    QFile shipped(QStringLiteral(PJ_SHIPPED_CONFIG));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray before = shipped.readAll();
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kIsFirst, QStringLiteral("0")).ok());
    QByteArray expected = before;
    // The expected bytes are the shipped file with only the IsFirst line changed. Every other byte
    // must match.
    expected.replace("IsFirst=1\n", "IsFirst=0\n");
    EXPECT_EQ(readConfig(), expected);
}

// --- Never cached -----------------------------------------------------------

TEST_F(SettingsFixture, EveryOperationSeesTheFileAsItIsNow)
{
    writeConfig("[Options]\nLanguage=1\n");
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kLanguage), QStringLiteral("1"));
    // The file is rewritten directly, so a read that returned 1 here would mean a cached copy.
    writeConfig("[Options]\nLanguage=2\n");  // changed behind the component's back
    EXPECT_EQ(settings.ReadSetting(keys::kOptions, keys::kLanguage), QStringLiteral("2"));
    ASSERT_TRUE(settings.WriteSetting(keys::kOptions, keys::kIsFirst, QStringLiteral("0")).ok());
    // The write starts from the file as it is now, keeping Language=2 from the outside change.
    EXPECT_EQ(readConfig(), QByteArray("[Options]\nLanguage=2\nIsFirst=0\n"));

    // Another component over the same folder sees the write at once.
    EXPECT_EQ(Settings(folder.path()).ReadSetting(keys::kOptions, keys::kIsFirst), QStringLiteral("0"));
}

}  // namespace
}  // namespace pj::test
