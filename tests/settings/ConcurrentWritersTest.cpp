// Two running programs writing config.ini at once: every write that reports
// success is in the file afterwards.

#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace pj {
namespace {

TEST(SettingsConcurrentWriters, NoWriteOfEitherProcessIsLost)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int kKeysEach = 300;
    QProcess first, second;
    const QString helper = QStringLiteral(PJ_SETTINGS_WRITER);
    first.start(helper, {folder.path(), QStringLiteral("a"), QString::number(kKeysEach)});
    second.start(helper, {folder.path(), QStringLiteral("b"), QString::number(kKeysEach)});
    ASSERT_TRUE(first.waitForFinished(100000));
    ASSERT_TRUE(second.waitForFinished(100000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const Settings settings(folder.path());
    int lost = 0;
    for (const char* prefix : {"a", "b"}) {
        for (int i = 0; i < kKeysEach; ++i) {
            const QString key = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
            lost += settings.ReadSetting(u"Race", key) != QString::number(i);
        }
    }
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace pj
