// Undo's memory for mask edits: 100 brush strokes on a 24-megapixel mask
// (6000 x 4000, 24-bit) shown on the 528 x 327 canvas, each kept as the
// changed rectangle before and after. The strokes are lines of 60 dabs at
// size 10 in varying directions and places, brush and eraser mixed, as a
// user retouching a mask would draw them. Counters: the bytes all 100 steps
// keep ("kept_bytes"), per stroke, and what the raw rectangles would have
// taken ("raw_bytes"); the whole mask is 72 MB.

#include "composition/Geometry.h"
#include "editing/MaskEdit.h"
#include "editing/MaskTools.h"

#include "MaskCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

using pj::CompositionState;
using pj::imaging::Bitmap;

using pj::bench::kMaskHeight;
using pj::bench::kMaskWidth;
constexpr int kStrokes = 100;

void MaskUndo100Strokes(benchmark::State& st)
{
    qint64 kept = 0, raw = 0;
    for (auto _ : st) {
        CompositionState state;
        Bitmap screen;
        pj::bench::SetUpMaskCanvas(state, screen, 10);
        kept = 0;
        raw = 0;
        pj::MaskEditRecorder recorder;
        for (int stroke = 0; stroke < kStrokes; ++stroke) {
            recorder.begin(state, 1);
            // Strokes of about 120 canvas pixels, turning by 37 degrees each time.
            const double angle = stroke * 37.0 * M_PI / 180.0;
            const QPointF start(60 + (stroke * 53) % 400, 40 + (stroke * 29) % 240);
            for (int i = 0; i < 60; ++i) {
                const QPointF p = start + QPointF(std::cos(angle), std::sin(angle)) * (2.0 * i);
                pj::PaintMaskDab(state, p.toPoint(), stroke % 3 == 2);
            }
            if (const std::optional<pj::MaskRectEdit> edit = recorder.finish(state)) {
                kept += edit->bytes();
                raw += 2LL * edit->rect.width() * edit->rect.height() * 3;
            }
        }
        benchmark::DoNotOptimize(kept);
    }
    st.counters["kept_bytes"] = double(kept);
    st.counters["kept_bytes_per_stroke"] = double(kept) / kStrokes;
    st.counters["raw_bytes"] = double(raw);
    std::printf("100 brush strokes on a 24 MP mask: undo keeps %.1f MB (raw rectangles %.1f MB, whole mask %.1f MB)\n",
                kept / 1048576.0, raw / 1048576.0, kMaskWidth * double(kMaskHeight) * 3 / 1048576.0);
    std::fflush(stdout);
}

BENCHMARK(MaskUndo100Strokes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
