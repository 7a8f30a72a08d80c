/*
 * Blurs a bitmap in place with a fixed 7-tap Gaussian kernel, applied first across each row into a
 * float buffer and then down each column back into the image. Pictures in any format other than
 * the four handled directly are first converted to ARGB32.
 */
#include "imaging/Imaging.h"

#include <cmath>
#include <vector>

namespace pj::imaging {

namespace {

// Radius 1.0 taken as the standard deviation; three deviations each side
// hold all but a negligible part of the weight.
std::vector<float> kernel()
{
    // With sigma 1 and three taps each side, the end weight before normalising is exp(-4.5), about
    // 0.011, against 1 at the centre.
    constexpr double sigma = 1.0;
    constexpr int half = 3;
    std::vector<float> k(2 * half + 1);
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        k[size_t(i + half)] = float(w);
        sum += w;
    }
    // Dividing by the sum makes the weights total 1, so a flat area keeps its value.
    for (float& w : k)
        w = float(w / sum);
    return k;
}

}  // namespace

void gaussianBlur(Bitmap& bitmap)
{
    // A null bitmap is reported through its status and left as it is.
    if (bitmap.isNull()) {
        bitmap.setStatus(Status::InvalidParameter);
        return;
    }
    QImage& img = bitmap.image();
    // The conversion replaces the bitmap's own image, so the caller sees ARGB32 afterwards.
    if (img.format() != QImage::Format_BGR888 && img.format() != QImage::Format_ARGB32
        && img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32);

    // 3 bytes per pixel for BGR888 and 4 for the others. Alpha is blurred like any other channel,
    // and premultiplied pixels are blurred as stored.
    const int channels = img.depth() / 8;
    const int w = img.width();
    const int h = img.height();
    const std::vector<float> k = kernel();
    const int half = int(k.size() / 2);

    // Horizontal pass into a float buffer, vertical pass back into the image;
    // positions beyond an edge read the edge pixel.
    std::vector<float> tmp(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        float* out = tmp.data() + size_t(y) * size_t(w) * size_t(channels);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                float sum = 0;
                for (int i = -half; i <= half; ++i) {
                    // A position beyond the left or right edge repeats the edge pixel.
                    const int sx = std::clamp(x + i, 0, w - 1);
                    sum += k[size_t(i + half)] * line[sx * channels + c];
                }
                out[x * channels + c] = sum;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                float sum = 0;
                for (int i = -half; i <= half; ++i) {
                    // The same edge rule applies vertically.
                    const int sy = std::clamp(y + i, 0, h - 1);
                    sum += k[size_t(i + half)] * tmp[(size_t(sy) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)];
                }
                // Rounds to the nearest value and clamps it to the byte range.
                line[x * channels + c] = uchar(std::clamp(int(sum + 0.5f), 0, 255));
            }
        }
    }
}

}  // namespace pj::imaging
