#include "library/ThumbnailCache.h"

#include "files/RegularFile.h"
#include "imaging/Imaging.h"
#include "imaging/ColorManagement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#ifndef PJ_VERSION
#define PJ_VERSION "0"
#endif

namespace pj {

namespace {

const char* const kUriKey = "Thumb::URI";
const char* const kMTimeKey = "Thumb::MTime";
const char* const kWidthKey = "Thumb::Image::Width";
const char* const kHeightKey = "Thumb::Image::Height";

QString folderName(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

QString failFolder()
{
    return QStringLiteral("fail/picjester-") + QLatin1String(PJ_VERSION);
}

// The cache holds what the user looked at: private folders, as the standard asks.
bool makePrivatePath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const int cut = clean.lastIndexOf(QLatin1Char('/'));
    if (cut > 0 && !makePrivatePath(clean.left(cut)))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(clean).isDir();
}

// Writes the PNG beside its place and renames it in, so that another program
// reading the cache sees the old entry or the new one, never a part.
bool writeEntry(const QString& finalPath, const QImage& image)
{
    const QFileInfo target(finalPath);
    if (!makePrivatePath(target.absolutePath()))
        return false;
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.picjester-XXXXXX.png"));
    temp.setAutoRemove(true);
    if (!temp.open())  // QTemporaryFile creates its file with mode 0600
        return false;
    QImageWriter writer(&temp, "png");
    writer.setCompression(1);  // small pictures: the fastest level costs little space
    if (!writer.write(image) || !temp.flush())
        return false;
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return false;
    temp.setAutoRemove(false);  // the name now belongs to the entry
    return true;
}

QImage withMetadata(QImage image, const QString& uri, qint64 mtime)
{
    image.setText(QString::fromLatin1(kUriKey), uri);
    image.setText(QString::fromLatin1(kMTimeKey), QString::number(mtime));
    image.setText(QStringLiteral("Software"), QStringLiteral("Picjester"));
    return image;
}

// The entry's picture when it names this URI and this modification time.
// The cache folder is shared with every other program of the user, so an
// entry is judged before its pixels are decoded: a regular file of a
// thumbnail's bytes, a PNG by its content, and no larger than the largest
// standard size, so that decoding it costs little; it decodes under the
// decode budget like any outside picture (its metadata too).
// (Its text chunks are read with the pixels: the reader cannot give keys
// holding "::" before.)
std::optional<QImage> readValid(const QString& entry, const QString& uri, qint64 mtime)
{
    constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;  // 256 x 256 x 4 bytes stored raw, and its texts
    const std::optional<QByteArray> bytes = ReadRegularFile(entry, kMaxEntryBytes);
    if (!bytes)
        return std::nullopt;
    const QSize size = imaging::Bitmap::probeBytes(*bytes, "png");
    const int largest = ThumbnailEdge(ThumbnailSize::Large);
    if (!size.isValid() || size.isEmpty() || size.width() > largest || size.height() > largest)
        return std::nullopt;
    const imaging::Bitmap decoded = imaging::Bitmap::decodeBytes(*bytes, "png");
    QImage image = decoded.image();
    if (image.isNull() || image.size() != size)
        return std::nullopt;
    if (image.text(QString::fromLatin1(kUriKey)) != uri)
        return std::nullopt;
    bool ok = false;
    const qint64 stored = image.text(QString::fromLatin1(kMTimeKey)).trimmed().toLongLong(&ok);
    if (!ok || stored != mtime)
        return std::nullopt;
    // Another program's entry may carry a profile of its own.
    imaging::ConvertToWorkingSpace(image);
    return image;
}

}  // namespace

int ThumbnailEdge(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? 256 : 128;
}

std::optional<qint64> PictureMTime(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified().toSecsSinceEpoch();
}

ThumbnailCache::ThumbnailCache(QString root) : root_(std::move(root)) {}

QString ThumbnailCache::defaultRoot()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QString ThumbnailCache::uriOf(const QString& picturePath)
{
    // Escaped as GLib's g_filename_to_uri does, which the desktops' file
    // managers name their entries by: letters, digits and !$&'()*+,-./:=@_~
    // stay, every other byte of the UTF-8 path becomes %XX.
    static const QByteArray kKept = QByteArrayLiteral("!$&'()*+,-./:=@_~");
    const QByteArray path = QFileInfo(picturePath).absoluteFilePath().toUtf8();
    QByteArray uri = QByteArrayLiteral("file://");
    for (const char ch : path) {
        const uchar c = uchar(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kKept.contains(ch);
        if (plain) {
            uri.append(ch);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            uri.append('%').append(kHex[c >> 4]).append(kHex[c & 0xF]);
        }
    }
    return QString::fromLatin1(uri);
}

QString ThumbnailCache::entryName(const QString& picturePath)
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(picturePath).toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(md5.toHex()) + QStringLiteral(".png");
}

QString ThumbnailCache::entryPath(const QString& picturePath, ThumbnailSize size) const
{
    return root_ + QLatin1Char('/') + folderName(size) + QLatin1Char('/') + entryName(picturePath);
}

QString ThumbnailCache::failPath(const QString& picturePath) const
{
    return root_ + QLatin1Char('/') + failFolder() + QLatin1Char('/') + entryName(picturePath);
}

std::optional<CachedThumbnail> ThumbnailCache::lookup(const QString& picturePath, ThumbnailSize size) const
{
    const std::optional<qint64> mtime = PictureMTime(picturePath);
    if (!mtime)
        return std::nullopt;
    std::optional<QImage> image = readValid(entryPath(picturePath, size), uriOf(picturePath), *mtime);
    if (!image)
        return std::nullopt;
    CachedThumbnail entry{*image, QSize()};
    bool okW = false, okH = false;
    const int w = image->text(QString::fromLatin1(kWidthKey)).toInt(&okW);
    const int h = image->text(QString::fromLatin1(kHeightKey)).toInt(&okH);
    if (okW && okH && w > 0 && h > 0)
        entry.fullSize = QSize(w, h);
    return entry;
}

bool ThumbnailCache::store(const QString& picturePath, ThumbnailSize size, const QImage& thumbnail,
                           QSize fullSize) const
{
    const std::optional<qint64> mtime = PictureMTime(picturePath);
    if (!mtime || thumbnail.isNull())
        return false;
    QImage image = withMetadata(thumbnail, uriOf(picturePath), *mtime);
    if (fullSize.isValid() && !fullSize.isEmpty()) {
        image.setText(QString::fromLatin1(kWidthKey), QString::number(fullSize.width()));
        image.setText(QString::fromLatin1(kHeightKey), QString::number(fullSize.height()));
    }
    return writeEntry(entryPath(picturePath, size), image);
}

bool ThumbnailCache::hasFailed(const QString& picturePath) const
{
    const std::optional<qint64> mtime = PictureMTime(picturePath);
    return mtime && readValid(failPath(picturePath), uriOf(picturePath), *mtime).has_value();
}

bool ThumbnailCache::storeFailure(const QString& picturePath) const
{
    const std::optional<qint64> mtime = PictureMTime(picturePath);
    if (!mtime)
        return false;
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(0);
    return writeEntry(failPath(picturePath), withMetadata(mark, uriOf(picturePath), *mtime));
}

}  // namespace pj
