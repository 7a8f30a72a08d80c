#pragma once
// A PNG decoded straight to a reduced size, row by row: each row is averaged
// into the reduced picture as it arrives, so a thumbnail of a large PNG
// never holds the full picture in memory (Qt's PNG reader decodes in full
// and scales afterwards).

#include <QImage>
#include <QSize>
#include <QString>

namespace pj::imaging {

// The PNG file reduced to exactly `size` by averaging the blocks of pixels
// that fall on each reduced pixel; Format_ARGB32. Null when the file is not
// a PNG this reader streams (an interlaced one needs every row of every pass
// at once) or does not decode; the caller then decodes it the usual way.
QImage DecodePngReduced(const QString& path, QSize size);

}  // namespace pj::imaging
