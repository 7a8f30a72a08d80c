#pragma once
// Reading bytes that come from outside: only regular files are read, after
// symbolic links are resolved, and opening never blocks. A FIFO would hold
// open() until some writer appeared, and a device such as /dev/zero reports
// size 0 and never ends, so both are refused before a byte is read; so are
// the files the kernel makes up under /proc, /sys and /dev, whose reads may
// block without end (/proc/kmsg) although they look like regular files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace pj {

enum class RegularFileProblem {
    None,
    Missing,        // no such file (or a dangling link)
    Denied,         // no permission to read it
    NotRegular,     // a folder, FIFO, socket or device, or a file the kernel makes up (/proc, /sys, /dev)
    TooLarge,       // more bytes than the reader accepts
    ReadFailed,     // any other failure of the system
};

struct RegularFileError {
    RegularFileProblem problem = RegularFileProblem::None;
    QString text;  // the reason in words, without the file's name
};

// Opens `path` read-only into `file` when it is a regular file. The check and
// the read concern the same opened file, so nothing can be swapped in
// between. False with the reason in *error otherwise.
bool OpenRegularFile(QFile& file, const QString& path, RegularFileError* error = nullptr);

// The whole content of a regular file of at most maxBytes bytes, read with
// that bound whatever the file's size claims.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, RegularFileError* error = nullptr);

// Whether `path` names a regular file after links are resolved, checked
// without opening it (for listings and quick refusals).
bool IsRegularFile(const QString& path);

// What makes a file the same file whatever name reaches it (links, "..",
// hard links): its device and inode.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
// The file `path` names after links are resolved; nothing when there is none.
std::optional<FileId> FileIdOf(const QString& path);

}  // namespace pj
