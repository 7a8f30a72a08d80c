#pragma once
// The desktop's shared thumbnail cache (freedesktop Thumbnail Managing
// Standard): $XDG_CACHE_HOME/thumbnails/normal (128 pixels) and large (256),
// one PNG per picture named by the MD5 of the picture's file URI, carrying
// Thumb::URI and Thumb::MTime. File managers read and write the same folder,
// so a folder seen once by either opens at once in the other.
//
// An entry whose MTime differs from the picture's is stale: it is ignored and
// replaced. A picture that does not decode gets an entry under
// fail/picjester-<version>/ so that it is not tried again until it changes.
// Entries are written beside their place and renamed into it, mode 0600, so
// a reader never sees half a file.

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace pj {

enum class ThumbnailSize { Normal, Large };

// The longest side of a thumbnail of that size: 128 or 256.
int ThumbnailEdge(ThumbnailSize size);

// One cached thumbnail: the reduced picture and, when the entry says so, the
// full picture's pixel size (Thumb::Image::Width and Height).
struct CachedThumbnail {
    QImage image;
    QSize fullSize;  // invalid when the entry does not say
};

class ThumbnailCache {
public:
    // `root` is the thumbnails folder itself (holding normal/, large/, fail/).
    explicit ThumbnailCache(QString root);

    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when the variable is
    // unset or not an absolute path.
    static QString defaultRoot();

    // The file URI the standard names a picture by: file:// and the absolute,
    // percent-encoded path.
    static QString uriOf(const QString& picturePath);
    // The MD5 of the URI in lower-case hex, plus ".png".
    static QString entryName(const QString& picturePath);

    const QString& root() const { return root_; }
    QString entryPath(const QString& picturePath, ThumbnailSize size) const;
    QString failPath(const QString& picturePath) const;

    // The entry for the picture as it is now on disk; nothing when there is
    // none, when it is stale (another MTime or URI) or unreadable.
    std::optional<CachedThumbnail> lookup(const QString& picturePath, ThumbnailSize size) const;
    // Writes the entry for the picture as it is now on disk. `fullSize` is
    // recorded when valid. False when the picture or the folder is gone or
    // the entry could not be written; the cache is only ever a help.
    bool store(const QString& picturePath, ThumbnailSize size, const QImage& thumbnail, QSize fullSize) const;

    // Whether this program recorded the picture, as it is now, as undecodable.
    bool hasFailed(const QString& picturePath) const;
    bool storeFailure(const QString& picturePath) const;

private:
    QString root_;
};

// The picture's modification time in whole seconds since 1970, as the
// standard records it; nothing when the file is gone.
std::optional<qint64> PictureMTime(const QString& picturePath);

}  // namespace pj
