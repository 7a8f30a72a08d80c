/*
 * Checks where settings, mask containers and scratch files go, depending on whether the program
 * folder can be written. The fixture builds an installed-looking program folder and points the
 * three XDG variables at a separate temporary home, so every write into user folders can be seen
 * there and nothing reaches the real account. Each test may first make the program folder
 * read-only, then builds a Settings from FolderLayout::forProgramFolder and compares resolved
 * paths, copied files and raw file bytes. TearDown restores write permission before the
 * environment and the application name, so both temporary folders can still be removed.
 */
#include "SettingsFixture.h"

#include "settings/FolderLayout.h"
#include "settings/MaskPruning.h"
#include "settings/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pj::test {
namespace {

// Read and search bits for owner, group and others, with no write bit at all, so the test process
// cannot write the folder even though it owns it.
constexpr QFileDevice::Permissions kReadOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kReadOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Only the owner's write bit is added back, which is enough for the temporary folders to be
// emptied and deleted at the end.
constexpr QFileDevice::Permissions kWritableFolder = kReadOnlyFolder | QFileDevice::WriteOwner;

// Its exact bytes are compared later to show that the user's copy starts identical and that the
// installed file stays unchanged after writes.
const QByteArray kInstalledConfig = "[Options]\nLanguage=2\nIsFirst=1\n\n[Template]\nCount=1\nTemplate1=Fun\n";

// An installed program folder (config.ini, one shipped mask container, a
// language file) and a home of its own: XDG folders pointed at temp folders.
// The program folder is made read-only the way an installation under /usr
// is for a user: no write permission for anyone.
class FolderLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && home.isValid());
        // The expected user roots in configHome, dataHome and cacheHome end in this application
        // name, so it is set here and put back in TearDown.
        savedName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Picjester"));
        // qgetenv gives a null QByteArray for an unset variable, which TearDown uses to tell
        // "unset" from "set to empty".
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));

        // Every subfolder exists before any test runs, so makeProgramFolderReadOnly can change
        // permissions on each one unconditionally.
        const QDir dir(program.path());
        for (const char* sub : {"Language", "Mask", "Temp", "PhotoTemplates"})
            ASSERT_TRUE(dir.mkdir(QString::fromLatin1(sub)));
        write(program.path() + QStringLiteral("/config.ini"), kInstalledConfig);
        write(program.path() + QStringLiteral("/Mask/shipped.pjt"), "container");
    }

    void TearDown() override
    {
        // Permissions come back first, because entries cannot be deleted from a folder without
        // write permission when the QTemporaryDir is destroyed.
        makeProgramFolderWritable();
        for (const auto& [name, value] : saved) {
            // A null saved value means the variable did not exist before SetUp, so it is removed
            // rather than set to an empty string.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QCoreApplication::setApplicationName(savedName);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // The "<missing>" marker shows up in a failed EXPECT_EQ, so an absent file is not mistaken
        // for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void makeProgramFolderReadOnly()
    {
        // The two files also lose their write bits, so neither config.ini nor the shipped
        // container could be changed in place.
        for (const char* file : {"config.ini", "Mask/shipped.pjt"})
            QFile::setPermissions(program.path() + u'/' + QString::fromLatin1(file), kReadOnlyFile);
        for (const char* sub : {"Language", "Mask", "Temp", "PhotoTemplates"})
            QFile::setPermissions(program.path() + u'/' + QString::fromLatin1(sub), kReadOnlyFolder);
        QFile::setPermissions(program.path(), kReadOnlyFolder);
    }

    void makeProgramFolderWritable()
    {
        // The top folder is opened first, then its subfolders, then the two files; the files get
        // back only the owner's write bit.
        QFile::setPermissions(program.path(), kWritableFolder);
        for (const char* sub : {"Language", "Mask", "Temp", "PhotoTemplates"})
            QFile::setPermissions(program.path() + u'/' + QString::fromLatin1(sub), kWritableFolder);
        for (const char* file : {"config.ini", "Mask/shipped.pjt"})
            QFile::setPermissions(program.path() + u'/' + QString::fromLatin1(file), kReadOnlyFile | QFileDevice::WriteOwner);
    }

    // The three user roots are the XDG values set in SetUp followed by the application name.
    QString configHome() const { return home.path() + QStringLiteral("/config/Picjester"); }
    QString dataHome() const { return home.path() + QStringLiteral("/data/Picjester"); }
    QString cacheHome() const { return home.path() + QStringLiteral("/cache/Picjester"); }

    QTemporaryDir program;
    QTemporaryDir home;
    QString savedName;
    // Each pair holds a variable name and its earlier value; the names point to string literals,
    // so they stay valid for the whole test.
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(FolderLayoutTest, WritableProgramFolderKeepsEverythingBesideTheExecutable)
{
    // With a writable folder, a folder constant and a relative file path both resolve beside the
    // executable, and the installed config.ini is read directly.
    const Settings settings(FolderLayout::forProgramFolder(program.path()));
    EXPECT_FALSE(settings.layout().usesUserFolders());
    EXPECT_EQ(settings.configFilePath(), program.path() + QStringLiteral("/config.ini"));
    EXPECT_EQ(settings.programPath(folders::kMaskFolder), program.path() + QStringLiteral("/Mask"));
    EXPECT_EQ(settings.programPath(u"/Temp/Print.bmp"), program.path() + QStringLiteral("/Temp/Print.bmp"));
    EXPECT_EQ(settings.ReadSetting(u"Options", u"Language"), QStringLiteral("2"));
    // Nothing is made in the user's folders.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/config")));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/data")));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/cache")));
}

TEST_F(FolderLayoutTest, ReadOnlyProgramFolderWritesIntoTheUsersFolders)
{
    makeProgramFolderReadOnly();
    // This checks the test's premise; if the permission change had no effect, the rest would only
    // exercise the writable layout again.
    ASSERT_FALSE(isWritableFolder(program.path()));

    Settings settings(FolderLayout::forProgramFolder(program.path()));
    EXPECT_TRUE(settings.layout().usesUserFolders());
    // Only written paths move; ProgramFolder still reports the installation itself.
    EXPECT_EQ(settings.ProgramFolder(), program.path());

    // Each written folder goes to its own place; read-only data stays.
    struct Case {
        const char16_t* relative;
        QString expected;
    };
    const Case cases[] = {
        {u"/config.ini", configHome() + QStringLiteral("/config.ini")},
        {u"/Mask", dataHome() + QStringLiteral("/Mask")},
        {u"/Mask/1.pjt", dataHome() + QStringLiteral("/Mask/1.pjt")},
        {u"/Temp/MyPhoto.jpg", cacheHome() + QStringLiteral("/Temp/MyPhoto.jpg")},
        {u"/Language", program.path() + QStringLiteral("/Language")},
        {u"/PhotoTemplates/MyPhoto", program.path() + QStringLiteral("/PhotoTemplates/MyPhoto")},
        // A name that only begins like a written folder is not one.
        {u"/Masks", program.path() + QStringLiteral("/Masks")},
        {u"/config.ini.bak", program.path() + QStringLiteral("/config.ini.bak")},
    };
    // Each failure prints the relative path, so the mismatching row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(settings.programPath(QStringView(c.relative)), c.expected) << QStringView(c.relative).toString().toStdString();

    // The first run copies the installed settings and containers and makes
    // the scratch folder; the copies take the program's writes.
    EXPECT_EQ(read(settings.configFilePath()), kInstalledConfig);
    EXPECT_EQ(read(dataHome() + QStringLiteral("/Mask/shipped.pjt")), QByteArray("container"));
    EXPECT_TRUE(QFileInfo(cacheHome() + QStringLiteral("/Temp")).isDir());
    // The write lands in the user's copy, and the next line reads it back from there.
    ASSERT_TRUE(settings.WriteSetting(u"Options", u"IsFirst", QStringLiteral("0")).ok());
    EXPECT_EQ(settings.ReadSetting(u"Options", u"IsFirst"), QStringLiteral("0"));
    // The installed file still holds its original bytes after the write.
    EXPECT_EQ(read(program.path() + QStringLiteral("/config.ini")), kInstalledConfig);

    // Pruning clears the user's containers, never the installed ones.
    PruneMaskContainers(settings);
    // The copied config.ini names no container under [SmallIndex], so pruning removes the copied
    // shipped.pjt.
    EXPECT_FALSE(QFileInfo::exists(dataHome() + QStringLiteral("/Mask/shipped.pjt")));
    EXPECT_TRUE(QFileInfo::exists(program.path() + QStringLiteral("/Mask/shipped.pjt")));
}

TEST_F(FolderLayoutTest, LaterRunsKeepTheUsersSettings)
{
    makeProgramFolderReadOnly();
    {
        // The inner scope ends the first Settings before the second is built, as two separate
        // program runs would.
        Settings first(FolderLayout::forProgramFolder(program.path()));
        ASSERT_TRUE(first.WriteSetting(u"PhotoFiles", u"Count", QStringLiteral("0")).ok());
        ASSERT_TRUE(first.WriteSetting(u"Options", u"Language", QStringLiteral("4")).ok());
    }
    // A container the user's list no longer names was pruned; a new start
    // must not bring it back from the installation.
    ASSERT_TRUE(QFile::remove(dataHome() + QStringLiteral("/Mask/shipped.pjt")));

    // This second start finds the user's files already present and copies nothing. Language stays
    // 4 instead of the installed 2, and the deleted container is not restored.
    const Settings second(FolderLayout::forProgramFolder(program.path()));
    EXPECT_EQ(second.ReadSetting(u"Options", u"Language"), QStringLiteral("4"));
    EXPECT_EQ(second.ReadSetting(u"PhotoFiles", u"Count"), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(dataHome() + QStringLiteral("/Mask/shipped.pjt")));
}

TEST_F(FolderLayoutTest, WithoutAnInstalledConfigTheFirstWriteCreatesTheUsersFile)
{
    // The file is removed while the folder is still writable; after that there is no installed
    // config to copy.
    ASSERT_TRUE(QFile::remove(program.path() + QStringLiteral("/config.ini")));
    makeProgramFolderReadOnly();

    Settings settings(FolderLayout::forProgramFolder(program.path()));
    // Start-up creates no user config.ini here, and reading an absent key gives "0".
    EXPECT_FALSE(QFileInfo::exists(settings.configFilePath()));
    EXPECT_EQ(settings.ReadSetting(u"Options", u"Language"), QStringLiteral("0"));
    ASSERT_TRUE(settings.WriteSetting(u"Options", u"Language", QStringLiteral("1")).ok());
    // The new user file holds only the written key; nothing comes from an installed default.
    EXPECT_EQ(read(configHome() + QStringLiteral("/config.ini")), QByteArray("[Options]\nLanguage=1\n"));
}

}  // namespace
}  // namespace pj::test
