#pragma once
// A picture kept run-length coded, exactly: a hole mask is a few flat areas
// with soft edges, so a 24-megapixel mask (72 MB as it is held) packs into a
// few hundred kilobytes. Undo keeps the masks of a large template this way.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace pj {

class PackedPicture {
public:
    // The packed form of `image` (formats of 1, 3 or 4 bytes a pixel), or
    // nothing when it would not be smaller than the picture itself.
    static std::optional<PackedPicture> pack(const QImage& image);
    // The same pixels again (row padding zero).
    QImage unpack() const;
    qint64 bytes() const { return runs_.size() + qint64(sizeof(*this)); }

private:
    QSize size_;
    QImage::Format format_ = QImage::Format_Invalid;
    int pixelBytes_ = 0;
    // Runs as (count, value) pairs of 32-bit words, across row ends.
    QByteArray runs_;
};

// A check sum of a picture's pixels (not its row padding), to tell that a
// picture read again from its file is the one that was shown.
quint64 PictureChecksum(const QImage& image);

}  // namespace pj
