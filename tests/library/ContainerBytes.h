#pragma once
// Test helpers for template files: containers assembled byte by byte (so the
// packer is checked against the layout, not against itself), mask pictures
// with known holes, small file utilities.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace pj::test {

inline QByteArray le32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    QByteArray bytes;
    bytes.append(char(u & 0xFF));
    bytes.append(char((u >> 8) & 0xFF));
    bytes.append(char((u >> 16) & 0xFF));
    bytes.append(char((u >> 24) & 0xFF));
    return bytes;
}

// Length-prefixed records followed by the count byte.
inline QByteArray containerBytes(const std::vector<QByteArray>& records, int countByte)
{
    QByteArray bytes;
    for (const QByteArray& record : records)
        bytes += le32(std::int32_t(record.size())) + record;
    bytes.append(char(countByte));
    return bytes;
}

inline QByteArray containerBytes(const std::vector<QByteArray>& records)
{
    return containerBytes(records, int(records.size()));
}

// Bytes 0, 1, 2 ... (mod 251, so no block boundary repeats the pattern).
inline QByteArray patternBytes(int size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i + seed) % 251);
    return bytes;
}

// A 24-bit mask: white with a black rectangle as the hole (none when empty).
inline QImage maskImage(int width, int height, QRect hole)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (hole.contains(x, y))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray maskPng(int width, int height, QRect hole)
{
    return pngBytes(maskImage(width, height, hole));
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Contents of a file; a null array when it does not exist.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("");  // existing but empty: not null
    return bytes;
}

inline QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace pj::test
