#pragma once
// The reference work of the "/memcpy" ratios: as many bytes copied as in
// so many canvas-sized bitmaps (528 x 327, 32-bit), in pieces of 128 KB
// between one pair of buffers that stays in the core's own cache. A
// reference that streamed tens of megabytes through main memory, or a
// canvas-sized pair through the shared cache, moved by a tenth to a fifth
// from one run to the next (with the memory traffic of the rest of the host
// and where the buffers fell in memory), which no interleaving cancels; the
// work it is set against held still to a few per cent.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace pj::bench {

class CopyReference {
public:
    static constexpr size_t kCanvasBytes = size_t(528) * 327 * 4;

    // `bytes` copied, however many canvases that makes.
    static CopyReference ofBytes(size_t bytes) { return CopyReference(double(bytes) / kCanvasBytes); }

    explicit CopyReference(double canvases)
        : bytes_(std::max(size_t(1), size_t(std::llround(canvases * double(kCanvasBytes))))),
          from_(kPiece, 1),
          to_(kPiece, 0)
    {
    }

    void run()
    {
        for (size_t done = 0; done < bytes_; done += kPiece) {
            // A byte that changes each copy keeps the compiler from merging them.
            from_[(done / kPiece) % kPiece] ^= 1;
            std::memcpy(to_.data(), from_.data(), std::min(kPiece, bytes_ - done));
            benchmark::DoNotOptimize(to_.data());
            benchmark::ClobberMemory();
        }
    }

private:
    static constexpr size_t kPiece = size_t(128) * 1024;
    size_t bytes_;
    std::vector<unsigned char> from_, to_;
};

}  // namespace pj::bench
