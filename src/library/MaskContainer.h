#pragma once
// The mask container: up to three mask files (PNG) packed into one file.
//
//   per record, in hole order:  length (signed 32-bit, little-endian), bytes
//   last byte:                  record count (1..3; above 3 reads as 3)
//
// No header, magic or checksum, so the reader checks every length against
// the file before it copies anything: a damaged container yields only the
// records that lie wholly inside it.

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace pj {

enum class MaskContainerStatus {
    Ok,
    InvalidArgument,      // a required path is empty, or a mask path names the container
    ContainerMissing,     // no container file
    ContainerUnreadable,  // the container exists but cannot be opened or read
    ContainerDamaged,     // lengths or count do not fit the file; intact records were still used
    MaskMissing,          // a mask file to pack does not exist or is not a file
    MaskUnreadable,       // a mask file to pack cannot be opened or read in full
    MaskTooLarge,         // a mask file is longer than a signed 32-bit length can say
    WriteFailed,          // a container or mask file could not be written
};

// Short English description, for tools and diagnostics.
QString maskContainerStatusText(MaskContainerStatus status);

struct MaskRecord {
    qint64 offset = 0;   // where the record's bytes start in the container
    qint32 length = 0;
};

struct MaskContainerLayout {
    MaskContainerStatus status = MaskContainerStatus::Ok;
    qint64 fileSize = 0;
    int countByte = 0;               // the stored count byte, 0..255
    int declaredRecords = 0;         // the count byte, read as at most 3
    std::vector<MaskRecord> records; // the records that lie wholly inside the file
    QString problem;                 // what is damaged, when status says so
};

// What a record's PNG header says, read without the rest of the record.
struct MaskRecordHeader {
    bool png = false;  // a PNG signature and header
    QSize size;
    int bitDepth = 0;
};
MaskRecordHeader ReadMaskRecordHeader(QIODevice& container, const MaskRecord& record);

// Whether a record may be read into memory and decoded as a mask of a
// `templateSize` template, judged from its length and its header alone.
enum class MaskRecordCheck {
    Ok,
    Empty,               // no bytes: the hole has no mask
    NotAPng,
    LargerThanTemplate,  // wider or taller than the template: only its corner is of use
    TooLong,             // more bytes than any PNG of its size needs
};
MaskRecordCheck CheckMaskRecord(QIODevice& container, const MaskRecord& record, QSize templateSize,
                                MaskRecordHeader* header = nullptr);
// The problem in words, for record `hole` (1..3); empty for Ok and Empty.
QString maskRecordProblemText(MaskRecordCheck check, int hole, const MaskRecordHeader& header, QSize templateSize);

// Whether two paths name one file (the same path, links, "..", hard
// links): an output must never be written over an input.
bool NamesSameFile(const QString& a, const QString& b);

// Reads where the records lie without copying them.
MaskContainerLayout ReadMaskContainerLayout(QIODevice& container);
MaskContainerLayout ReadMaskContainerLayout(const QString& containerPath);

// Writes a container from mask file 1 and, when their paths are not empty,
// mask files 2 and 3. When mask 3 is given without mask 2, hole 2 gets a
// zero-length record so that mask 3 still lands in hole 3. The container is
// replaced only when the new one is complete; on any failure the old file is
// left untouched.
MaskContainerStatus PackMaskContainer(const QString& containerPath, const QString& maskPath1,
                                      const QString& maskPath2, const QString& maskPath3);

// Writes the records of a container to the three mask files. All three files
// are created (empty where the container has no record, or where a record is
// damaged), so that a hole it cannot read keeps its mask. A container that
// cannot be opened leaves the mask files alone.
MaskContainerStatus UnpackMaskContainer(const QString& containerPath, const QString& maskPath1,
                                        const QString& maskPath2, const QString& maskPath3);

// Copies one record's bytes from an open container to a device.
bool CopyMaskRecord(QIODevice& container, const MaskRecord& record, QIODevice& target);

}  // namespace pj
