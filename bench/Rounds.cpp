#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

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

// Every thread of the process on the core the calling thread runs on, for
// as long as it lives. Qt hands parts of large image operations to its
// thread pool; on two cores the calling thread's time then depends on how
// quickly the other core wakes up, which in a virtual machine moves by a
// fifth from run to run. On one core the same work is done by the same
// threads, without the hand-over across cores, and the process's CPU time
// holds still.
class OneCore {
public:
    OneCore()
    {
        if (sched_getaffinity(0, sizeof all_, &all_) != 0)
            return;
        const int cpu = sched_getcpu();
        if (cpu < 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        // A thread that ends meanwhile cannot be pinned; the rest still are.
        setEveryThread(one);
        active_ = true;
    }
    ~OneCore()
    {
        // Threads the pool started meanwhile inherited the one core: all go back.
        if (active_)
            setEveryThread(all_);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    static void setEveryThread(const cpu_set_t& set)
    {
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return;
        while (const dirent* entry = readdir(tasks)) {
            const pid_t tid = pid_t(std::atoi(entry->d_name));
            if (tid > 0)
                sched_setaffinity(tid, sizeof set, &set);
        }
        closedir(tasks);
    }

    cpu_set_t all_{};
    bool active_ = false;
};

}  // namespace

double ThreadCpuSeconds()
{
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

RoundTimes RunRounds(const std::vector<Case>& cases, int rounds, double minSeconds, Cores cores)
{
    std::optional<OneCore> pinned;
    if (cores == Cores::One)
        pinned.emplace();
    RoundTimes times;
    const size_t n = cases.size();
    times.threadCpu.assign(n, {});
    times.processCpu.assign(n, {});
    times.wall.assign(n, {});
    std::vector<int> repeats(n, 1);
    struct Spent {
        double thread = 0, process = 0, wall = 0;
    };
    // One turn of case i, repeated; false when the work failed.
    const auto turn = [&](size_t i, Spent& spent) {
        const double w0 = wallSeconds(), t0 = ThreadCpuSeconds(), p0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int k = 0; k < repeats[i]; ++k) {
            if (!cases[i].run()) {
                std::fprintf(stderr, "%s failed\n", cases[i].name.c_str());
                return false;
            }
        }
        spent.wall += wallSeconds() - w0;
        spent.thread += ThreadCpuSeconds() - t0;
        spent.process += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
        return true;
    };
    // The warm-up warms caches and allocators and sets the repeat counts, so
    // that each turn lasts half of minSeconds.
    for (size_t i = 0; i < n; ++i) {
        Spent warm;
        if (!turn(i, warm))
            return times;
        const double longest = std::max(warm.wall, warm.thread);
        if (longest < minSeconds / 2)
            repeats[i] = int(std::ceil(minSeconds / 2 / std::max(longest, 1e-7)));
    }
    // Each round runs the cases forwards and then backwards (A, B, C, C, B,
    // A): every case's two turns centre on the same moment, so load that
    // grows or fades over the round falls on all cases alike, whichever two
    // a ratio compares and however far apart they stand in the list.
    for (int round = 1; round <= rounds; ++round) {
        std::vector<Spent> spent(n);
        for (size_t i = 0; i < n; ++i)
            if (!turn(i, spent[i]))
                return times;
        for (size_t i = n; i-- > 0;)
            if (!turn(i, spent[i]))
                return times;
        for (size_t i = 0; i < n; ++i) {
            const double runs = 2.0 * repeats[i];
            times.threadCpu[i].push_back(spent[i].thread / runs);
            times.processCpu[i].push_back(spent[i].process / runs);
            times.wall[i].push_back(spent[i].wall / runs);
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
    const auto& main = clock == Clock::ThreadCpu ? times.threadCpu
        : clock == Clock::ProcessCpu             ? times.processCpu
                                                 : times.wall;
    const auto& other = clock == Clock::Wall ? times.processCpu : times.wall;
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
    // Ratios get about three figures: below 0.1 three decimals, below 10
    // two, above (against a memcpy) one.
    const char* format = ratio.median < 0.1 ? "ratio %s: %.3f (%.3f\u2013%.3f, %d rounds, %s; %s %.3f)%s%s"
        : ratio.median < 10                 ? "ratio %s: %.2f (%.2f\u2013%.2f, %d rounds, %s; %s %.2f)%s%s"
                                            : "ratio %s: %.1f (%.1f\u2013%.1f, %d rounds, %s; %s %.1f)%s%s";
    char line[512];
    std::snprintf(line, sizeof line, format, name.c_str(), ratio.median, ratio.low, ratio.high, ratio.rounds,
                  clock == Clock::ThreadCpu    ? "thread CPU"
                      : clock == Clock::ProcessCpu ? "process CPU"
                                                   : "wall",
                  clock == Clock::Wall ? "CPU" : "wall",
                  ratio.otherMedian, note.empty() ? "" : " ", note.c_str());
    noted().push_back(line);
}

void RegisterRounds(const std::string& name, std::function<std::vector<Case>()> makeCases, std::vector<Pair> pairs,
                    int rounds, double minSeconds)
{
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
        for (auto _ : st) {
            const std::vector<Case> cases = makeCases();
            const bool processCpu = std::all_of(pairs.begin(), pairs.end(),
                                                [](const Pair& p) { return p.clock == Clock::ProcessCpu; });
            const RoundTimes times =
                RunRounds(cases, rounds, minSeconds, processCpu ? Cores::One : Cores::All);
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
