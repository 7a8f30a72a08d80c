#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileId> FileIdOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

}  // namespace pj
