// Two running programs writing config.ini at once: every write that reports
// success is in the file afterwards.

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace pj {
namespace {

// The lock file where it belongs, a dangling link or a folder in its place
// (both once made every lock fail and the writes go on unlocked), and two
// program folders whose config.ini link to one file (each once locked a
// file of its own).
TEST(SettingsConcurrentWriters, NoWriteOfEitherProcessIsLost)
{
    enum class Setup { Plain, DanglingLinkAsLock, FolderAsLock, TwoFoldersOneFile };
    for (const Setup setup : {Setup::Plain, Setup::DanglingLinkAsLock, Setup::FolderAsLock, Setup::TwoFoldersOneFile}) {
        SCOPED_TRACE(int(setup));
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString one = root.filePath(QStringLiteral("one"));
        const QString two = root.filePath(QStringLiteral("two"));
        ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(two));
        const QString lock = one + QStringLiteral("/.config.ini.lock");
        if (setup == Setup::DanglingLinkAsLock) {
            ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nowhere/x")), lock));
        }
        if (setup == Setup::FolderAsLock) {
            ASSERT_TRUE(QDir().mkpath(lock));
        }
        if (setup == Setup::TwoFoldersOneFile) {
            QFile shared(root.filePath(QStringLiteral("shared.ini")));
            ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
            shared.close();
            ASSERT_TRUE(QFile::link(shared.fileName(), one + QStringLiteral("/config.ini")));
            ASSERT_TRUE(QFile::link(QStringLiteral("../shared.ini"), two + QStringLiteral("/config.ini")));
        }
        constexpr int kKeysEach = 300;
        QProcess first, second;
        const QString helper = QStringLiteral(PJ_SETTINGS_WRITER);
        first.start(helper, {one, QStringLiteral("a"), QString::number(kKeysEach)});
        second.start(helper, {setup == Setup::TwoFoldersOneFile ? two : one, QStringLiteral("b"),
                              QString::number(kKeysEach)});
        ASSERT_TRUE(first.waitForFinished(100000));
        ASSERT_TRUE(second.waitForFinished(100000));
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

        const Settings settings(one);
        int lost = 0;
        for (const char* prefix : {"a", "b"}) {
            for (int i = 0; i < kKeysEach; ++i) {
                const QString key = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
                lost += settings.ReadSetting(u"Race", key) != QString::number(i);
            }
        }
        EXPECT_EQ(lost, 0);
        // The links still lead to the one file; nothing is left beside it.
        if (setup == Setup::TwoFoldersOneFile) {
            EXPECT_TRUE(QFileInfo(one + QStringLiteral("/config.ini")).isSymLink());
            EXPECT_TRUE(QFileInfo(two + QStringLiteral("/config.ini")).isSymLink());
        }
        EXPECT_FALSE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());
    }
}

}  // namespace
}  // namespace pj
