#include "library/ThumbnailCache.h"

#include "library/TemplatePreview.h"

#include "ProgramFolderFixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace pj {
namespace {

using imaging::Bitmap;

// --- names --------------------------------------------------------------------

struct NameCase {
    const char* what;
    QString path;
    QString uri;
};

// The URIs written out by hand, and their MD5 computed apart from the code.
TEST(ThumbnailNames, UriAndEntryNameFollowTheStandard)
{
    const NameCase cases[] = {
        {"the standard's own example", QStringLiteral("/home/jens/photos/me.png"),
         QStringLiteral("file:///home/jens/photos/me.png")},
        {"a space is percent-encoded", QStringLiteral("/tmp/My Photos/a b.jpg"),
         QStringLiteral("file:///tmp/My%20Photos/a%20b.jpg")},
        {"non-ASCII letters as UTF-8 bytes", QString::fromUtf8("/tmp/\u00e9t\u00e9.png"),
         QStringLiteral("file:///tmp/%C3%A9t%C3%A9.png")},
        {"a percent sign and a hash", QStringLiteral("/tmp/100%#1.png"), QStringLiteral("file:///tmp/100%25%231.png")},
        {"what GLib keeps", QStringLiteral("/tmp/!$&'()*+,-.:=@_~.png"), QStringLiteral("file:///tmp/!$&'()*+,-.:=@_~.png")},
        {"what GLib escapes", QStringLiteral("/tmp/a;b[c]{d}|^`<>?\\\".png"),
         QStringLiteral("file:///tmp/a%3Bb%5Bc%5D%7Bd%7D%7C%5E%60%3C%3E%3F%5C%22.png")},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ThumbnailCache::uriOf(c.path), c.uri);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(c.uri.toUtf8(), QCryptographicHash::Md5).toHex());
        EXPECT_EQ(ThumbnailCache::entryName(c.path), md5 + QStringLiteral(".png"));
    }
    EXPECT_EQ(ThumbnailCache::entryName(QStringLiteral("/home/jens/photos/me.png")),
              QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
}

TEST(ThumbnailNames, ARelativePathIsNamedByItsAbsoluteUri)
{
    const QString relative = QStringLiteral("some/picture.png");
    EXPECT_EQ(ThumbnailCache::uriOf(relative),
              QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/some/picture.png"));
}

TEST(ThumbnailNames, TheCacheLivesUnderXdgCacheHomeOrTheHomeCache)
{
    const QByteArray was = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), QStringLiteral("/somewhere/cache/thumbnails"));
    qputenv("XDG_CACHE_HOME", "relative/cache");  // the standard ignores a relative value
    EXPECT_EQ(ThumbnailCache::defaultRoot(), QDir::homePath() + QStringLiteral("/.cache/thumbnails"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), QDir::homePath() + QStringLiteral("/.cache/thumbnails"));
    if (!was.isNull())
        qputenv("XDG_CACHE_HOME", was);
}

// --- entries ------------------------------------------------------------------

class ThumbnailCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        picture = dir.filePath(QStringLiteral("pictures/photo one.png"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("pictures"))));
        writePicture(picture, QColor(20, 200, 40), QSize(400, 300));
    }

    static void writePicture(const QString& file, QColor colour, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG"));
    }

    static void setMTime(const QString& file, qint64 secs)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(secs), QFileDevice::FileModificationTime));
    }

    // The entry read back without the cache's own reader.
    static QImage readEntry(const QString& file)
    {
        QImageReader reader(file, "png");
        return reader.read();
    }

    // What another program that follows the standard would leave: the same
    // name and chunks, but its own picture.
    void writeForeignEntry(const QString& folder, QColor colour, const QString& uri, qint64 mtime,
                           QSize size = QSize(128, 96))
    {
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) + ".png";
        ASSERT_TRUE(QDir().mkpath(root() + "/" + folder));
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        image.setText("Thumb::URI", uri);
        image.setText("Thumb::MTime", QString::number(mtime));
        image.setText("Software", "Some File Manager");
        ASSERT_TRUE(image.save(root() + "/" + folder + "/" + name, "PNG"));
    }

    QString root() const { return dir.filePath(QStringLiteral("cache/thumbnails")); }
    static qint64 mtimeOf(const QString& file) { return QFileInfo(file).lastModified().toSecsSinceEpoch(); }
    static int mode(const QString& file)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString picture;
};

TEST_F(ThumbnailCacheTest, AStoredEntryCarriesUriMTimeAndSizeAndIsPrivate)
{
    const ThumbnailCache cache(root());
    QImage thumb(128, 96, QImage::Format_ARGB32);
    thumb.fill(qRgb(20, 200, 40));
    ASSERT_TRUE(cache.store(picture, ThumbnailSize::Normal, thumb, QSize(400, 300)));

    const QString entry = root() + "/normal/" + ThumbnailCache::entryName(picture);
    ASSERT_TRUE(QFileInfo(entry).isFile());
    const QImage read = readEntry(entry);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(128, 96));
    EXPECT_EQ(read.text("Thumb::URI"), ThumbnailCache::uriOf(picture));
    EXPECT_EQ(read.text("Thumb::MTime"), QString::number(mtimeOf(picture)));
    EXPECT_EQ(read.text("Thumb::Image::Width"), QStringLiteral("400"));
    EXPECT_EQ(read.text("Thumb::Image::Height"), QStringLiteral("300"));
    EXPECT_EQ(mode(entry), 0600);
    EXPECT_EQ(mode(root() + "/normal"), 0700);
    EXPECT_EQ(filesIn(root() + "/normal"), QStringList{ThumbnailCache::entryName(picture)}) << "no temporary left";

    const std::optional<CachedThumbnail> hit = cache.lookup(picture, ThumbnailSize::Normal);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->fullSize, QSize(400, 300));
    EXPECT_EQ(hit->image.pixel(5, 5), qRgb(20, 200, 40));
    EXPECT_FALSE(cache.lookup(picture, ThumbnailSize::Large)) << "each size has its own folder";

    ASSERT_TRUE(cache.store(picture, ThumbnailSize::Large, thumb.scaled(256, 192), QSize()));
    EXPECT_TRUE(QFileInfo(root() + "/large/" + ThumbnailCache::entryName(picture)).isFile());
}

// Replacing an entry renames a new file over it: a reader that has the old
// one open still reads all of it, never a mixture.
TEST_F(ThumbnailCacheTest, AnEntryIsReplacedByRenameNotRewrittenInPlace)
{
    const ThumbnailCache cache(root());
    QImage red(128, 96, QImage::Format_ARGB32), blue = red;
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    ASSERT_TRUE(cache.store(picture, ThumbnailSize::Normal, red, QSize(400, 300)));
    const QString entry = cache.entryPath(picture, ThumbnailSize::Normal);
    QFile old(entry);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const qint64 oldSize = old.size();

    ASSERT_TRUE(cache.store(picture, ThumbnailSize::Normal, blue, QSize(400, 300)));
    const QByteArray stillOld = old.readAll();
    EXPECT_EQ(stillOld.size(), oldSize);
    EXPECT_EQ(QImage::fromData(stillOld, "PNG").pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(readEntry(entry).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(filesIn(root() + "/normal").size(), 1);
}

// An entry is valid only for the file as it was: another modification time,
// or an entry naming another URI, is not used.
TEST_F(ThumbnailCacheTest, StaleOrForeignEntriesAreIgnored)
{
    const ThumbnailCache cache(root());
    QImage thumb(128, 96, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    ASSERT_TRUE(cache.store(picture, ThumbnailSize::Normal, thumb, QSize(400, 300)));
    ASSERT_TRUE(cache.lookup(picture, ThumbnailSize::Normal));

    setMTime(picture, mtimeOf(picture) - 100);
    EXPECT_FALSE(cache.lookup(picture, ThumbnailSize::Normal)) << "the picture changed since";

    // An entry at the right name that names another file (as after a copy of
    // the cache from elsewhere) is no entry for this picture.
    writeForeignEntry("normal", Qt::magenta, QStringLiteral("file:///elsewhere/x.png"), mtimeOf(picture));
    const QString other = dir.filePath(QStringLiteral("pictures/other.png"));
    writePicture(other, Qt::white, QSize(10, 10));
    QFile::remove(cache.entryPath(other, ThumbnailSize::Normal));
    QFile::rename(root() + "/normal/" +
                      QString::fromLatin1(QCryptographicHash::hash("file:///elsewhere/x.png", QCryptographicHash::Md5).toHex()) +
                      ".png",
                  cache.entryPath(other, ThumbnailSize::Normal));
    EXPECT_FALSE(cache.lookup(other, ThumbnailSize::Normal));

    EXPECT_FALSE(cache.lookup(dir.filePath(QStringLiteral("gone.png")), ThumbnailSize::Normal));

    // The folder is shared with every program: an entry planted under the
    // right name, URI and time but larger than any standard size is refused
    // from its header, before its pixels are decoded; so is one that is a pipe.
    writeForeignEntry("normal", Qt::magenta, ThumbnailCache::uriOf(other), mtimeOf(other), QSize(1000, 700));
    EXPECT_FALSE(cache.lookup(other, ThumbnailSize::Normal));
    writeForeignEntry("large", Qt::magenta, ThumbnailCache::uriOf(other), mtimeOf(other), QSize(256, 256));
    EXPECT_TRUE(cache.lookup(other, ThumbnailSize::Large)) << "the largest standard size is an entry";
    QFile::remove(cache.entryPath(other, ThumbnailSize::Large));
    ASSERT_EQ(::mkfifo(QFile::encodeName(cache.entryPath(other, ThumbnailSize::Large)).constData(), 0600), 0);
    EXPECT_FALSE(cache.lookup(other, ThumbnailSize::Large));
}

// A stale entry is replaced the next time the picture is shown.
TEST_F(ThumbnailCacheTest, ThumbnailSourceReplacesAStaleEntry)
{
    const ThumbnailCache cache(root());
    writeForeignEntry("normal", Qt::magenta, ThumbnailCache::uriOf(picture), mtimeOf(picture) - 50);
    const FittedSource source = ThumbnailSource(picture, &cache);
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source.image.pixel(10, 10), qRgb(20, 200, 40)) << "decoded, not taken from the stale entry";
    EXPECT_EQ(source.fullSize, QSize(400, 300));
    const QImage entry = readEntry(cache.entryPath(picture, ThumbnailSize::Normal));
    EXPECT_EQ(entry.text("Thumb::MTime"), QString::number(mtimeOf(picture)));
    EXPECT_EQ(entry.pixel(10, 10), qRgb(20, 200, 40));
    EXPECT_EQ(entry.size(), QSize(128, 96)) << "the normal size: the longer side 128";
}

// A folder a file manager has seen opens from its entries: nothing is
// decoded, which shows in the entry's own colour coming back.
TEST_F(ThumbnailCacheTest, AnEntryWrittenBySomeoneElseIsUsed)
{
    const ThumbnailCache cache(root());
    writeForeignEntry("normal", Qt::magenta, QStringLiteral("file://") + QString(picture).replace(QStringLiteral(" "), QStringLiteral("%20")),
                      mtimeOf(picture));
    const FittedSource source = ThumbnailSource(picture, &cache);
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source.image.pixel(10, 10), qRgb(255, 0, 255));
    EXPECT_EQ(source.fullSize, QSize(128, 96)) << "without a recorded size, the entry's proportions";

    Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
    DrawThumbnailFrom(slot, source, -1, QString(), CompositionState().HoleOverlayColor);
    EXPECT_EQ(slot.image().pixel(34, 33), qRgb(255, 0, 255));
    EXPECT_EQ(slot.image().pixel(34, 2), qRgb(0, 0, 0)) << "fitted with black bars";
}

// The holes are tinted over the cached picture each time; the entry stays
// the plain picture that any other program can show.
TEST_F(ThumbnailCacheTest, TemplateTintsAreDrawnOverTheCachedPictureNotCached)
{
    const ThumbnailCache cache(root());
    const QSize size(400, 300);
    ASSERT_TRUE(test::writeContainer(MaskContainerPath(picture),
                                     {test::ellipseMask(size, QRectF(0, 0, 200, 300), 0.01)}));
    const FittedSource source = ThumbnailSource(picture, &cache);
    Bitmap slot = Bitmap::createArgb(kThumbnailWidth, kThumbnailHeight);
    DrawThumbnailFrom(slot, source, 1, picture, CompositionState().HoleOverlayColor);
    const QRgb inHole = slot.image().pixel(20, 33), outside = slot.image().pixel(50, 33);
    EXPECT_EQ(outside, qRgb(20, 200, 40));
    EXPECT_NE(inHole, outside) << "hole 1 tinted";

    const QImage entry = readEntry(cache.entryPath(picture, ThumbnailSize::Normal));
    EXPECT_EQ(entry.pixel(30, 48), qRgb(20, 200, 40)) << "no tint in the cache";
    EXPECT_EQ(entry.pixel(100, 48), qRgb(20, 200, 40));
}

// A picture that does not decode is recorded under the program's own fail
// folder and not tried again until the file changes.
TEST_F(ThumbnailCacheTest, UndecodableFilesGetAFailEntryUntilTheyChange)
{
    const ThumbnailCache cache(root());
    const QString broken = dir.filePath(QStringLiteral("pictures/broken.jpg"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0 not really a picture at all");
    }
    const qint64 stamp = mtimeOf(broken);
    EXPECT_TRUE(ThumbnailSource(broken, &cache).isNull());
    const QString fail = cache.failPath(broken);
    EXPECT_TRUE(fail.startsWith(root() + "/fail/picjester-"));
    ASSERT_TRUE(QFileInfo(fail).isFile());
    EXPECT_EQ(mode(fail), 0600);
    const QImage mark = readEntry(fail);
    EXPECT_EQ(mark.text("Thumb::URI"), ThumbnailCache::uriOf(broken));
    EXPECT_EQ(mark.text("Thumb::MTime"), QString::number(stamp));
    EXPECT_TRUE(cache.hasFailed(broken));
    EXPECT_FALSE(QFileInfo(cache.entryPath(broken, ThumbnailSize::Normal)).exists());

    // Mended behind our back with the old time: still remembered as failed,
    // so the file is not decoded again.
    QFile::remove(broken);
    {
        QImage good(60, 40, QImage::Format_RGB32);
        good.fill(Qt::yellow);
        ASSERT_TRUE(good.save(broken, "JPEG"));
    }
    setMTime(broken, stamp);
    EXPECT_TRUE(ThumbnailSource(broken, &cache).isNull());

    // Its time changes: the failure is stale and the picture shows.
    setMTime(broken, stamp + 10);
    EXPECT_FALSE(cache.hasFailed(broken));
    const FittedSource mended = ThumbnailSource(broken, &cache);
    ASSERT_FALSE(mended.isNull());
    EXPECT_EQ(mended.fullSize, QSize(60, 40));
    EXPECT_TRUE(QFileInfo(cache.entryPath(broken, ThumbnailSize::Normal)).isFile());

    // A file that is simply gone is no failure of a picture.
    const QString gone = dir.filePath(QStringLiteral("pictures/gone.png"));
    EXPECT_TRUE(ThumbnailSource(gone, &cache).isNull());
    EXPECT_FALSE(QFileInfo(cache.failPath(gone)).exists());
}

// The cache only helps: where it cannot be written, thumbnails still show.
TEST_F(ThumbnailCacheTest, AnUnwritableCacheStillGivesThePicture)
{
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // a file where the folder should be
    }
    const ThumbnailCache cache(blocked + QStringLiteral("/thumbnails"));
    QImage thumb(16, 16, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    EXPECT_FALSE(cache.store(picture, ThumbnailSize::Normal, thumb, QSize()));
    const FittedSource source = ThumbnailSource(picture, &cache);
    ASSERT_FALSE(source.isNull());
    EXPECT_EQ(source.image.pixel(3, 3), qRgb(20, 200, 40));
}

}  // namespace
}  // namespace pj
