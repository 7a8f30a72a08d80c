#include "files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    static QByteArray read(const QString& p)
    {
        QFile file(p);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, OldFileStaysUntilCommitReplacesItWhole)
{
    write(path("a.txt"), "old");
    AtomicFile file(path("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("new content"), 11);
    EXPECT_EQ(read(path("a.txt")), "old");
    EXPECT_EQ(entries().size(), 2);  // the file and the temporary beside it
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read(path("a.txt")), "new content");
    EXPECT_EQ(entries(), QStringList{"a.txt"});
}

TEST_F(AtomicFileTest, CancelAndDestructionLeaveTheOldFileAndNoTemporary)
{
    write(path("a.txt"), "old");
    {
        AtomicFile file(path("a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
        file.cancelWriting();
        EXPECT_FALSE(file.commit());
    }
    {
        AtomicFile file(path("a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
    }
    EXPECT_EQ(read(path("a.txt")), "old");
    EXPECT_EQ(entries(), QStringList{"a.txt"});
}

TEST_F(AtomicFileTest, SeekingWritersAndReadBackWork)
{
    AtomicFile file(path("b.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("0123456789");
    ASSERT_TRUE(file.seek(2));
    file.write("ab");
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.read(4), "01ab");
    EXPECT_EQ(file.size(), 10);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read(path("b.bin")), "01ab456789");
}

TEST_F(AtomicFileTest, KeepsPermissionsAndWritesThroughALink)
{
    write(path("target.ini"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("target.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(path("target.ini"), path("link.ini")));
    ASSERT_TRUE(WriteFileAtomically(path("link.ini"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    EXPECT_EQ(read(path("target.ini")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("target.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, StaleTemporariesGoButALiveWritersStays)
{
    write(path("c.png"), "old");
    // One left by a writer that died, one held by a writer at work.
    const QString stale = AtomicFile::temporaryPrefix(path("c.png")) + QStringLiteral("dead0001");
    const QString live = AtomicFile::temporaryPrefix(path("c.png")) + QStringLiteral("live0001");
    write(stale, "partial");
    write(live, "partial");
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Other files that merely look alike stay.
    write(path(".c.png.pjtmp"), "not ours");
    write(path(".d.png.pjtmp-x"), "another file's");

    ASSERT_TRUE(WriteFileAtomically(path("c.png"), "new"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(path(".c.png.pjtmp")));
    EXPECT_TRUE(QFile::exists(path(".d.png.pjtmp-x")));
    ::close(held);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(path("c.png")), 1);
    EXPECT_EQ(read(path("c.png")), "new");
}

TEST_F(AtomicFileTest, FailuresReportAndLeaveNothing)
{
    // A folder that does not exist, and the write seam's full disk.
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path("missing/x.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());

    write(path("d.txt"), "old");
    AtomicFile::setWriteLimitForTesting(3);
    bool full = false;
    EXPECT_FALSE(WriteFileAtomically(path("d.txt"), "longer than three", &error, &full));
    AtomicFile::setWriteLimitForTesting(-1);
    EXPECT_TRUE(full);
    EXPECT_EQ(read(path("d.txt")), "old");
    EXPECT_EQ(entries(), QStringList{"d.txt"});
}

}  // namespace
}  // namespace pj
