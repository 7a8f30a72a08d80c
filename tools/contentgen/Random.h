#pragma once
// Deterministic randomness: the same seed gives the same pictures on every
// machine, so the standard library's distributions (whose output is left to
// each implementation) are not used.

#include <cstdint>

namespace pj::contentgen {

inline std::uint32_t Hash32(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline std::uint32_t Hash2(int x, int y, std::uint32_t seed)
{
    return Hash32(static_cast<std::uint32_t>(x) * 0x9E3779B1U
                  ^ Hash32(static_cast<std::uint32_t>(y) + seed * 0x85EBCA77U));
}

// SplitMix64: small, fast and good enough for scattering shapes.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double low, double high) { return low + (high - low) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }
    bool chance(double p) { return unit() < p; }

private:
    std::uint64_t state_;
};

}  // namespace pj::contentgen
