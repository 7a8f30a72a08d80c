// The mask tools on a 24-megapixel mask (6000 x 4000, 24-bit) shown on the
// 528 x 327 canvas: a brush stroke of 200 dabs at size 15 and the fill of a
// 5 000-point lasso, each against one memcpy of the whole mask. A dab touches
// only its own box, so "ratio BrushStroke/memcpy" stays far below 200.

#include "composition/Geometry.h"
#include "editing/MaskTools.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using pj::CompositionState;
using pj::imaging::Bitmap;

constexpr int kMaskWidth = 6000;
constexpr int kMaskHeight = 4000;

struct MaskScene {
    MaskScene()
    {
        screen = Bitmap::createArgb(528, 327);
        state.Screen = &screen;
        pj::AllocateCanvasBuffers(state);
        state.HoleMask[1] = Bitmap::createRgb24(kMaskWidth, kMaskHeight);
        state.TemplateScale = pj::ComputeFitScale(kMaskWidth, kMaskHeight, 528, 327);
        // The whole-template view without a template picture in memory.
        const float fw = kMaskWidth / state.TemplateScale, fh = kMaskHeight / state.TemplateScale;
        state.ViewX = -(528 - fw) * 0.5f;
        state.ViewY = -(327 - fh) * 0.5f;
        state.ViewWidth = 528;
        state.ViewHeight = 327;
        state.ViewStepX = state.ViewStepY = 1;
        state.CurrentHole = 1;
        state.BrushSize = 15;
    }
    Bitmap screen;
    CompositionState state;
};

MaskScene& scene()
{
    static MaskScene s;
    return s;
}

// Per-iteration times; the ratio lines are printed when the program ends.
struct Timings {
    std::map<std::string, std::vector<double>> seconds;

    double median(const std::string& name) const
    {
        const auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    ~Timings()
    {
        const double copy = median("MaskMemcpy");
        for (const char* op : {"BrushStroke", "LassoFill"}) {
            const double t = median(op);
            if (t > 0 && copy > 0)
                std::printf("ratio %s/memcpy: %.1f\n", op, t / copy);
        }
        std::fflush(stdout);
    }
};

Timings& timings()
{
    static Timings t;
    return t;
}

template<typename Fn>
void timed(benchmark::State& st, const std::string& name, Fn&& fn)
{
    for (auto _ : st) {
        QElapsedTimer clock;
        clock.start();
        fn();
        timings().seconds[name].push_back(double(clock.nsecsElapsed()) * 1e-9);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BrushStroke", [](benchmark::State& st) {
        CompositionState& s = scene().state;
        bool erase = false;
        timed(st, "BrushStroke", [&] {
            // A stroke across the canvas, brush and eraser in turn so that
            // every stroke changes the same pixels.
            for (int i = 0; i < 200; ++i)
                pj::PaintMaskDab(s, QPoint(40 + i * 2, 60 + (i % 50) * 4), erase);
            erase = !erase;
            benchmark::DoNotOptimize(s.HoleMask[1].image().constBits());
        });
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("LassoFill", [](benchmark::State& st) {
        CompositionState& s = scene().state;
        bool subtract = false;
        timed(st, "LassoFill", [&] {
            // A wavy closed outline of 5 000 points over most of the canvas.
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
        });
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("MaskMemcpy", [](benchmark::State& st) {
        const Bitmap& mask = scene().state.HoleMask[1];
        const size_t bytes = size_t(mask.image().sizeInBytes());
        std::vector<uchar> target(bytes);
        timed(st, "MaskMemcpy", [&] {
            std::memcpy(target.data(), mask.image().constBits(), bytes);
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        });
    })->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
