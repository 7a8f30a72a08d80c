#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace pj {

namespace {

void setError(RegularFileError* error, RegularFileProblem problem, const QString& text)
{
    if (error)
        *error = RegularFileError{problem, text};
}

void setSystemError(RegularFileError* error, int code)
{
    RegularFileProblem problem = RegularFileProblem::ReadFailed;
    QString text;
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        problem = RegularFileProblem::Missing;
        text = QStringLiteral("it does not exist");
        break;
    case EACCES:
    case EPERM:
        problem = RegularFileProblem::Denied;
        text = QStringLiteral("permission denied");
        break;
    case ELOOP:
        problem = RegularFileProblem::NotRegular;
        text = QStringLiteral("its links go round in a circle");
        break;
    default: text = QString::fromLocal8Bit(std::strerror(code)); break;
    }
    setError(error, problem, text);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is a device, not a file");
}

// Filesystems whose "regular" files the kernel makes up as they are read:
// a read may block for ever (/proc/kmsg), never end or say nothing of its
// size. Nothing a user means as a picture, document or setting lives there.
bool isKernelFilesystemType(const struct statfs& fs)
{
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0UL:      // proc
    case 0x62656572UL:  // sysfs
    case 0x64626720UL:  // debugfs
    case 0x74726163UL:  // tracefs
    case 0x73636673UL:  // securityfs
    case 0x27e0ebUL:    // cgroup
    case 0x63677270UL:  // cgroup2
    case 0x62656570UL:  // configfs
    case 0xcafe4a11UL:  // bpf
    case 0x6165676cUL:  // pstore
    case 0xde5e81e4UL:  // efivarfs
    case 0x65735543UL:  // fusectl
    case 0x42494e4dUL:  // binfmt_misc
        return true;
    default: return false;
    }
}

bool isKernelFilesystem(int fd)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && isKernelFilesystemType(fs);
}

bool isUnderDev(const char* resolved)
{
    return std::strncmp(resolved, "/dev/", 5) == 0 && std::strncmp(resolved, "/dev/shm/", 9) != 0;
}

// /dev is a tmpfs like any other, so it is told by the name the opened file
// really has (links and ".." resolved by the kernel). /dev/shm is ordinary
// memory-backed storage for anyone's files.
bool isUnderDev(int fd)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(name, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return isUnderDev(target);
}

}  // namespace

bool OpenRegularFile(QFile& file, const QString& path, RegularFileError* error)
{
    if (path.isEmpty()) {
        setError(error, RegularFileProblem::Missing, QStringLiteral("no file name was given"));
        return false;
    }
    // Non-blocking, so that a FIFO opens at once (and is then refused)
    // instead of waiting for a writer that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setSystemError(error, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        setSystemError(error, errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, RegularFileProblem::NotRegular, kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    if (isKernelFilesystem(fd) || isUnderDev(fd)) {
        setError(error, RegularFileProblem::NotRegular,
                 QStringLiteral("it is a file of the system (under /proc, /sys or /dev), not one of the user's"));
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, RegularFileProblem::ReadFailed, file.errorString());
        ::close(fd);
        return false;
    }
    setError(error, RegularFileProblem::None, QString());
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, RegularFileError* error)
{
    QFile file;
    if (!OpenRegularFile(file, path, error))
        return std::nullopt;
    // The size is only a hint (a file may grow while it is read), so the
    // bound is kept while reading, in pieces, never asked for at once.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), maxBytes) + 1));
    for (;;) {
        const qint64 before = bytes.size();
        const qint64 want = std::min(kPiece, maxBytes + 1 - before);
        bytes.resize(qsizetype(before + want));
        const qint64 got = file.read(bytes.data() + before, want);
        if (got < 0) {
            setError(error, RegularFileProblem::ReadFailed, file.errorString());
            return std::nullopt;
        }
        bytes.resize(qsizetype(before + got));
        if (bytes.size() > maxBytes) {
            setError(error, RegularFileProblem::TooLarge,
                     QStringLiteral("it is larger than the %1 bytes such a file can have").arg(maxBytes));
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
    }
}

bool IsRegularFile(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    struct statfs fs {};
    if (::statfs(native.constData(), &fs) == 0 && isKernelFilesystemType(fs))
        return false;
    char resolved[PATH_MAX];
    return !::realpath(native.constData(), resolved) || !isUnderDev(resolved);
}

std::optional<FileId> FileIdOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

}  // namespace pj
