/*
 * Works out and applies where a photo goes in a hole. HoleBoxOnCanvas turns the hole's mask bounds
 * into a box on the canvas. ComputeFaceFit and ComputeCoverFit give a layout from that box: a
 * scale factor, a size and a whole-pixel position. applyLayout then renders the layout as the
 * hole's placement. The entry points run the design's fit first, because the apply functions need
 * a fitted source photo. TakePlacementStamp records the placement values that a later search
 * result is checked against.
 */
#include "faces/FaceFit.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "faces/FaceDetect.h"

#include <algorithm>
#include <cmath>

namespace pj {

using imaging::Graphics;

FaceTarget FaceTargetInHole(QRectF hole)
{
    if (hole.width() <= 0 || hole.height() <= 0)
        return {};
    const double aspect = hole.height() / hole.width();
    FaceTarget t;
    // Example: a 300 x 400 hole has a = 4/3 and a^1.5 ≈ 1.54, so the face height is 0.55 * 400 /
    // 1.54 ≈ 143. Its centre sits min(200, 143) = 143 below the top. A 400 x 300 hole gives 165
    // and min(150, 165) = 150, which is the hole's centre.
    t.height = kFaceShareOfHeight * hole.height() / (aspect > 1 ? std::pow(aspect, 1.5) : 1.0);
    t.centre = QPointF(hole.center().x(), hole.top() + std::min(hole.height() * 0.5, t.height));
    return t;
}

FaceFitLayout ComputeFaceFit(QRectF hole, QSizeF photo, QRectF face, bool mirrored)
{
    const double pw = photo.width();
    const double ph = photo.height();
    if (face.isEmpty() || pw <= 0 || ph <= 0 || hole.width() <= 0 || hole.height() <= 0)
        return {};

    const FaceTarget target = FaceTargetInHole(hole);
    // Photo pixels per canvas pixel that make the detected face as tall as the target.
    double factor = face.height() / target.height;

    // The photo covers every canvas pixel the hole touches; half a pixel to
    // spare so that truncating the scaled size never loses that pixel.
    const double left = std::floor(hole.left());
    const double top = std::floor(hole.top());
    const double right = std::ceil(hole.right());
    const double bottom = std::ceil(hole.bottom());
    // A smaller factor means a larger scaled photo, so the minimum only ever enlarges it. Example:
    // a 1000 x 1500 photo in a 0..300 by 0..400 box caps the factor at 1000/300.5 ≈ 3.328, and the
    // width truncates to 300, which still covers the box.
    factor = std::min({factor, pw / (right - left + 0.5), ph / (bottom - top + 0.5)});

    FaceFitLayout out;
    out.factor = factor;
    out.width = int(pw / factor);
    out.height = int(ph / factor);
    double faceX = face.center().x() / factor;
    // The bitmap is mirrored after scaling, so the face's x is measured from the other edge.
    if (mirrored)
        faceX = out.width - faceX;
    const double faceY = face.center().y() / factor;

    // Whole pixels, so that the renderer's truncation of the draw position
    // moves nothing; then no photo edge inside the hole's box.
    const double x = std::round(target.centre.x() - faceX);
    const double y = std::round(target.centre.y() - faceY);
    // The covering factor makes the width at least right - left, so the lower bound never exceeds
    // the upper one. The left edge stays at or before the box's left and the right edge at or past
    // its right.
    out.x = int(std::clamp(x, right - out.width, left));
    out.y = int(std::clamp(y, bottom - out.height, top));
    return out;
}

QRectF HoleBoxOnCanvas(const CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount || s.TemplateScale <= 0 || s.HoleMask[hole].isNull())
        return {};
    const HoleBox b = ComputeHoleBounds(s.HoleMask[hole]).box;
    const double scale = s.TemplateScale;
    const QRectF fit = ComputeFitRect(s);
    // Mask bounds are in template pixels and inclusive, hence the +1. Dividing by TemplateScale
    // and adding the fit rectangle's corner maps them onto the canvas.
    return QRectF(b.Left / scale + fit.x(), b.Top / scale + fit.y(), (b.Right - b.Left + 1) / scale,
                  (b.Bottom - b.Top + 1) / scale);
}

FaceFitLayout ComputeCoverFit(QRectF hole, QSizeF photo)
{
    const double pw = photo.width();
    const double ph = photo.height();
    if (pw <= 0 || ph <= 0 || hole.width() <= 0 || hole.height() <= 0)
        return {};
    // The same covering step as the face fit's last one: every canvas pixel
    // the hole touches, with half a pixel to spare against truncation.
    const double left = std::floor(hole.left());
    const double top = std::floor(hole.top());
    const double right = std::ceil(hole.right());
    const double bottom = std::ceil(hole.bottom());
    FaceFitLayout out;
    out.factor = std::min(pw / (right - left + 0.5), ph / (bottom - top + 0.5));
    out.width = int(pw / out.factor);
    out.height = int(ph / out.factor);
    // The photo is centred on the hole's centre first; the clamp below then removes any uncovered
    // strip.
    const double x = std::round(hole.center().x() - out.width / 2.0);
    const double y = std::round(hole.center().y() - out.height / 2.0);
    out.x = int(std::clamp(x, right - out.width, left));
    out.y = int(std::clamp(y, bottom - out.height, top));
    return out;
}

namespace {

// Replaces the hole's placement by the layout: the source photo scaled once,
// unturned and unzoomed, at the layout's position.
void applyLayout(CompositionState& s, int hole, const FaceFitLayout& layout)
{
    PhotoPlacement& p = s.Placement[hole];
    const double pw = p.SourcePhoto.width();
    const double ph = p.SourcePhoto.height();
    Bitmap scaled = Bitmap::createArgb(layout.width, layout.height);
    {
        Graphics g(scaled);
        // The photo is drawn at its unrounded scaled size, and the bitmap's truncated size trims
        // the fraction.
        g.drawImageRect(p.SourcePhoto, QRectF(0, 0, pw, ph), QRectF(0, 0, pw / layout.factor, ph / layout.factor));
    }
    // Mirroring happens after scaling, matching the flipped face x in ComputeFaceFit.
    if (p.Mirrored)
        scaled.mirrorHorizontally();
    SetWholeWorkingPhoto(p, std::move(scaled));
    p.RotationDegrees = 0;
    p.ZoomSteps = 0;
    p.FitWidth = p.ScaledWidth = float(layout.width);
    p.FitHeight = p.ScaledHeight = float(layout.height);
    p.DrawX = layout.x;
    p.DrawY = layout.y;
    p.AnchorX = float(layout.x);
    p.AnchorY = float(layout.y);
    // The render below refreshes only the current hole's full-size position;
    // a search landing on another hole would leave that one's stale.
    RefreshFitDraw(s, hole);

    RebuildLayers(s);
    RenderComposite(s);
}

bool holdsFittedPhoto(const CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return false;
    const PhotoPlacement& p = s.Placement[hole];
    return !p.SourcePhoto.isNull() && p.FitWidth > 0 && p.FitHeight > 0;
}

}  // namespace

bool ApplyFaceFit(CompositionState& s, int hole, QRectF face)
{
    if (!holdsFittedPhoto(s, hole))
        return false;
    PhotoPlacement& p = s.Placement[hole];
    // The face is kept and the hole marked as searched even when the layout below turns out
    // invalid.
    p.FaceRect = face;
    p.FaceSearched = true;
    const FaceFitLayout layout =
        ComputeFaceFit(HoleBoxOnCanvas(s, hole), QSizeF(p.SourcePhoto.size()), face, p.Mirrored);
    if (!layout.valid())
        return false;
    applyLayout(s, hole, layout);
    return true;
}

bool ApplyCoverFit(CompositionState& s, int hole)
{
    if (!holdsFittedPhoto(s, hole))
        return false;
    PhotoPlacement& p = s.Placement[hole];
    const FaceFitLayout layout = ComputeCoverFit(HoleBoxOnCanvas(s, hole), QSizeF(p.SourcePhoto.size()));
    if (!layout.valid())
        return false;
    // Any face from an earlier search is dropped once the cover fit applies.
    p.FaceRect = QRectF();
    p.FaceSearched = true;
    applyLayout(s, hole, layout);
    return true;
}

bool ApplySmartFit(CompositionState& s, int hole, QRectF face)
{
    return face.isEmpty() ? ApplyCoverFit(s, hole) : ApplyFaceFit(s, hole, face);
}

bool FitBitmapIntoHole(CompositionState& s, const Bitmap& photo, FaceFitMode mode)
{
    // The design's fit loads SourcePhoto and FitWidth/FitHeight, which holdsFittedPhoto needs.
    // ApplySmartFit's result is ignored, so a failed smart fit leaves the design's fit and still
    // returns true.
    if (!FitBitmapIntoHole(s, photo))
        return false;
    if (mode == FaceFitMode::On) {
        const int hole = s.CurrentHole;
        // Detection runs on the calling thread, on the source photo as loaded.
        ApplySmartFit(s, hole, DetectFace(s.Placement[hole].SourcePhoto.image()));
    }
    return true;
}

bool FitPhotoIntoHole(CompositionState& s, const QString& path, FaceFitMode mode)
{
    const Bitmap photo = DecodePhotoForHole(s, s.CurrentHole, path);
    if (photo.isNull() || !FitBitmapIntoHole(s, photo, mode))
        return false;
    // A saved composition refers to the file the photo came from.
    s.Placement[s.CurrentHole].SourcePath = path;
    return true;
}

PlacementStamp TakePlacementStamp(const CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return {};
    const PhotoPlacement& p = s.Placement[hole];
    PlacementStamp stamp;
    // cacheKey identifies the image data, so replacing the photo or the template changes the
    // stamp. The defaulted == then compares every field.
    stamp.photoKey = p.SourcePhoto.image().cacheKey();
    stamp.templateKey = s.TemplatePicture.image().cacheKey();
    stamp.templateScale = s.TemplateScale;
    stamp.fitWidth = p.FitWidth;
    stamp.fitHeight = p.FitHeight;
    stamp.zoomSteps = p.ZoomSteps;
    stamp.rotation = p.RotationDegrees;
    stamp.mirrored = p.Mirrored;
    stamp.anchorX = p.AnchorX;
    stamp.anchorY = p.AnchorY;
    stamp.drawX = p.DrawX;
    stamp.drawY = p.DrawY;
    stamp.zoomFit = s.ZoomFit;
    return stamp;
}

}  // namespace pj
