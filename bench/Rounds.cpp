#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pj::bench {

namespace {

double clockSeconds(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string>& noted()
{
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

double ThreadCpuSeconds()
{
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

RoundTimes RunRounds(const std::vector<Case>& cases, int rounds, double minSeconds)
{
    RoundTimes times;
    const size_t n = cases.size();
    times.threadCpu.assign(n, {});
    times.processCpu.assign(n, {});
    times.wall.assign(n, {});
    std::vector<int> repeats(n, 1);
    // Round 0 warms caches and allocators up and sets the repeat counts.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t i = 0; i < n; ++i) {
            const double w0 = wallSeconds(), t0 = ThreadCpuSeconds(), p0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            for (int k = 0; k < repeats[i]; ++k) {
                if (!cases[i].run()) {
                    std::fprintf(stderr, "%s failed\n", cases[i].name.c_str());
                    return times;
                }
            }
            const double wall = wallSeconds() - w0, thread = ThreadCpuSeconds() - t0,
                         process = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
            if (round == 0) {
                const double longest = std::max(wall, thread);
                if (longest < minSeconds)
                    repeats[i] = int(std::ceil(minSeconds / std::max(longest, 1e-7)));
                continue;
            }
            times.threadCpu[i].push_back(thread / repeats[i]);
            times.processCpu[i].push_back(process / repeats[i]);
            times.wall[i].push_back(wall / repeats[i]);
        }
    }
    times.ok = rounds > 0;
    return times;
}

Ratio RoundRatio(const RoundTimes& times, size_t a, size_t b, Clock clock)
{
    Ratio r;
    if (!times.ok)
        return r;
    const auto& main = clock == Clock::ThreadCpu ? times.threadCpu : times.wall;
    const auto& other = clock == Clock::ThreadCpu ? times.wall : times.processCpu;
    std::vector<double> ratios, others;
    for (size_t k = 0; k < main[a].size(); ++k) {
        if (main[b][k] > 0)
            ratios.push_back(main[a][k] / main[b][k]);
        if (other[b][k] > 0)
            others.push_back(other[a][k] / other[b][k]);
    }
    if (ratios.empty())
        return r;
    r.median = median(ratios);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    r.otherMedian = others.empty() ? 0 : median(others);
    r.rounds = int(ratios.size());
    return r;
}

void AddRatio(const std::string& name, const Ratio& ratio, Clock clock, const std::string& note)
{
    if (ratio.rounds == 0)
        return;
    // Small ratios get two decimals, large ones (against a memcpy) one.
    const char* format = ratio.median < 10 ? "ratio %s: %.2f (%.2f\u2013%.2f, %d rounds, %s; %s %.2f)%s%s"
                                           : "ratio %s: %.1f (%.1f\u2013%.1f, %d rounds, %s; %s %.1f)%s%s";
    char line[512];
    std::snprintf(line, sizeof line, format, name.c_str(), ratio.median, ratio.low, ratio.high, ratio.rounds,
                  clock == Clock::ThreadCpu ? "thread CPU" : "wall", clock == Clock::ThreadCpu ? "wall" : "CPU",
                  ratio.otherMedian, note.empty() ? "" : " ", note.c_str());
    noted().push_back(line);
}

void RegisterRounds(const std::string& name, std::function<std::vector<Case>()> makeCases, std::vector<Pair> pairs,
                    int rounds, double minSeconds)
{
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
        for (auto _ : st) {
            const std::vector<Case> cases = makeCases();
            const RoundTimes times = RunRounds(cases, rounds, minSeconds);
            if (!times.ok) {
                st.SkipWithError("a case failed");
                return;
            }
            for (size_t i = 0; i < cases.size(); ++i)
                st.counters[cases[i].name + "_ms"] = median(times.wall[i]) * 1e3;
            for (const Pair& p : pairs)
                AddRatio(p.name, RoundRatio(times, p.a, p.b, p.clock), p.clock);
        }
    })->Iterations(1)->Unit(benchmark::kSecond);
}

void PrintRatios()
{
    for (const std::string& line : noted())
        std::printf("%s\n", line.c_str());
    noted().clear();
    std::fflush(stdout);
}

}  // namespace pj::bench
