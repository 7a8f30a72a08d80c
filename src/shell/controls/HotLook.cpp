#include "shell/controls/HotLook.h"

#include <QPainter>

namespace pj {

namespace {

// The factor is held in single precision and 1 - f is taken from that value,
// so a face of 0 becomes 101, not 102: the look the skins were tuned with.
constexpr float kHotFactor = 0.6f;
constexpr float kHotComplement = 1.0f - kHotFactor;  // exact in float
constexpr int kHotColour = 255;                      // white in every channel

}  // namespace

int pixelBrightness(QRgb pixel)
{
    return (qBlue(pixel) + qGreen(pixel) + qRed(pixel)) / 3;
}

int hotTint(int channel)
{
    // Both products and their sum are exact in double (multiples of 2^-24
    // below 2^9), so the only rounding is the truncation.
    const double value = double(kHotColour) * double(kHotComplement) + double(channel) * double(kHotFactor);
    return static_cast<int>(value);
}

QImage makeHotLook(const QImage& source)
{
    if (source.isNull())
        return QImage();

    // Reference copy: opaque pixels as drawn over black.
    QImage reference(source.size(), QImage::Format_RGB32);
    // Pixel for pixel, also for a picture drawn at a device pixel ratio.
    reference.setDevicePixelRatio(source.devicePixelRatio());
    reference.fill(Qt::black);
    {
        QPainter painter(&reference);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, source);
    }

    const bool keepAlpha = source.hasAlphaChannel();
    const QImage alpha = keepAlpha ? source.convertToFormat(QImage::Format_ARGB32) : QImage();
    QImage output = reference.convertToFormat(keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);

    const int width = reference.width();
    for (int y = 0; y < reference.height(); ++y) {
        const auto* ref = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(output.scanLine(y));
        const auto level = [&](int c) { return pixelBrightness(ref[c]); };

        int c = 0;
        while (c < width && level(c) > 1)  // bright outside at the left
            ++c;
        while (c < width && level(c) == 0)  // the black outline
            ++c;
        while (c < width && level(c) >= 1) {  // the face, up to the next black pixel
            out[c] = qRgb(hotTint(qRed(ref[c])), hotTint(qGreen(ref[c])), hotTint(qBlue(ref[c])));
            ++c;
        }
        // A face without a closing outline ran to the edge: give the bright
        // outside at the right back its own colour. Column 0 is left alone.
        c = width - 1;
        while (c > 0 && level(c) > 1) {
            out[c] = ref[c];
            --c;
        }

        if (keepAlpha) {
            const auto* src = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgba(qRed(out[x]), qGreen(out[x]), qBlue(out[x]), qAlpha(src[x]));
        }
    }
    return output;
}

}  // namespace pj
