// Reading outside bytes: only regular files, opened without blocking, read
// with a bound whatever their size claims.

#include "files/RegularFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace pj {
namespace {

// Each test gets its own fresh temporary folder, and path() names a file inside it.
class RegularFileTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp skips the test body, so no case runs without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Asserts that every byte was written, so later size and content checks rest on exact
    // contents.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
};

// One expected text shared by the /proc and /sys cases below.
constexpr const char* kKernelFile = "it is a file of the system (under /proc, /sys or /dev), not one of the user's";

TEST_F(RegularFileTest, OnlyRegularFilesAreReadAndNothingBlocks)
{
    write("plain.txt", "hello");
    ASSERT_TRUE(QFile::link(path("plain.txt"), path("link.txt")));
    // A chain of two symbolic links; reading must follow both to plain.txt.
    ASSERT_TRUE(QFile::link(path("link.txt"), path("link-to-link.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("fifo"), path("link-to-fifo")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero")));
    // Points at a name that is never created, so the link resolves to nothing.
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    // Files the kernel makes up look regular but may block or never end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), path("proc-status")));
    // The detour through "/.." still lands in /proc, so the check must look at the resolved file
    // rather than at how the path is spelled.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/../self/stat"), path("proc-roundabout")));
    // The /sys file may be absent, for instance in a container; its case is then skipped in the
    // loop.
    const bool sys = QFileInfo(QStringLiteral("/sys/kernel/uevent_seqnum")).isFile();
    if (sys) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/sys/kernel/uevent_seqnum"), path("sys-file")));
    }

    struct Case {
        const char* name;
        RegularFileProblem problem;
        const char* text;
    };
    // Only the cases with problem None may yield bytes, and those bytes must be plain.txt's
    // "hello". Each case also states the exact text reported for it.
    const Case cases[] = {
        {"plain.txt", RegularFileProblem::None, ""},
        {"link.txt", RegularFileProblem::None, ""},
        {"link-to-link.txt", RegularFileProblem::None, ""},
        // A FIFO would block open() until a writer came: refused at once.
        {"fifo", RegularFileProblem::NotRegular, "it is a pipe, not a file"},
        {"link-to-fifo", RegularFileProblem::NotRegular, "it is a pipe, not a file"},
        // A device claims size 0 and never ends.
        {"zero", RegularFileProblem::NotRegular, "it is a device, not a file"},
        {"", RegularFileProblem::NotRegular, "it is a folder, not a file"},  // the folder itself
        {"missing", RegularFileProblem::Missing, "it does not exist"},
        {"dangling", RegularFileProblem::Missing, "it does not exist"},
        {"proc-status", RegularFileProblem::NotRegular, kKernelFile},
        {"proc-roundabout", RegularFileProblem::NotRegular, kKernelFile},
        {"sys-file", RegularFileProblem::NotRegular, kKernelFile},
    };
    for (const Case& c : cases) {
        if (!sys && std::strcmp(c.name, "sys-file") == 0)
            continue;
        SCOPED_TRACE(c.name);
        // An empty name stands for the temporary folder itself.
        const QString p = *c.name ? path(c.name) : dir.path();
        RegularFileError error;
        // A bound of 100 comfortably exceeds the 5 bytes of "hello", so no None case fails on
        // size.
        const std::optional<QByteArray> bytes = ReadRegularFile(p, 100, &error);
        EXPECT_EQ(error.problem, c.problem);
        EXPECT_EQ(error.text, QLatin1String(c.text));
        EXPECT_EQ(bytes.has_value(), c.problem == RegularFileProblem::None);
        if (bytes) {
            EXPECT_EQ(*bytes, "hello");
        }
        // IsRegularFile must accept exactly the paths that ReadRegularFile reads.
        EXPECT_EQ(IsRegularFile(p), c.problem == RegularFileProblem::None);
    }
}

// A file under /dev/shm lives in memory yet is regular, so a /dev prefix alone must not get it
// refused. The test is skipped where /dev/shm is absent.
TEST(RegularFileShm, MemoryBackedFilesUnderDevAreOrdinaryFiles)
{
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        GTEST_SKIP() << "no /dev/shm";
    QTemporaryFile file(QStringLiteral("/dev/shm/pj-regular-XXXXXX"));
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write("shm"), 3);
    // Flushes so that the bytes are in the file before it is read again by name.
    file.flush();
    const std::optional<QByteArray> bytes = ReadRegularFile(file.fileName(), 100);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, "shm");
    EXPECT_TRUE(IsRegularFile(file.fileName()));
}

TEST_F(RegularFileTest, TheBoundHoldsAndPermissionIsNamed)
{
    write("ten.txt", "0123456789");
    RegularFileError error;
    // A bound equal to the size is accepted: 10 bytes under a bound of 10 are read, while a bound
    // of 9 gives TooLarge.
    EXPECT_EQ(ReadRegularFile(path("ten.txt"), 10, &error).value_or("<none>"), "0123456789");
    EXPECT_FALSE(ReadRegularFile(path("ten.txt"), 9, &error));
    EXPECT_EQ(error.problem, RegularFileProblem::TooLarge);
    // Larger than one piece of the read: the bound is kept across pieces.
    write("big.bin", QByteArray(3 << 20, 'x'));
    EXPECT_FALSE(ReadRegularFile(path("big.bin"), (3 << 20) - 1, &error));
    EXPECT_EQ(error.problem, RegularFileProblem::TooLarge);
    EXPECT_EQ(ReadRegularFile(path("big.bin"), 3 << 20, &error).value_or(QByteArray()).size(), 3 << 20);

    // Root ignores mode bits, so mode 0 would not deny it the file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file: permission checked only for other users";
    // Mode 0 removes every permission bit, so an ordinary user's open fails with a permission
    // error.
    ASSERT_EQ(::chmod(QFile::encodeName(path("ten.txt")).constData(), 0), 0);
    EXPECT_FALSE(ReadRegularFile(path("ten.txt"), 100, &error));
    EXPECT_EQ(error.problem, RegularFileProblem::Denied);
    EXPECT_EQ(error.text, QStringLiteral("permission denied"));
}

TEST_F(RegularFileTest, FileIdsSeeThroughLinksAndOtherNames)
{
    write("a.txt", "a");
    write("b.txt", "b");
    ASSERT_TRUE(QFile::link(path("a.txt"), path("link")));
    // A hard link shares the inode, so it must yield the same id as the original name.
    ASSERT_EQ(::link(QFile::encodeName(path("a.txt")).constData(), QFile::encodeName(path("hard")).constData()), 0);
    const std::optional<FileId> a = FileIdOf(path("a.txt"));
    ASSERT_TRUE(a);
    EXPECT_EQ(FileIdOf(path("link")), a);
    EXPECT_EQ(FileIdOf(path("hard")), a);
    // Walks up out of the folder and back in by its own name, reaching the same a.txt.
    EXPECT_EQ(FileIdOf(dir.path() + QStringLiteral("/./../") + QFileInfo(dir.path()).fileName() + "/a.txt"), a);
    EXPECT_NE(FileIdOf(path("b.txt")), a);
    // A missing file gives an empty optional rather than an id.
    EXPECT_FALSE(FileIdOf(path("missing")));
}

}  // namespace
}  // namespace pj
