/*
 * Shared mask-tool machinery. It covers XOR inversion of lines and ellipse outlines on the screen
 * bitmap, where a second identical call restores the pixels. It also covers brush dabs drawn both
 * on screen and into the current hole's mask, lasso fill and reset, Smooth Edge, and the factory
 * that maps a tool number to a handler. The brush outline's position lives in CompositionState,
 * with (-100, -100) meaning parked, so the handlers and ParkBrushOutline agree on whether an
 * outline is showing.
 */
#include "editing/MaskTools.h"

#include "editing/DabTool.h"
#include "editing/LassoTool.h"

#include "composition/Geometry.h"
#include "composition/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace pj {

using imaging::Graphics;

namespace {

constexpr QPoint kParked(-100, -100);

// Canvas pictures are 32-bit; anything else is converted once so that the
// inversion below can work on whole pixels.
QImage& invertible(Bitmap& canvas)
{
    QImage& img = canvas.image();
    const QImage::Format f = img.format();
    if (f != QImage::Format_ARGB32 && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32);
    return img;
}

void invertPixel(QImage& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Only RGB is flipped and alpha is kept. Flipping the same pixel twice restores it.
    line[x] ^= 0x00FFFFFFu;
}


}  // namespace

int BrushSizeOfButton(int button)
{
    // Buttons 1 to 4 give sizes 5, 10, 15 and 20. Any other button gives 0.
    return button >= 1 && button <= 4 ? button * 5 : 0;
}

const char* MaskToolCursorName(int tool)
{
    switch (tool) {
    case ToolAddLasso: return "Cur_plus";
    case ToolSubtractLasso: return "Cur_minus";
    case ToolBrush: return "Cur_brush";
    case ToolBlur: return "Cur_blur";
    case ToolEraser: return "Cur_clear";
    // Unknown tools get an empty cursor name.
    default: return "";
    }
}

void InvertLine(Bitmap& canvas, QPoint from, QPoint to)
{
    if (canvas.isNull())
        return;
    QImage& img = invertible(canvas);
    // Bresenham without the end point, as a pen's line-to draws it: two
    // segments that meet invert their common point once.
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // For example, from (0,0) to (3,1) this inverts (0,0), (1,0) and (2,1) and stops at (3,1). A
    // line from a point to itself inverts nothing.
    while (x != to.x() || y != to.y()) {
        invertPixel(img, x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void InvertEllipseOutline(Bitmap& canvas, QRect box)
{
    if (canvas.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    QImage& img = invertible(canvas);
    const double cx = box.left() + box.width() / 2.0;
    const double cy = box.top() + box.height() / 2.0;
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    // Each outline pixel once, so that a second call restores the canvas.
    std::vector<QPoint> pixels;
    // There are at least 16 samples, and more for larger boxes. A brush of size 10 has an 11-pixel
    // box, so rx = ry = 5.5 and steps = 88.
    const int steps = std::max(16, int(8 * (rx + ry)));
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        pixels.emplace_back(int(std::floor(cx + rx * std::cos(a))), int(std::floor(cy + ry * std::sin(a))));
    }
    std::sort(pixels.begin(), pixels.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    // Duplicate samples are removed, since inverting the same pixel twice in one call would cancel
    // out.
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    for (QPoint p : pixels)
        invertPixel(img, p.x(), p.y());
}

QRectF DabMaskBox(const CompositionState& s, QPoint c)
{
    const int h = s.BrushSize / 2;
    const double scale = s.TemplateScale;
    // Maps the screen dab to mask pixels. It offsets by half the brush, scales by the view step,
    // adds the view origin, then applies the template scale. For example, size 10 at (50,40) with
    // step 2, origin 0 and scale 1 gives (90, 70, 20, 20).
    return QRectF(((c.x() - h) * double(s.ViewStepX) + s.ViewX) * scale,
                  ((c.y() - h) * double(s.ViewStepY) + s.ViewY) * scale, s.BrushSize * scale * s.ViewStepX,
                  s.BrushSize * scale * s.ViewStepY);
}

void PaintMaskDab(CompositionState& s, QPoint c, bool erase)
{
    const int hole = s.CurrentHole;
    if (hole < 1 || hole > kHoleCount)
        return;
    const int h = s.BrushSize / 2;
    if (s.Screen) {
        // The eraser paints the template copy back on screen, and the brush paints the hole's
        // tint.
        const Bitmap& texture = erase ? s.TemplateViewCopy : s.HoleTint[hole];
        if (!texture.isNull()) {
            Graphics g(*s.Screen);
            g.setSmoothingMode(imaging::SmoothingMode::AntiAlias);
            g.fillEllipse(QRectF(c.x() - h, c.y() - h, s.BrushSize, s.BrushSize), imaging::Brush::fromTexture(texture));
        }
    }
    Bitmap& mask = s.HoleMask[hole];
    // The mask is painted even when there is no screen.
    if (mask.isNull())
        return;
    Graphics g(mask);
    g.setSmoothingMode(imaging::SmoothingMode::None);
    // The mask is painted without antialiasing: black adds to the hole and white removes from it.
    g.fillEllipse(DabMaskBox(s, c), imaging::Brush::solid(erase ? 0xFFFFFFFFu : 0xFF000000u));
}

void RedrawMaskView(CompositionState& s)
{
    RenderTemplateView(s);
    RenderMaskOverlay(s);
}

void SmoothMaskEdge(CompositionState& s)
{
    const int hole = s.CurrentHole;
    if (hole < 1 || hole > kHoleCount || s.HoleMask[hole].isNull())
        return;
    // The whole mask is blurred, not just the part near the pointer.
    imaging::gaussianBlur(s.HoleMask[hole]);
    RedrawMaskView(s);
}

void ResetLasso(CompositionState& s)
{
    s.LassoCount = 0;
    s.LassoAwaitingStart = true;
    s.LassoCanClose = false;
    s.LassoUnderWay = false;
    // The start point moves off the canvas, so the marker test cannot match an old start.
    s.LassoStartX = -10;
    s.LassoStartY = -10;
}

void FillLassoIntoMask(CompositionState& s, bool subtract)
{
    std::vector<QPointF> points;
    points.reserve(size_t(std::max(0, s.LassoCount)));
    for (int i = 0; i < s.LassoCount; ++i)
        points.push_back(CanvasToTemplate(s, QPointF(s.LassoPointsX[size_t(i)], s.LassoPointsY[size_t(i)])));
    // The lasso is reset even when the fill below is skipped.
    ResetLasso(s);
    Bitmap& mask = s.HoleMask[s.CurrentHole];
    // Fewer than three points enclose nothing.
    if (points.size() < 3 || mask.isNull())
        return;
    Graphics g(mask);
    g.setSmoothingMode(imaging::SmoothingMode::None);
    g.setCompositingQuality(imaging::CompositingQuality::HighQuality);
    g.fillPolygon(points, imaging::Brush::solid(subtract ? 0xFFFFFFFFu : 0xFF000000u));
}

void InvertBrushOutline(CompositionState& s, QPoint c)
{
    if (!s.Screen || c == kParked)
        return;
    const int h = s.BrushSize / 2;
    // The box runs from c - h to c + h inclusive, so it is one pixel wider than 2 * h.
    InvertEllipseOutline(*s.Screen, QRect(QPoint(c.x() - h, c.y() - h), QPoint(c.x() + h, c.y() + h)));
}

void ParkBrushOutline(CompositionState& s)
{
    const QPoint at(s.BrushOutlineX, s.BrushOutlineY);
    if (at == kParked)
        return;
    // The outline is erased before parking, so later paints skip the position instead of inverting
    // it again.
    InvertBrushOutline(s, at);
    s.BrushOutlineX = kParked.x();
    s.BrushOutlineY = kParked.y();
}

void MaskToolHandler::paintOutline(QPoint c)
{
    InvertBrushOutline(state_, c);
}

void MaskToolHandler::leave()
{
    ParkBrushOutline(state_);
}

std::unique_ptr<MaskToolHandler> MakeMaskTool(CompositionState& state, int tool)
{
    switch (tool) {
    case ToolAddLasso: return std::make_unique<LassoTool>(state, false);
    case ToolSubtractLasso: return std::make_unique<LassoTool>(state, true);
    case ToolBrush:
    case ToolBlur:
    case ToolEraser: return std::make_unique<DabTool>(state, tool);
    // Unknown tool numbers get no handler, and the caller receives nullptr.
    default: return nullptr;
    }
}

}  // namespace pj
