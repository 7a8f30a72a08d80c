/*
 * Holds the fit rule that places a template on the canvas, the view reset built on it, hole bounds
 * read from a mask's blue byte, hole selection order, the mappings between canvas and template
 * pixels, and the backup and restore of placements around a photo step. Each function reads or
 * writes CompositionState directly. The mappings depend on TemplateScale and the view fields, so
 * ResetView and the template scale must be set before points are converted.
 */
#include "composition/Geometry.h"

#include "composition/MaskCoverage.h"

namespace pj {

// Any side of zero or less gives 0, which ComputeFitRect turns into an empty rectangle.
float ComputeFitScale(int templateWidth, int templateHeight, int canvasWidth, int canvasHeight)
{
    const float w = float(templateWidth), h = float(templateHeight);
    const float W = float(canvasWidth), H = float(canvasHeight);
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return 0;
    return FitFactor(w, h, W, H);
}

float FitFactor(float w, float h, float W, float H)
{
    // Example: 1000 x 2000 in 800 x 600 takes the height, 2000 / 600 = 3.33, shown 300 x 600.
    if (w <= h)
        return h / H;
    const float s = w / W;
    // Example: 2000 x 1000 in 800 x 600 gives s = 2.5 and height 400, which fits, so 2.5 (800 x
    // 400); 2000 x 1800 would be 720 high, so 1800 / 600 = 3 is used instead (667 x 600).
    return H < h / s ? h / H : s;
}

QRectF ComputeFitRect(const CompositionState& state)
{
    const float w = float(state.TemplatePicture.width());
    const float h = float(state.TemplatePicture.height());
    const float W = float(state.CanvasWidth());
    const float H = float(state.CanvasHeight());
    const float s = ComputeFitScale(state.TemplatePicture.width(), state.TemplatePicture.height(),
                                    state.CanvasWidth(), state.CanvasHeight());
    if (s <= 0)
        return QRectF();
    const float fw = w / s;
    const float fh = h / s;
    // Centred on the canvas: the 800 x 400 fit in an 800 x 600 canvas lies at (0, 100).
    return QRectF((W - fw) * 0.5f, (H - fh) * 0.5f, fw, fh);
}

void ResetView(CompositionState& s)
{
    const QRectF fit = ComputeFitRect(s);
    // The negated fit offset makes canvas point fit.topLeft() map to template (0, 0) in
    // CanvasToTemplate.
    s.ViewX = float(-fit.x());
    s.ViewY = float(-fit.y());
    s.ViewWidth = float(s.CanvasWidth());
    s.ViewHeight = float(s.CanvasHeight());
    // ViewWidth equals the canvas width, so the step is 1 either way; the guard only avoids
    // dividing by zero when there is no canvas.
    s.ViewStepX = s.CanvasWidth() > 0 ? s.ViewWidth / float(s.CanvasWidth()) : 1.0f;
    s.ViewStepY = s.CanvasHeight() > 0 ? s.ViewHeight / float(s.CanvasHeight()) : 1.0f;
}

HoleBoundsResult ComputeHoleBounds(const Bitmap& mask)
{
    HoleBoundsResult r;
    const QRect box = MaskCoverage(mask, MaskByte::Blue);
    // With no hole pixel, a 1000 x 800 mask gives Left 300, Top 240, Right 700, Bottom 560.
    if (box.isEmpty()) {
        const int w = mask.width(), h = mask.height();
        r.box.Right = qint32(float(w) * 0.7f);
        r.box.Bottom = qint32(float(h) * 0.7f);
        r.box.Left = qint32(float(w) * 0.3f);
        r.box.Top = qint32(float(h) * 0.3f);
        r.found = false;
        return r;
    }
    // HoleBox's field order is Right, Bottom, Left, Top; right() and bottom() are the last covered
    // pixels, inclusive.
    r.box = HoleBox{box.right(), box.bottom(), box.left(), box.top()};
    r.found = true;
    return r;
}

void SelectHole(CompositionState& s, int n)
{
    // An out-of-range number changes neither the current hole nor the order.
    if (n < 1 || n > kHoleCount)
        return;
    s.CurrentHole = n;
    // The chosen hole moves to the front and the others keep their relative order: {1, 2, 3} with
    // 3 chosen becomes {3, 1, 2}; a hole already first leaves the order as it is.
    const auto [a, b, c] = s.HoleOrder;
    if (n == b)
        s.HoleOrder = {n, a, c};
    else if (n == c)
        s.HoleOrder = {n, a, b};
}

void ResetTemplateColorMatrix(CompositionState& s)
{
    s.TemplateColorMatrix = ColorMatrix::identity();
}

QPointF CanvasToTemplate(const CompositionState& s, QPointF canvas)
{
    const double scale = s.TemplateScale;
    return QPointF((canvas.x() * s.ViewStepX + s.ViewX) * scale, (canvas.y() * s.ViewStepY + s.ViewY) * scale);
}

QPointF TemplateToCanvas(const CompositionState& s, QPointF t)
{
    const double scale = s.TemplateScale;
    // A zero scale or view step maps every point to (0, 0) instead of dividing by zero.
    if (scale == 0 || s.ViewStepX == 0 || s.ViewStepY == 0)
        return QPointF();
    return QPointF((t.x() / scale - s.ViewX) / s.ViewStepX, (t.y() / scale - s.ViewY) / s.ViewStepY);
}

QRectF ViewSourceRect(const CompositionState& s)
{
    const double scale = s.TemplateScale;
    return QRectF(s.ViewX * scale, s.ViewY * scale, s.ViewWidth * scale, s.ViewHeight * scale);
}

bool HasPhoto(const CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return false;
    const PhotoPlacement& p = s.Placement[hole];
    const QSize photo = WorkingPhotoSize(p);
    // AllocateCanvasBuffers gives every placement a canvas-sized working photo, so a working photo
    // of exactly the canvas size counts as an empty hole.
    return !p.WorkingPhoto.isNull() && !(photo.width() == s.CanvasWidth() && photo.height() == s.CanvasHeight());
}

void TakePlacementBackup(CompositionState& s)
{
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        const PhotoPlacement& p = s.Placement[hole];
        PlacementBackupEntry& b = s.PlacementBackup[hole];
        b.FitWidth = p.FitWidth;
        b.FitHeight = p.FitHeight;
        b.ZoomSteps = p.ZoomSteps;
        b.ScaledHeight = p.ScaledHeight;
        b.ScaledWidth = p.ScaledWidth;
        // The draw position is narrowed from long double to float here, so a restore gives back
        // the float value, not the exact one.
        b.DrawX = float(p.DrawX);
        b.DrawY = float(p.DrawY);
        b.AnchorX = p.AnchorX;
        b.AnchorY = p.AnchorY;
        b.HoleCenterX = s.HoleCenterX[hole];
        b.HoleCenterY = s.HoleCenterY[hole];
        b.FitCenterX = s.FitCenterX[hole];
        b.FitCenterY = s.FitCenterY[hole];
    }
}

void RestorePlacementBackup(CompositionState& s)
{
    // Only these 13 values return; rotation, mirroring and the working bitmap stay as they are.
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        PhotoPlacement& p = s.Placement[hole];
        const PlacementBackupEntry& b = s.PlacementBackup[hole];
        p.FitWidth = b.FitWidth;
        p.FitHeight = b.FitHeight;
        p.ZoomSteps = b.ZoomSteps;
        p.ScaledHeight = b.ScaledHeight;
        p.ScaledWidth = b.ScaledWidth;
        p.DrawX = b.DrawX;
        p.DrawY = b.DrawY;
        p.AnchorX = b.AnchorX;
        p.AnchorY = b.AnchorY;
        s.HoleCenterX[hole] = b.HoleCenterX;
        s.HoleCenterY[hole] = b.HoleCenterY;
        s.FitCenterX[hole] = b.FitCenterX;
        s.FitCenterY[hole] = b.FitCenterY;
    }
}

}  // namespace pj
