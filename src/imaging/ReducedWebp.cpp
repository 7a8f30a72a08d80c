#include "imaging/ReducedDecode.h"

#include "imaging/ColorManagement.h"

#include <QtEndian>

#include <webp/decode.h>

namespace pj::imaging {

namespace {

// The ICC profile an extended WebP carries in its ICCP chunk; empty when
// there is none.
QByteArray webpProfile(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qint64 at = 12;  // "RIFF", its length, "WEBP"
    while (at + 8 <= bytes.size()) {
        const quint32 length = qFromLittleEndian<quint32>(data + at + 4);
        if (qint64(length) > bytes.size() - at - 8)
            return {};
        if (bytes.mid(at, 4) == "ICCP")
            return bytes.mid(at + 8, qsizetype(length));
        at += 8 + qint64(length) + (length & 1);
    }
    return {};
}

}  // namespace

QImage DecodeWebpReduced(QIODevice& device, QSize size)
{
    if (size.isEmpty() || !device.seek(0))
        return {};
    const QByteArray bytes = device.readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data, size_t(bytes.size()), &config.input) != VP8_STATUS_OK)
        return {};
    const WebPBitstreamFeatures& features = config.input;
    // An animation's first frame is drawn on its canvas by Qt's reader.
    if (features.has_animation || features.width <= 0 || features.height <= 0 || size.width() > features.width
        || size.height() > features.height)
        return {};
    QImage out(size, features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // Scaled while decoding: a lossy picture is decoded a row of blocks at a
    // time into the reduced rows, never whole.
    config.options.use_scaling = 1;
    config.options.scaled_width = size.width();
    config.options.scaled_height = size.height();
    config.output.colorspace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.bits();
    config.output.u.RGBA.stride = int(out.bytesPerLine());
    config.output.u.RGBA.size = size_t(out.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data, size_t(bytes.size()), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return {};
    ConvertProfileToSrgb(out, webpProfile(bytes));
    return out;
}

}  // namespace pj::imaging
