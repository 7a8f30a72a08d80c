/*
 * Maps exact MIME types to writers and writes a picture to a path through an AtomicFile, which is
 * committed only when every write succeeded and is cancelled otherwise. encodeToFile takes one of
 * three routes: GIF through giflib via writeGif, JPEG straight from 32-bit rows via
 * EncodeJpegDirect, or QImageWriter for everything else with per-format quality or compression
 * settings. writeGif splits the picture into channel planes and builds an exact palette when at
 * most 256 colours appear; otherwise it quantises and then refines the palette. It then streams
 * rows of indices to the device through a write callback. Failures become Status values, with a
 * full disk reported on its own and an optional EncodeFailure filled in.
 */
#include "imaging/Encoders.h"

#include "files/AtomicFile.h"
#include "imaging/ReducedDecode.h"

#include <QColorSpace>
#include <QHash>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace pj::imaging {

namespace {

// One row of the table; a null qtFormat sends encodeToFile to writeGif instead of QImageWriter.
struct Encoder {
    const char* mime;
    const char* qtFormat;  // nullptr: our own writer
};

// The order here is the order encoderMimeTypes reports. Lookup compares whole strings, so a
// variant spelling or a different case matches no entry.
constexpr Encoder kEncoders[] = {
    {"image/jpeg", "jpeg"},
    {"image/bmp", "bmp"},
    {"image/png", "png"},
    {"image/tiff", "tiff"},
    {"image/gif", nullptr},
};

// Linear scan that returns the first exact match, or null; encodeToFile turns null into
// Status::UnknownEncoder.
const Encoder* findEncoder(const QString& mime)
{
    for (const Encoder& e : kEncoders) {
        if (mime == QLatin1String(e.mime))
            return &e;
    }
    return nullptr;
}

// giflib's output callback: UserData is the QIODevice handed to EGifOpen, and the byte count
// QIODevice::write returns is passed back narrowed to int.
int writeToDevice(GifFileType* gif, const GifByteType* data, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(device->write(reinterpret_cast<const char*>(data), length));
}

}  // namespace

bool hasEncoder(const QString& mimeType)
{
    return findEncoder(mimeType) != nullptr;
}

std::vector<QString> encoderMimeTypes()
{
    std::vector<QString> list;
    for (const Encoder& e : kEncoders)
        list.push_back(QString::fromLatin1(e.mime));
    return list;
}

namespace {

// Pictures of at most 256 colours get those colours exactly; returns false
// when there are more.
bool exactPalette(const std::vector<GifByteType>& red, const std::vector<GifByteType>& green,
                  const std::vector<GifByteType>& blue, std::vector<GifColorType>& palette,
                  std::vector<GifByteType>& indices)
{
    // Maps a colour packed as 0xRRGGBB to its palette index.
    QHash<quint32, int> slot;
    palette.clear();
    // No packed 24-bit key can equal 0xFFFFFFFF, so the first pixel always goes through the
    // lookup.
    quint32 lastKey = 0xFFFFFFFFu;  // runs of one colour skip the lookup
    int lastIndex = 0;
    for (size_t i = 0; i < red.size(); ++i) {
        const quint32 key = (quint32(red[i]) << 16) | (quint32(green[i]) << 8) | blue[i];
        if (key != lastKey) {
            auto it = slot.constFind(key);
            if (it == slot.constEnd()) {
                // On the 257th distinct colour, palette and indices are left partly filled; the
                // caller overwrites both with the quantiser's results.
                if (palette.size() == 256)
                    return false;
                it = slot.insert(key, int(palette.size()));
                palette.push_back(GifColorType{red[i], green[i], blue[i]});
            }
            lastKey = key;
            lastIndex = it.value();
        }
        // Written for every pixel, so indices must be as long as red.
        indices[i] = GifByteType(lastIndex);
    }
    return true;
}

// giflib's quantiser keeps only 5 bits per channel, so its palette is darker
// than the picture (white comes out 248). Each entry becomes the mean of the
// pixels that were given it instead.
void refinePalette(const std::vector<GifByteType>& red, const std::vector<GifByteType>& green,
                   const std::vector<GifByteType>& blue, const std::vector<GifByteType>& indices,
                   std::vector<GifColorType>& palette)
{
    // 64-bit sums: even 65535 × 65535 pixels at 255 each cannot overflow them.
    std::vector<quint64> sumR(palette.size()), sumG(palette.size()), sumB(palette.size()), count(palette.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const size_t k = indices[i];
        // Skips any index the quantiser placed beyond the palette, so the sums are never indexed
        // out of range.
        if (k >= palette.size())
            continue;
        sumR[k] += red[i];
        sumG[k] += green[i];
        sumB[k] += blue[i];
        ++count[k];
    }
    for (size_t k = 0; k < palette.size(); ++k) {
        // An entry no pixel uses keeps the quantiser's colour.
        if (count[k] == 0)
            continue;
        // Adding half the count rounds to nearest: pixels 255, 255 and 254 sum to 764, and (764 +
        // 1) / 3 gives 255.
        const quint64 half = count[k] / 2;
        palette[k] = GifColorType{GifByteType((sumR[k] + half) / count[k]), GifByteType((sumG[k] + half) / count[k]),
                                  GifByteType((sumB[k] + half) / count[k])};
    }
}

}  // namespace

Status writeGif(const QImage& source, QIODevice& device)
{
    // RGB888 rows hold R, G, B bytes in order, which the plane split below relies on.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // GIF stores width and height in 16 bits, and an empty picture has nothing to write.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return Status::InvalidParameter;

    // Four byte planes of width × height each are held at once: three channels plus the indices.
    const size_t count = size_t(width) * size_t(height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < height; ++y) {
        const uchar* line = rgb.constScanLine(y);
        const size_t base = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            red[base + x] = line[3 * x];
            green[base + x] = line[3 * x + 1];
            blue[base + x] = line[3 * x + 2];
        }
    }

    std::vector<GifColorType> palette;
    // The quantiser runs only when the picture has more than 256 colours; otherwise every colour
    // is kept exactly.
    if (!exactPalette(red, green, blue, palette, indices)) {
        // In and out: the quantiser may report that it used fewer entries than the 256 offered.
        int paletteSize = 256;
        palette.assign(256, GifColorType{0, 0, 0});
        if (GifQuantizeBuffer(unsigned(width), unsigned(height), &paletteSize, red.data(), green.data(), blue.data(),
                              indices.data(), palette.data()) == GIF_ERROR)
            return Status::OutOfMemory;
        refinePalette(red, green, blue, indices, palette);
    }

    // A colour table holds a power of two entries.
    const int bits = std::max(1, GifBitSize(int(palette.size())));
    // Pads with black up to the table size: 5 colours need 3 bits, giving 8 entries. The max(1, …)
    // keeps at least a 2-entry table for a picture of one colour.
    palette.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(int(palette.size()), palette.data());
    if (!map)
        return Status::OutOfMemory;

    int error = 0;
    // The device becomes the handle's UserData, which writeToDevice reads back.
    GifFileType* gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return Status::WriteFailed;
    }
    // The whole palette goes in the screen descriptor as the global table; the image descriptor
    // covers the full frame, is not interlaced and has no local table.
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    // Stops at the first row that fails; the file is still closed below.
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_ERROR;
    GifFreeMapObject(map);
    // Closing runs even after a failure, so the handle is released; a failed close also marks the
    // write as failed.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    return ok ? Status::Ok : Status::WriteFailed;
}

Status encodeToFile(const QImage& image, const QString& path, const QString& mimeType, int quality, WriteRule rule,
                    EncodeFailure* failure)
{
    // An unknown type is reported before a null image or an empty path is.
    const Encoder* encoder = findEncoder(mimeType);
    if (!encoder)
        return Status::UnknownEncoder;
    if (image.isNull() || path.isEmpty())
        return Status::InvalidParameter;

    AtomicFile file(path, rule);
    // Records whether the rule found something already at the name and the system's reason; a full
    // disk is reported as DiskFull, anything else as WriteFailed.
    const auto failed = [&] {
        if (failure)
            *failure = EncodeFailure{file.alreadyExisted(), file.errorString()};
        return file.diskFull() ? Status::DiskFull : Status::WriteFailed;
    };
    // TIFF reads back what it wrote.
    if (!file.open(QIODevice::ReadWrite))
        return failed();

    Status status = Status::Ok;
    const bool jpeg = mimeType == QLatin1String("image/jpeg");
    // Only the GIF entry has no Qt format.
    if (!encoder->qtFormat) {
        status = writeGif(image, file);
    } else if (jpeg && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) &&
               image.textKeys().isEmpty()) {
        // The guard repeats EncodeJpegDirect's own checks, so only a picture it accepts reaches
        // it; any other JPEG goes through QImageWriter, which converts as needed.
        if (!EncodeJpegDirect(image, file, quality))
            status = Status::WriteFailed;
    } else {
        QImageWriter writer(&file, encoder->qtFormat);
        if (mimeType == QLatin1String("image/jpeg")) {
            writer.setQuality(std::clamp(quality, 1, 100));
            writer.setOptimizedWrite(true);
        } else if (mimeType == QLatin1String("image/png")) {
            // Qt takes PNG compression on a 0..100 scale (values below 10
            // write no compression at all). 33 is about zlib level 3: files
            // near the default size at a third of the default's time.
            writer.setCompression(33);
        } else if (mimeType == QLatin1String("image/tiff")) {
            // TIFF compression 1 is the LZW setting.
            writer.setCompression(1);  // lossless LZW
        }
        // Saved pictures are sRGB and say so where the format can (a
        // profile, as each writer stores it). Qt copies the pixels to put a
        // colour space on a picture, so only those formats pay for it.
        const bool tags = mimeType != QLatin1String("image/bmp") && image.colorSpace() != QColorSpace::SRgb;
        // The copy is made only when a tag is needed, so an untagged write costs no pixel copy.
        QImage tagged = tags ? image : QImage();
        if (tags)
            tagged.setColorSpace(QColorSpace::SRgb);
        if (!writer.write(tags ? tagged : image))
            status = Status::WriteFailed;
    }
    if (status != Status::Ok || file.writeFailed()) {
        // Read before cancelWriting, which may clear what the file knows about the failure.
        const bool full = file.diskFull();
        if (failure && file.writeFailed())
            failure->reason = file.errorString();
        file.cancelWriting();
        // A full disk wins; a file-level failure with an Ok status becomes WriteFailed; otherwise
        // the writer's own status, such as OutOfMemory from writeGif, is kept.
        return full ? Status::DiskFull : status == Status::Ok ? Status::WriteFailed : status;
    }
    // Renaming into place happens only here, after every write has succeeded.
    if (file.commit())
        return Status::Ok;
    return failed();
}

}  // namespace pj::imaging
