// The mask tools on a 24-megapixel mask (6000 x 4000, 24-bit) shown on the
// 528 x 327 canvas: a brush stroke of 200 dabs at size 15 and the fill of a
// 5 000-point lasso, each against copying as many bytes as the whole mask
// holds (in canvas-sized copies that stay in the cache, see CopyReference.h).
// A dab touches only its own box, so "ratio BrushStroke/memcpy" stays far
// below 200.

#include "composition/Geometry.h"
#include "editing/MaskTools.h"

#include "CopyReference.h"
#include "MaskCanvas.h"
#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using pj::CompositionState;
using pj::imaging::Bitmap;

struct MaskScene {
    MaskScene() { pj::bench::SetUpMaskCanvas(state, screen, 15); }
    Bitmap screen;
    CompositionState state;
};

MaskScene& scene()
{
    static MaskScene s;
    return s;
}

// A stroke across the canvas, brush and eraser in turn so that every stroke
// changes the same pixels.
bool brushStroke()
{
    static bool erase = false;
    CompositionState& s = scene().state;
    for (int i = 0; i < 200; ++i)
        pj::PaintMaskDab(s, QPoint(40 + i * 2, 60 + (i % 50) * 4), erase);
    erase = !erase;
    benchmark::DoNotOptimize(s.HoleMask[1].image().constBits());
    return true;
}

// A wavy closed outline of 5 000 points over most of the canvas, added and
// taken away in turn.
bool lassoFill()
{
    static bool subtract = false;
    CompositionState& s = scene().state;
    for (int i = 0; i < 5000; ++i) {
        const double a = 2 * M_PI * i / 5000;
        const double r = 140 + 12 * std::sin(a * 40);
        s.LassoPointsX[size_t(i)] = int(264 + r * std::cos(a));
        s.LassoPointsY[size_t(i)] = int(163 + r * 0.9 * std::sin(a));
    }
    s.LassoCount = 5000;
    pj::FillLassoIntoMask(s, subtract);
    subtract = !subtract;
    benchmark::DoNotOptimize(s.HoleMask[1].image().constBits());
    return true;
}

// The tools and the copy in turn, timed in the process's CPU: the mask's
// redraw on the canvas is scaled partly on Qt's thread pool.
const bool registered = [] {
    using pj::bench::Clock;
    pj::bench::RegisterRounds(
        "BrushStroke+LassoFill+MaskMemcpy rounds",
        [] {
            const size_t bytes = size_t(scene().state.HoleMask[1].image().sizeInBytes());
            auto copy = std::make_shared<pj::bench::CopyReference>(pj::bench::CopyReference::ofBytes(bytes));
            return std::vector<pj::bench::Case>{{"BrushStroke", brushStroke},
                                                {"LassoFill", lassoFill},
                                                {"MaskMemcpy", [copy] {
                                                     copy->run();
                                                     return true;
                                                 }}};
        },
        {{"BrushStroke/memcpy", 0, 2, Clock::ProcessCpu}, {"LassoFill/memcpy", 1, 2, Clock::ProcessCpu}});
    return true;
}();

}  // namespace
