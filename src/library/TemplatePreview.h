#pragma once
// Drawing templates and photos for the browsers and the canvas: the slot
// thumbnails, the template with its holes tinted, and loading a template into
// the composition.
//
// Masks are read from the container straight into memory; no temporary mask
// files are written beside the template (its folder may be read-only, and a
// file of the same name would be overwritten). Thumbnails decode at reduced
// size: JPEG through DCT scaling, masks from the preview their PNG carries
// (MaskPreview.h) or, without one, through a scaled decode.

#include "composition/CompositionState.h"
#include "library/FrameTemplate.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>

namespace pj {

class ThumbnailCache;

inline constexpr int kThumbnailWidth = 68;
inline constexpr int kThumbnailHeight = 66;

// A picture as decoded for drawing, possibly reduced: `source` is the part of
// `image` that shows the whole picture, whose full pixel size is `fullSize`.
// Fitting always uses the full size, so a reduced picture lands exactly where
// the full one would.
struct FittedSource {
    QImage image;
    QRectF source;
    QSize fullSize;

    bool isNull() const { return image.isNull() || fullSize.isEmpty(); }
    static FittedSource whole(const QImage& image);
};

// Decodes a picture file at about the size it is drawn at (at least `box`
// after fitting); null when it does not decode.
FittedSource DecodeForBox(const QString& path, QSize box);

// The masks of a container for holes 1..3 (index 0 unused), each reduced to
// about what a target of `box` needs. A missing, empty or undecodable record
// is null (that hole gets no tint). Nothing is written to disk.
std::array<FittedSource, kHoleCount + 1> ReadContainerMasks(const QString& containerPath, QSize box);

// Fills the bitmap with the opaque grey level and draws the picture fitted
// and centred by the template fit rule (ComputeFitScale).
void PaintFitted(Bitmap& bitmap, const FittedSource& picture, int grey);

// The template fitted into the target with each hole tinted half-way in its
// overlay colour, hole 1's tint on top.
void DrawTintedTemplatePreview(Bitmap& target, const FittedSource& picture,
                               const std::array<FittedSource, kHoleCount + 1>& masks,
                               const PerHole<QRgb>& overlayColors);

// One 68 x 66 browser slot. `slot` is 1..4 for a template slot (holes tinted
// from the container of `maskBase`, when it has one) and -1 for a photo slot
// (the plain picture). A picture that does not decode leaves the slot black.
// Pictures without a container follow the thumbnail fit: the longer side
// fills the slot (a nearly square landscape picture may lose a pixel row).
void DrawThumbnail(Bitmap& slotImage, const QString& picturePath, int slot, const QString& maskBase,
                   const PerHole<QRgb>& overlayColors);

// The picture of a browser slot through the shared thumbnail cache: its
// valid entry when there is one, else the picture decoded at thumbnail size
// and written to the cache (or, when it does not decode, recorded there as
// failed). Null for a picture that does not decode. Without a cache, the
// picture is decoded for the slot alone. Safe to call off the interface thread.
FittedSource ThumbnailSource(const QString& picturePath, const ThumbnailCache* cache);

// DrawThumbnail with the picture already at hand (from ThumbnailSource): the
// holes are tinted over it here, never taken from the cache.
void DrawThumbnailFrom(Bitmap& slotImage, const FittedSource& picture, int slot, const QString& maskBase,
                       const PerHole<QRgb>& overlayColors);

// Loads a template onto the canvas and into the composition: decodes it,
// shows it fitted on black with its holes tinted from the container of
// `maskBase` (an empty base means no container), sets TemplatePicture,
// TemplateScale and CurrentMaskBase, and replaces the three hole masks by
// white ones of the picture's size. A picture that does not decode leaves the
// canvas black and the composition without a template picture. False then.
// A transparent frame without a container (FrameTemplate.h) gets its holes
// from its alpha instead, tinted on the canvas, and reports them in `frame`.
// TemplatePicture is then the frame's opaque scene.
bool LoadTemplate(CompositionState& state, Bitmap& canvas, const QString& picturePath, const QString& maskBase,
                  FrameHoles* frame = nullptr);

}  // namespace pj
