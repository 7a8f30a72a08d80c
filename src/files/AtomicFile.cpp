#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(pj::AtomicFile::kNoSpace == ENOSPC);

namespace pj {

namespace {

std::atomic<qint64> writeLimit{-1};

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes a rename in the folder durable.
void syncFolder(const QString& folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // without it a power cut may forget the rename; nothing more to do if it fails
    ::close(fd);
}

QString randomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))]);
    return suffix;
}

}  // namespace

AtomicFile::AtomicFile(const QString& path) : path_(path) {}

AtomicFile::~AtomicFile()
{
    discard();
}

QString AtomicFile::temporaryPrefix(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".pjtmp-");
}

int AtomicFile::removeStaleTemporaries(const QString& path)
{
    const QString prefix = temporaryPrefix(path);
    const QFileInfo prefixInfo(prefix);
    const QString folder = prefixInfo.absolutePath();
    const QByteArray namePrefix = nativePath(prefixInfo.fileName());
    DIR* dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, namePrefix.constData(), size_t(namePrefix.size())) != 0)
            continue;
        const QByteArray stale = nativePath(folder) + '/' + entry->d_name;
        const int fd = ::open(stale.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // A live writer holds its lock until it has renamed or removed its
        // temporary; one we can lock belongs to a writer that died.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::lstat(stale.constData(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev
            && ::unlink(stale.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

void AtomicFile::setWriteLimitForTesting(qint64 bytes)
{
    writeLimit = bytes;
}

bool AtomicFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & (Append | NewOnly | ExistingOnly))) {
        setErrorString(QStringLiteral("Unsupported open mode"));
        return false;
    }
    if (path_.isEmpty()) {
        setErrorString(QStringLiteral("No file name given"));
        return false;
    }
    failed_ = false;
    systemError_ = 0;
    const QFileInfo info(path_);
    if (info.isSymLink())
        path_ = info.symLinkTarget();
    path_ = QFileInfo(path_).absoluteFilePath();

    removeStaleTemporaries(path_);
    const QString prefix = temporaryPrefix(path_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QString candidate = prefix + randomSuffix();
        const int fd = ::open(nativePath(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            systemError_ = errno;
            setErrorString(systemText(systemError_));
            return false;
        }
        struct stat held {};
        // A cleaner may have taken the fresh file for a dead writer's
        // between its creation and our lock; then it is gone: take another.
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempPath_ = candidate;
    }
    if (fd_ < 0) {
        setErrorString(QStringLiteral("Could not create a temporary file beside %1").arg(path_));
        return false;
    }
    struct stat old {};
    if (::stat(nativePath(path_).constData(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
    return QIODevice::open(mode | Unbuffered);
}

void AtomicFile::fail(int error, const QString& what)
{
    if (failed_)
        return;
    failed_ = true;
    systemError_ = error;
    setErrorString(what.isEmpty() ? systemText(error) : what + QStringLiteral(": ") + systemText(error));
}

qint64 AtomicFile::readData(char* data, qint64 maxSize)
{
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::pread(fd_, data, size_t(maxSize), off_t(pos()));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

qint64 AtomicFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0 || failed_)
        return -1;
    qint64 allowed = size;
    if (const qint64 limit = writeLimit.load(); limit >= 0) {
        allowed = std::min(size, limit);
        writeLimit = limit - allowed;
    }
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd_, data + done, size_t(allowed - done), off_t(pos() + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, QString());
            return -1;
        }
        done += n;
    }
    if (allowed < size) {
        fail(ENOSPC, QString());
        return -1;
    }
    return size;
}

qint64 AtomicFile::size() const
{
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
}

bool AtomicFile::seek(qint64 pos)
{
    return fd_ >= 0 && QIODevice::seek(pos);
}

bool AtomicFile::commit()
{
    if (fd_ < 0) {
        if (errorString().isEmpty() || errorString() == QLatin1String("Unknown error"))
            setErrorString(QStringLiteral("The file was not open"));
        return false;
    }
    if (!failed_ && ::fsync(fd_) != 0)
        fail(errno, QString());
    if (!failed_ && ::rename(nativePath(tempPath_).constData(), nativePath(path_).constData()) != 0)
        fail(errno, QString());
    if (failed_) {
        discard();
        return false;
    }
    syncFolder(QFileInfo(path_).absolutePath());
    ::close(fd_);  // releases the lock only now that the temporary is gone
    fd_ = -1;
    tempPath_.clear();
    QIODevice::close();
    return true;
}

void AtomicFile::cancelWriting()
{
    discard();
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::unlink(nativePath(tempPath_).constData());
        ::close(fd_);
        fd_ = -1;
        tempPath_.clear();
    }
    if (isOpen())
        QIODevice::close();
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool* diskFull)
{
    AtomicFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok) {
        if (error)
            *error = file.errorString();
        if (diskFull)
            *diskFull = file.diskFull();
        file.cancelWriting();
    }
    return ok;
}

}  // namespace pj
