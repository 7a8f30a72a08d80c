#pragma once
// A file written beside its final place and renamed over it once complete.
//
// The bytes go to a hidden temporary in the same folder
// (".<name>.pjtmp-<random>"), which commit() flushes to the disk and renames
// onto the final name in one step, then syncs the folder. Until then the old
// file stays as it was: a crash, a SIGKILL, a power cut or a full disk leaves
// either the complete old file or the complete new one.
//
// A writer holds an advisory lock on its temporary while it lives. One that
// died (killed between creating and renaming it) leaves an unlocked
// temporary behind; the next write of the same file removes it, so they
// never pile up. Only names exactly of our shape (random part and marker),
// owned by this user and locked by no one, are removed.
//
// Replacing a file keeps its permissions (without set-user and set-group
// bits) and, where this user may, its owner and group; a read-only file is
// refused. Symbolic links are followed to the file they finally name, except
// a link in a shared sticky folder owned neither by this user nor by the
// folder's owner, which is refused: another user may have planted it.

#include <QIODevice>
#include <QString>

#include <memory>

namespace pj {

// What a write may do to whatever is at its name when it is put in place.
// Both are decided at that moment, not when the write begins: a file or link
// that appears at the name meanwhile is treated as if it had been there.
struct WriteRule {
    // Follow links at the name and replace the file they finally name;
    // otherwise the name itself is replaced, a link there included, and what
    // a link points to is never touched.
    bool followLinks = true;
    // Replace what is there; otherwise nothing at the name is ever replaced
    // and the commit fails (alreadyExisted()).
    bool replaceExisting = true;
};

class AtomicFile : public QIODevice {
public:
    explicit AtomicFile(const QString& path, WriteRule rule = {});
    ~AtomicFile() override;  // a file not committed is discarded

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the temporary; mode must include WriteOnly (ReadWrite is fine for
    // writers that read back, such as TIFF).
    bool open(OpenMode mode) override;
    // Puts the written bytes in place of the file. False, with the reason in
    // errorString(), when anything failed; the old file is untouched then.
    bool commit();
    // Drops what was written; the old file stays.
    void cancelWriting();

    QString fileName() const { return path_; }
    // Whether a write or the commit failed; the reason is in errorString().
    bool writeFailed() const { return failed_; }
    // Whether the last failure was the disk being full.
    bool diskFull() const { return systemError_ == kNoSpace; }
    // Whether the write was refused because something was at its name and
    // the rule did not allow replacing it.
    bool alreadyExisted() const { return systemError_ == kExists; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // Removes the temporaries of `path` that no live writer holds. Returns
    // how many were removed.
    static int removeStaleTemporaries(const QString& path);
    // The name prefix of the temporaries of `path` (folder included).
    static QString temporaryPrefix(const QString& path);

    // Test seam for a full disk where no small filesystem can be mounted:
    // after `bytes` more bytes in total, every write of every AtomicFile
    // fails as a full disk does. A negative value lifts the limit.
    static void setWriteLimitForTesting(qint64 bytes);

    static constexpr int kNoSpace = 28;  // ENOSPC
    static constexpr int kExists = 17;   // EEXIST
    // Ends every temporary's name, after its random part.
    static constexpr const char* kTemporaryMarker = ".pj~";

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(int error, const QString& what);
    void discard();

    bool putInPlace();

    QString path_;       // the final file, links resolved when opened (when the rule follows them)
    WriteRule rule_;
    QString tempPath_;
    int fd_ = -1;
    int systemError_ = 0;
    bool failed_ = false;
};

// Writes the bytes as the whole new content of `path` through an AtomicFile.
// False, with the reason in *error (and *diskFull set) when the file could
// not be replaced; the old file is untouched then.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         bool* diskFull = nullptr, WriteRule rule = {});

}  // namespace pj
