#include "imaging/Imaging.h"

#include "files/RegularFile.h"
#include "imaging/DecodeBudget.h"
#include "imaging/ColorManagement.h"
#include "imaging/Encoders.h"
#include "imaging/PictureBounds.h"
#include "imaging/ReducedDecode.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>
#include <QtPlugin>

#include <functional>
#include <limits>
#include <memory>

#include <sys/mman.h>

// HEIF, AVIF and JPEG XL (PhoneFormats.h): Qt's reader finds them wherever
// this library is linked.
Q_IMPORT_PLUGIN(PhoneFormatsPlugin)

namespace pj::imaging {

QString statusText(Status status)
{
    switch (status) {
    case Status::Ok: return QStringLiteral("Ok");
    case Status::InvalidParameter: return QStringLiteral("Invalid parameter");
    case Status::OutOfMemory: return QStringLiteral("Out of memory");
    case Status::FileNotFound: return QStringLiteral("File not found");
    case Status::UnknownImageFormat: return QStringLiteral("Unknown picture format");
    case Status::TooLarge: return QStringLiteral("Picture too large");
    case Status::DecodeFailed: return QStringLiteral("Picture could not be decoded");
    case Status::WriteFailed: return QStringLiteral("File could not be written");
    case Status::UnknownEncoder: return QStringLiteral("No encoder for this type");
    case Status::FontNotFound: return QStringLiteral("Font not found");
    case Status::DiskFull: return QStringLiteral("Not enough space on the disk");
    case Status::AccessDenied: return QStringLiteral("Permission denied");
    case Status::NotAFile: return QStringLiteral("Not a regular file");
    case Status::TooSlow: return QStringLiteral("Picture takes too long to decode");
    }
    return QStringLiteral("Unknown status");
}

int decoderAllocationLimitMegabytes()
{
    // Qt refuses pictures above 128 MB decoded by default, which stops at
    // about 33 megapixels. The decode budget, checked before decoding, is the
    // real guard; Qt's ceiling is the budget's memory, which stops a decoder
    // that allocates more than its header let the check see.
    constexpr qint64 kMegabyte = 1024 * 1024;
    return static_cast<int>((CurrentDecodeBudget().maxDecodeBytes + kMegabyte - 1) / kMegabyte);
}

void startup()
{
    QImageReader::setAllocationLimit(decoderAllocationLimitMegabytes());
}

void shutdown() {}

namespace {

QImage::Format qtFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Rgb24: return QImage::Format_BGR888;
    case PixelFormat::Argb32Premultiplied: return QImage::Format_ARGB32_Premultiplied;
    default: return QImage::Format_ARGB32;
    }
}

// The size the reader reports, except that a BMP stored top-down reports a
// negative height, which would pass every size check and no size test; and
// that a GIF is decoded onto its logical screen, while Qt's reader reports
// the first image's size when the screen is more than ten times wider or
// taller (a 1 x 1 image on a 10 000 x 10 000 screen says 1 x 1).
QSize storedSize(QImageReader& reader)
{
    if (reader.format() == "gif" && reader.device()) {
        const QByteArray screen = PeekAt(*reader.device(), 6, 4);
        if (screen.size() == 4) {
            const auto* s = reinterpret_cast<const uchar*>(screen.constData());
            const QSize logical(qFromLittleEndian<quint16>(s), qFromLittleEndian<quint16>(s + 2));
            if (!logical.isEmpty())
                return logical;
        }
    }
    QSize size = reader.size();
    if (size.height() < 0 && size.width() >= 0 && reader.format() == "bmp")
        size.setHeight(size.height() == std::numeric_limits<int>::min() ? -1 : -size.height());
    return size;
}

// The stored size when the file can hold it: nothing for a picture without
// pixels (0 x 0 reads as a valid size) or for one whose file is too short
// for the pixels its header claims.
std::optional<QSize> plausibleSize(QImageReader& reader)
{
    const QSize size = storedSize(reader);
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    if (reader.device() && ClaimsBeyondEnd(reader.format(), *reader.device()))
        return std::nullopt;
    QIODevice* device = reader.device();
    if (device && !device->isSequential()) {
        const qint64 needed = MinimumEncodedBytes(reader.format(), *device, size);
        if (device->size() < needed)
            return std::nullopt;
    }
    return size;
}

Status statusOfReadError(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError: return Status::FileNotFound;
    case QImageReader::UnsupportedFormatError: return Status::UnknownImageFormat;
    default: return Status::DecodeFailed;
    }
}

// Opens a picture file: a regular file only, opened without blocking, so
// that a FIFO or a device named as a picture is refused instead of hanging
// or reading forever.
Status openPictureFile(QFile& file, const QString& path)
{
    RegularFileError error;
    if (!OpenRegularFile(file, path, &error)) {
        switch (error.problem) {
        case RegularFileProblem::Missing: return Status::FileNotFound;
        case RegularFileProblem::Denied: return Status::AccessDenied;
        case RegularFileProblem::NotRegular: return Status::NotAFile;
        default: return Status::DecodeFailed;
        }
    }
    return Status::Ok;
}

// A picture's bytes on their way to a decoder: the header inspected under
// the process's budget, then every read through a BudgetDevice. The
// reader's format is the one the content says, never the file's name.
struct Source {
    DecodeBudget budget = CurrentDecodeBudget();
    PictureHeader header;
    std::unique_ptr<BudgetDevice> device;
    QImageReader reader;  // after the device: it goes first

    Status open(QIODevice& bytes)
    {
        // The memory is judged by checkReadable, which knows whether the
        // decode is reduced; the header is judged here on everything else.
        DecodeBudget inspect = budget;
        inspect.maxDecodeBytes = std::numeric_limits<qint64>::max();
        if (const Status s = InspectPicture(bytes, inspect, &header); s != Status::Ok)
            return s;
        device = std::make_unique<BudgetDevice>(bytes, budget, header.keep);
        reader.setDevice(device.get());
        reader.setFormat(QtFormatName(header.type));
        return Status::Ok;
    }
    // What a decode that failed or gave nothing says.
    Status failure() const
    {
        if (device && device->overrun())
            return Status::TooSlow;
        return statusOfReadError(reader.error());
    }
};

// Vector drawings have no pixel size of their own and cost as much as their
// drawing asks; photos and templates are pixel pictures.
bool isVectorFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

// The memory a decode straight to `reduced` takes where the format is read
// a row at a time into the reduced picture (or, for JPEG, scaled while
// decoding); -1 where the whole picture is decoded first whatever is asked.
qint64 reducedDecodeBytes(const Source& source, QSize stored, QSize reduced)
{
    const qint64 out = qint64(reduced.width()) * reduced.height() * 4;
    const qint64 storedPixels = qint64(stored.width()) * stored.height();
    switch (source.header.type) {
    case PictureType::Png:
        // The reduced picture, a row and the reduced rows being summed.
        return source.header.interlaced ? -1 : out + qint64(stored.width()) * 48;
    case PictureType::Gif:
        // An interlaced picture's colour numbers (a byte a pixel) are bound
        // by what is left of the budget when they are read.
        return out + qint64(stored.width()) * 48;
    case PictureType::Jpeg:
        // A progressive file's coefficients stay whole; the scaled rows are
        // at most twice the size asked on a side.
        return out * 5 + std::max(qint64(0), source.header.decodeBytes - storedPixels * 4);
    case PictureType::WebP:
        // libwebp holds a lossless picture whole, at four bytes a pixel at
        // most; a lossy one a row of blocks, and its transparency whole.
        return out + storedPixels * (source.header.lossless ? 4 : 1) + qint64(stored.width()) * 64;
    default: return -1;
    }
}

// Reads the stored size and refuses, before any pixels are decoded, pictures
// that are too large (in pixels or in the memory their decode takes), that
// have no pixels, or whose file cannot hold them. A decode that goes
// straight to `reduced` is judged by what that takes.
Status checkReadable(Source& source, QSize reduced = QSize(), std::optional<bool> readable = std::nullopt)
{
    QImageReader& reader = source.reader;
    const bool canRead = readable.value_or(reader.canRead());
    // A reader stopped by the clock while it looked at the header has not
    // found the picture unknown.
    if (!canRead && source.device && source.device->overrun())
        return Status::TooSlow;
    if (!canRead || isVectorFormat(reader.format()))
        return Status::UnknownImageFormat;
    if (reader.device() && ClaimsBeyondEnd(reader.format(), *reader.device()))
        return Status::DecodeFailed;
    const QSize told = storedSize(reader);
    const QSize size = told.isValid() ? told : source.header.size;
    if (size.isValid()) {
        // What the reader's pixels take, unless this program decodes them
        // itself (a PNG comes at 8 bits a channel whatever it stores).
        qint64 bytesPerPixel = 4;
        if (source.header.type != PictureType::Png) {
            const QImage::Format format = reader.imageFormat();
            // Some handlers tell a format of no known kind for a damaged
            // file; Qt's table of formats must not be read past its end.
            if (format > QImage::Format_Invalid && format < QImage::NImageFormats)
                bytesPerPixel = std::max(qint64(4), qint64(QImage::toPixelFormat(format).bitsPerPixel() / 8));
        }
        qint64 bytes = std::max(source.header.decodeBytes, qint64(size.width()) * size.height() * bytesPerPixel);
        if (reduced.isValid() && !reduced.isEmpty()) {
            if (const qint64 less = reducedDecodeBytes(source, size, reduced); less >= 0)
                bytes = less;
        }
        if (const Status s = CheckDecodeCost(size, bytes, source.budget); s != Status::Ok)
            return s;
    }
    // A handler that cannot tell the size before decoding gets no bound.
    if (told.isValid() && !plausibleSize(reader))
        return Status::DecodeFailed;
    return Status::Ok;
}

// Reads the picture, converts its colours to sRGB and only then turns it as
// its EXIF orientation says: Qt's reader drops the colour space when it
// turns a picture itself.
// Pictures held in memory (masks, a composition's own) keep their numbers.
bool readOriented(QImageReader& reader, QImage* image, bool convertColours)
{
    const QImageIOHandler::Transformations turn =
        reader.autoTransform() ? reader.transformation() : QImageIOHandler::TransformationNone;
    reader.setAutoTransform(false);
    if (!reader.read(image) || image->isNull())
        return false;
    if (convertColours)
        ConvertToWorkingSpace(*image);
    const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        *image = image->mirrored(mirror, flip);
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        *image = image->transformed(QTransform().rotate(90));
    return !image->isNull();
}

}  // namespace

QSize oversizedPictureSize(const QString& path)
{
    QFile file;
    if (openPictureFile(file, path) != Status::Ok)
        return QSize();
    // The size a refused container claims for what it holds counts too.
    PictureHeader header;
    const DecodeBudget budget = CurrentDecodeBudget();
    if (InspectPicture(file, budget, &header) == Status::TooLarge && header.size.isValid()
        && qint64(header.size.width()) * header.size.height() > budget.maxPixels)
        return header.size;
    Source source;
    file.seek(0);
    if (source.open(file) != Status::Ok || !source.reader.canRead())
        return QSize();
    const QSize size = storedSize(source.reader);
    if (size.isValid() && qint64(size.width()) * size.height() > budget.maxPixels)
        return size;
    return QSize();
}

QImage NewLargePicture(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
#if defined(MADV_HUGEPAGE)
    constexpr quintptr kHugePage = 2u << 20;
    if (!image.isNull() && image.sizeInBytes() >= qsizetype(2 * kHugePage)) {
        // Only whole huge pages inside the buffer are advised; advice the
        // kernel does not take changes nothing.
        const auto start = reinterpret_cast<quintptr>(image.bits());
        const quintptr first = (start + kHugePage - 1) & ~(kHugePage - 1);
        const quintptr last = (start + quintptr(image.sizeInBytes())) & ~(kHugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    return image;
}

QImage GreyMask(const QImage& mask)
{
    if (mask.isNull() || mask.format() == QImage::Format_Grayscale8)
        return mask;
    const QImage bytes = mask.format() == QImage::Format_BGR888 || mask.format() == QImage::Format_RGB888
        ? mask
        : mask.convertToFormat(QImage::Format_BGR888);
    QImage grey = NewLargePicture(bytes.width(), bytes.height(), QImage::Format_Grayscale8);
    if (grey.isNull() || bytes.isNull())
        return QImage();
    for (int y = 0; y < bytes.height(); ++y) {
        const uchar* in = bytes.constScanLine(y) + 1;
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < bytes.width(); ++x)
            out[x] = in[3 * x];
    }
    return grey;
}

namespace {

// A new picture filled with `fill`; without one, the status says why.
template<typename Fill>
Bitmap created(int width, int height, QImage::Format format, const Fill& fill)
{
    Bitmap b;
    if (width <= 0 || height <= 0) {
        b.setStatus(Status::InvalidParameter);
        return b;
    }
    QImage image = NewLargePicture(width, height, format);
    if (image.isNull()) {
        b.setStatus(Status::OutOfMemory);
        return b;
    }
    image.fill(fill);
    return Bitmap(std::move(image));
}

}  // namespace

Bitmap Bitmap::createArgb(int width, int height)
{
    return created(width, height, QImage::Format_ARGB32, 0u);
}

Bitmap Bitmap::createRgb24(int width, int height, QRgb fill)
{
    return created(width, height, QImage::Format_BGR888, QColor::fromRgb(fill));
}

Bitmap Bitmap::decodeFile(const QString& path)
{
    return decodeFileReduced(path, 1, nullptr);
}

namespace {

// The stored size as the reader tells it, else as the header does: Qt's GIF
// reader tells none for a screen beyond its memory limit, which a reduced
// decode need not reach.
QSize storedOrHeaderSize(Source& source, bool readable)
{
    const QSize size = readable ? storedSize(source.reader) : QSize();
    return size.isValid() ? size : source.header.size;
}

// Opens and inspects a picture file for a decode; checkReadable follows once
// the size to decode at is known.
Status openForDecode(QFile& file, Source& source, const QString& path)
{
    source.reader.setAutoTransform(true);  // camera pictures carry their orientation in EXIF
    Status s = openPictureFile(file, path);
    if (s == Status::Ok)
        s = source.open(file);
    return s;
}

// The reader's picture, or the reason there is none. A decode the budget
// stopped is refused even when the reader made something of the bytes it
// had (the JPEG reader ends a cut file with grey rows).
Bitmap readRest(Source& source, bool convertColours = true)
{
    Bitmap b;
    QImage image;
    const bool read = readOriented(source.reader, &image, convertColours);
    if (source.device && source.device->overrun())
        b.setStatus(Status::TooSlow);
    else if (!read || image.isNull())
        b.setStatus(source.failure());
    else
        b = Bitmap(std::move(image));
    return b;
}

// A PNG of 16 bits a channel, decoded by this program at 8.
Bitmap readDeepPng(Source& source, bool convertColours = true)
{
    Bitmap b;
    QImage image = DecodePngWhole8(*source.device);
    if (convertColours)
        ConvertToWorkingSpace(image);
    if (source.device->overrun())
        b.setStatus(Status::TooSlow);
    else if (image.isNull())
        b.setStatus(Status::DecodeFailed);
    else
        b = Bitmap(std::move(image));
    return b;
}

// The picture decoded straight to `reduced` (smaller than it on both sides,
// stored upright) where its format is read a row at a time (PNG, GIF, plain
// BMP); WebP is scaled by libwebp as it decodes; anything else is decoded
// whole and scaled.
Bitmap decodeReducedTo(Source& source, const QString& path, QSize reduced)
{
    Bitmap b;
    const PictureType type = source.header.type;
    QImage image;
    bool streamed = true;
    if (type == PictureType::Png && !source.header.interlaced)
        image = DecodePngReduced(*source.device, reduced);
    else if (type == PictureType::Gif)
        image = DecodeGifReduced(*source.device, reduced, &source.device->clock(),
                                 source.budget.maxDecodeBytes - qint64(reduced.width()) * reduced.height() * 4);
    else if (type == PictureType::Bmp && !path.isEmpty())
        image = DecodeBmpReduced(path, reduced);
    else if (type == PictureType::WebP)
        image = DecodeWebpReduced(*source.device, reduced);
    else
        streamed = false;
    if (source.device->overrun() || (streamed && image.isNull() && source.device->clock().expired())) {
        b.setStatus(Status::TooSlow);
        return b;
    }
    if (!image.isNull())
        return Bitmap(std::move(image));
    if (streamed) {
        source.device->seek(0);
        source.reader.setDevice(source.device.get());
    }
    if (source.header.deepPng) {
        b = readDeepPng(source);
        if (!b.isNull())
            b.image() = b.image().scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return b;
    }
    source.reader.setScaledSize(reduced);
    return readRest(source);
}

// A picture file decoded at eighthsFor(stored size)/8 of its size: JPEG
// scaled by libjpeg-turbo while decoding, other formats as decodeReducedTo
// reduces them; whole for a picture turned by its EXIF orientation. `*used`:
// the eighths the pixels have (8 when whole).
Bitmap decodeScaled(const QString& path, const std::function<int(QSize)>& eighthsFor, int* used)
{
    if (used)
        *used = 8;
    Bitmap b;
    QFile file;
    Source source;
    if (const Status s = openForDecode(file, source, path); s != Status::Ok) {
        b.setStatus(s);
        return b;
    }
    QImageReader& reader = source.reader;
    const QByteArray format = reader.format();
    // Asked once: a reader that has read its file may not say so again.
    const bool readable = reader.canRead();
    const bool upright = readable && reader.transformation() == QImageIOHandler::TransformationNone;
    const QSize stored = upright ? storedOrHeaderSize(source, readable) : QSize();
    const int eighths = stored.isValid() && !stored.isEmpty() ? std::clamp(eighthsFor(stored), 1, 8) : 8;
    const QSize reduced(int(qint64(stored.width()) * eighths / 8), int(qint64(stored.height()) * eighths / 8));
    // A colour JPEG kept as stored is decoded by libjpeg-turbo straight into
    // the 32-bit layout everything draws from (Qt's reader decodes 24-bit
    // rows and converts them, a large part of a camera picture's decode),
    // even whole.
    const bool direct = upright && format == "jpeg";
    if (const Status s = checkReadable(source, eighths < 8 ? reduced : QSize(), readable); s != Status::Ok) {
        b.setStatus(s);
        return b;
    }
    if (direct) {
        // From the file already opened and checked; the reader starts again
        // from its beginning if the direct way gives up.
        QImage image = DecodeJpegDirectEighths(*source.device, eighths, source.budget.maxScans, &source.device->clock());
        if (source.device->overrun() || (image.isNull() && source.device->clock().expired())) {
            b.setStatus(Status::TooSlow);
            return b;
        }
        if (!image.isNull()) {
            b = Bitmap(std::move(image));
            if (used)
                *used = eighths;
            return b;
        }
        source.device->seek(0);
        reader.setDevice(source.device.get());
        if (eighths < 8)
            reader.setScaledSize(reduced);
        b = readRest(source);
        if (used && !b.isNull() && eighths < 8)
            *used = eighths;
        return b;
    }
    if (eighths < 8) {
        b = decodeReducedTo(source, path, reduced);
        if (used && !b.isNull())
            *used = eighths;
        return b;
    }
    if (source.header.deepPng)
        return readDeepPng(source);
    return readRest(source);
}

}  // namespace

Bitmap Bitmap::decodeFileReduced(const QString& path, int denominator, int* used)
{
    int eighths = 8;
    Bitmap b = decodeScaled(
        path,
        [denominator](QSize stored) {
            for (int d = 8; d >= 2; d /= 2) {
                if (d <= denominator && stored.width() % d == 0 && stored.height() % d == 0)
                    return 8 / d;
            }
            return 8;
        },
        &eighths);
    if (used)
        *used = 8 / eighths;
    return b;
}

Bitmap Bitmap::decodeFileAtLeast(const QString& path, QSize least)
{
    return decodeScaled(
        path,
        [least](QSize stored) {
            const qint64 w = stored.width(), h = stored.height();
            for (int m = 1; m < 8; ++m) {
                if (w * m % 8 == 0 && h * m % 8 == 0 && w * m / 8 >= least.width() && h * m / 8 >= least.height())
                    return m;
            }
            return 8;
        },
        nullptr);
}

Bitmap Bitmap::decodeFileScaled(const QString& path, int maxWidth, int maxHeight)
{
    Bitmap b;
    if (maxWidth <= 0 || maxHeight <= 0) {
        b.status_ = Status::InvalidParameter;
        return b;
    }
    QFile file;
    Source source;
    if (const Status s = openForDecode(file, source, path); s != Status::Ok) {
        b.status_ = s;
        return b;
    }
    QImageReader& reader = source.reader;
    // Asked once: a reader that has read its file may not say so again.
    const bool readable = reader.canRead();
    const QSize stored = storedOrHeaderSize(source, readable);
    QSize reduced;
    QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone;
    if (stored.isValid()) {
        // The reader scales before applying the EXIF rotation, so a quarter
        // turn swaps which side has to fit.
        turn = reader.transformation();
        const bool swapped = turn.testFlag(QImageIOHandler::TransformationRotate90);
        const QSize box = swapped ? QSize(maxHeight, maxWidth) : QSize(maxWidth, maxHeight);
        if (stored.width() > box.width() || stored.height() > box.height())
            reduced = stored.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    // A reduced decode is judged by what it takes: a picture whose whole
    // decode is over the budget may still make a thumbnail cheaply.
    const bool upright = turn == QImageIOHandler::TransformationNone;
    if (const Status s = checkReadable(source, upright || reader.format() == "jpeg" ? reduced : QSize(), readable);
        s != Status::Ok) {
        b.status_ = s;
        return b;
    }
    if (reduced.isValid()) {
        if (upright)
            return decodeReducedTo(source, path, reduced);
        if (source.header.deepPng) {
            b = readDeepPng(source);
            if (!b.isNull())
                b.image_ = b.image_.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return b;
        }
        reader.setScaledSize(reduced);
    }
    if (source.header.deepPng)
        return readDeepPng(source);
    return readRest(source);
}

QSize Bitmap::probeSize(const QString& path)
{
    QFile file;
    Source source;
    source.reader.setAutoTransform(true);
    if (openPictureFile(file, path) != Status::Ok)
        return QSize();
    // A picture over the budget still has a size to report (the caller says
    // why it is refused); one that is no allowed picture has none.
    const Status s = source.open(file);
    if (s != Status::Ok && s != Status::TooLarge && s != Status::TooSlow)
        return QSize();
    if (s != Status::Ok) {
        if (!source.header.size.isValid() || !IsAllowedPictureType(source.header.type))
            return QSize();
        file.seek(0);
        source.device = std::make_unique<BudgetDevice>(file, source.budget);
        source.reader.setDevice(source.device.get());
        source.reader.setFormat(QtFormatName(source.header.type));
    }
    QImageReader& reader = source.reader;
    if (!reader.canRead() || isVectorFormat(reader.format()))
        return QSize();
    std::optional<QSize> size = plausibleSize(reader);
    if (!size)
        return QSize();
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size->transpose();
    return *size;
}

QSize Bitmap::probeBytes(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Source source;
    const Status s = source.open(buffer);
    if ((s != Status::Ok && s != Status::TooLarge) || QtFormatName(source.header.type) != format)
        return QSize();
    if (s != Status::Ok) {
        buffer.seek(0);
        source.device = std::make_unique<BudgetDevice>(buffer, source.budget);
        source.reader.setDevice(source.device.get());
        source.reader.setFormat(QtFormatName(source.header.type));
    }
    if (!source.reader.canRead())
        return QSize();
    return plausibleSize(source.reader).value_or(QSize());
}

Bitmap Bitmap::decodeBytes(const QByteArray& bytes, const char* format, QSize scaledSize)
{
    Bitmap b;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Source source;
    Status s = source.open(buffer);
    // Held bytes are read as the format the caller expects, and only as that.
    if (s == Status::Ok && QtFormatName(source.header.type) != format)
        s = Status::UnknownImageFormat;
    if (s == Status::Ok)
        s = checkReadable(source);
    if (s != Status::Ok) {
        b.status_ = s;
        return b;
    }
    const bool scale = scaledSize.isValid() && !scaledSize.isEmpty();
    // The numbers as stored: masks are numbers, not colours, and the
    // pictures a composition embeds were saved in sRGB.
    if (source.header.deepPng) {
        b = readDeepPng(source, false);
        if (!b.isNull() && scale)
            b.image_ = b.image_.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return b;
    }
    if (scale)
        source.reader.setScaledSize(scaledSize);
    return readRest(source, false);
}

Bitmap Bitmap::fromRgb24(const QImage& image)
{
    Bitmap b;
    if (image.isNull()) {
        b.status_ = Status::InvalidParameter;
        return b;
    }
    b.image_ = image.convertToFormat(QImage::Format_BGR888);
    return b;
}

PixelFormat Bitmap::pixelFormat() const
{
    switch (image_.format()) {
    case QImage::Format_ARGB32: return PixelFormat::Argb32;
    case QImage::Format_ARGB32_Premultiplied: return PixelFormat::Argb32Premultiplied;
    case QImage::Format_BGR888: return PixelFormat::Rgb24;
    default: return PixelFormat::Other;
    }
}

Bitmap Bitmap::cloneArea(QRect area, PixelFormat format) const
{
    Bitmap b;
    const QRect clipped = area.intersected(image_.rect());
    if (image_.isNull() || clipped.isEmpty()) {
        b.status_ = Status::InvalidParameter;
        return b;
    }
    b.image_ = image_.copy(clipped).convertToFormat(qtFormat(format));
    if (b.image_.isNull())
        b.status_ = Status::OutOfMemory;
    return b;
}

Bitmap Bitmap::converted(PixelFormat format) const
{
    Bitmap b;
    if (image_.isNull()) {
        b.status_ = Status::InvalidParameter;
        return b;
    }
    b.image_ = image_.convertToFormat(qtFormat(format));
    return b;
}

void Bitmap::mirrorHorizontally()
{
    if (image_.isNull()) {
        status_ = Status::InvalidParameter;
        return;
    }
    image_.mirror(true, false);
}

void Bitmap::fill(QRgb argb)
{
    if (image_.isNull()) {
        status_ = Status::InvalidParameter;
        return;
    }
    image_.fill(QColor::fromRgba(argb));
}

bool Bitmap::save(const QString& path, const QString& mimeType, int quality)
{
    if (image_.isNull()) {
        status_ = Status::InvalidParameter;
        return false;
    }
    const Status s = encodeToFile(image_, path, mimeType, quality);
    if (s != Status::Ok) {
        status_ = s;
        return false;
    }
    return true;
}

LockedPixels::LockedPixels(Bitmap& bitmap, Mode mode) : bitmap_(bitmap), mode_(mode)
{
    if (bitmap_.image().format() == QImage::Format_ARGB32) {
        view_ = &bitmap_.image();
    } else {
        converted_ = bitmap_.image().convertToFormat(QImage::Format_ARGB32);
        view_ = &converted_;
        writeBack_ = mode_ == Mode::ReadWrite;
    }
}

LockedPixels::~LockedPixels()
{
    if (writeBack_ && !converted_.isNull())
        bitmap_.image() = converted_.convertToFormat(bitmap_.image().format());
}

}  // namespace pj::imaging
