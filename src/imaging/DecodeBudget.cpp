#include "imaging/DecodeBudget.h"

#include "imaging/Imaging.h"
#include "imaging/PhoneFormats.h"
#include "imaging/PictureBounds.h"

#include <QImageReader>
#include <QMutex>
#include <QtEndian>

#include <algorithm>

#include <zlib.h>

namespace pj::imaging {

namespace {

QMutex budgetMutex;
DecodeBudget processBudget;

const uchar* u(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

bool tooManyPixels(QSize size, const DecodeBudget& budget)
{
    return size.isValid() && qint64(size.width()) * size.height() > budget.maxPixels;
}

// The size in the IHDR of a PNG at `offset`; invalid when there is none.
QSize pngSizeAt(QIODevice& device, qint64 offset)
{
    const QByteArray head = PeekAt(device, offset, 24);
    if (head.size() < 24 || !head.startsWith(kPngSignature) || head.mid(12, 4) != "IHDR")
        return QSize();
    const quint32 w = qFromBigEndian<quint32>(u(head) + 16), h = qFromBigEndian<quint32>(u(head) + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return QSize();
    return QSize(int(w), int(h));
}

// An icon file refused as a photo still says "too large" when a picture
// inside claims more pixels than any decode may have: the directory's one
// byte a side says nothing of an embedded PNG.
QSize largestIconEntry(QIODevice& device)
{
    const QByteArray head = PeekAt(device, 0, 6);
    if (head.size() < 6)
        return QSize();
    const int count = std::min<int>(qFromLittleEndian<quint16>(u(head) + 4), 256);
    const QByteArray directory = PeekAt(device, 6, qint64(count) * 16);
    QSize largest;
    for (int i = 0; i + 1 <= count && (i + 1) * 16 <= directory.size(); ++i) {
        const uchar* entry = u(directory) + i * 16;
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        QSize size = pngSizeAt(device, offset);
        if (!size.isValid())
            size = QSize(entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256);
        if (!largest.isValid() || qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
            largest = size;
    }
    return largest;
}

// MNG and JNG: the frame size in the header chunk that follows the signature.
QSize networkGraphicSize(QIODevice& device)
{
    const QByteArray head = PeekAt(device, 0, 24);
    if (head.size() < 24 || (head.mid(12, 4) != "MHDR" && head.mid(12, 4) != "JHDR"))
        return QSize();
    const quint32 w = qFromBigEndian<quint32>(u(head) + 16), h = qFromBigEndian<quint32>(u(head) + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return QSize();
    return QSize(int(w), int(h));
}

// Whether a WebP's picture is coded lossless: its chunk, the first after an
// extended header's own ("VP8X", a profile, transparency), is "VP8L" rather
// than "VP8 ". Taken as lossless when it is not found.
bool webpLossless(QIODevice& device)
{
    qint64 at = 12;  // "RIFF", its length, "WEBP"
    for (int chunks = 0; chunks < 16; ++chunks) {
        const QByteArray head = PeekAt(device, at, 8);
        if (head.size() < 8)
            return true;
        if (head.startsWith("VP8 "))
            return false;
        if (head.startsWith("VP8L"))
            return true;
        const quint32 length = qFromLittleEndian<quint32>(u(head) + 4);
        at += 8 + qint64(length) + (length & 1);
    }
    return true;
}

// How many bytes a zlib stream inflates to, counting no further than
// `limit`: limit + 1 when it goes beyond, -1 when it is damaged.
qint64 inflatedSize(const QByteArray& compressed, qint64 limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    char out[16 * 1024];
    qint64 total = 0;
    int result = Z_OK;
    while (result == Z_OK && total <= limit) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof out - z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;  // the stream ends early
    }
    inflateEnd(&z);
    if (total > limit)
        return limit + 1;
    return result == Z_STREAM_END ? total : -1;
}

// Where the compressed bytes of a zTXt, iTXt or iCCP chunk's data start;
// -1 when the chunk holds no compressed text.
qsizetype compressedStart(const QByteArray& type, const QByteArray& data)
{
    const qsizetype nul = data.indexOf('\0');
    if (nul < 0)
        return -1;
    if (type == "zTXt" || type == "iCCP")
        return nul + 2;  // keyword, NUL, method
    // iTXt: keyword, NUL, flag, method, language, NUL, translated keyword, NUL
    if (nul + 2 >= data.size() || data[nul + 1] == 0)
        return -1;
    const qsizetype language = data.indexOf('\0', nul + 3);
    const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
    return translated < 0 ? -1 : translated + 1;
}

// PNG: walks the chunks (their headers only) for the size and for the
// metadata to leave out. libpng would inflate every compressed text chunk
// up to megabytes each; here each is inflated first into nothing, and the
// chunks after the budget's metadata bytes are spent (counted inflated) are
// left out of what the decoder reads, unread.
Status inspectPng(QIODevice& device, const DecodeBudget& budget, PictureHeader& header)
{
    const qint64 fileSize = device.size();
    header.size = pngSizeAt(device, 0);
    if (!header.size.isValid())
        return Status::DecodeFailed;
    const QByteArray ihdr = PeekAt(device, 24, 5);
    if (ihdr.size() < 5)
        return Status::DecodeFailed;
    header.deepPng = u(ihdr)[0] == 16;
    header.interlaced = u(ihdr)[4] != 0;

    std::vector<std::pair<qint64, qint64>> keep;
    bool leftOut = false;
    qint64 metadata = 0;
    bool profileSeen = false;
    qint64 pos = 8;
    constexpr int kMaxChunks = 1'000'000;
    for (int chunks = 0; pos < fileSize; ++chunks) {
        if (chunks >= kMaxChunks)
            return Status::TooSlow;
        const QByteArray head = PeekAt(device, pos, 8);
        if (head.size() < 8)
            return Status::DecodeFailed;
        const quint32 length = qFromBigEndian<quint32>(u(head));
        const QByteArray type = head.mid(4, 4);
        if (length > 0x7FFFFFFFu)
            return Status::DecodeFailed;
        const qint64 end = pos + 12 + qint64(length);
        // A chunk that runs past the end of the file: whatever the decoder
        // made of it would be short of what the file claims.
        if (end > fileSize)
            return Status::DecodeFailed;
        bool kept = true;
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (text || type == "iCCP") {
            const qint64 left = budget.maxMetadataBytes - metadata;
            kept = qint64(length) <= left && !(type == "iCCP" && profileSeen);
            if (type == "iCCP")
                profileSeen = true;
            if (kept && type != "tEXt") {
                const QByteArray data = PeekAt(device, pos + 8, length);
                const qsizetype start = compressedStart(type, data);
                if (start >= 0) {
                    const qint64 inflated = start <= data.size() ? inflatedSize(data.mid(start), left) : -1;
                    kept = inflated >= 0 && inflated <= left;
                    // Inflating is work: a chunk that went over spends the
                    // budget as well, so the chunks after it are not tried.
                    metadata += inflated < 0 ? qint64(length) : std::min(inflated, left);
                }
            }
            metadata += length;
        }
        if (kept) {
            if (!keep.empty() && keep.back().first + keep.back().second == pos)
                keep.back().second += end - pos;
            else
                keep.emplace_back(pos, end - pos);
        } else {
            leftOut = true;
        }
        pos = end;
        if (type == "IEND")
            break;
    }
    if (leftOut) {
        keep.insert(keep.begin(), {0, 8});
        if (keep.size() > 1 && keep[1].first == 8) {
            keep[0].second += keep[1].second;
            keep.erase(keep.begin() + 1);
        }
        header.keep = std::move(keep);
    }
    // 16-bit pictures are decoded straight to 8 bits a channel.
    header.decodeBytes = qint64(header.size.width()) * header.size.height() * 4;
    return Status::Ok;
}

bool isStartOfFrame(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// JPEG: walks the markers for the frame's size and sampling and counts the
// scans, following each scan's entropy-coded bytes to the marker after it.
Status inspectJpeg(QIODevice& device, const DecodeBudget& budget, PictureHeader& header)
{
    constexpr qint64 kBlock = 64 * 1024;
    const qint64 fileSize = device.size();
    qint64 at = 2;
    qint64 coefficientBytes = 0;
    bool frameSeen = false;
    QByteArray block;
    qint64 blockAt = -1;
    // The byte at `at`, read a block at a time; -1 at the end of the file.
    auto byteAt = [&](qint64 pos) -> int {
        if (pos >= fileSize)
            return -1;
        if (blockAt < 0 || pos < blockAt || pos >= blockAt + block.size()) {
            block = PeekAt(device, pos, kBlock);
            blockAt = pos;
            if (block.isEmpty())
                return -1;
        }
        return u(block)[pos - blockAt];
    };
    for (;;) {
        // The decoder skips stray bytes before a marker.
        int b;
        while ((b = byteAt(at)) >= 0 && b != 0xFF)
            ++at;
        while ((b = byteAt(at)) == 0xFF)
            ++at;
        if (b < 0)
            break;
        const uchar marker = uchar(b);
        ++at;
        if (marker == 0xD9)  // end of image
            break;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
            continue;
        const QByteArray lengthBytes = PeekAt(device, at, 2);
        if (lengthBytes.size() < 2)
            break;
        const int length = qFromBigEndian<quint16>(u(lengthBytes));
        if (length < 2)
            return Status::DecodeFailed;
        if (isStartOfFrame(marker) && !frameSeen) {
            const QByteArray frame = PeekAt(device, at + 2, std::min(length - 2, 6 + 3 * 255));
            if (frame.size() < 6)
                return Status::DecodeFailed;
            frameSeen = true;
            const int h = qFromBigEndian<quint16>(u(frame) + 1), w = qFromBigEndian<quint16>(u(frame) + 3);
            const int components = u(frame)[5];
            header.size = QSize(w, h);
            int hMax = 1, vMax = 1;
            for (int c = 0; c < components && 6 + 3 * c + 2 < frame.size(); ++c) {
                hMax = std::max(hMax, u(frame)[7 + 3 * c] >> 4);
                vMax = std::max(vMax, u(frame)[7 + 3 * c] & 15);
            }
            for (int c = 0; c < components && 6 + 3 * c + 2 < frame.size(); ++c) {
                const int hs = std::max(1, u(frame)[7 + 3 * c] >> 4), vs = std::max(1, u(frame)[7 + 3 * c] & 15);
                const qint64 blocksAcross = (qint64(w) * hs / hMax + 7) / 8;
                const qint64 blocksDown = (qint64(h) * vs / vMax + 7) / 8;
                coefficientBytes += blocksAcross * blocksDown * 64 * 2;
            }
        }
        at += length;
        if (marker == 0xDA) {
            ++header.scans;
            if (header.scans > budget.maxScans)
                return Status::TooSlow;
            // The entropy-coded bytes end at a marker that is neither a
            // stuffed zero nor a restart.
            for (;;) {
                // A block at a time to the next 0xFF.
                while ((b = byteAt(at)) >= 0 && b != 0xFF) {
                    const qsizetype found = block.indexOf(char(0xFF), at - blockAt);
                    at = found >= 0 ? blockAt + found : blockAt + block.size();
                }
                if (b < 0)
                    break;
                const int next = byteAt(at + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                    at += next == 0xFF ? 1 : 2;
                    continue;
                }
                break;
            }
        }
    }
    if (!frameSeen || header.size.isEmpty())
        return Status::Ok;  // no size here: the reader's own checks refuse it
    const qint64 pixels = qint64(header.size.width()) * header.size.height();
    // A file of several scans is decoded through a buffer of every
    // coefficient of the picture, which each scan goes over again.
    header.decodeBytes = pixels * 4 + (header.scans > 1 ? coefficientBytes : 0);
    constexpr int kFreeScans = 16;
    if (header.scans > kFreeScans && double(pixels) * header.scans > double(budget.maxPixels) * 48)
        return Status::TooSlow;
    return Status::Ok;
}

}  // namespace

DecodeBudget CurrentDecodeBudget()
{
    QMutexLocker lock(&budgetMutex);
    return processBudget;
}

void SetDecodeBudget(const DecodeBudget& budget)
{
    {
        QMutexLocker lock(&budgetMutex);
        processBudget = budget;
    }
    QImageReader::setAllocationLimit(decoderAllocationLimitMegabytes());
}

PictureType SniffPictureType(const QByteArray& head)
{
    const auto starts = [&head](const char* bytes, int length) {
        return head.size() >= length && std::equal(bytes, bytes + length, head.constData());
    };
    if (starts("\xFF\xD8\xFF", 3))
        return PictureType::Jpeg;
    if (head.startsWith(kPngSignature))
        return PictureType::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureType::Gif;
    if (starts("BM", 2))
        return PictureType::Bmp;
    if (starts("RIFF", 4) && head.size() >= 12 && head.mid(8, 4) == "WEBP")
        return PictureType::WebP;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return PictureType::Tiff;
    if (starts("\0\0\1\0", 4))
        return PictureType::Ico;
    if (starts("\0\0\2\0", 4))
        return PictureType::Cur;
    if (starts("\x8AMNG\r\n\x1a\n", 8))
        return PictureType::Mng;
    if (starts("\x8BJNG\r\n\x1a\n", 8))
        return PictureType::Jng;
    if (starts("icns", 4))
        return PictureType::Icns;
    if (const QByteArray phone = PhoneFormatOf(head); !phone.isEmpty())
        return phone == "jxl" ? PictureType::Jxl : phone == "avif" ? PictureType::Avif : PictureType::Heif;
    const QByteArray text = head.trimmed();
    if (text.startsWith("<?xml") || text.startsWith("<svg") || starts("\x1f\x8b", 2))
        return PictureType::Svg;
    return PictureType::Unknown;
}

PictureType SniffPictureType(QIODevice& device)
{
    // A HEIF file names what it holds among the brands after its first 16 bytes.
    return SniffPictureType(PeekAt(device, 0, 64));
}

bool IsAllowedPictureType(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg:
    case PictureType::Png:
    case PictureType::Gif:
    case PictureType::Bmp:
    case PictureType::WebP:
    case PictureType::Tiff:
    case PictureType::Heif:
    case PictureType::Avif:
    case PictureType::Jxl: return true;
    default: return false;
    }
}

QByteArray QtFormatName(PictureType type)
{
    switch (type) {
    case PictureType::Jpeg: return "jpeg";
    case PictureType::Png: return "png";
    case PictureType::Gif: return "gif";
    case PictureType::Bmp: return "bmp";
    case PictureType::WebP: return "webp";
    case PictureType::Tiff: return "tiff";
    case PictureType::Ico:
    case PictureType::Cur: return "ico";
    case PictureType::Mng: return "mng";
    case PictureType::Jng: return "jng";
    case PictureType::Icns: return "icns";
    case PictureType::Svg: return "svg";
    case PictureType::Heif: return "heic";
    case PictureType::Avif: return "avif";
    case PictureType::Jxl: return "jxl";
    case PictureType::Unknown: break;
    }
    return {};
}

Status InspectPicture(QIODevice& device, const DecodeBudget& budget, PictureHeader* header)
{
    PictureHeader local;
    PictureHeader& h = header ? *header : local;
    h = PictureHeader();
    h.type = SniffPictureType(device);
    if (!IsAllowedPictureType(h.type)) {
        // Refused by what it is; "too large" still tells the truth about a
        // container that claims a picture beyond any budget.
        if (h.type == PictureType::Ico || h.type == PictureType::Cur)
            h.size = largestIconEntry(device);
        else if (h.type == PictureType::Mng || h.type == PictureType::Jng)
            h.size = networkGraphicSize(device);
        return tooManyPixels(h.size, budget) ? Status::TooLarge : Status::UnknownImageFormat;
    }
    Status status = Status::Ok;
    if (h.type == PictureType::Png)
        status = inspectPng(device, budget, h);
    else if (h.type == PictureType::Jpeg)
        status = inspectJpeg(device, budget, h);
    else if (h.type == PictureType::Gif) {
        const QByteArray head = PeekAt(device, 6, 4);
        if (head.size() == 4) {
            h.size = QSize(qFromLittleEndian<quint16>(u(head)), qFromLittleEndian<quint16>(u(head) + 2));
            // The reader draws every frame onto a picture of the logical
            // screen's size.
            h.decodeBytes = qint64(h.size.width()) * h.size.height() * 4;
        }
    } else if (h.type == PictureType::WebP) {
        h.lossless = webpLossless(device);
    } else if (h.type == PictureType::Heif || h.type == PictureType::Avif || h.type == PictureType::Jxl) {
        // The size from the file's own structure (HEIF's boxes, JPEG XL's
        // header), as the reader itself reads it (PhoneFormats.h); libheif
        // holds the picture at 3 bytes a pixel beside the 4 of ours,
        // libjxl its planes as floats beside its output.
        const qint64 at = device.pos();
        QImageReader reader(&device, QtFormatName(h.type));
        h.size = reader.size();
        device.seek(at);
        if (!h.size.isValid() || h.size.isEmpty())
            status = Status::DecodeFailed;
        else
            h.decodeBytes = qint64(h.size.width()) * h.size.height() * (h.type == PictureType::Jxl ? 16 : 8);
    }
    if (status != Status::Ok)
        return status;
    if (tooManyPixels(h.size, budget) || h.decodeBytes > budget.maxDecodeBytes)
        return Status::TooLarge;
    return Status::Ok;
}

Status CheckDecodeCost(QSize size, qint64 bytes, const DecodeBudget& budget)
{
    if (tooManyPixels(size, budget) || bytes > budget.maxDecodeBytes)
        return Status::TooLarge;
    return Status::Ok;
}

BudgetDevice::BudgetDevice(QIODevice& source, const DecodeBudget& budget, std::vector<std::pair<qint64, qint64>> keep)
    : source_(source), keep_(std::move(keep)), clock_(budget.maxMilliseconds)
{
    size_ = 0;
    if (keep_.empty())
        size_ = source_.size();
    for (const auto& [offset, length] : keep_) {
        starts_.push_back(size_);
        size_ += length;
    }
    // A decoder reads a file once, a few headers twice; one that goes over
    // it again and again is stuck.
    readLimit_ = std::max<qint64>(size_ * 8, 16 * 1024 * 1024);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool BudgetDevice::seek(qint64 pos)
{
    if (pos < 0 || pos > size_)
        return false;
    return QIODevice::seek(pos);
}

qint64 BudgetDevice::readData(char* data, qint64 maxSize)
{
    if (overrun_ || clock_.expired() || readTotal_ > readLimit_) {
        overrun_ = true;
        setErrorString(QStringLiteral("the decode went over its budget"));
        return -1;
    }
    qint64 pos = this->pos();
    qint64 done = 0;
    if (keep_.empty()) {
        if (!source_.seek(pos))
            return pos >= size_ ? 0 : -1;
        done = source_.read(data, maxSize);
        if (done < 0)
            return -1;
    } else {
        // The range holding `pos`, found by its start in the view.
        size_t k = size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin());
        k = k > 0 ? k - 1 : 0;
        for (; k < keep_.size() && done < maxSize; ++k) {
            const auto& [offset, length] = keep_[k];
            const qint64 within = pos - starts_[k];
            if (within < 0 || within >= length)
                continue;
            const qint64 want = std::min(length - within, maxSize - done);
            if (!source_.seek(offset + within))
                return done > 0 ? done : -1;
            const qint64 got = source_.read(data + done, want);
            if (got <= 0)
                return done > 0 ? done : got;
            done += got;
            pos += got;
            if (got < want)
                break;
        }
    }
    readTotal_ += done;
    return done;
}

}  // namespace pj::imaging
