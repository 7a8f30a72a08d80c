#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cctype>
#include <cstdio>  // renameat2
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(pj::AtomicFile::kNoSpace == ENOSPC);
static_assert(pj::AtomicFile::kExists == EEXIST);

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

constexpr char kRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLength = 8;

QString randomSuffix()
{
    QString suffix;
    for (int i = 0; i < kRandomLength; ++i)
        suffix += QLatin1Char(kRandomChars[QRandomGenerator::global()->bounded(int(sizeof(kRandomChars) - 1))]);
    return suffix + QLatin1String(AtomicFile::kTemporaryMarker);
}

// Whether the rest of a name after the prefix is what randomSuffix() makes:
// so a user's file that merely starts alike is never taken for ours.
bool isOurSuffix(const char* rest)
{
    const size_t markerLength = std::strlen(AtomicFile::kTemporaryMarker);
    if (std::strlen(rest) != kRandomLength + markerLength)
        return false;
    for (int i = 0; i < kRandomLength; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(rest[i])))
            return false;
    }
    return std::strcmp(rest + kRandomLength, AtomicFile::kTemporaryMarker) == 0;
}

// Follows the links from `path` to the file a write should replace. A link
// in a shared sticky folder (such as /tmp) that belongs neither to this user
// nor to the folder's owner is refused, as the kernel's protected links do:
// another user may have planted it to make this write replace a file of
// ours. False with errno-style code in *error.
bool resolveWriteTarget(const QString& path, QString& target, int* error, QString* why)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        struct stat link {};
        if (::lstat(nativePath(current).constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            target = current;
            return true;
        }
        const QString folder = QFileInfo(current).absolutePath();
        struct stat dir {};
        if (::stat(nativePath(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH)
            && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            *error = EACCES;
            *why = QStringLiteral("%1 is a link another user left in a shared folder; it is not written through")
                       .arg(current);
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::readlink(nativePath(current).constData(), buffer, sizeof buffer - 1);
        if (n < 0) {
            *error = errno;
            *why = QString();
            return false;
        }
        const QString next = QFile::decodeName(QByteArray(buffer, int(n)));
        current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : folder + QLatin1Char('/') + next);
    }
    *error = ELOOP;
    *why = QString();
    return false;
}

}  // namespace

AtomicFile::AtomicFile(const QString& path, WriteRule rule) : path_(path), rule_(rule) {}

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
        if (std::strncmp(entry->d_name, namePrefix.constData(), size_t(namePrefix.size())) != 0
            || !isOurSuffix(entry->d_name + namePrefix.size()))
            continue;
        const QByteArray stale = nativePath(folder) + '/' + entry->d_name;
        const int fd = ::open(stale.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // A live writer holds its lock until it has renamed or removed its
        // temporary; one we can lock belongs to a writer that died.
        // Only this user's: a file of that shape owned by someone else is
        // not a temporary we made.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && held.st_uid == ::geteuid() && ::lstat(stale.constData(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev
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
    struct stat old {};
    bool replacing = false;
    if (rule_.followLinks) {
        QString target;
        QString why;
        int linkError = 0;
        if (!resolveWriteTarget(path_, target, &linkError, &why)) {
            systemError_ = linkError;
            setErrorString(why.isEmpty() ? systemText(linkError) : why);
            return false;
        }
        path_ = target;
        replacing = ::stat(nativePath(path_).constData(), &old) == 0;
    } else {
        path_ = QFileInfo(path_).absoluteFilePath();
        replacing = ::lstat(nativePath(path_).constData(), &old) == 0;
    }
    // Refused early when it can be told already; commit() decides again.
    if (replacing && !rule_.replaceExisting) {
        systemError_ = EEXIST;
        setErrorString(QStringLiteral("%1 exists already").arg(path_));
        return false;
    }
    // A file without write permission is not replaced behind its owner's
    // back, even where the folder would allow the rename.
    if (replacing && S_ISREG(old.st_mode)
        && (!(old.st_mode & 0222) || ::access(nativePath(path_).constData(), W_OK) != 0)) {
        systemError_ = EACCES;
        setErrorString(QStringLiteral("%1 is read-only").arg(path_));
        return false;
    }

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
    if (replacing && S_ISREG(old.st_mode)) {
        // The owner and group stay where this user may keep them (root
        // always; others their own groups).
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            const bool kept = ::fchown(fd_, old.st_uid, old.st_gid) == 0 || ::fchown(fd_, uid_t(-1), old.st_gid) == 0;
            (void)kept;  // where neither may be kept, the new file is simply this user's
        }
        // Set-user and set-group bits are not carried to new content.
        ::fchmod(fd_, old.st_mode & 0777);
    }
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
    if (!failed_ && !putInPlace()) {
        if (errno == EEXIST) {
            failed_ = true;
            systemError_ = EEXIST;
            setErrorString(QStringLiteral("%1 exists already").arg(path_));
        } else {
            fail(errno, QString());
        }
    }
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

bool AtomicFile::putInPlace()
{
    const QByteArray from = nativePath(tempPath_);
    const QByteArray to = nativePath(path_);
    if (rule_.replaceExisting)
        return ::rename(from.constData(), to.constData()) == 0;
    // Whatever appeared at the name since open() is kept: the kernel checks
    // and renames in one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A filesystem without that rename: a hard link is made only where no
    // name exists, just as atomically; then the temporary name goes.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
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

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool* diskFull, WriteRule rule)
{
    AtomicFile file(path, rule);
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
