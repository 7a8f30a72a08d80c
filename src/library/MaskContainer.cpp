#include "library/MaskContainer.h"
#include "files/RegularFile.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

namespace pj {

QString maskContainerStatusText(MaskContainerStatus status)
{
    switch (status) {
    case MaskContainerStatus::Ok: return QStringLiteral("ok");
    case MaskContainerStatus::InvalidArgument: return QStringLiteral("invalid file names");
    case MaskContainerStatus::ContainerMissing: return QStringLiteral("mask container not found");
    case MaskContainerStatus::ContainerUnreadable: return QStringLiteral("mask container cannot be read");
    case MaskContainerStatus::ContainerDamaged: return QStringLiteral("mask container is damaged");
    case MaskContainerStatus::MaskMissing: return QStringLiteral("mask file not found");
    case MaskContainerStatus::MaskUnreadable: return QStringLiteral("mask file cannot be read");
    case MaskContainerStatus::MaskTooLarge: return QStringLiteral("mask file is too large for a container");
    case MaskContainerStatus::WriteFailed: return QStringLiteral("file cannot be written");
    }
    return QStringLiteral("unknown status");
}

namespace {

constexpr qint64 kBlockSize = 1024;

// Copies exactly `length` bytes in 1024-byte blocks, then the remainder.
// False when either side comes up short.
bool copyBytes(QIODevice& from, QIODevice& to, qint64 length)
{
    std::array<char, kBlockSize> block;
    qint64 remaining = length;
    while (remaining > 0) {
        const qint64 chunk = std::min(remaining, kBlockSize);
        if (from.read(block.data(), chunk) != chunk)
            return false;
        if (to.write(block.data(), chunk) != chunk)
            return false;
        remaining -= chunk;
    }
    return true;
}

bool writeLength(QIODevice& to, qint32 length)
{
    std::array<uchar, 4> bytes;
    qToLittleEndian<qint32>(length, bytes.data());
    return to.write(reinterpret_cast<const char*>(bytes.data()), 4) == 4;
}

bool sameFile(const QString& a, const QString& b)
{
    return NamesSameFile(a, b);
}

}  // namespace

bool NamesSameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    // Links, ".." segments or a hard link can name one file two ways.
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && ca == cb)
        return true;
    const std::optional<FileId> ia = FileIdOf(a), ib = FileIdOf(b);
    return ia && ib && *ia == *ib;
}

namespace {

MaskContainerLayout damaged(MaskContainerLayout layout, QString problem)
{
    layout.status = MaskContainerStatus::ContainerDamaged;
    layout.problem = std::move(problem);
    return layout;
}

}  // namespace

MaskContainerLayout ReadMaskContainerLayout(QIODevice& container)
{
    MaskContainerLayout layout;
    if (!container.isOpen() || !container.isReadable()) {
        layout.status = MaskContainerStatus::ContainerUnreadable;
        return layout;
    }
    layout.fileSize = container.size();
    if (layout.fileSize <= 0)
        return damaged(layout, QStringLiteral("the file is empty (no record count)"));

    char countByte = 0;
    if (!container.seek(layout.fileSize - 1) || !container.getChar(&countByte)) {
        layout.status = MaskContainerStatus::ContainerUnreadable;
        return layout;
    }
    layout.countByte = static_cast<uchar>(countByte);
    layout.declaredRecords = std::min(layout.countByte, 3);

    // Records end where the count byte begins.
    const qint64 end = layout.fileSize - 1;
    qint64 pos = 0;
    for (int k = 1; k <= layout.declaredRecords; ++k) {
        if (end - pos < 4) {
            return damaged(layout, QStringLiteral("the record count is %1 but record %2 is missing")
                                       .arg(layout.countByte)
                                       .arg(k));
        }
        std::array<uchar, 4> bytes;
        if (!container.seek(pos) || container.read(reinterpret_cast<char*>(bytes.data()), 4) != 4) {
            layout.status = MaskContainerStatus::ContainerUnreadable;
            return layout;
        }
        const qint32 length = qFromLittleEndian<qint32>(bytes.data());
        if (length < 0)
            return damaged(layout, QStringLiteral("record %1 has a negative length (%2)").arg(k).arg(length));
        const qint64 start = pos + 4;
        if (length > end - start) {
            return damaged(layout, QStringLiteral("record %1 claims %2 bytes but only %3 remain")
                                       .arg(k)
                                       .arg(length)
                                       .arg(end - start));
        }
        layout.records.push_back(MaskRecord{start, length});
        pos = start + length;
    }
    return layout;
}

MaskRecordHeader ReadMaskRecordHeader(QIODevice& container, const MaskRecord& record)
{
    MaskRecordHeader header;
    if (record.length < 29 || !container.seek(record.offset))
        return header;
    const QByteArray head = container.read(29);
    if (head.size() < 29 || !head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")) || head.mid(12, 4) != "IHDR")
        return header;
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const quint32 w = qFromBigEndian<quint32>(b + 16), h = qFromBigEndian<quint32>(b + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return header;
    header.png = true;
    header.size = QSize(int(w), int(h));
    header.bitDepth = b[24];
    return header;
}

MaskRecordCheck CheckMaskRecord(QIODevice& container, const MaskRecord& record, QSize templateSize,
                                MaskRecordHeader* out)
{
    MaskRecordHeader local;
    MaskRecordHeader& header = out ? *out : local;
    header = MaskRecordHeader();
    if (record.length <= 0)
        return MaskRecordCheck::Empty;
    header = ReadMaskRecordHeader(container, record);
    if (!header.png)
        return MaskRecordCheck::NotAPng;
    // Every pixel stored raw at 16 bits and four channels, with its rows'
    // filter bytes, the deflate blocks' framing and room for metadata. In
    // floating point: a header's sides go up to 2^31 each.
    const double raw = (double(header.size.width()) * 8 + 1) * double(header.size.height());
    const double most = raw + raw / 1000 + 2 * 1024 * 1024;
    if (double(record.length) > most)
        return MaskRecordCheck::TooLong;
    // A mask is drawn over the template from its corner; of one larger than
    // the template only the corner is of use.
    if (header.size.width() > templateSize.width() || header.size.height() > templateSize.height())
        return MaskRecordCheck::LargerThanTemplate;
    return MaskRecordCheck::Ok;
}

QString maskRecordProblemText(MaskRecordCheck check, int hole, const MaskRecordHeader& header, QSize templateSize)
{
    switch (check) {
    case MaskRecordCheck::Ok:
    case MaskRecordCheck::Empty: return QString();
    case MaskRecordCheck::NotAPng: return QStringLiteral("mask %1 is not a PNG picture").arg(hole);
    case MaskRecordCheck::LargerThanTemplate:
        return QStringLiteral("mask %1 is %2 x %3 pixels, larger than the template (%4 x %5)")
            .arg(hole)
            .arg(header.size.width())
            .arg(header.size.height())
            .arg(templateSize.width())
            .arg(templateSize.height());
    case MaskRecordCheck::TooLong:
        return QStringLiteral("mask %1 holds more bytes than a %2 x %3 picture can need")
            .arg(hole)
            .arg(header.size.width())
            .arg(header.size.height());
    }
    return QString();
}

MaskContainerLayout ReadMaskContainerLayout(const QString& containerPath)
{
    MaskContainerLayout layout;
    if (containerPath.isEmpty()) {
        layout.status = MaskContainerStatus::InvalidArgument;
        return layout;
    }
    const QFileInfo info(containerPath);
    if (!info.exists()) {
        layout.status = MaskContainerStatus::ContainerMissing;
        return layout;
    }
    QFile file;
    if (!OpenRegularFile(file, containerPath)) {
        layout.status = MaskContainerStatus::ContainerUnreadable;
        return layout;
    }
    return ReadMaskContainerLayout(file);
}

bool CopyMaskRecord(QIODevice& container, const MaskRecord& record, QIODevice& target)
{
    if (record.length < 0 || !container.seek(record.offset))
        return false;
    return copyBytes(container, target, record.length);
}

MaskContainerStatus PackMaskContainer(const QString& containerPath, const QString& maskPath1,
                                      const QString& maskPath2, const QString& maskPath3)
{
    if (containerPath.isEmpty() || maskPath1.isEmpty())
        return MaskContainerStatus::InvalidArgument;
    // The new container replaces its file whole: a mask of that name would be
    // lost with it.
    for (const QString& mask : {maskPath1, maskPath2, maskPath3}) {
        if (!mask.isEmpty() && sameFile(mask, containerPath))
            return MaskContainerStatus::InvalidArgument;
    }

    // Hole k's record comes from paths[k]; an empty path in the middle becomes
    // a zero-length record so that the holes after it keep their numbers.
    const std::array<QString, 3> paths{maskPath1, maskPath2, maskPath3};
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        if (!paths[size_t(k)].isEmpty())
            count = k + 1;
    }

    // Every mask file is opened before the container is touched, so a missing
    // or unreadable one leaves the old container as it was.
    std::array<QFile, 3> masks;
    for (int k = 0; k < count; ++k) {
        const QString& path = paths[size_t(k)];
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            return MaskContainerStatus::MaskMissing;
        masks[size_t(k)].setFileName(path);
        if (!masks[size_t(k)].open(QIODevice::ReadOnly))
            return MaskContainerStatus::MaskUnreadable;
        if (masks[size_t(k)].size() > std::numeric_limits<qint32>::max())
            return MaskContainerStatus::MaskTooLarge;
    }

    AtomicFile container(containerPath);
    if (!container.open(QIODevice::WriteOnly))
        return MaskContainerStatus::WriteFailed;

    for (int k = 0; k < count; ++k) {
        QFile& mask = masks[size_t(k)];
        const qint32 length = mask.isOpen() ? qint32(mask.size()) : 0;
        if (!writeLength(container, length)) {
            container.cancelWriting();
            return MaskContainerStatus::WriteFailed;
        }
        if (length > 0 && (!mask.seek(0) || !copyBytes(mask, container, length))) {
            // Either the mask file shrank under us or the container could not
            // take the bytes; tell the two apart for the caller.
            const bool writeError = container.writeFailed();
            container.cancelWriting();
            return writeError ? MaskContainerStatus::WriteFailed : MaskContainerStatus::MaskUnreadable;
        }
    }
    if (!container.putChar(char(count))) {
        container.cancelWriting();
        return MaskContainerStatus::WriteFailed;
    }
    return container.commit() ? MaskContainerStatus::Ok : MaskContainerStatus::WriteFailed;
}

MaskContainerStatus UnpackMaskContainer(const QString& containerPath, const QString& maskPath1,
                                        const QString& maskPath2, const QString& maskPath3)
{
    const std::array<QString, 3> paths{maskPath1, maskPath2, maskPath3};
    if (containerPath.isEmpty())
        return MaskContainerStatus::InvalidArgument;
    for (const QString& path : paths) {
        // Truncating a mask file that is the container would destroy it
        // before a byte was read.
        if (path.isEmpty() || sameFile(path, containerPath))
            return MaskContainerStatus::InvalidArgument;
    }

    const QFileInfo info(containerPath);
    if (!info.exists())
        return MaskContainerStatus::ContainerMissing;
    QFile container;
    if (!OpenRegularFile(container, containerPath))
        return MaskContainerStatus::ContainerUnreadable;

    const MaskContainerLayout layout = ReadMaskContainerLayout(container);
    if (layout.status != MaskContainerStatus::Ok && layout.status != MaskContainerStatus::ContainerDamaged)
        return layout.status;

    MaskContainerStatus result = layout.status;
    for (int k = 0; k < 3; ++k) {
        // A link left under a mask file's name must not carry the record to
        // whatever it points at: replace the link itself.
        if (QFileInfo(paths[size_t(k)]).isSymLink())
            QFile::remove(paths[size_t(k)]);
        AtomicFile mask(paths[size_t(k)]);
        if (!mask.open(QIODevice::WriteOnly)) {
            result = MaskContainerStatus::WriteFailed;
            continue;
        }
        // No record for this hole: the file is written empty.
        if (size_t(k) < layout.records.size() && !CopyMaskRecord(container, layout.records[size_t(k)], mask)) {
            // Half a picture must not reach the decoder; an empty file leaves
            // the hole's mask as it was.
            const bool writeError = mask.writeFailed();
            mask.cancelWriting();
            if (writeError || !WriteFileAtomically(paths[size_t(k)], QByteArray())) {
                result = MaskContainerStatus::WriteFailed;
                continue;
            }
            if (result == MaskContainerStatus::Ok)
                result = MaskContainerStatus::ContainerDamaged;
            continue;
        }
        if (!mask.commit())
            result = MaskContainerStatus::WriteFailed;
    }
    return result;
}

}  // namespace pj
