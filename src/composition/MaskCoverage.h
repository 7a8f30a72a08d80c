#pragma once
// Where a hole's mask covers: the pixels whose coverage byte is below 255
// (white is outside the hole). The hole's bounds, the full-size render's cut
// and its layers all read masks this way.

#include "imaging/Imaging.h"

#include <QImage>
#include <QRect>

namespace pj {

using imaging::Bitmap;

// The hole's bounds read the blue byte, the layers' alpha the green one; a
// grey mask's one byte is both.
enum class MaskByte { Blue, Green };

// A mask's pixels as stored (converted only from formats other than grey and
// 24-bit), with the bytes per pixel and where the chosen byte sits.
struct MaskBytes {
    QImage image;
    int step = 3;
    int at = 1;
};
MaskBytes MaskBytesOf(const Bitmap& mask, MaskByte byte);

// The box of the covered pixels, empty when there are none. The last few
// masks' boxes are kept: a batch asks about the same template's masks for
// every photo, and a mask's cache key changes with any write to its pixels.
QRect MaskCoverage(const Bitmap& mask, MaskByte byte);

}  // namespace pj
