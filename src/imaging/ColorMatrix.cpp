/*
 * Applies the 5 x 5 matrix to single pixels: channels are scaled to 0..1 with a constant 1
 * appended, and each result is clamped and rounded back to a byte.
 */
#include "imaging/ColorMatrix.h"

#include <QColor>

#include <algorithm>

namespace pj::imaging {

ColorMatrix ColorMatrix::identity()
{
    ColorMatrix cm;
    for (int i = 0; i < 5; ++i)
        cm.at(i, i) = 1.0f;
    return cm;
}

bool ColorMatrix::isIdentity() const
{
    return *this == identity();
}

namespace {
inline int toByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    // Rounds to nearest, e.g. 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<int>(v * 255.0f + 0.5f);
}
}  // namespace

QRgb ColorMatrix::apply(QRgb argb) const
{
    const float in[5] = {qRed(argb) / 255.0f, qGreen(argb) / 255.0f, qBlue(argb) / 255.0f,
                         qAlpha(argb) / 255.0f, 1.0f};
    float out[4];
    for (int j = 0; j < 4; ++j) {
        float sum = 0.0f;
        // The fifth row meets the constant 1, so it adds an offset to each channel.
        for (int i = 0; i < 5; ++i)
            sum += in[i] * at(i, j);
        out[j] = sum;
    }
    return qRgba(toByte(out[0]), toByte(out[1]), toByte(out[2]), toByte(out[3]));
}

}  // namespace pj::imaging
