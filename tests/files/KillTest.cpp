// A helper process writes every kind of file the program writes, in a loop,
// and is killed with SIGKILL at random moments. After each kill every file
// must be the complete old or the complete new version, and temporaries must
// not pile up.

#include "WriteLoop.h"

#include "files/AtomicFile.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <map>

#include <signal.h>

namespace pj::test {
namespace {

QByteArray checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool runHelper(const QStringList& args, int timeoutMs = 60000)
{
    QProcess helper;
    helper.start(QStringLiteral(PJ_WRITE_LOOP_HELPER), args);
    return helper.waitForFinished(timeoutMs) && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
}

QStringList temporariesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral(".*.pjtmp-*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// its three records, a composition file is a JSON object, config.ini has its
// last key.
bool decodes(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".pjt"))) {
        const MaskContainerLayout layout = ReadMaskContainerLayout(path);
        return layout.status == MaskContainerStatus::Ok && layout.records.size() == 3;
    }
    if (name.endsWith(QLatin1String(".pjc"))) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject();
    }
    if (name.endsWith(QLatin1String(".ini"))) {
        const QString last = Settings(folder).ReadSetting(u"Stamp", u"Key300");
        return last == QLatin1String("A-900") || last == QLatin1String("B-2100");
    }
    return !imaging::Bitmap::decodeFile(path).isNull();
}

TEST(KillTest, EveryFileIsTheCompleteOldOrNewVersionAfterSigkill)
{
    // The two complete versions of every file, written without interruption.
    QTemporaryDir reference;
    ASSERT_TRUE(reference.isValid());
    std::map<QString, std::pair<QByteArray, QByteArray>> versions;
    for (const char* v : {"A", "B"}) {
        const QString folder = reference.path() + QLatin1Char('/') + QLatin1String(v);
        ASSERT_TRUE(runHelper({folder, QStringLiteral("prepare")}));
        ASSERT_TRUE(runHelper({folder, QStringLiteral("once"), QLatin1String(v)}));
        for (const QString& name : writtenFiles()) {
            auto& [a, b] = versions[name];
            (v[0] == 'A' ? a : b) = checksum(folder + QLatin1Char('/') + name);
        }
    }
    for (const auto& [name, ab] : versions)
        ASSERT_NE(ab.first, ab.second) << name.toStdString() << ": the versions must differ to tell them apart";

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString folder = work.path();
    ASSERT_TRUE(runHelper({folder, QStringLiteral("prepare")}));
    ASSERT_TRUE(runHelper({folder, QStringLiteral("once"), QStringLiteral("A")}));

    // How long one round of writes takes, so that kills spread over all of it.
    QElapsedTimer round;
    round.start();
    ASSERT_TRUE(runHelper({folder, QStringLiteral("once"), QStringLiteral("A")}));
    const int roundMs = int(std::max<qint64>(round.elapsed(), 50));

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    constexpr int kKills = 40;
    int killsLeavingTemporary = 0;
    std::map<QString, int> seenB;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess helper;
        helper.start(QStringLiteral(PJ_WRITE_LOOP_HELPER), {folder, QStringLiteral("loop")});
        ASSERT_TRUE(helper.waitForReadyRead(30000)) << "the helper did not start";
        QThread::msleep(random.bounded(2 * roundMs));
        ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished(30000));
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << "the helper stopped before it was killed";

        for (const QString& name : writtenFiles()) {
            const QByteArray sum = checksum(folder + QLatin1Char('/') + name);
            const auto& [a, b] = versions[name];
            ASSERT_TRUE(sum == a || sum == b) << name.toStdString() << " is neither version after kill " << kill;
            ASSERT_TRUE(decodes(folder, name)) << name.toStdString() << " does not read after kill " << kill;
            seenB[name] += sum == b;
        }
        // A dead writer leaves at most the one temporary it was writing, and
        // the next write of the same file removes it: at most one per file.
        const QStringList left = temporariesBelow(folder);
        for (const QString& name : writtenFiles()) {
            const QString prefix = AtomicFile::temporaryPrefix(folder + QLatin1Char('/') + name);
            ASSERT_LE(left.filter(prefix).size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        }
        killsLeavingTemporary += !left.isEmpty();
    }
    // The kills landed in the middle of writes, and the writes got somewhere.
    EXPECT_GT(killsLeavingTemporary, 0);
    for (const QString& name : writtenFiles())
        EXPECT_GT(seenB[name], 0) << name.toStdString() << " was never replaced";

    ASSERT_TRUE(runHelper({folder, QStringLiteral("once"), QStringLiteral("B")}));
    EXPECT_TRUE(temporariesBelow(folder).isEmpty());
    for (const QString& name : writtenFiles())
        EXPECT_EQ(checksum(folder + QLatin1Char('/') + name), versions[name].second) << name.toStdString();
    std::printf("kills: %d, round of writes: %d ms, kills that left a temporary: %d\n", kKills, roundMs,
                killsLeavingTemporary);
}

}  // namespace
}  // namespace pj::test
