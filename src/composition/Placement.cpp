#include "composition/Placement.h"

#include "composition/Geometry.h"
#include "composition/Renderer.h"
#include "composition/RepeatTimer.h"

#include <algorithm>
#include <cmath>

namespace pj {

using imaging::Graphics;

namespace {

// Degrees to radians with the program's own constant, not the exact 2*pi.
constexpr double kRadiansPerDegree = 6.28318530914 / 360.0;

void rotatePoint(float& x, float& y, double radians)
{
    const double c = std::cos(radians);
    const double sn = std::sin(radians);
    const double nx = x * c - y * sn;
    const double ny = x * sn + y * c;
    x = float(nx);
    y = float(ny);
}

// The photo's anchor is kept unrotated while zooming and turning; a photo
// moved since the last step has its anchor turned back first.
struct AnchorHandOver {
    CompositionState& s;
    int h;
    bool rotated = false;

    void begin()
    {
        PhotoPlacement& p = s.Placement[h];
        if (p.AnchorX != p.LastAnchorX || p.AnchorY != p.LastAnchorY) {
            rotatePoint(p.AnchorX, p.AnchorY, -p.RotationDegrees * kRadiansPerDegree);
            rotated = true;
        }
        p.PivotX = qint32(s.HoleCenterX[h] - p.AnchorX);
        p.PivotY = qint32(s.HoleCenterY[h] - p.AnchorY);
    }
    void commit()
    {
        PhotoPlacement& p = s.Placement[h];
        p.LastAnchorX = p.AnchorX;
        p.LastAnchorY = p.AnchorY;
    }
    void end()
    {
        PhotoPlacement& p = s.Placement[h];
        if (rotated)
            rotatePoint(p.AnchorX, p.AnchorY, p.RotationDegrees * kRadiansPerDegree);
    }
};

bool validHole(int h)
{
    return h >= 1 && h <= kHoleCount;
}

// A step needs a fitted photo: without one the size rule would divide by zero.
// The fit size tells, not HasPhoto: a photo zoomed to exactly the canvas size
// would otherwise be stuck there.
bool canStep(const CompositionState& s, int h)
{
    if (!validHole(h))
        return false;
    const PhotoPlacement& p = s.Placement[h];
    return p.FitWidth > 0 && p.FitHeight > 0 && !p.SourcePhoto.isNull();
}

void startRepeat(CompositionState& s, RepeatTimer* timer, int action)
{
    s.RepeatAction = action;
    if (timer)
        timer->start();
}

void zoomStep(CompositionState& s, float delta)
{
    const int h = s.CurrentHole;
    PhotoPlacement& p = s.Placement[h];
    p.UserTouch |= TouchGeometry;
    p.ZoomSteps += delta;
    const QSize oldSize = WorkingPhotoSize(p);
    const float oldW = float(oldSize.width());
    const float oldH = float(oldSize.height());

    AnchorHandOver anchor{s, h};
    anchor.begin();
    anchor.commit();
    RebuildWorkingPhoto(s, h);
    anchor.end();
    if (anchor.rotated)
        rotatePoint(p.ScalePivotX, p.ScalePivotY, p.RotationDegrees * kRadiansPerDegree);

    const QSize newSize = WorkingPhotoSize(p);
    const float newW = float(newSize.width());
    const float newH = float(newSize.height());
    const float gx = oldW > 0 ? 1.0f - newW / oldW : 0.0f;
    const float gy = oldH > 0 ? 1.0f - newH / oldH : 0.0f;
    p.DrawX += gx * p.ScalePivotX;
    p.DrawY += gy * p.ScalePivotY;
    p.AnchorX += gx * p.ScalePivotX;
    p.AnchorY += gy * p.ScalePivotY;
    RenderComposite(s);
}

void rotateStep(CompositionState& s, float delta)
{
    const int h = s.CurrentHole;
    PhotoPlacement& p = s.Placement[h];
    p.UserTouch |= TouchGeometry;
    AnchorHandOver anchor{s, h};
    anchor.begin();
    p.RotationDegrees += delta;
    anchor.commit();
    RebuildWorkingPhoto(s, h);
    RenderComposite(s);
    anchor.end();
}

}  // namespace

QSize PhotoDecodeSize(const CompositionState& s, int hole, QSize stored)
{
    if (!validHole(hole) || stored.isEmpty() || s.HoleMask[hole].isNull() || s.TemplatePicture.isNull())
        return stored;
    const HoleBoundsResult bounds = ComputeHoleBounds(s.HoleMask[hole]);
    if (!bounds.found)
        return stored;
    // The fit of FitBitmapIntoHole in the template's pixels: the photo
    // covers the hole's box doubled about its centre.
    const double boxW = std::max(2.0 * (bounds.box.Right - bounds.box.Left), 1.0);
    const double boxH = std::max(2.0 * (bounds.box.Bottom - bounds.box.Top), 1.0);
    const double pw = stored.width(), ph = stored.height();
    double f = pw <= ph ? ph / boxH : pw / boxW;
    if (pw > ph && boxH < ph / f)
        f = ph / boxH;
    const double k = kPhotoDecodeHeadroom / f;
    if (k >= 1.0)
        return stored;
    return QSize(std::max(1, int(std::ceil(pw * k))), std::max(1, int(std::ceil(ph * k))));
}

Bitmap DecodePhotoForHole(const CompositionState& s, int hole, const QString& path, QSizeF drawn)
{
    const QSize stored = Bitmap::probeSize(path);
    QSize size = PhotoDecodeSize(s, hole, stored);
    if (stored.isValid() && drawn.isValid() && !drawn.isEmpty()) {
        const double k = std::max(drawn.width() / stored.width(), drawn.height() / stored.height());
        size = size.expandedTo(QSize(int(std::ceil(stored.width() * k)), int(std::ceil(stored.height() * k))))
                   .boundedTo(stored);
    }
    if (!stored.isValid() || size == stored)
        return Bitmap::decodeFile(path);
    // One more pixel a side: the reduced picture fits inside what it is
    // given and may round a side down.
    return Bitmap::decodeFileScaled(path, size.width() + 1, size.height() + 1);
}

bool FitPhotoIntoHole(CompositionState& s, const QString& path)
{
    const Bitmap photo = DecodePhotoForHole(s, s.CurrentHole, path);
    if (photo.isNull())
        return false;
    if (!FitBitmapIntoHole(s, photo))
        return false;
    s.Placement[s.CurrentHole].SourcePath = path;
    return true;
}

bool FitBitmapIntoHole(CompositionState& s, const Bitmap& photo)
{
    const int h = s.CurrentHole;
    const float scale = s.TemplateScale;
    if (!validHole(h) || photo.isNull() || scale <= 0 || s.HoleMask[h].isNull())
        return false;

    PhotoPlacement& p = s.Placement[h];
    p.RotationDegrees = 0;

    const HoleBox box = ComputeHoleBounds(s.HoleMask[h]).box;
    // The hole's bounding box doubled about its centre, in view units. A hole
    // one pixel wide would make an empty box; keep at least one pixel.
    const float boxW = std::max(2.0f * float(box.Right - box.Left) / scale, 1.0f);
    const float boxH = std::max(2.0f * float(box.Bottom - box.Top) / scale, 1.0f);
    const float boxX = float(box.Left) / scale - boxW * 0.25f;
    const float boxY = float(box.Top) / scale - boxH * 0.25f;

    const float pw = float(photo.width());
    const float ph = float(photo.height());
    const float f = FitFactor(pw, ph, boxW, boxH);

    p.SourcePhoto = Bitmap(photo.image());
    p.FaceRect = QRectF();  // a new photo has not been searched for faces yet
    p.FaceSearched = false;
    p.UserTouch = 0;  // and nobody has touched its placement
    p.SourcePath.clear();
    const int sw = std::max(int(pw / f), 1);
    const int sh = std::max(int(ph / f), 1);
    Bitmap scaled = Bitmap::createArgb(sw, sh);
    {
        Graphics g(scaled);
        g.drawImageRect(photo, QRectF(0, 0, pw, ph), QRectF(0, 0, pw / f, ph / f));
    }
    if (p.Mirrored)
        scaled.mirrorHorizontally();
    SetWholeWorkingPhoto(p, std::move(scaled));

    p.FitWidth = p.ScaledWidth = float(p.WorkingPhoto.width());
    p.FitHeight = p.ScaledHeight = float(p.WorkingPhoto.height());
    p.ZoomSteps = 0;

    const QRectF fit = ComputeFitRect(s);
    const float fx = float(fit.x());
    const float fy = float(fit.y());
    p.DrawX = boxX + fx;
    p.DrawY = boxY + fy;
    p.AnchorX = float(p.DrawX);
    p.AnchorY = float(p.DrawY);
    s.HoleCenterX[h] = s.FitCenterX[h] = boxW * 0.5f + boxX + fx;
    s.HoleCenterY[h] = s.FitCenterY[h] = boxH * 0.5f + boxY + fy;

    RebuildLayers(s);
    RenderComposite(s);
    return true;
}

bool LayOutWorkingPhoto(CompositionState& s, int h, WorkingPhotoFrame& frame)
{
    if (!validHole(h))
        return false;
    PhotoPlacement& p = s.Placement[h];
    const float w0 = p.FitWidth;
    const float h0 = p.FitHeight;
    if (w0 <= 0 || h0 <= 0 || p.SourcePhoto.isNull())
        return false;

    const float k = float(s.ZoomStepPixels) * p.ZoomSteps;
    if (w0 > h0) {
        p.ScaledWidth = (w0 / h0) * k + w0;
        p.ScaledHeight = k + h0;
    } else {
        p.ScaledWidth = k + w0;
        p.ScaledHeight = (h0 / w0) * k + h0;
    }
    p.ScaledWidth = float(p.ScaledWidth * s.HoleMagnifyX[s.CurrentHole]);
    p.ScaledHeight = float(p.ScaledHeight * s.HoleMagnifyY[s.CurrentHole]);

    const double px = p.PivotX;
    const double py = p.PivotY;
    const int a = int(p.RotationDegrees);
    const double theta = std::abs(a) * kRadiansPerDegree;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    auto rot = [&](double x, double y) {
        return QPointF((x - px) * c + px - (y - py) * sn, (x - px) * sn + py + (y - py) * c);
    };
    const QPointF p1 = rot(0, 0);
    const QPointF p2 = rot(p.ScaledWidth, 0);
    const QPointF p3 = rot(0, p.ScaledHeight);
    const QPointF p4 = rot(p.ScaledWidth, p.ScaledHeight);

    const int d = std::abs(a) % 360;
    double left, top, width, height;
    if (d >= 1 && d <= 90) {
        left = p3.x(); top = p1.y(); width = p2.x() - p3.x(); height = p4.y() - p1.y();
    } else if (d >= 91 && d <= 180) {
        left = p4.x(); top = p3.y(); width = p1.x() - p4.x(); height = p2.y() - p3.y();
    } else if (d >= 181 && d <= 270) {
        left = p2.x(); top = p4.y(); width = p3.x() - p2.x(); height = p1.y() - p4.y();
    } else {
        left = p1.x(); top = p2.y(); width = p4.x() - p1.x(); height = p3.y() - p2.y();
    }
    p.BoundsOffsetX = float(-left);
    p.BoundsOffsetY = float(-top);
    p.DrawX = left + p.AnchorX;
    p.DrawY = top + p.AnchorY;
    p.ScalePivotX = float(px);
    p.ScalePivotY = float(py);

    // A photo zoomed down to nothing still keeps a one-pixel working bitmap,
    // never an unusable null one.
    frame.width = std::max(int(width), 1);
    frame.height = std::max(int(height), 1);
    frame.pivotX = px;
    frame.pivotY = py;
    return true;
}

namespace {

// The source drawn rotated and scaled into the frame, seen through an
// offset: (0, 0) of target is (originX, originY) of the unmirrored photo.
void drawSourceIntoFrame(const PhotoPlacement& p, const WorkingPhotoFrame& frame, Bitmap& target, int originX,
                         int originY)
{
    Graphics g(target);
    g.translate(-originX, -originY);
    const double cx = frame.pivotX + p.BoundsOffsetX;
    const double cy = frame.pivotY + p.BoundsOffsetY;
    g.translate(cx, cy);
    g.rotate(p.RotationDegrees);
    g.translate(-cx, -cy);
    g.drawImageRect(p.SourcePhoto, QRectF(0, 0, p.SourcePhoto.width(), p.SourcePhoto.height()),
                    QRectF(int(p.BoundsOffsetX), int(p.BoundsOffsetY), int(p.ScaledWidth), int(p.ScaledHeight)));
}

}  // namespace

Bitmap DrawWorkingPhotoArea(const CompositionState& s, int h, const WorkingPhotoFrame& frame, QRect area)
{
    if (!validHole(h) || area.isEmpty())
        return Bitmap();
    const PhotoPlacement& p = s.Placement[h];
    Bitmap t = Bitmap::createArgb(area.width(), area.height());
    // A mirrored photo's area comes from the other side of the unmirrored one.
    const int originX = p.Mirrored ? frame.width - area.x() - area.width() : area.x();
    drawSourceIntoFrame(p, frame, t, originX, area.y());
    if (p.Mirrored)
        t.mirrorHorizontally();
    return t;
}

QSizeF ScaledWorkingSize(float fitWidth, float fitHeight, float zoomSteps, int zoomStepPixels, long double magnifyX,
                         long double magnifyY)
{
    const double w0 = fitWidth, h0 = fitHeight;
    if (!(w0 > 0) || !(h0 > 0))
        return QSizeF();
    const double k = double(zoomStepPixels) * zoomSteps;
    double w, h;
    if (w0 > h0) {
        w = (w0 / h0) * k + w0;
        h = k + h0;
    } else {
        w = k + w0;
        h = (h0 / w0) * k + h0;
    }
    return QSizeF(w * double(magnifyX), h * double(magnifyY));
}

bool WorkingSizeAllowed(QSizeF scaled, float degrees)
{
    const double w = scaled.width(), h = scaled.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return false;
    // The rebuild turns by whole degrees; the frame is the turned box.
    const double theta = double(int(std::fmod(double(degrees), 360.0))) * kRadiansPerDegree;
    const double c = std::abs(std::cos(theta)), sn = std::abs(std::sin(theta));
    const double frameW = w * c + h * sn, frameH = w * sn + h * c;
    return std::max(frameW, 1.0) * std::max(frameH, 1.0) <= kLargestWorkingPhotoPixels;
}

namespace {

// Up to twice the canvas's area a working photo is kept whole (about what
// the canvas shows of it anyway, and a move needs no redraw); beyond, it
// keeps only the part the canvas shows.
bool keptWhole(const CompositionState& s, const WorkingPhotoFrame& frame)
{
    const qint64 canvas = qint64(s.CanvasWidth()) * s.CanvasHeight();
    return canvas <= 0 || qint64(frame.width) * frame.height <= 2 * canvas;
}

}  // namespace

bool RebuildWorkingPhoto(CompositionState& s, int h, bool drawSource)
{
    WorkingPhotoFrame frame;
    if (!LayOutWorkingPhoto(s, h, frame))
        return false;
    PhotoPlacement& p = s.Placement[h];
    if (double(frame.width) * frame.height > kLargestWorkingPhotoPixels)
        return false;
    p.WorkingFrame = frame;
    if (drawSource && (s.DeferDrawing || !keptWhole(s, frame))) {
        // The draw position is final only after the step that rebuilds; the
        // pixels follow when the composite is drawn.
        p.WorkingStale = true;
        return true;
    }
    Bitmap t = Bitmap::createArgb(frame.width, frame.height);
    if (t.isNull())
        return false;
    if (drawSource)
        drawSourceIntoFrame(p, frame, t, 0, 0);
    if (p.Mirrored)
        t.mirrorHorizontally();
    SetWholeWorkingPhoto(p, std::move(t));
    return true;
}

void EnsureWorkingPhotoPixels(CompositionState& s, int h)
{
    if (!validHole(h))
        return;
    PhotoPlacement& p = s.Placement[h];
    if (!p.WorkingStale && !p.WorkingPartial)
        return;
    const WorkingPhotoFrame frame = p.WorkingFrame;
    if (p.SourcePhoto.isNull() || frame.width <= 0 || frame.height <= 0) {
        p.WorkingStale = false;
        return;
    }
    if (keptWhole(s, frame)) {
        if (!p.WorkingStale)
            return;
        Bitmap t = Bitmap::createArgb(frame.width, frame.height);
        drawSourceIntoFrame(p, frame, t, 0, 0);
        if (p.Mirrored)
            t.mirrorHorizontally();
        SetWholeWorkingPhoto(p, std::move(t));
        return;
    }
    // The part of the working photo the canvas shows, in its own pixels.
    const QRect onCanvas(int(p.DrawX), int(p.DrawY), frame.width, frame.height);
    const QRect visible =
        onCanvas.intersected(QRect(0, 0, s.CanvasWidth(), s.CanvasHeight())).translated(-onCanvas.topLeft());
    const QRect held(p.WorkingOrigin, p.WorkingPhoto.size());
    if (!p.WorkingStale && p.WorkingPartial && (visible.isEmpty() || held.contains(visible)))
        return;
    if (visible.isEmpty()) {
        // Nothing of it on the canvas: one transparent pixel stands in.
        p.WorkingPhoto = Bitmap::createArgb(1, 1);
        p.WorkingOrigin = QPoint();
    } else {
        p.WorkingPhoto = DrawWorkingPhotoArea(s, h, frame, visible);
        p.WorkingOrigin = visible.topLeft();
    }
    p.WorkingPartial = true;
    p.WorkingStale = false;
}

void EnlargePhoto(CompositionState& s, RepeatTimer* timer)
{
    if (!canStep(s, s.CurrentHole))
        return;
    // A step beyond the largest working photo is not taken.
    const int h = s.CurrentHole;
    const PhotoPlacement& p = s.Placement[h];
    if (!WorkingSizeAllowed(ScaledWorkingSize(p.FitWidth, p.FitHeight, p.ZoomSteps + 1.0f, s.ZoomStepPixels,
                                              s.HoleMagnifyX[h], s.HoleMagnifyY[h]),
                            p.RotationDegrees))
        return;
    startRepeat(s, timer, RepeatEnlarge);
    zoomStep(s, 1.0f);
}

void ShrinkPhoto(CompositionState& s, RepeatTimer* timer)
{
    if (!canStep(s, s.CurrentHole))
        return;
    const QSize photo = WorkingPhotoSize(s.Placement[s.CurrentHole]);
    if (photo.width() <= 20 || photo.height() <= 20)
        return;
    startRepeat(s, timer, RepeatShrink);
    zoomStep(s, -1.0f);
}

void RotatePhotoClockwise(CompositionState& s, RepeatTimer* timer)
{
    if (!canStep(s, s.CurrentHole))
        return;
    startRepeat(s, timer, RepeatClockwise);
    rotateStep(s, float(s.RotateStepDegrees));
}

void RotatePhotoCounterclockwise(CompositionState& s, RepeatTimer* timer)
{
    if (!canStep(s, s.CurrentHole))
        return;
    startRepeat(s, timer, RepeatCounterclockwise);
    // Kept positive: the angle grows by 360 - step instead of going below 0.
    rotateStep(s, float(360 - s.RotateStepDegrees));
}

void MovePhoto(CompositionState& s, int dx, int dy, RepeatTimer* timer)
{
    const int h = s.CurrentHole;
    if (!validHole(h))
        return;
    int action = RepeatNone;
    if (dy < 0)
        action = RepeatUp;
    else if (dy > 0)
        action = RepeatDown;
    else if (dx < 0)
        action = RepeatLeft;
    else if (dx > 0)
        action = RepeatRight;
    startRepeat(s, timer, action);
    PhotoPlacement& p = s.Placement[h];
    if (dx != 0 || dy != 0)
        p.UserTouch |= TouchGeometry;
    p.DrawX += dx;
    p.AnchorX += float(dx);
    p.DrawY += dy;
    p.AnchorY += float(dy);
    RenderComposite(s);
}

void MovePhotoUp(CompositionState& s, RepeatTimer* timer) { MovePhoto(s, 0, -s.MoveStepPixels, timer); }
void MovePhotoDown(CompositionState& s, RepeatTimer* timer) { MovePhoto(s, 0, s.MoveStepPixels, timer); }
void MovePhotoLeft(CompositionState& s, RepeatTimer* timer) { MovePhoto(s, -s.MoveStepPixels, 0, timer); }
void MovePhotoRight(CompositionState& s, RepeatTimer* timer) { MovePhoto(s, s.MoveStepPixels, 0, timer); }

void MirrorPhoto(CompositionState& s)
{
    const int h = s.CurrentHole;
    if (!validHole(h))
        return;
    PhotoPlacement& p = s.Placement[h];
    p.Mirrored = !p.Mirrored;
    // Pixels still to be drawn take the new flag when they are; a held part
    // comes from the other side of the mirrored photo.
    if (!p.WorkingStale) {
        p.WorkingPhoto.mirrorHorizontally();
        if (p.WorkingPartial)
            p.WorkingOrigin.setX(p.WorkingFrame.width - p.WorkingOrigin.x() - p.WorkingPhoto.width());
    }
    // A photo the face fit placed (it keeps the face found) flips about the
    // hole's centre line: the face stays in the hole instead of jumping
    // sideways. The cover fit centres the photo on the hole, so flipping
    // about the photo's own centre already keeps it there. Once the user has
    // moved, zoomed or turned the photo, the hole's centre means nothing to
    // where it is: it flips left to right in place. Mirrors alone keep the
    // hole's line, so that a second one puts the photo back where it was.
    const HoleBoundsResult bounds = ComputeHoleBounds(s.HoleMask[h]);
    const bool aboutHole = !p.FaceRect.isEmpty() && !(p.UserTouch & TouchGeometry);
    p.UserTouch |= TouchMirror;
    if (aboutHole && bounds.found && s.TemplateScale > 0 && s.ViewWidth > 0) {
        const double holeCentre = (bounds.box.Left + bounds.box.Right + 1) / 2.0 / s.TemplateScale;
        const double centreLine = (holeCentre - s.ViewX) * s.CanvasWidth() / s.ViewWidth;
        const long double x = std::round(2 * centreLine - double(p.DrawX) - WorkingPhotoSize(p).width());
        const long double dx = x - p.DrawX;
        p.DrawX = x;
        p.AnchorX += float(dx);
    }
    RenderComposite(s);
}

void ReleasePlacementButton(CompositionState& s, RepeatTimer* timer)
{
    if (timer)
        timer->stop();
    s.RepeatAction = RepeatNone;
}

void RunRepeatAction(CompositionState& s, RepeatTimer* timer)
{
    switch (s.RepeatAction) {
    case RepeatEnlarge: EnlargePhoto(s, timer); break;
    case RepeatShrink: ShrinkPhoto(s, timer); break;
    case RepeatClockwise: RotatePhotoClockwise(s, timer); break;
    case RepeatCounterclockwise: RotatePhotoCounterclockwise(s, timer); break;
    case RepeatUp: MovePhotoUp(s, timer); break;
    case RepeatDown: MovePhotoDown(s, timer); break;
    case RepeatLeft: MovePhotoLeft(s, timer); break;
    case RepeatRight: MovePhotoRight(s, timer); break;
    default: break;
    }
}

void RunKeyboardStep(CompositionState& s, RepeatCode action, RepeatTimer* timer)
{
    if (timer)
        timer->stop();
    const int move = s.MoveStepPixels;
    const int rotate = s.RotateStepDegrees;
    const int zoom = s.ZoomStepPixels;
    s.MoveStepPixels = 1;
    s.RotateStepDegrees = 1;
    s.ZoomStepPixels = zoom + 1;
    const int saved = s.RepeatAction;
    s.RepeatAction = action;
    RunRepeatAction(s, nullptr);
    s.RepeatAction = saved;
    s.MoveStepPixels = move;
    s.RotateStepDegrees = rotate;
    s.ZoomStepPixels = zoom;
    if (timer)
        timer->stop();
}

void LiveFrameStep(CompositionState& s)
{
    const int h = s.CurrentHole;
    if (!validHole(h))
        return;
    PhotoPlacement& p = s.Placement[h];
    if (p.SourcePhoto.isNull() || p.SourcePhoto.width() <= 0 || p.SourcePhoto.height() <= 0)
        return;
    // A live picture placed by the face it follows keeps the face fit's size
    // (also once the user has taken it over); otherwise it shows at its own.
    if (p.FaceRect.isEmpty()) {
        p.FitWidth = p.ScaledWidth = float(p.SourcePhoto.width());
        p.FitHeight = p.ScaledHeight = float(p.SourcePhoto.height());
    }
    AnchorHandOver anchor{s, h};
    anchor.begin();
    anchor.commit();
    RebuildWorkingPhoto(s, h);
    RenderComposite(s);
    anchor.end();
}

void SelectPhotoPageHole(CompositionState& s, int hole)
{
    if (!validHole(hole))
        return;
    SelectHole(s, hole);
    RebuildLayers(s);
    RenderComposite(s);
}

PlacementRepeatTimer::PlacementRepeatTimer(CompositionState& state, QObject* parent)
    : QObject(parent), state_(state)
{
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PlacementRepeatTimer::tick);
}

void PlacementRepeatTimer::start()
{
    // A running timer keeps its rhythm: re-pressing from a tick must not
    // push the next tick back.
    if (!timer_.isActive())
        timer_.start();
}

void PlacementRepeatTimer::stop()
{
    timer_.stop();
}

bool PlacementRepeatTimer::isActive() const
{
    return timer_.isActive();
}

void PlacementRepeatTimer::tick()
{
    RunRepeatAction(state_, this);
    emit stepped();
}

}  // namespace pj
