// Ratios from interleaved rounds. Two cases timed one after the other (all
// of A, then all of B) move apart with every burst of load or change of clock
// frequency on the machine; timed in turn (A, B, A, B, ...) each round sees
// the same conditions for both, and the median of the per-round ratios with
// its lowest and highest round says how far the figure can be trusted.
//
//   ratio SaveComposition/JpegEncode: 1.41 (1.35-1.52, 7 rounds, thread CPU; wall 1.44)
//
// The first figure is the median of the per-round ratios in the clock named
// in the brackets: the CPU time of the measuring thread where the work runs
// on that thread alone (what other programs on the machine do then hardly
// shows), wall time where it spreads over threads (the time a user waits).
// After the semicolon follows the median in the other clock: wall time
// beside thread CPU, the whole process's CPU time beside wall time.

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pj::bench {

enum class Clock { ThreadCpu, Wall };

struct Case {
    std::string name;
    // Returns false when the work failed; the rounds then stop.
    std::function<bool()> run;
};

struct RoundTimes {
    bool ok = false;
    // Per case, per round: seconds of one run in each clock.
    std::vector<std::vector<double>> threadCpu, processCpu, wall;
};

// Runs the cases in turn, `rounds` times, after one untimed warm-up turn of
// each. A round runs the cases forwards and then backwards, so that every
// case's two turns centre on the same moment. A case shorter than half of
// minSeconds is repeated within its turn until it lasts that long (the count
// is set in the warm-up), so that short work is timed over a span the clocks
// resolve well.
RoundTimes RunRounds(const std::vector<Case>& cases, int rounds = 7, double minSeconds = 0.05);

struct Ratio {
    double median = 0, low = 0, high = 0, otherMedian = 0;
    int rounds = 0;
};

// The per-round ratio of case a to case b.
Ratio RoundRatio(const RoundTimes& times, size_t a, size_t b, Clock clock);

// "ratio NAME: median (low-high, N rounds, clock; other-clock median)" plus
// an optional note; kept until PrintRatios.
void AddRatio(const std::string& name, const Ratio& ratio, Clock clock, const std::string& note = {});

// A ratio to note: case a's time over case b's.
struct Pair {
    std::string name;
    size_t a, b;
    Clock clock;
};

// Registers the benchmark `name`, one iteration that builds the cases, runs
// them in rounds and notes the pairs' ratios; its counters are each case's
// median milliseconds (wall) per run. Its name should hold those of the
// cases, so that a --benchmark_filter that picks them picks it too.
void RegisterRounds(const std::string& name, std::function<std::vector<Case>()> makeCases,
                    std::vector<Pair> pairs, int rounds = 7, double minSeconds = 0.05);

// Prints the ratio lines noted so far, in the order they were noted.
void PrintRatios();

// CPU seconds of the calling thread.
double ThreadCpuSeconds();

}  // namespace pj::bench
