#pragma once
// One budget for every decode of bytes that come from outside: pixels,
// memory, work and time. A picture file of a few kilobytes can claim a
// picture of gigabytes, hold thousands of compressed text chunks, a second
// picture inside the first, or thousands of JPEG scans; limits kept per
// format and per reader leave a hole at each new one. So every decode first
// has its header read here (InspectPicture: the format by content, the
// pixels, the memory the decode will take, the work it will do) and then
// reads its bytes through a BudgetDevice, which stops it when the time is up
// and leaves out metadata nothing reads.
//
// A reader added for a new format: give it a PictureType and a line in
// SniffPictureType, let InspectPicture report its size, and read its bytes
// through a BudgetDevice (or check DecodeClock::expired() in its own loop).

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QImage>
#include <QSize>

#include <utility>
#include <vector>

namespace pj::imaging {

enum class Status;

struct DecodeBudget {
    // Pixels of a decoded picture (the 100-megapixel limit).
    qint64 maxPixels = 100'000'000;
    // Memory one decode may take: its pixels as the decoder makes them plus
    // the decoder's own buffers (a progressive JPEG's coefficients, a WebP's
    // planes). 100 megapixels at 4 bytes with room for those buffers.
    qint64 maxDecodeBytes = 640LL * 1024 * 1024;
    // Metadata read from a file (text, a colour profile), counted inflated;
    // what lies beyond is left out unread.
    qint64 maxMetadataBytes = 1024 * 1024;
    // Scans of a progressive JPEG; real ones have about ten.
    int maxScans = 256;
    // Wall time of one decode.
    int maxMilliseconds = 20'000;
};

// The budget every decode of this process keeps to. A tool may lower it (the
// fuzz targets do) before its first decode.
DecodeBudget CurrentDecodeBudget();
void SetDecodeBudget(const DecodeBudget& budget);

// Picture formats known by their first bytes. Photos and templates may be
// one of the allowed ones only, whatever the file is called.
enum class PictureType { Unknown, Jpeg, Png, Gif, Bmp, WebP, Tiff, Ico, Cur, Mng, Jng, Icns, Svg, Heif, Avif, Jxl };

PictureType SniffPictureType(const QByteArray& head);
// The first bytes of the device, its position kept.
PictureType SniffPictureType(QIODevice& device);
bool IsAllowedPictureType(PictureType type);
// The name Qt's readers know the format by ("jpeg", "png", ...).
QByteArray QtFormatName(PictureType type);

// What a picture's header says, read without decoding.
struct PictureHeader {
    PictureType type = PictureType::Unknown;
    QSize size;                // stored size (before any EXIF turn)
    qint64 decodeBytes = 0;    // memory the decode will take, estimated from the header
    int scans = 0;             // JPEG: scans in the file
    bool deepPng = false;      // PNG of 16 bits a channel
    bool interlaced = false;   // PNG: Adam7
    bool lossless = false;     // WebP: coded lossless (or not known to be lossy)
    // PNG: the byte ranges of the file to read, without the metadata left
    // out. Empty when the whole file is read.
    std::vector<std::pair<qint64, qint64>> keep;
};

// Reads the header of the picture on `device` (its position kept) and says
// whether a decode may start: Ok, UnknownImageFormat (not an allowed format),
// TooLarge (too many pixels or too much memory, also for a picture inside a
// refused container that claims too many), TooSlow (too much work) or
// DecodeFailed (a damaged header). *header is filled as far as it was read.
Status InspectPicture(QIODevice& device, const DecodeBudget& budget, PictureHeader* header);

// Whether a decode of a `size` picture taking `bytes` of memory keeps to the
// budget: Ok or TooLarge.
Status CheckDecodeCost(QSize size, qint64 bytes, const DecodeBudget& budget);

// A decode's clock: started when the decode starts.
class DecodeClock {
public:
    explicit DecodeClock(int maxMilliseconds) : max_(maxMilliseconds) { timer_.start(); }
    bool expired() const { return max_ >= 0 && timer_.elapsed() > max_; }

private:
    QElapsedTimer timer_;
    int max_;
};

// A read-only view of another device for a decoder: the parts of it listed
// in `keep` (all of it when empty), and an error once the clock has run out
// or the decoder has read the whole file many times over. Decoders end at a
// read error; overrun() then tells that the end was the budget's.
class BudgetDevice : public QIODevice {
public:
    BudgetDevice(QIODevice& source, const DecodeBudget& budget, std::vector<std::pair<qint64, qint64>> keep = {});
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override;
    bool overrun() const { return overrun_; }
    const DecodeClock& clock() const { return clock_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    std::vector<std::pair<qint64, qint64>> keep_;  // (offset in source, length)
    std::vector<qint64> starts_;                   // where each range starts in this view
    qint64 size_ = 0;
    qint64 readLimit_ = 0;
    qint64 readTotal_ = 0;
    DecodeClock clock_;
    bool overrun_ = false;
};

}  // namespace pj::imaging
