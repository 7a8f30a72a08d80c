#include "composition/Geometry.h"

#include <QMutex>

#include <array>

namespace pj {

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
    if (w <= h)
        return h / H;
    const float s = w / W;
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
    return QRectF((W - fw) * 0.5f, (H - fh) * 0.5f, fw, fh);
}

void ResetView(CompositionState& s)
{
    const QRectF fit = ComputeFitRect(s);
    s.ViewX = float(-fit.x());
    s.ViewY = float(-fit.y());
    s.ViewWidth = float(s.CanvasWidth());
    s.ViewHeight = float(s.CanvasHeight());
    s.ViewStepX = s.CanvasWidth() > 0 ? s.ViewWidth / float(s.CanvasWidth()) : 1.0f;
    s.ViewStepY = s.CanvasHeight() > 0 ? s.ViewHeight / float(s.CanvasHeight()) : 1.0f;
}

namespace {

// The bounds of the last few masks asked about: a batch asks about the same
// template's masks for every job and photo, and a 24-megapixel scan is not
// free. A mask's cache key changes with every write to its pixels, so a key
// found here always stands for the same pixels.
struct BoundsCache {
    QMutex mutex;
    struct Entry {
        qint64 key = 0;
        HoleBoundsResult result;
    };
    std::array<Entry, 8> entries{};
    size_t next = 0;
};

BoundsCache& boundsCache()
{
    static BoundsCache cache;
    return cache;
}

HoleBoundsResult scanHoleBounds(const Bitmap& mask);

}  // namespace

HoleBoundsResult ComputeHoleBounds(const Bitmap& mask)
{
    const qint64 key = mask.image().cacheKey();
    if (mask.isNull())
        return scanHoleBounds(mask);
    BoundsCache& cache = boundsCache();
    {
        const QMutexLocker lock(&cache.mutex);
        for (const BoundsCache::Entry& e : cache.entries) {
            if (e.key == key)
                return e.result;
        }
    }
    const HoleBoundsResult r = scanHoleBounds(mask);
    const QMutexLocker lock(&cache.mutex);
    cache.entries[cache.next] = {key, r};
    cache.next = (cache.next + 1) % cache.entries.size();
    return r;
}

namespace {

HoleBoundsResult scanHoleBounds(const Bitmap& mask)
{
    HoleBoundsResult r;
    const int w = mask.width();
    const int h = mask.height();
    int right = -1, bottom = -1, left = w, top = h;

    // Read the blue byte whatever the storage: 24-bit masks are B, G, R; a
    // grey mask's one byte says the same.
    const QImage::Format f = mask.image().format();
    const QImage img = f == QImage::Format_BGR888 || f == QImage::Format_Grayscale8
        ? mask.image()
        : mask.image().convertToFormat(QImage::Format_BGR888);
    const int step = f == QImage::Format_Grayscale8 ? 1 : 3;
    for (int y = 0; y < h; ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (line[step * x] != 255) {
                right = std::max(right, x);
                left = std::min(left, x);
                bottom = std::max(bottom, y);
                top = std::min(top, y);
            }
        }
    }
    if (right < 0) {
        r.box.Right = qint32(float(w) * 0.7f);
        r.box.Bottom = qint32(float(h) * 0.7f);
        r.box.Left = qint32(float(w) * 0.3f);
        r.box.Top = qint32(float(h) * 0.3f);
        r.found = false;
        return r;
    }
    r.box = HoleBox{right, bottom, left, top};
    r.found = true;
    return r;
}

}  // namespace

void SelectHole(CompositionState& s, int n)
{
    if (n < 1 || n > kHoleCount)
        return;
    s.CurrentHole = n;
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
