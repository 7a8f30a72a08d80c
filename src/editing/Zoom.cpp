#include "editing/Zoom.h"

#include "composition/Geometry.h"
#include "composition/Placement.h"
#include "composition/Renderer.h"
#include "editing/MaskTools.h"

#include <cmath>
#include <optional>
#include <utility>

namespace pj {

namespace {

constexpr double kRadiansPerDegree = 6.28318530914 / 360;

struct BoxInView {
    float l, t, bw, bh;
};

BoxInView inView(const HoleBox& b, float s)
{
    return {float(b.Left) / s, float(b.Top) / s, float(b.Right - b.Left) / s, float(b.Bottom - b.Top) / s};
}

void applyFit(CompositionState& s, const ViewFit& f)
{
    s.ViewX = f.x;
    s.ViewY = f.y;
    s.ViewWidth = f.width;
    s.ViewHeight = f.height;
    s.ViewStepX = s.CanvasWidth() > 0 ? s.ViewWidth / float(s.CanvasWidth()) : 1.0f;
    s.ViewStepY = s.CanvasHeight() > 0 ? s.ViewHeight / float(s.CanvasHeight()) : 1.0f;
}

void recomputeSteps(CompositionState& s)
{
    s.ViewStepX = s.CanvasWidth() > 0 ? s.ViewWidth / float(s.CanvasWidth()) : 1.0f;
    s.ViewStepY = s.CanvasHeight() > 0 ? s.ViewHeight / float(s.CanvasHeight()) : 1.0f;
}

void setMagnify(CompositionState& s, int hole)
{
    if (s.ViewWidth > 0 && s.ViewHeight > 0) {
        s.HoleMagnifyX[hole] = double(s.CanvasWidth()) / double(s.ViewWidth);
        s.HoleMagnifyY[hole] = double(s.CanvasHeight()) / double(s.ViewHeight);
    }
}

// On the Edit page a zoom level's view sets the hole's magnification, and
// the levels the page comes back to keep the view per hole.
void keepLevelView(CompositionState& s, int hole, bool edit, PerHole<float>* keptX = nullptr,
                   PerHole<float>* keptY = nullptr)
{
    if (!edit)
        return;
    setMagnify(s, hole);
    if (keptX && keptY) {
        (*keptX)[hole] = s.ViewX;
        (*keptY)[hole] = s.ViewY;
    }
}

QPointF rotated(QPointF p, double phi)
{
    const double c = std::cos(phi), sn = std::sin(phi);
    return QPointF(p.x() * c - p.y() * sn, p.x() * sn + p.y() * c);
}

enum class Remap { LooseIn, TightIn, LooseOut, WholeOut };

void remapPlacements(CompositionState& s, Remap variant)
{
    const int cur = s.CurrentHole;
    const long double zx = s.HoleMagnifyX[cur], zy = s.HoleMagnifyY[cur];
    float ox = 0, oy = 0;
    switch (variant) {
    case Remap::LooseIn:
    case Remap::LooseOut: ox = s.LooseViewX[cur]; oy = s.LooseViewY[cur]; break;
    case Remap::TightIn: ox = s.TightViewX[cur]; oy = s.TightViewY[cur]; break;
    case Remap::WholeOut: ox = s.FullViewX[cur]; oy = s.FullViewY[cur]; break;
    }
    const bool scaleVariant = variant == Remap::TightIn || variant == Remap::LooseOut;
    const QRectF fit = ComputeFitRect(s);
    const long double fx = fit.x(), fy = fit.y();
    const float cx = float(int(s.CanvasWidth() / 2)), cy = float(int(s.CanvasHeight() / 2));

    for (int i = kHoleCount - 1; i >= 0; --i) {
        const int h = s.HoleOrder[size_t(i)];
        PhotoPlacement& p = s.Placement[h];
        // A hole without a photo has nothing to scale or move; it stays empty.
        if (p.FitWidth <= 0 || p.FitHeight <= 0 || p.SourcePhoto.isNull())
            continue;
        const double a = p.RotationDegrees * kRadiansPerDegree;
        const double w0 = WorkingPhotoSize(p).width(), h0 = WorkingPhotoSize(p).height();

        QPointF anchor = rotated(QPointF(p.AnchorX, p.AnchorY), -a);
        if (variant == Remap::WholeOut)
            anchor = QPointF(double(zx * (anchor.x() - ox - fx)), double(zy * (anchor.y() - oy - fy)));
        if (variant == Remap::WholeOut) {
            s.HoleCenterX[h] = s.FitCenterX[h];
            s.HoleCenterY[h] = s.FitCenterY[h];
        } else {
            s.HoleCenterX[h] = cx;
            s.HoleCenterY[h] = cy;
        }
        p.PivotX = qint32(s.HoleCenterX[h] - anchor.x());
        p.PivotY = qint32(s.HoleCenterY[h] - anchor.y());
        p.LastAnchorX = float(anchor.x());
        p.LastAnchorY = float(anchor.y());
        RebuildWorkingPhoto(s, h);

        anchor = rotated(anchor, a);
        p.AnchorX = float(anchor.x());
        p.AnchorY = float(anchor.y());
        if (scaleVariant) {
            const QPointF pivot = rotated(QPointF(p.ScalePivotX, p.ScalePivotY), a);
            p.ScalePivotX = float(pivot.x());
            p.ScalePivotY = float(pivot.y());
        }
        const long double dx = zx * (p.FitDrawX - ox - fx);
        const long double dy = zy * (p.FitDrawY - oy - fy);
        if (scaleVariant) {
            const double w1 = WorkingPhotoSize(p).width(), h1 = WorkingPhotoSize(p).height();
            if (w0 > 0 && h0 > 0) {
                p.AnchorX = float(p.AnchorX + (1 - w1 / w0) * p.ScalePivotX);
                p.AnchorY = float(p.AnchorY + (1 - h1 / h0) * p.ScalePivotY);
            }
        } else {
            p.AnchorX = float(p.AnchorX + (dx - p.DrawX));
            p.AnchorY = float(p.AnchorY + (dy - p.DrawY));
        }
        p.DrawX = dx;
        p.DrawY = dy;
    }
}

// The Edit page's redraw after a step: background and layers through the new view.
void redrawEditPage(CompositionState& s)
{
    RebuildBackgroundLayer(s, true);
    RebuildLayers(s);
    RenderComposite(s);
}

// Runs the fit of one level for the current hole, or for every hole in
// HoleOrder from the last to the first on the Edit page.
template<typename Fit>
void fitHoles(CompositionState& s, Fit&& fit)
{
    if (s.CanvasMode == 2) {
        for (int i = kHoleCount - 1; i >= 0; --i) {
            s.CurrentHole = s.HoleOrder[size_t(i)];
            fit(s.CurrentHole);
        }
    } else {
        fit(s.CurrentHole);
    }
}

// What a step starts from: the canvas, the template's scale, the zoom level
// and whether the Edit page's view is stepped. Nothing without a canvas or a
// template.
struct StepStart {
    int W = 0, H = 0;
    float scale = 0;
    int level = 0;
    bool edit = false;
};

std::optional<StepStart> stepStart(const CompositionState& s)
{
    const int W = s.CanvasWidth(), H = s.CanvasHeight();
    const float scale = s.TemplateScale;
    if (W <= 0 || H <= 0 || scale <= 0)
        return std::nullopt;
    return StepStart{W, H, scale, s.ZoomFit, s.CanvasMode == 2};
}

// What both steps do once the holes are fitted: the new state, the view masks,
// the placements carried into the new view and the redraw. `stepped` is false
// when the level had no step to take. True when the caller's view changed.
bool finishStep(CompositionState& s, bool stepped, int state, Remap remap, int fit)
{
    const bool edit = s.CanvasMode == 2;
    if (!edit && stepped)
        s.ZoomState = state;
    if (edit) {
        for (int hole = 1; hole <= kHoleCount; ++hole)
            BuildViewMask(s, hole);
    }

    bool changed = false;
    if (stepped) {
        if (!edit && !s.MaskEditFromEditPage) {
            RedrawMaskView(s);
            changed = true;
        }
        if (edit) {
            s.ZoomState = state;
            remapPlacements(s, remap);
        }
        s.ZoomFit = fit;
    }
    if (s.ZoomRedraw && edit) {
        redrawEditPage(s);
        changed = true;
    }
    return changed && s.ZoomRedraw;
}

}  // namespace

namespace {

// The hole's box grown to the canvas's shape (centred across its short
// side), with the margins `margins` gives for a tall or a wide box on every
// side.
template <class Margins>
ViewFit grownToCanvas(const BoxInView& b, float W, float H, Margins margins)
{
    ViewFit f;
    if (b.bw < b.bh) {
        f.width = b.bh * W / H;
        const auto [mx, my] = margins(true);
        f.x = (b.l - mx) - (f.width - b.bw) * 0.5f;
        f.y = b.t - my;
        f.width = f.width + 2 * mx;
        f.height = b.bh + 2 * my;
    } else {
        f.height = b.bw * H / W;
        const auto [mx, my] = margins(false);
        f.x = b.l - mx;
        f.y = (b.t - (f.height - b.bh) * 0.5f) - my;
        f.width = b.bw + 2 * mx;
        f.height = f.height + 2 * my;
    }
    return f;
}

}  // namespace

ViewFit TightFit(const HoleBox& box, float s, int canvasW, int canvasH)
{
    const float W = float(canvasW), H = float(canvasH);
    const float mx = W * 0.01f, my = H * 0.01f;
    return grownToCanvas(inView(box, s), W, H, [&](bool) { return std::pair{mx, my}; });
}

// The margins are half the smaller room the box leaves above and below it
// (a tall box) or left and right of it (a wide one), so the hole shows with
// its surroundings.
ViewFit LooseFit(const HoleBox& box, float s, int canvasW, int canvasH)
{
    const float W = float(canvasW), H = float(canvasH);
    const BoxInView b = inView(box, s);
    return grownToCanvas(b, W, H, [&](bool tall) {
        if (tall) {
            const float my = (H - b.bh - b.t <= b.t) ? (H - b.bh - b.t) * 0.5f : b.t * 0.5f;
            return std::pair{my * W / H, my};
        }
        const float mx = (W - b.bw - b.l <= b.l) ? (W - b.bw - b.l) * 0.5f : b.l * 0.5f;
        return std::pair{mx, mx * H / W};
    });
}

HoleBox ZoomHoleBox(const CompositionState& s, int hole)
{
    if (s.CanvasMode == 2)
        return s.HoleBounds[hole];
    return ComputeHoleBounds(s.HoleMask[hole]).box;
}

namespace {

// Every zoom step: its start, each hole fitted for the step's level, then
// the step's finish.
template <class FitHole, class Finish>
bool zoomStep(CompositionState& s, FitHole fitHole, Finish finish)
{
    const std::optional<StepStart> start = stepStart(s);
    if (!start)
        return false;
    fitHoles(s, [&](int hole) { fitHole(*start, hole); });
    return finish(*start);
}

void applyLooseFit(CompositionState& s, const StepStart& step, int hole)
{
    applyFit(s, LooseFit(ZoomHoleBox(s, hole), step.scale, step.W, step.H));
}

}  // namespace

bool ZoomIn(CompositionState& s)
{
    return zoomStep(
        s,
        [&s](const StepStart& step, int hole) {
            if (step.level == 1) {
                s.Placement[hole].FitDrawX = s.Placement[hole].DrawX;
                s.Placement[hole].FitDrawY = s.Placement[hole].DrawY;
                applyLooseFit(s, step, hole);
                keepLevelView(s, hole, step.edit, &s.LooseViewX, &s.LooseViewY);
            } else if (step.level == 2) {
                applyFit(s, TightFit(ZoomHoleBox(s, hole), step.scale, step.W, step.H));
                keepLevelView(s, hole, step.edit, &s.TightViewX, &s.TightViewY);
            } else {
                recomputeSteps(s);
            }
        },
        [&s](const StepStart& step) {
            const int level = step.level;
            return finishStep(s, level == 1 || level == 2, level, level == 1 ? Remap::LooseIn : Remap::TightIn,
                              level + 1);
        });
}

bool ZoomOut(CompositionState& s)
{
    return zoomStep(
        s,
        [&s](const StepStart& step, int hole) {
            if (step.level == 3) {
                applyLooseFit(s, step, hole);
                keepLevelView(s, hole, step.edit);
            } else if (step.level == 2) {
                ResetView(s);
                keepLevelView(s, hole, step.edit, &s.FullViewX, &s.FullViewY);
            } else {
                recomputeSteps(s);
            }
        },
        [&s](const StepStart& step) {
            const int level = step.level;
            return finishStep(s, level == 3 || level == 2, level == 3 ? 3 : 4,
                              level == 3 ? Remap::LooseOut : Remap::WholeOut, level - 1);
        });
}

bool ReapplyMaskView(CompositionState& s)
{
    switch (s.ZoomState) {
    case 1: s.ZoomFit = 1; return ZoomIn(s);
    case 2: s.ZoomFit = 2; return ZoomIn(s);
    case 3: s.ZoomFit = 3; return ZoomOut(s);
    case 4:
    default: s.ZoomFit = 2; return ZoomOut(s);
    }
}

void SelectEditPageHole(CompositionState& s, int hole)
{
    if (hole < 1 || hole > kHoleCount)
        return;
    s.ZoomRedraw = false;
    switch (s.ZoomState) {
    case 1:
        ZoomIn(s); ZoomOut(s); ZoomOut(s);
        SelectHole(s, hole);
        s.ZoomRedraw = true;
        ZoomIn(s);
        break;
    case 2:
        ZoomOut(s); ZoomOut(s);
        SelectHole(s, hole);
        ZoomIn(s);
        s.ZoomRedraw = true;
        ZoomIn(s);
        break;
    case 3:
        ZoomOut(s);
        SelectHole(s, hole);
        ZoomIn(s); ZoomIn(s);
        s.ZoomRedraw = true;
        ZoomOut(s);
        break;
    case 4:
    default:
        SelectHole(s, hole);
        ZoomIn(s); ZoomIn(s);
        ZoomOut(s);
        s.ZoomRedraw = true;
        ZoomOut(s);
        break;
    }
    s.ZoomRedraw = true;
}

}  // namespace pj
