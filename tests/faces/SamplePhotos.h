#pragma once
// The real photographs of Debian's python3-skimage package, read where the
// package installs them, and an EXIF-rotated copy made at test time.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTransform>

namespace pj::test {

// The path of one sample photograph; empty when the package is missing.
inline QString samplePhoto(const char* name)
{
    const QString path = QStringLiteral(PJ_SKIMAGE_DATA "/") + QString::fromLatin1(name);
    return QFile::exists(path) ? path : QString();
}

#define PJ_REQUIRE_SAMPLE(var, name)                                                                            \
    const QString var = pj::test::samplePhoto(name);                                                           \
    if (var.isEmpty())                                                                                         \
        GTEST_SKIP() << "python3-skimage is not installed (no " << (name)                                   \
                     << " under " PJ_SKIMAGE_DATA "): apt-get install python3-skimage";

// A JPEG of `upright` whose pixels are stored turned and whose EXIF
// orientation tag tells the reader to turn them back: 6 stores the picture
// turned a quarter counterclockwise (the reader turns it clockwise), 8 the
// other way, 3 upside down.
inline QByteArray exifRotatedJpeg(const QImage& upright, int orientation)
{
    QTransform stored;
    if (orientation == 6)
        stored.rotate(-90);
    else if (orientation == 8)
        stored.rotate(90);
    else if (orientation == 3)
        stored.rotate(180);
    const QImage pixels = upright.transformed(stored);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        pixels.save(&buffer, "JPEG", 95);
    }
    // APP1 "Exif": a big-endian TIFF header and one IFD with the Orientation
    // tag (0x0112, SHORT, 1 value), inserted right after the start marker.
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                          // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);        // tag, type, count
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray("\0\0", 2);                            // value padding
    tiff += QByteArray("\0\0\0\0", 4);                        // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((length >> 8) & 0xFF);
    app1 += char(length & 0xFF);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

}  // namespace pj::test
