/*
 * Builds and draws the photo-step composite. View masks and the template, drawn through the
 * current view, are cut into an under layer (the template plus every other hole's photo) and an
 * over layer (that same picture with the current hole's area made see-through), so each step
 * redraws only the current photo between them. While DeferDrawing is set, steps only mark what is
 * pending, and RebuildLayers or RenderComposite later build it from the newest state. The Mask
 * page's tinted holes and the template view buffers are drawn here too.
 */
#include "composition/Renderer.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"

#include <cmath>

namespace pj {

using imaging::Graphics;

namespace {

// Images already in ARGB32 are returned as they are; TintHole's byte indexing needs 4-byte ARGB32
// pixels.
QImage asArgb32(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// Draws a template-sized picture (template or mask) through the view onto the
// whole canvas-sized target. Only the part of the source the view can reach
// is converted, so a huge mask is not converted as a whole.
void drawThroughView(const CompositionState& s, Bitmap& target, const Bitmap& source, const ColorMatrix* matrix)
{
    const QRectF src = ViewSourceRect(s);
    const QRectF dst(0, 0, s.CanvasWidth(), s.CanvasHeight());
    // With nothing to draw, the target keeps what it was filled with: white for a view mask, black
    // for a layer built on black.
    if (src.isEmpty() || source.isNull())
        return;
    Graphics g(target);
    g.drawImageRect(source, src, dst, matrix);
}

}  // namespace

void RefreshFitDraw(CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return;
    PhotoPlacement& pl = s.Placement[hole];
    const QRectF fit = ComputeFitRect(s);
    const long double m = s.HoleMagnifyX[hole];
    const long double n = s.HoleMagnifyY[hole];
    // A zero magnification leaves FitDrawX/FitDrawY as they were instead of dividing by zero. For
    // example, fit.x 40, ViewX -40, m 2 and DrawX 30 give 0 + 15 = 15.
    if (m != 0 && n != 0) {
        // (fx * m + (m * ViewX + DrawX)) / m, summed so that the unzoomed
        // view (ViewX = -fx, m = 1) gives exactly DrawX, not DrawX off by
        // the rounding of adding and taking away fx.
        pl.FitDrawX = (fit.x() + s.ViewX) + pl.DrawX / m;
        pl.FitDrawY = (fit.y() + s.ViewY) + pl.DrawY / n;
    }
}

void TintHole(const Bitmap& viewMask, bool tint, QRgb tintColor, bool invertAlpha, Bitmap& out, const Bitmap& base)
{
    if (viewMask.isNull() || base.isNull() || out.isNull()) {
        out.setStatus(imaging::Status::InvalidParameter);
        return;
    }
    // With invertAlpha the base is not drawn first, so pixels the loop skips keep whatever out
    // already held.
    if (!invertAlpha) {
        Graphics g(out);
        g.drawImage(base, 0, 0);
    }
    if (out.image().format() != QImage::Format_ARGB32)
        out.image() = out.image().convertToFormat(QImage::Format_ARGB32);

    const QImage mask = asArgb32(viewMask.image());
    const QImage src = asArgb32(base.image());
    QImage& dst = out.image();
    // Only the area the three images share is processed; the rest of out is left untouched.
    const int w = std::min({mask.width(), src.width(), dst.width()});
    const int h = std::min({mask.height(), src.height(), dst.height()});
    const int tr = qRed(tintColor), tg = qGreen(tintColor), tb = qBlue(tintColor);

    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        const uchar* b = src.constScanLine(y);
        uchar* o = dst.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Bytes are read as B, G, R, A, the in-memory order of a Format_ARGB32 pixel on a
            // little-endian machine. Green 255 is outside every hole and is skipped.
            const int green = m[4 * x + 1];
            if (green == 255)
                continue;
            uchar* px = o + 4 * x;
            const uchar* bp = b + 4 * x;
            if (tint) {
                // Half the tint colour plus half the base, truncated.
                px[0] = uchar(int(tb * 0.5 + 0.5 * bp[0]));
                px[1] = uchar(int(tg * 0.5 + 0.5 * bp[1]));
                // Worked number for the tint: tint red 200 over base red 101 gives 100 + 50.5,
                // truncated to 150.
                px[2] = uchar(int(tr * 0.5 + 0.5 * bp[2]));
            } else {
                px[0] = bp[0];
                px[1] = bp[1];
                px[2] = bp[2];
            }
            // A mask green of 40 gives alpha 40, or 215 with invertAlpha.
            px[3] = uchar(invertAlpha ? 255 - green : green);
        }
    }
}

void BuildViewMask(CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return;
    // Deferred: the mask is only marked here, and RebuildLayers builds it once drawing resumes.
    if (s.DeferDrawing) {
        s.ViewMaskPending[hole] = true;
        return;
    }
    s.ViewMaskPending[hole] = false;
    Bitmap& viewMask = s.HoleViewMask[hole];
    // The bitmap is reused while the canvas size is unchanged; the white fill makes every pixel
    // the view does not reach count as outside the hole.
    if (viewMask.size() != QSize(s.CanvasWidth(), s.CanvasHeight()))
        viewMask = Bitmap::createArgb(s.CanvasWidth(), s.CanvasHeight());
    viewMask.fill(0xFFFFFFFFu);
    drawThroughView(s, viewMask, s.HoleMask[hole], nullptr);
}

Bitmap BuildBackgroundLayer(const CompositionState& s, bool onBlack)
{
    Bitmap layer = Bitmap::createArgb(s.CanvasWidth(), s.CanvasHeight());
    if (layer.isNull())
        return layer;
    if (onBlack)
        layer.fill(0xFF000000u);
    drawThroughView(s, layer, s.TemplatePicture, &s.TemplateColorMatrix);
    return layer;
}

void RebuildBackgroundLayer(CompositionState& s, bool onBlack)
{
    if (s.DeferDrawing) {
        s.BackgroundPending = true;
        // onBlack is stored with the flag, so the deferred rebuild uses the latest request's
        // choice.
        s.BackgroundOnBlack = onBlack;
        return;
    }
    s.BackgroundPending = false;
    s.BackgroundLayer = BuildBackgroundLayer(s, onBlack);
}

void RebuildLayers(CompositionState& s)
{
    const int w = s.CanvasWidth();
    const int h = s.CanvasHeight();
    // An unsized canvas builds nothing and leaves every pending flag as it was.
    if (w <= 0 || h <= 0)
        return;
    // The layers follow from the state alone: built once, from the newest
    // state, when the deferred drawing is flushed.
    if (s.DeferDrawing) {
        s.LayersPending = true;
        return;
    }
    s.LayersPending = false;
    // What deferred steps left of the view comes first.
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        // DrawingDeferred is off here, so BuildViewMask and RebuildBackgroundLayer build at once
        // and clear their own pending flags.
        if (s.ViewMaskPending[hole])
            BuildViewMask(s, hole);
    }
    if (s.BackgroundPending)
        RebuildBackgroundLayer(s, s.BackgroundOnBlack);

    // Cut-outs of every hole but the current one; the current hole's would
    // not be used.
    PerHole<Bitmap> cutout;
    // HoleOrder is walked from index 2 down to 0. Each cut-out starts from a fresh copy of the
    // background, so one hole's photo never shows in another hole's cut-out.
    for (int i = 2; i >= 0; --i) {
        const int p = s.HoleOrder[size_t(i)];
        if (p == s.CurrentHole)
            continue;
        // A deep copy: drawing a photo on it must leave BackgroundLayer itself unchanged.
        Bitmap layer = s.BackgroundLayer.isNull() ? Bitmap::createArgb(w, h) : Bitmap(s.BackgroundLayer.image().copy());
        {
            Graphics g(layer);
            // A hole without a photo shows the canvas snapshot taken by PreparePhotoStepLayers.
            if (!HasPhoto(s, p)) {
                if (!s.CanvasSnapshot.isNull())
                    g.drawImage(s.CanvasSnapshot, 0, 0);
            } else {
                EnsureWorkingPhotoPixels(s, p);
                const PhotoPlacement& pl = s.Placement[p];
                // DrawX and DrawY are truncated the same way RenderComposite truncates them, so a
                // photo does not shift by a pixel when its hole stops being current.
                g.drawImage(pl.WorkingPhoto, int(pl.DrawX) + pl.WorkingOrigin.x(), int(pl.DrawY) + pl.WorkingOrigin.y(),
                            &s.HoleColorMatrix[p]);
            }
        }
        cutout[p] = Bitmap::createArgb(w, h);
        // invertAlpha keeps the layer only inside the hole: a mask green of 0 becomes alpha 255,
        // and white pixels outside are skipped.
        TintHole(s.HoleViewMask[p], false, 0, true, cutout[p], layer);
    }

    if (s.UnderLayer.size() != QSize(w, h))
        s.UnderLayer = Bitmap::createArgb(w, h);
    s.UnderLayer.fill(0xFF000000u);
    {
        Graphics g(s.UnderLayer);
        if (!s.BackgroundLayer.isNull())
            g.drawImage(s.BackgroundLayer, 0, 0);
        // Hole 1 is drawn last, so where masks overlap, the lower-numbered hole's cut-out ends up
        // on top.
        for (int p = 3; p >= 1; --p) {
            if (p != s.CurrentHole && !cutout[p].isNull())
                g.drawImage(cutout[p], 0, 0);
        }
    }

    if (s.OverLayer.size() != QSize(w, h))
        s.OverLayer = Bitmap::createArgb(w, h);
    // The over layer is the under layer with the current hole given its mask's green as alpha, so
    // the photo drawn beneath it shows only through the hole.
    TintHole(s.HoleViewMask[s.CurrentHole], false, 0, false, s.OverLayer, s.UnderLayer);
}

void RenderComposite(CompositionState& s)
{
    const int w = s.CanvasWidth();
    const int h = s.CanvasHeight();
    if (w <= 0 || h <= 0 || !s.Screen)
        return;
    const int hole = s.CurrentHole;
    PhotoPlacement& pl = s.Placement[hole];
    // FitDraw is refreshed before the deferral check, so the saved numbers follow every step, even
    // one that draws nothing.
    RefreshFitDraw(s, hole);
    if (s.DeferDrawing) {
        s.DrawingPending = true;
        return;
    }
    s.DrawingPending = false;
    if (s.AnyDrawingPending())
        RebuildLayers(s);
    EnsureWorkingPhotoPixels(s, hole);
    // The held part of the working photo, where it lies on the canvas.
    const int x = int(pl.DrawX) + pl.WorkingOrigin.x();
    const int y = int(pl.DrawY) + pl.WorkingOrigin.y();
    const QRect canvasRect(0, 0, w, h);

    // The layers stay premultiplied between renders; they are converted again
    // only when their pixels changed since.
    RenderCache& cache = s.Cache;
    // cacheKey changes whenever the layer's pixels are written, so only a rebuilt or refilled
    // layer is converted again.
    if (cache.underKey != s.UnderLayer.image().cacheKey() || cache.underPremultiplied.isNull()) {
        cache.underPremultiplied = s.UnderLayer.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        cache.underKey = s.UnderLayer.image().cacheKey();
    }
    if (cache.overKey != s.OverLayer.image().cacheKey() || cache.overPremultiplied.isNull()) {
        cache.overPremultiplied = s.OverLayer.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        cache.overKey = s.OverLayer.image().cacheKey();
    }
    const QImage& photoImage = pl.WorkingPhoto.image();
    if (cache.photoKey != photoImage.cacheKey() || cache.photoPremultiplied.isNull()) {
        cache.photoPremultiplied = photoImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        cache.photoKey = photoImage.cacheKey();
    }
    if (cache.composite.size() != QSize(w, h))
        cache.composite = QImage(w, h, QImage::Format_ARGB32_Premultiplied);

    QImage& c = cache.composite;
    // The composite is cleared to transparent, and the under layer is copied in with Source so
    // that its alpha is taken as it is, not blended.
    c.fill(0);
    {
        QPainter p(&c);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (!cache.underPremultiplied.isNull())
            p.drawImage(0, 0, cache.underPremultiplied);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipRect(canvasRect);
        if (!cache.photoPremultiplied.isNull()) {
            // The plain photo first, then the colour-adjusted one with the
            // same geometry: only partly transparent pixels keep a trace of
            // the plain one.
            p.drawImage(x, y, cache.photoPremultiplied);
            const ColorMatrix& m = s.HoleColorMatrix[hole];
            if (m.isIdentity()) {
                p.drawImage(x, y, cache.photoPremultiplied);
            } else if (m.at(4, 3) <= 0.0f) {
                // Transparent pixels stay transparent through such a matrix,
                // so only the visible part of the photo needs adjusting.
                const QRect visible = QRect(x, y, photoImage.width(), photoImage.height()).intersected(canvasRect);
                if (!visible.isEmpty()) {
                    // Only the on-canvas part is copied, shifted into photo coordinates. For
                    // example, a photo at x = -50 starts its copy at photo column 50.
                    QImage part = photoImage.copy(visible.translated(-x, -y)).convertToFormat(QImage::Format_ARGB32);
                    for (int row = 0; row < part.height(); ++row) {
                        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
                        for (int col = 0; col < part.width(); ++col)
                            line[col] = m.apply(line[col]);
                    }
                    p.drawImage(visible.topLeft(), part);
                }
            } else {
                // Here transparent pixels are not known to stay transparent, so the photo is drawn
                // onto a canvas-sized bitmap and every canvas pixel goes through the matrix.
                Bitmap t = Bitmap::createArgb(w, h);
                {
                    Graphics gt(t);
                    gt.setClip(canvasRect);
                    gt.drawImage(pl.WorkingPhoto, x, y);
                }
                QImage adjusted = t.image();
                for (int row = 0; row < adjusted.height(); ++row) {
                    auto* line = reinterpret_cast<QRgb*>(adjusted.scanLine(row));
                    for (int col = 0; col < adjusted.width(); ++col)
                        line[col] = m.apply(line[col]);
                }
                p.drawImage(0, 0, adjusted);
            }
        }
        if (!cache.overPremultiplied.isNull())
            p.drawImage(0, 0, cache.overPremultiplied);
    }

    // The composite is drawn with SourceOver, so a screen pixel is replaced only as far as the
    // composite there is opaque.
    QPainter present(&s.Screen->image());
    present.setCompositionMode(QPainter::CompositionMode_SourceOver);
    present.drawImage(0, 0, c);
}

bool FlushDeferredDrawing(CompositionState& s)
{
    // Returns false while still deferred or when nothing is pending; otherwise one RenderComposite
    // rebuilds whatever is pending and draws.
    if (s.DeferDrawing || !s.AnyDrawingPending())
        return false;
    RenderComposite(s);
    return true;
}

void RenderTemplateView(CompositionState& s)
{
    const int w = s.CanvasWidth();
    const int h = s.CanvasHeight();
    if (w <= 0 || h <= 0)
        return;
    Bitmap t = Bitmap::createArgb(w, h);
    t.fill(0xFF000000u);
    drawThroughView(s, t, s.TemplatePicture, &s.TemplateColorMatrix);

    // Each HoleTint starts from its own deep copy of the view and is filled over with its hole's
    // overlay colour; that colour's alpha decides how much template shows through.
    s.TemplateViewCopy = Bitmap(t.image().copy());
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        s.HoleTint[hole] = Bitmap(t.image().copy());
        Graphics g(s.HoleTint[hole]);
        g.fillRect(QRectF(0, 0, w, h), imaging::Brush::solid(s.HoleOverlayColor[hole]));
    }
    // BGR888 drops alpha; RenderMaskOverlay converts the buffer back to ARGB32 before using it.
    s.CanvasBuffer = Bitmap(t.image().convertToFormat(QImage::Format_BGR888));
}

void RenderMaskOverlay(CompositionState& s)
{
    const int w = s.CanvasWidth();
    const int h = s.CanvasHeight();
    if (w <= 0 || h <= 0 || !s.Screen)
        return;
    // An empty CanvasBuffer leaves the screen as it is.
    const Bitmap base(s.CanvasBuffer.isNull() ? QImage() : s.CanvasBuffer.image().convertToFormat(QImage::Format_ARGB32));
    if (base.isNull())
        return;
    PerHole<Bitmap> overlay;
    for (int hole = 1; hole <= kHoleCount; ++hole) {
        Bitmap view = Bitmap::createArgb(w, h);
        // Built like BuildViewMask but into a local bitmap, so HoleViewMask stays untouched and
        // deferral is not consulted.
        view.fill(0xFFFFFFFFu);
        drawThroughView(s, view, s.HoleMask[hole], nullptr);
        overlay[hole] = Bitmap::createArgb(w, h);
        // Each overlay is the base mixed half-way with the hole's colour, opaque inside the hole
        // and untouched outside; the overlays are drawn over the base in order from hole 1 to 3.
        TintHole(view, true, s.HoleOverlayColor[hole], true, overlay[hole], base);
    }
    Graphics g(*s.Screen);
    g.drawImage(base, 0, 0);
    for (int hole = 1; hole <= kHoleCount; ++hole)
        g.drawImage(overlay[hole], 0, 0);
}

void PreparePhotoStepLayers(CompositionState& s)
{
    // Under DeferDrawing these calls only mark the masks pending.
    for (int hole = 1; hole <= kHoleCount; ++hole)
        BuildViewMask(s, hole);
    s.UnderLayer = BuildBackgroundLayer(s, true);
    s.BackgroundLayer = Bitmap(s.UnderLayer.image().copy());
    // The snapshot is what the screen shows before any photo is placed; RebuildLayers uses it
    // later for holes without a photo.
    if (s.Screen)
        s.CanvasSnapshot = Bitmap(s.Screen->image().convertToFormat(QImage::Format_ARGB32));
    if (s.OverLayer.size() != QSize(s.CanvasWidth(), s.CanvasHeight()))
        s.OverLayer = Bitmap::createArgb(s.CanvasWidth(), s.CanvasHeight());
    // The first over layer is cut from this snapshot, not from the under layer, so until
    // RebuildLayers runs, the current hole's surroundings look as the screen did.
    if (!s.CanvasSnapshot.isNull())
        TintHole(s.HoleViewMask[s.CurrentHole], false, 0, false, s.OverLayer, s.CanvasSnapshot);
    // The background is rebuilt without black, replacing the copy made from the under layer above.
    s.BackgroundLayer = BuildBackgroundLayer(s, false);
}

}  // namespace pj
