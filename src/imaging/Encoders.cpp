#include "imaging/Encoders.h"

#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace pj::imaging {

namespace {

struct Encoder {
    const char* mime;
    const char* qtFormat;  // nullptr: our own writer
};

constexpr Encoder kEncoders[] = {
    {"image/jpeg", "jpeg"},
    {"image/bmp", "bmp"},
    {"image/png", "png"},
    {"image/tiff", "tiff"},
    {"image/gif", nullptr},
};

const Encoder* findEncoder(const QString& mime)
{
    for (const Encoder& e : kEncoders) {
        if (mime == QLatin1String(e.mime))
            return &e;
    }
    return nullptr;
}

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

Status writeGif(const QImage& source, QIODevice& device)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return Status::InvalidParameter;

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

    int paletteSize = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &paletteSize, red.data(), green.data(), blue.data(),
                          indices.data(), palette.data()) == GIF_ERROR)
        return Status::OutOfMemory;

    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    if (!map)
        return Status::OutOfMemory;

    int error = 0;
    GifFileType* gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return Status::WriteFailed;
    }
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_ERROR;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    return ok ? Status::Ok : Status::WriteFailed;
}

Status encodeToFile(const QImage& image, const QString& path, const QString& mimeType, int quality)
{
    const Encoder* encoder = findEncoder(mimeType);
    if (!encoder)
        return Status::UnknownEncoder;
    if (image.isNull() || path.isEmpty())
        return Status::InvalidParameter;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::WriteFailed;

    Status status = Status::Ok;
    if (!encoder->qtFormat) {
        status = writeGif(image, file);
    } else {
        QImageWriter writer(&file, encoder->qtFormat);
        if (mimeType == QLatin1String("image/jpeg")) {
            writer.setQuality(std::clamp(quality, 1, 100));
            writer.setOptimizedWrite(true);
        } else if (mimeType == QLatin1String("image/png")) {
            // Qt's default level made large pictures take many seconds; this
            // level keeps files small without that cost.
            writer.setCompression(3);
        } else if (mimeType == QLatin1String("image/tiff")) {
            writer.setCompression(1);  // lossless LZW
        }
        if (!writer.write(image))
            status = Status::WriteFailed;
    }
    if (status != Status::Ok) {
        file.cancelWriting();
        return status;
    }
    return file.commit() ? Status::Ok : Status::WriteFailed;
}

}  // namespace pj::imaging
