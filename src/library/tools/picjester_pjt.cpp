// picjester-pjt: looks into, builds and takes apart mask containers (.pjt).
//
//   picjester-pjt info CONTAINER.pjt
//   picjester-pjt pack CONTAINER.pjt MASK1 [MASK2 [MASK3]]
//   picjester-pjt unpack CONTAINER.pjt DIR
//
// Exit status: 0 done, 1 a file could not be read or written or the container
// is damaged (one line on stderr), 2 wrong arguments.

#include "files/AtomicFile.h"
#include "files/TerminalText.h"
#include "library/MaskContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printLine(FILE* stream, const QString& line)
{
    std::fputs(pj::TerminalSafe(line).toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int fail(const QString& message)
{
    printLine(stderr, QStringLiteral("picjester-pjt: ") + message);
    return kExitFailed;
}

int usage()
{
    printLine(stderr, QStringLiteral(
        "usage: picjester-pjt info CONTAINER.pjt\n"
        "       picjester-pjt pack CONTAINER.pjt MASK1 [MASK2 [MASK3]]\n"
        "       picjester-pjt unpack CONTAINER.pjt DIR\n"
        "pack: an empty MASK2 (\"\") followed by MASK3 stores an empty record for hole 2.\n"
        "unpack: writes DIR/mask1.png ... one file per record."));
    return kExitUsage;
}

// Opens a container and reads where its records lie; on failure prints the
// one line and leaves `exitCode` set.
bool openContainer(const QString& path, QFile& file, pj::MaskContainerLayout& layout, int& exitCode)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        exitCode = fail(QStringLiteral("%1: no such file").arg(path));
        return false;
    }
    file.setFileName(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        exitCode = fail(QStringLiteral("%1: cannot be read").arg(path));
        return false;
    }
    layout = pj::ReadMaskContainerLayout(file);
    if (layout.status == pj::MaskContainerStatus::ContainerUnreadable) {
        exitCode = fail(QStringLiteral("%1: cannot be read").arg(path));
        return false;
    }
    return true;
}

QString damageLine(const QString& path, const pj::MaskContainerLayout& layout)
{
    return QStringLiteral("%1: damaged mask container: %2").arg(path, layout.problem);
}

int runInfo(const QString& containerPath)
{
    QFile file;
    pj::MaskContainerLayout layout;
    int exitCode = kExitOk;
    if (!openContainer(containerPath, file, layout, exitCode))
        return exitCode;

    QString header = QStringLiteral("records: %1").arg(layout.declaredRecords);
    if (layout.countByte != layout.declaredRecords)
        header += QStringLiteral(" (count byte %1)").arg(layout.countByte);
    printLine(stdout, header);

    for (size_t i = 0; i < layout.records.size(); ++i) {
        const pj::MaskRecord& record = layout.records[i];
        QString line = QStringLiteral("record %1: %2 bytes").arg(i + 1).arg(record.length);
        // The header only: a record can claim gigabytes.
        if (record.length > 0) {
            const pj::MaskRecordHeader png = pj::ReadMaskRecordHeader(file, record);
            if (png.png)
                line += QStringLiteral(", PNG %1x%2").arg(png.size.width()).arg(png.size.height());
            else
                line += QStringLiteral(", not a PNG");
        }
        printLine(stdout, line);
    }
    std::fflush(stdout);

    if (layout.status == pj::MaskContainerStatus::ContainerDamaged)
        return fail(damageLine(containerPath, layout));
    return kExitOk;
}

int runPack(const QString& containerPath, const QStringList& masks)
{
    if (masks.first().isEmpty())
        return usage();
    // Name the file that is at fault before anything is written.
    for (const QString& mask : masks) {
        if (mask.isEmpty())
            continue;
        const QFileInfo info(mask);
        if (!info.exists())
            return fail(QStringLiteral("%1: no such file").arg(mask));
        QFile probe(mask);
        if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: cannot be read").arg(mask));
        if (pj::NamesSameFile(mask, containerPath))
            return fail(QStringLiteral("%1: is the container itself; packing would replace it").arg(mask));
    }
    const pj::MaskContainerStatus status = pj::PackMaskContainer(containerPath, masks.value(0), masks.value(1), masks.value(2));
    if (status != pj::MaskContainerStatus::Ok)
        return fail(QStringLiteral("%1: cannot pack: %2").arg(containerPath, pj::maskContainerStatusText(status)));
    return kExitOk;
}

int runUnpack(const QString& containerPath, const QString& directory)
{
    QFile file;
    pj::MaskContainerLayout layout;
    int exitCode = kExitOk;
    if (!openContainer(containerPath, file, layout, exitCode))
        return exitCode;
    // A damaged container is refused whole: nothing is written.
    if (layout.status == pj::MaskContainerStatus::ContainerDamaged)
        return fail(damageLine(containerPath, layout));

    // No record may land on the container it comes from (nor one record on
    // another's file): nothing is written when one would.
    for (size_t i = 0; i < layout.records.size(); ++i) {
        const QString target = QDir(directory).filePath(QStringLiteral("mask%1.png").arg(i + 1));
        if (pj::NamesSameFile(target, containerPath))
            return fail(QStringLiteral("%1: is the container itself; unpacking would replace it").arg(target));
    }
    if (!QDir().mkpath(directory))
        return fail(QStringLiteral("%1: cannot create the folder").arg(directory));
    for (size_t i = 0; i < layout.records.size(); ++i) {
        const QString target = QDir(directory).filePath(QStringLiteral("mask%1.png").arg(i + 1));
        // Replace a link by a file rather than write through it to elsewhere.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        pj::AtomicFile out(target);
        if (!out.open(QIODevice::WriteOnly) || !pj::CopyMaskRecord(file, layout.records[i], out) || !out.commit())
            return fail(QStringLiteral("%1: cannot be written").arg(target));
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString& command = args.first();
    if (command == QLatin1String("info") && args.size() == 2 && !args[1].isEmpty())
        return runInfo(args[1]);
    if (command == QLatin1String("pack") && args.size() >= 3 && args.size() <= 5 && !args[1].isEmpty())
        return runPack(args[1], args.mid(2));
    if (command == QLatin1String("unpack") && args.size() == 3 && !args[1].isEmpty() && !args[2].isEmpty())
        return runUnpack(args[1], args[2]);
    return usage();
}
