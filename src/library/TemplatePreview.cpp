/*
 * Turns template and photo pictures into pixels for the browser slots and the composition canvas.
 * A picture is decoded at about the size it will be drawn, either directly or through the shared
 * thumbnail cache, into a FittedSource that keeps the picture's full size, so fitting places a
 * reduced decode exactly where the full picture would go. Hole masks are read from the container
 * file into memory and fitted by the same rule. DrawTintedTemplatePreview paints the fitted
 * template and lays one tinted layer per hole over it. The thumbnail functions and LoadTemplate
 * each use that tinted path when the mask base names an existing container file and otherwise draw
 * the picture plainly; LoadTemplate can also take holes from the picture's alpha and then updates
 * the composition state.
 */
#include "library/TemplatePreview.h"
#include "files/RegularFile.h"

#include "composition/Geometry.h"
#include "composition/Renderer.h"
#include "library/MaskContainer.h"
#include "library/MaskPreview.h"
#include "library/TemplateLibrary.h"
#include "library/ThumbnailCache.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace pj {

using imaging::Graphics;

namespace {

// The size a picture of `full` takes in `box` by the template fit rule.
QSize fittedSize(QSize full, QSize box)
{
    // A scale s draws a dimension d at d/s; with s = 12.5, a 1000 x 800 picture becomes 80 x 64. A
    // scale of zero or less gives an invalid size, which callers take to mean no reduced decode.
    const float s = ComputeFitScale(full.width(), full.height(), box.width(), box.height());
    if (s <= 0)
        return QSize();
    // Rounding up and the minimum of 1 keep the decode at least as large as the drawn area and
    // never zero-sized.
    return QSize(std::max(1, int(std::ceil(float(full.width()) / s))),
                 std::max(1, int(std::ceil(float(full.height()) / s))));
}

// A mask record's PNG decoded at about `want` pixels.
FittedSource decodeMaskBytes(const QByteArray& png, QSize box)
{
    // An embedded preview is used as it is: with maskSize 2000 x 1500 and factor 8, the source is
    // the 250 x 187.5 corner of the samples that covers the whole mask.
    const MaskPreview preview = ReadMaskPreview(png);
    if (!preview.isNull()) {
        const double f = preview.factor;
        return FittedSource{preview.samples,
                            QRectF(0, 0, preview.maskSize.width() / f, preview.maskSize.height() / f),
                            preview.maskSize};
    }
    // Mask records are always PNG; whatever else a damaged one holds is not read.
    const QSize full = Bitmap::probeBytes(png, "png");
    // A record whose PNG header gives no size yields a null source, so that hole gets no tint.
    if (!full.isValid())
        return {};
    const QSize want = fittedSize(full, box);
    // A reduced decode is asked for only when the fitted size is smaller than the full size in
    // some dimension; otherwise the PNG is decoded at full size.
    const bool reduce = want.isValid() && (want.width() < full.width() || want.height() < full.height());
    const Bitmap decoded = Bitmap::decodeBytes(png, "png", reduce ? want : QSize());
    if (decoded.isNull())
        return {};
    return FittedSource{decoded.image(), QRectF(decoded.image().rect()), full};
}

// Centres the fitted picture: for a 68 x 66 target and a fitted size of 68 x 55, the rectangle
// starts at (0, 5.5).
QRectF fitRect(QSize full, int targetWidth, int targetHeight)
{
    const float s = ComputeFitScale(full.width(), full.height(), targetWidth, targetHeight);
    if (s <= 0)
        return QRectF();
    const float w = float(full.width()) / s;
    const float h = float(full.height()) / s;
    return QRectF((float(targetWidth) - w) / 2, (float(targetHeight) - h) / 2, w, h);
}

// Maps picture.source, not the whole image, onto the rectangle, which is what lets a reduced
// decode stand in for the full picture.
void drawSource(Bitmap& target, const FittedSource& picture, const QRectF& rect)
{
    Bitmap source(picture.image);
    Graphics g(target);
    g.drawImageRect(source, picture.source, rect);
}

}  // namespace

FittedSource FittedSource::whole(const QImage& image)
{
    return FittedSource{image, QRectF(image.rect()), image.size()};
}

FittedSource DecodeForBox(const QString& path, QSize box)
{
    // The header is probed first so that the fitted size can decide the scaled decode; if the fit
    // gives no valid size, the whole file is decoded.
    const QSize full = Bitmap::probeSize(path);
    if (!full.isValid())
        return {};
    const QSize want = fittedSize(full, box);
    Bitmap decoded = want.isValid() ? Bitmap::decodeFileScaled(path, want.width(), want.height())
                                    : Bitmap::decodeFile(path);
    if (decoded.isNull())
        return {};
    return FittedSource{decoded.image(), QRectF(decoded.image().rect()), full};
}

std::array<FittedSource, kHoleCount + 1> ReadContainerMasks(const QString& containerPath, QSize box)
{
    // Index 0 stays null; record k fills hole k + 1, and records beyond kHoleCount are ignored.
    std::array<FittedSource, kHoleCount + 1> masks;
    QFile file;
    if (containerPath.isEmpty() || !OpenRegularFile(file, containerPath))
        return masks;
    const MaskContainerLayout layout = ReadMaskContainerLayout(file);
    for (size_t k = 0; k < layout.records.size() && k < size_t(kHoleCount); ++k) {
        const MaskRecord& record = layout.records[k];
        // A record with no length, a failed seek or a short read is skipped, leaving that hole
        // null rather than failing the whole container.
        if (record.length <= 0 || !file.seek(record.offset))
            continue;
        const QByteArray png = file.read(record.length);
        if (png.size() != record.length)
            continue;
        masks[k + 1] = decodeMaskBytes(png, box);
    }
    return masks;
}

void PaintFitted(Bitmap& bitmap, const FittedSource& picture, int grey)
{
    // The fill comes first so a null picture still leaves the bitmap a uniform opaque grey.
    bitmap.fill(qRgba(grey, grey, grey, 255));
    if (picture.isNull())
        return;
    drawSource(bitmap, picture, fitRect(picture.fullSize, bitmap.width(), bitmap.height()));
}

void DrawTintedTemplatePreview(Bitmap& target, const FittedSource& picture,
                               const std::array<FittedSource, kHoleCount + 1>& masks,
                               const PerHole<QRgb>& overlayColors)
{
    const int w = target.width(), h = target.height();
    Bitmap base = Bitmap::createArgb(w, h);
    if (base.isNull())
        return;
    // The template is painted on black and each mask on white, both by the same fit into the same
    // w x h, so they line up pixel for pixel; a null mask leaves its layer plain white.
    PaintFitted(base, picture, 0);
    PerHole<Bitmap> tints;
    for (int k = 1; k <= kHoleCount; ++k) {
        Bitmap mask = Bitmap::createArgb(w, h);
        PaintFitted(mask, masks[size_t(k)], 255);
        tints[k] = Bitmap::createArgb(w, h);
        TintHole(mask, true, overlayColors[k], true, tints[k], base);
    }
    Graphics g(target);
    // SourceCopy makes the base replace the target's pixels, alpha included; the tints are then
    // blended over it from the last hole down, so hole 1 is drawn last and ends up on top.
    g.setCompositingMode(imaging::CompositingMode::SourceCopy);
    g.drawImage(base, 0, 0);
    g.setCompositingMode(imaging::CompositingMode::SourceOver);
    for (int k = kHoleCount; k >= 1; --k)
        g.drawImage(tints[k], 0, 0);
}

namespace {

// The thumbnail fit: the longer side decides, without the template fit's
// second check.
QRectF thumbnailRect(QSize full, QSize box)
{
    // For 1000 x 800 in 68 x 66, scale is about 14.7 and the height about 54.4 at y ≈ 5.8. For
    // 1000 x 990 the height comes to about 67.3, overflowing the 66 rows.
    const float W = float(full.width()), H = float(full.height());
    const float scale = H >= W ? H / float(box.height()) : W / float(box.width());
    return QRectF((float(box.width()) - W / scale) / 2, (float(box.height()) - H / scale) / 2, W / scale, H / scale);
}

}  // namespace

// With a cache, the order is: a valid entry, then the failure mark (no decode at all), then a
// decode at the normal edge, which is stored on success.
FittedSource ThumbnailSource(const QString& picturePath, const ThumbnailCache* cache)
{
    if (!cache)
        return DecodeForBox(picturePath, QSize(kThumbnailWidth, kThumbnailHeight));
    if (std::optional<CachedThumbnail> hit = cache->lookup(picturePath, ThumbnailSize::Normal)) {
        // Entries written by others need not say the picture's size; their
        // own proportions are then the best there is.
        const QSize full = hit->fullSize.isValid() ? hit->fullSize : hit->image.size();
        return FittedSource{hit->image, QRectF(hit->image.rect()), full};
    }
    if (cache->hasFailed(picturePath))
        return {};
    const QSize full = Bitmap::probeSize(picturePath);
    const int edge = ThumbnailEdge(ThumbnailSize::Normal);
    Bitmap decoded = full.isValid() ? Bitmap::decodeFileScaled(picturePath, edge, edge) : Bitmap();
    if (decoded.isNull()) {
        // A file that vanished is not a failure of the picture.
        if (QFileInfo(picturePath).isFile())
            cache->storeFailure(picturePath);
        return {};
    }
    // The store result is ignored; a write failure only means the next call decodes again.
    cache->store(picturePath, ThumbnailSize::Normal, decoded.image(), full);
    return FittedSource{decoded.image(), QRectF(decoded.image().rect()), full};
}

void DrawThumbnailFrom(Bitmap& slotImage, const FittedSource& picture, int slot, const QString& maskBase,
                       const PerHole<QRgb>& overlayColors)
{
    // Black goes down before any early return, so a null picture leaves a black slot.
    slotImage.fill(0xFF000000u);
    if (picture.isNull())
        return;
    // A photo slot (-1) never looks for a container and always gets the plain thumbnail fit.
    const QString container = slot == -1 ? QString() : ContainerOfMaskBase(maskBase);
    if (!container.isEmpty() && QFileInfo(container).isFile()) {
        DrawTintedTemplatePreview(slotImage, picture, ReadContainerMasks(container, slotImage.size()), overlayColors);
        return;
    }
    drawSource(slotImage, picture, thumbnailRect(picture.fullSize, slotImage.size()));
}

void DrawThumbnail(Bitmap& slotImage, const QString& picturePath, int slot, const QString& maskBase,
                   const PerHole<QRgb>& overlayColors)
{
    slotImage.fill(0xFF000000u);
    const QSize box(kThumbnailWidth, kThumbnailHeight);
    const QString container = slot == -1 ? QString() : ContainerOfMaskBase(maskBase);
    if (!container.isEmpty() && QFileInfo(container).isFile()) {
        const FittedSource picture = DecodeForBox(picturePath, slotImage.size());
        if (picture.isNull())
            return;
        DrawTintedTemplatePreview(slotImage, picture, ReadContainerMasks(container, slotImage.size()), overlayColors);
        return;
    }

    // The thumbnail fit: the longer side decides, without the template fit's
    // second check.
    const QSize full = Bitmap::probeSize(picturePath);
    if (!full.isValid())
        return;
    const float W = float(full.width()), H = float(full.height());
    const float scale = H >= W ? H / float(box.height()) : W / float(box.width());
    const QRectF rect((float(box.width()) - W / scale) / 2, (float(box.height()) - H / scale) / 2, W / scale,
                      H / scale);
    // The decode asks for the rounded-up size of the drawn rectangle, so no more pixels are
    // decoded than the slot shows.
    Bitmap decoded = Bitmap::decodeFileScaled(picturePath, std::max(1, int(std::ceil(rect.width()))),
                                              std::max(1, int(std::ceil(rect.height()))));
    if (decoded.isNull())
        return;
    drawSource(slotImage, FittedSource{decoded.image(), QRectF(decoded.image().rect()), full}, rect);
}

bool LoadTemplate(CompositionState& state, Bitmap& canvas, const QString& picturePath, const QString& maskBase,
                  FrameHoles* frame)
{
    state.CurrentMaskBase = picturePath;
    QImage decoded;
    Bitmap picture = DecodeTemplatePicture(picturePath, &decoded);
    FrameHoles holes;
    canvas.fill(0xFF000000u);
    const int cw = canvas.width(), ch = canvas.height();
    // TemplateScale is 0 when nothing decoded, and otherwise the fit scale of the full picture
    // into the canvas.
    state.TemplateScale = picture.isNull() ? 0.0f : ComputeFitScale(picture.width(), picture.height(), cw, ch);

    if (!picture.isNull()) {
        const FittedSource whole = FittedSource::whole(picture.image());
        const QString container = ContainerOfMaskBase(maskBase);
        // An existing container takes precedence over the picture's alpha; holes is assigned only
        // when there is no container file.
        if (!container.isEmpty() && QFileInfo(container).isFile()) {
            DrawTintedTemplatePreview(canvas, whole, ReadContainerMasks(container, canvas.size()),
                                      state.HoleOverlayColor);
        } else if (holes = HolesFromAlpha(decoded); holes.holes > 0) {
            std::array<FittedSource, kHoleCount + 1> masks;
            // Alpha masks are full-size images, so each is used whole and fitted like the picture.
            for (int k = 1; k <= holes.holes; ++k)
                masks[size_t(k)] = FittedSource::whole(holes.masks[k].image());
            DrawTintedTemplatePreview(canvas, whole, masks, state.HoleOverlayColor);
        } else {
            drawSource(canvas, whole, fitRect(picture.size(), cw, ch));
        }
    }

    state.CurrentMaskBase = maskBase;
    state.TemplatePath = picture.isNull() ? QString() : picturePath;
    state.TemplatePicture = std::move(picture);
    // The masks are recreated first and then overwritten with the frame's alpha masks; in the
    // reverse order, recreating would throw the alpha masks away.
    RecreateHoleMasks(state);
    for (int k = 1; k <= holes.holes; ++k)
        state.HoleMask[k] = holes.masks[k];
    if (frame)
        *frame = holes;
    // The captions' default positions are set here once captions exist.
    return !state.TemplatePicture.isNull();
}

}  // namespace pj
