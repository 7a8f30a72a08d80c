#pragma once
// Transparent frames as templates: a picture whose photo areas are
// transparent (photo-booth strips, frame collections in PNG or WebP) gets its
// holes from its alpha channel when it has no mask container.
//
// - A transparent area is a 4-connected region of pixels at most half opaque
//   (alpha below 128). Areas smaller than kFrameMinAreaShare of the picture
//   are specks (rounded corners, stray pixels) and make no hole.
// - A picture of more than a few megapixels is searched on a reduced copy
//   (cells of a few pixels a side, by their mean alpha), at a byte or two a
//   cell; the masks are then drawn at the picture's size from each pixel's
//   own alpha.
// - The three largest areas become holes 1..3, ordered left to right and,
//   within a column, top to bottom.
// - Each hole's mask takes its area plus the soft edge around it (the
//   partly transparent pixels reached from it without crossing an opaque
//   pixel or another hole's area), the alpha itself as the mask's grey:
//   alpha 0 is black (all photo), 255 white (all scene), a soft edge between.
// - The scene is the picture made opaque with its own colours (black where
//   it is fully transparent, as the template shows over black), so that a
//   soft edge blends the frame's colour with the photo, never with black.

#include "composition/CompositionState.h"

#include <QImage>

namespace pj {

// The smallest transparent area that becomes a hole: 1/500 of the picture's
// pixels (a 45 x 45 patch of a 1000 x 1000 frame).
inline constexpr double kFrameMinAreaShare = 1.0 / 500;

// Whether the picture has an alpha channel and some pixel below fully opaque.
bool HasTransparentPixels(const QImage& picture);

struct FrameHoles {
    PerHole<Bitmap> masks;  // 1..3 at the picture's size (24-bit); null past `holes`
    int holes = 0;          // holes made (0..3)
    int areas = 0;          // transparent areas found, specks left out
    int specks = 0;         // transparent areas too small to be holes
};

// The holes of a transparent picture; no holes for an opaque one.
FrameHoles HolesFromAlpha(const QImage& picture);

// The scene of a transparent picture: every pixel opaque, with its own
// (unpremultiplied) colour where it is partly or fully opaque and black where
// it is fully transparent. An opaque picture is returned as it is.
Bitmap OpaqueFrameScene(const Bitmap& picture);

// The template picture as the composition uses it: decoded, and made opaque
// by OpaqueFrameScene when it has transparent pixels. `alpha`, when given,
// receives the picture as decoded (with its alpha) for HolesFromAlpha.
Bitmap DecodeTemplatePicture(const QString& path, QImage* alpha = nullptr);

// For a template without a mask container whose picture is a transparent
// frame: the holes from its alpha into HoleMask 1..3 (the others white).
// Nothing changes, and the result has no holes, when CurrentMaskBase names
// an existing container, the picture is not transparent, or it is not the
// size of TemplatePicture.
FrameHoles ApplyFrameHoles(CompositionState& state, const QImage& decodedWithAlpha);

}  // namespace pj
