#include "files/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const QString marker = QLatin1String(AtomicFile::kTemporaryMarker);
    const QString stale = AtomicFile::temporaryPrefix(path("c.png")) + QStringLiteral("dead0001") + marker;
    const QString live = AtomicFile::temporaryPrefix(path("c.png")) + QStringLiteral("live0001") + marker;
    write(stale, "partial");
    write(live, "partial");
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Other files that merely look alike stay: a user's own file of the
    // old shape, one without our marker, another file's.
    write(path(".c.png.pjtmp"), "not ours");
    write(path(".c.png.pjtmp-notes123"), "a user's file");
    write(path(".d.png.pjtmp-x"), "another file's");
    // One of exactly our shape that another user owns is not ours either.
    const QString foreign = AtomicFile::temporaryPrefix(path("c.png")) + QStringLiteral("them0001") + marker;
    write(foreign, "someone else's");
    const bool canChown = ::chown(QFile::encodeName(foreign).constData(), 12345, 12345) == 0;

    ASSERT_TRUE(WriteFileAtomically(path("c.png"), "new"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(path(".c.png.pjtmp")));
    EXPECT_TRUE(QFile::exists(path(".d.png.pjtmp-x")));
    EXPECT_TRUE(QFile::exists(path(".c.png.pjtmp-notes123")));
    if (canChown)
        EXPECT_TRUE(QFile::exists(foreign));
    else
        QFile::remove(foreign);  // without root no file can be given away; the owner rule is not tried
    ::close(held);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(path("c.png")), 1);
    EXPECT_EQ(read(path("c.png")), "new");
}

// Links are followed to the file they finally name, except one that another
// user planted in a shared sticky folder.
TEST_F(AtomicFileTest, LinksAreFollowedToTheEndUnlessPlantedInASharedFolder)
{
    write(path("real.ini"), "old");
    ASSERT_TRUE(QFile::link(path("real.ini"), path("middle.ini")));
    ASSERT_TRUE(QFile::link(QStringLiteral("middle.ini"), path("outer.ini")));  // relative, two levels
    ASSERT_TRUE(WriteFileAtomically(path("outer.ini"), "new"));
    EXPECT_EQ(read(path("real.ini")), "new");
    EXPECT_TRUE(QFileInfo(path("outer.ini")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("middle.ini")).isSymLink());

    // A shared folder like /tmp: everyone may write, the sticky bit set.
    const QString shared = path("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    write(path("private.ini"), "mine");
    const QString planted = shared + QStringLiteral("/save.ini");
    ASSERT_TRUE(QFile::link(path("private.ini"), planted));
    // A link of this user's own is followed as anywhere else.
    ASSERT_TRUE(WriteFileAtomically(planted, "through my own link"));
    EXPECT_EQ(read(path("private.ini")), "through my own link");
    // One owned by another user (only root can make one) is refused.
    if (::lchown(QFile::encodeName(planted).constData(), 12345, 12345) != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    QString error;
    EXPECT_FALSE(WriteFileAtomically(planted, "planted", &error));
    EXPECT_TRUE(error.contains(QLatin1String("another user"))) << error.toStdString();
    EXPECT_EQ(read(path("private.ini")), "through my own link");
}

TEST_F(AtomicFileTest, ReplacingKeepsOwnerDropsSetIdBitsAndRefusesReadOnly)
{
    write(path("tool"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("tool")).constData(), 06755), 0);
    ASSERT_TRUE(WriteFileAtomically(path("tool"), "new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("tool")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    write(path("fixed.txt"), "keep me");
    ASSERT_EQ(::chmod(QFile::encodeName(path("fixed.txt")).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path("fixed.txt"), "replaced", &error));
    EXPECT_TRUE(error.contains(QLatin1String("read-only"))) << error.toStdString();
    EXPECT_EQ(read(path("fixed.txt")), "keep me");
    EXPECT_EQ(entries().filter(QStringLiteral("pjtmp")), QStringList());

    write(path("theirs.txt"), "old");
    if (::chown(QFile::encodeName(path("theirs.txt")).constData(), 12345, 23456) != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_TRUE(WriteFileAtomically(path("theirs.txt"), "new"));
    ASSERT_EQ(::stat(QFile::encodeName(path("theirs.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
}

// What is at the name is judged when the file is put in place, not when the
// write began: a batch may run for minutes meanwhile.
TEST_F(AtomicFileTest, RulesAreDecidedWhenTheFileIsPutInPlace)
{
    write(path("precious.txt"), "precious");
    enum class Planted { File, LinkToFile, DanglingLink, Folder };
    struct Case {
        const char* name;
        Planted planted;
        WriteRule rule;
        bool committed;
        const char* atName;  // what the name holds afterwards (a link: what it reads as)
    };
    const WriteRule keep{.followLinks = false, .replaceExisting = false};
    const WriteRule replaceName{.followLinks = false, .replaceExisting = true};
    const Case cases[] = {
        {"file, keep", Planted::File, keep, false, "planted"},
        {"link, keep", Planted::LinkToFile, keep, false, "precious"},
        {"dangling link, keep", Planted::DanglingLink, keep, false, "<missing>"},
        {"folder, keep", Planted::Folder, keep, false, "<missing>"},
        {"file, replace", Planted::File, replaceName, true, "new"},
        // The link itself is replaced; the file it named is never touched.
        {"link, replace", Planted::LinkToFile, replaceName, true, "new"},
        {"dangling link, replace", Planted::DanglingLink, replaceName, true, "new"},
        {"folder, replace", Planted::Folder, replaceName, false, "<missing>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = path(QStringLiteral("out%1.jpg").arg(++n));
        AtomicFile file(name, c.rule);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("new"), 3);
        switch (c.planted) {
        case Planted::File: write(name, "planted"); break;
        case Planted::LinkToFile: ASSERT_TRUE(QFile::link(path("precious.txt"), name)); break;
        case Planted::DanglingLink: ASSERT_TRUE(QFile::link(path("nowhere.txt"), name)); break;
        case Planted::Folder: ASSERT_TRUE(QDir().mkdir(name)); break;
        }
        EXPECT_EQ(file.commit(), c.committed);
        EXPECT_EQ(file.alreadyExisted(), !c.committed && !c.rule.replaceExisting);
        if (!c.committed) {
            EXPECT_FALSE(file.errorString().isEmpty());
        }
        EXPECT_EQ(read(name), QByteArray(c.atName));
        EXPECT_EQ(read(path("precious.txt")), "precious");
        EXPECT_TRUE(AtomicFile::removeStaleTemporaries(name) == 0);
        if (c.committed) {
            EXPECT_FALSE(QFileInfo(name).isSymLink());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("nowhere.txt")));
    // Taken before the write begins: refused at once, nothing made.
    AtomicFile early(path("out1.jpg"), keep);
    EXPECT_FALSE(early.open(QIODevice::WriteOnly));
    EXPECT_TRUE(early.alreadyExisted());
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
