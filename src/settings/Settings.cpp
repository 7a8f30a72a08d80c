#include "settings/Settings.h"
#include "files/RegularFile.h"

#include "files/AtomicFile.h"

#include "settings/IniDocument.h"
#include "settings/ProgramFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pj {

SettingsStatus SettingsStatus::failure(QString message)
{
    SettingsStatus status;
    status.failed_ = true;
    status.message_ = std::move(message);
    return status;
}

SettingsStatus SettingsStatus::heldElsewhere(QString message)
{
    SettingsStatus status = failure(std::move(message));
    status.heldElsewhere_ = true;
    return status;
}

namespace {

// Far more than the longest lists of templates and photos ever write.
constexpr qint64 kLargestSettingsBytes = 64 * 1024 * 1024;

QString withoutTrailingSeparators(QString folder)
{
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// Reads the whole file. A missing file is an empty document; a file that
// exists but cannot be read gives nothing, so that no write replaces it with
// a file that lost its other lines.
std::optional<IniDocument> loadDocument(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return IniDocument();
    // Read with a bound: a settings file is a few kilobytes, and one that is
    // a pipe or a device must not hang or exhaust the program.
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kLargestSettingsBytes);
    if (!bytes)
        return std::nullopt;
    return IniDocument::fromBytes(*bytes);
}

// A file without any write permission counts as read-only even for a user
// the system would let through, as the read-only attribute does elsewhere.
bool isReadOnly(const QFileInfo& info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(info.permissions() & anyWrite) || !info.isWritable();
}

// Parses an optionally signed decimal integer that fits in 32 bits.
std::optional<int> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The file a write of `path` finally replaces: links followed to their end
// (the atomic write follows them too). Two program folders whose config.ini
// link to one file then take one lock.
QString resolvedConfigPath(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        current = next;
    }
    // The folder's own links resolved, so that every name of it agrees.
    const QFileInfo info(current);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

std::atomic<int> lockWaitMilliseconds{2000};

// Lock files found held longer than the wait: settings there are read-only
// for the rest of this run, so no later write waits again.
QMutex heldLocksMutex;
QSet<QByteArray>& heldLocks()
{
    static QSet<QByteArray> held;
    return held;
}

// The blocking flock of one waiter. The kernel wakes a blocked waiter as
// soon as the lock is let go (polling would lose to a holder that takes it
// again at once). A waiter that gave up leaves the thread behind; if the
// lock still comes, the thread lets go of it at once.
struct PendingLock {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool locked = false;
    bool abandoned = false;
    int fd = -1;
};

enum class Locking { Locked, TimedOut, Failed };

Locking lockWithin(int fd, std::chrono::milliseconds wait)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return Locking::Locked;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return Locking::Failed;
    const int waiterFd = ::dup(fd);  // the thread's own, closed by whoever is last
    if (waiterFd < 0)
        return Locking::Failed;
    auto pending = std::make_shared<PendingLock>();
    pending->fd = waiterFd;
    try {
        std::thread([pending] {
            int rc = 0;
            while ((rc = ::flock(pending->fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            const std::lock_guard lock(pending->mutex);
            pending->done = true;
            pending->locked = rc == 0;
            if (pending->abandoned) {
                ::flock(pending->fd, LOCK_UN);
                ::close(pending->fd);
            }
            pending->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        ::close(waiterFd);
        return Locking::Failed;
    }
    std::unique_lock lock(pending->mutex);
    pending->changed.wait_for(lock, wait, [&] { return pending->done; });
    if (!pending->done) {
        pending->abandoned = true;
        return Locking::TimedOut;
    }
    // The lock is held through the duplicate; both descriptors share it.
    ::close(pending->fd);
    return pending->locked ? Locking::Locked : Locking::Failed;
}

// Holds an advisory lock on a file beside config.ini while a write reads,
// changes and replaces it: two running programs would otherwise each read
// the old file and the later rename would drop the other's change. The
// lock goes with the process, also when it is killed. The holder removes
// the lock file before letting go, so none is left beside the settings; a
// waiter that then gets the lock of a removed file tries again.
//
// A lock file that is not a plain file (a link, a folder) would make every
// open fail and the write go on unlocked: it is removed and made again, and
// a write that still cannot lock is not made. A lock held by another
// process is waited for a bounded time only.
class WriteLock {
public:
    enum class State { Held, Busy, Unusable };

    explicit WriteLock(const QString& configPath)
    {
        const QFileInfo info(resolvedConfigPath(configPath));
        path_ = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock"));
        {
            const QMutexLocker lock(&heldLocksMutex);
            if (heldLocks().contains(path_)) {
                state_ = State::Busy;
                return;
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMilliseconds.load());
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int fd = ::open(path_.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
            if (fd < 0) {
                const int error = errno;
                if ((error == ELOOP || error == EMLINK || error == EISDIR) && removeUnusableLockFile())
                    continue;
                return;  // stays Unusable: the write is not made
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const Locking locking = lockWithin(fd, std::max(left, std::chrono::milliseconds(0)));
            if (locking != Locking::Locked) {
                ::close(fd);
                if (locking == Locking::TimedOut) {
                    state_ = State::Busy;
                    const QMutexLocker lock(&heldLocksMutex);
                    heldLocks().insert(path_);
                }
                return;
            }
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::lstat(path_.constData(), &named) == 0 && held.st_ino == named.st_ino
                && held.st_dev == named.st_dev) {
                fd_ = fd;
                state_ = State::Held;
                return;
            }
            ::close(fd);  // removed by the holder before us: lock the new one
        }
    }
    ~WriteLock()
    {
        if (fd_ < 0)
            return;
        ::unlink(path_.constData());
        ::close(fd_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    State state() const { return state_; }

private:
    // A link (dangling or not) or an empty folder where the lock file
    // belongs is never one of ours: it goes. False when nothing could be
    // mended (a folder with content, no permission).
    bool removeUnusableLockFile()
    {
        struct stat st {};
        if (::lstat(path_.constData(), &st) != 0)
            return errno == ENOENT;  // gone meanwhile: try again
        if (S_ISDIR(st.st_mode))
            return ::rmdir(path_.constData()) == 0;
        if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode))
            return ::unlink(path_.constData()) == 0;
        return false;  // a plain file we may not open
    }

    QByteArray path_;
    int fd_ = -1;
    State state_ = State::Unusable;
};

}  // namespace

Settings::Settings()
    : Settings(FolderLayout::forProgramFolder(withoutTrailingSeparators(QCoreApplication::applicationDirPath())))
{
}

Settings::Settings(const QString& programFolder)
    : Settings(FolderLayout::inProgramFolder(withoutTrailingSeparators(programFolder)))
{
}

Settings::Settings(FolderLayout layout) : programFolder_(layout.programFolder), layout_(std::move(layout)) {}

QString Settings::programPath(QStringView relative) const
{
    return QString(layout_.rootOf(relative)).append(relative);
}

QString Settings::configFilePath() const
{
    return programPath(folders::kConfigFile);
}

QString Settings::ReadSetting(QStringView section, QStringView key) const
{
    const std::optional<IniDocument> document = loadDocument(configFilePath());
    if (!document)
        return kMissing.toString();
    return document->value(section, key).value_or(kMissing.toString());
}

SettingsResult<int> Settings::ReadSettingNumber(QStringView section, QStringView key) const
{
    const QString text = ReadSetting(section, key);
    if (const std::optional<int> number = parseDecimal(text))
        return {*number, {}};
    return {0, SettingsStatus::failure(QStringLiteral("'%1' is not a valid integer value").arg(text))};
}

SettingsStatus Settings::WriteSetting(QStringView section, QStringView key, const QString& text)
{
    return writeSettings({SettingChange::write(section.toString(), key.toString(), text)});
}

void Settings::DeleteSetting(QStringView section, QStringView key)
{
    // A failed deletion is not reported; the key simply stays.
    (void)writeSettings({SettingChange::remove(section.toString(), key.toString())});
}

QStringList Settings::readSettings(QStringView section, const QStringList& keys) const
{
    QStringList values;
    values.reserve(keys.size());
    const std::optional<IniDocument> document = loadDocument(configFilePath());
    const QHash<QString, QString> present =
        document ? document->sectionValues(section) : QHash<QString, QString>();
    for (const QString& key : keys)
        values.append(present.value(key.toCaseFolded(), kMissing.toString()));
    return values;
}

SettingsStatus Settings::writeFailure() const
{
    return SettingsStatus::failure(QStringLiteral("Unable to write to %1").arg(configFilePath()));
}

std::optional<IniDocument> Settings::documentForWrite() const
{
    const QString path = configFilePath();
    const QFileInfo info(path);
    if (info.exists() && (info.isDir() || isReadOnly(info)))
        return std::nullopt;
    return loadDocument(path);
}

SettingsStatus Settings::save(const IniDocument& document) const
{
    const QByteArray bytes = document.toBytes();
    if (!WriteFileAtomically(configFilePath(), bytes))
        return writeFailure();
    return {};
}

SettingsStatus Settings::lockFailure(bool heldElsewhere) const
{
    if (heldElsewhere)
        return SettingsStatus::heldElsewhere(
            QStringLiteral("The settings file %1 is in use by another running program; changes are not saved "
                           "until Picjester is started again")
                .arg(configFilePath()));
    return writeFailure();
}

void Settings::setLockWaitForTesting(int milliseconds)
{
    lockWaitMilliseconds = milliseconds;
    const QMutexLocker lock(&heldLocksMutex);
    heldLocks().clear();
}

SettingsStatus Settings::lockedEdit(const std::function<std::optional<bool>(IniDocument&)>& change) const
{
    const WriteLock lock(configFilePath());
    if (lock.state() != WriteLock::State::Held)
        return lockFailure(lock.state() == WriteLock::State::Busy);
    std::optional<IniDocument> document = documentForWrite();
    if (!document)
        return writeFailure();
    const std::optional<bool> changed = change(*document);
    if (!changed)
        return writeFailure();
    // Deleting what is not there leaves the file, or its absence, alone.
    if (!*changed)
        return {};
    return save(*document);
}

SettingsStatus Settings::writeSettings(const std::vector<SettingChange>& changes)
{
    return lockedEdit([&](IniDocument& document) -> std::optional<bool> {
        bool changed = false;
        for (const SettingChange& change : changes) {
            if (!IniDocument::isWritableSectionName(change.section)
                || !IniDocument::isWritableKeyName(change.key))
                return std::nullopt;
            if (!change.value) {
                changed = document.remove(change.section, change.key) || changed;
                continue;
            }
            const std::optional<QByteArray> written = IniDocument::encodeValue(*change.value);
            if (!written)
                return std::nullopt;
            document.setValue(change.section, change.key, *written);
            changed = true;
        }
        return changed;
    });
}

SettingsStatus Settings::rewriteSections(const std::vector<SectionRewrite>& rewrites)
{
    return lockedEdit([&](IniDocument& document) -> std::optional<bool> {
        bool changed = false;
        for (const SectionRewrite& rewrite : rewrites) {
            if (!IniDocument::isWritableSectionName(rewrite.section))
                return std::nullopt;
            QSet<QString> removed;
            for (const QString& key : rewrite.removedKeys)
                removed.insert(key.toCaseFolded());
            std::vector<std::pair<QString, QByteArray>> writes;
            writes.reserve(rewrite.writes.size());
            for (const auto& [key, value] : rewrite.writes) {
                const std::optional<QByteArray> written = IniDocument::encodeValue(value);
                if (!IniDocument::isWritableKeyName(key) || !written)
                    return std::nullopt;
                writes.emplace_back(key, *written);
            }
            changed = document.rewriteSection(rewrite.section, removed, writes) || changed;
        }
        return changed;
    });
}

}  // namespace pj
