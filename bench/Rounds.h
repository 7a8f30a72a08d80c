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
// shows), the CPU time of the whole process where Qt may spread parts of it
// over its thread pool, wall time where the spreading is the point (the time
// a user waits). After the semicolon follows the median in the other clock:
// wall time beside either CPU time, the whole process's CPU time beside wall
// time.

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pj::bench {

// ThreadCpu: the measuring thread alone. ProcessCpu: every thread of the
// process, for work that Qt may hand in parts to its thread pool (image
// scaling, conversions and fills of large pictures), where the calling
// thread's share changes with how the pool was scheduled in that run.
enum class Clock { ThreadCpu, ProcessCpu, Wall };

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
// Cores::One runs every thread of the process on one core meanwhile (for
// ratios in process CPU of work Qt spreads over its pool); Cores::All leaves
// the process as it is.
enum class Cores { All, One };
RoundTimes RunRounds(const std::vector<Case>& cases, int rounds = 7, double minSeconds = 0.05,
                     Cores cores = Cores::All);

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
// The rounds run on one core when every pair is in process CPU (a pair in
// wall time is there to show what the threads gain).
void RegisterRounds(const std::string& name, std::function<std::vector<Case>()> makeCases,
                    std::vector<Pair> pairs, int rounds = 7, double minSeconds = 0.05);

// Prints the ratio lines noted so far, in the order they were noted.
void PrintRatios();

// CPU seconds of the calling thread.
double ThreadCpuSeconds();

}  // namespace pj::bench
