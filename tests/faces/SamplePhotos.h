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

#include <vector>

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

// A group photo made of portraits set side by side, each tinted with its own
// colour so that a hole showing one of them tells which: the portrait's
// channels scaled by the tint's (a red tint keeps red, halves the others).
inline QImage groupPhoto(const QImage& portrait, const std::vector<QRgb>& tints)
{
    const QImage one = portrait.convertToFormat(QImage::Format_RGB32);
    QImage group(one.width() * int(tints.size()), one.height(), QImage::Format_RGB32);
    for (size_t i = 0; i < tints.size(); ++i) {
        const QRgb t = tints[i];
        for (int y = 0; y < one.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(one.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(group.scanLine(y)) + int(i) * one.width();
            for (int x = 0; x < one.width(); ++x)
                to[x] = qRgb(qRed(from[x]) * (128 + qRed(t) / 2) / 255, qGreen(from[x]) * (128 + qGreen(t) / 2) / 255,
                             qBlue(from[x]) * (128 + qBlue(t) / 2) / 255);
        }
    }
    return group;
}

// Which of the tints a picture's pixels lean to: the index of the tint whose
// strongest channel is strongest in the mean colour of `area`.
inline int dominantTint(const QImage& picture, QRect area, const std::vector<QRgb>& tints)
{
    double sum[3] = {0, 0, 0};
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
        }
    int best = -1;
    double bestShare = -1;
    for (size_t i = 0; i < tints.size(); ++i) {
        const double share = (qRed(tints[i]) * sum[0] + qGreen(tints[i]) * sum[1] + qBlue(tints[i]) * sum[2])
                             / (255.0 * (sum[0] + sum[1] + sum[2] + 1));
        if (share > bestShare)
            bestShare = share, best = int(i);
    }
    return best;
}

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
