// A full disk while replacing each kind of file: the write reports failure,
// the old file keeps every byte, and no temporary is left. On a small tmpfs
// where the machine lets us mount one, else through the write seam.

#include "files/AtomicFile.h"
#include "imaging/Imaging.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/mount.h>

namespace pj {
namespace {

using imaging::Bitmap;

// Builds a 300 by 200 picture whose fill colour follows `shade`, so writes of version 1 and
// version 2 give different bytes. Each row y also gets the byte value y at byte y*3; with 200 rows
// that index stays below 900 (width times 3), so the modulo never wraps.
Bitmap picture(int shade)
{
    Bitmap b = Bitmap::createRgb24(300, 200, qRgb(shade, 255 - shade, 90));
    for (int y = 0; y < b.height(); ++y)
        b.scanLine(y)[(y * 3) % (b.width() * 3)] = uchar(y);
    return b;
}

// Returns "<missing>" when the file cannot be opened, so a file that vanished never matches the
// old contents it should have kept.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class DiskFullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        // The small filesystem is mounted on a subfolder, so the temporary folder itself stays on
        // the ordinary disk and can hold files that must not run out of room.
        folder = base.path() + QStringLiteral("/small");
        ASSERT_TRUE(QDir().mkpath(folder));
        // PJ_DISK_FULL_SEAM=1 takes the seam even where mounting works, to try it.
        mounted = qEnvironmentVariableIntValue("PJ_DISK_FULL_SEAM") == 0
            && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") == 0;
        // Prints which way the full disk is simulated and records it as a test property, so a
        // result shows whether the tmpfs or the seam was used.
        std::printf("full disk simulated %s\n", mounted ? "by a 4 MB tmpfs" : "by the write seam");
        RecordProperty("full_disk", mounted ? "tmpfs" : "seam");
    }

    void TearDown() override
    {
        // The write limit is process-wide and static, so it is cleared here even when a failed
        // assertion skipped the clearing elsewhere.
        AtomicFile::setWriteLimitForTesting(-1);
        // TearDown runs before the fixture's QTemporaryDir is destroyed, so the lazy detach
        // happens before the folder under it is removed.
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }

    // Fills the disk (or closes the seam) so that the next write finds no room.
    void fillDisk()
    {
        if (!mounted) {
            AtomicFile::setWriteLimitForTesting(100);
            return;
        }
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, 'x');
        // Unbuffered makes each write reach the filesystem, so a short write ends the loop at
        // once. After the 64 KiB blocks stop fitting, single bytes take up what room is left.
        while (filler.write(block) == block.size()) {
        }
        // Whatever still fits in single bytes.
        while (filler.write("x", 1) == 1) {
        }
    }

    QStringList ourTemporaries() const
    {
        // Lists only names shaped like AtomicFile's temporaries, so the filler file does not
        // count.
        return QDir(folder).entryList({QStringLiteral(".*.pjtmp-*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir base;
    QString folder;
    bool mounted = false;
};

struct Case {
    const char* name;
    const char* file;
    // Writes version 1 (the old file) or 2; true when the writer reported success.
    std::function<bool(const QString& folder, const QString& path, int version)> write;
};

const Case kCases[] = {
    {"config.ini", "config.ini",
     [](const QString& folder, const QString&, int v) {
         Settings settings(folder);
         // 1500 copies of the digit '1' or '2' make the file differ between versions and far
         // exceed the seam's 100-byte limit.
         const SettingsStatus status = settings.WriteSetting(u"Options", u"Stamp", QString(1500, QLatin1Char('0' + v)));
         // The message the error box shows names the file.
         if (!status.ok()) {
             EXPECT_EQ(status.message(), QStringLiteral("Unable to write to ") + settings.configFilePath());
         }
         return status.ok();
     }},
    {"mask container", "1.pjt",
     [](const QString& folder, const QString& path, int v) {
         // The mask PNG goes one level up, outside the small filesystem, so on tmpfs only the
         // container write meets the full disk.
         const QString mask = folder + QStringLiteral("/../m%1.png").arg(v);
         if (!WriteMaskPng(picture(v * 40), mask))
             return false;
         const MaskContainerStatus status = PackMaskContainer(path, mask, mask, QString());
         if (status != MaskContainerStatus::Ok) {
             EXPECT_EQ(status, MaskContainerStatus::WriteFailed);
         }
         return status == MaskContainerStatus::Ok;
     }},
    {"mask picture", "hole.png",
     [](const QString&, const QString& path, int v) { return WriteMaskPng(picture(v * 70), path); }},
    {"e-mail and print scratch picture", "MyPhoto.jpg",
     [](const QString&, const QString& path, int v) {
         Bitmap b = picture(v * 50);
         const bool ok = b.save(path, QStringLiteral("image/jpeg"), 95);
         if (!ok) {
             EXPECT_EQ(b.status(), imaging::Status::DiskFull);
         }
         return ok;
     }},
    {"saved TIFF", "saved.tif",
     [](const QString&, const QString& path, int v) {
         Bitmap b = picture(v * 30);
         const bool ok = b.save(path, QStringLiteral("image/tiff"));
         if (!ok) {
             EXPECT_EQ(b.status(), imaging::Status::DiskFull);
         }
         return ok;
     }},
};

TEST_F(DiskFullTest, EveryWriterReportsAndKeepsTheOldFile)
{
    // The first pass writes version 1 of every file while there is still room.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(c.write(folder, path, 1));
    }
    std::vector<QByteArray> old;
    for (const Case& c : kCases)
        old.push_back(read(folder + QLatin1Char('/') + QLatin1String(c.file)));

    // From here on, every version-2 write must fail, leave the old bytes, and leave no temporary
    // behind.
    fillDisk();
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_FALSE(c.write(folder, path, 2));
        EXPECT_EQ(read(path), old[i]);
        EXPECT_TRUE(ourTemporaries().isEmpty()) << ourTemporaries().join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
}  // namespace pj
