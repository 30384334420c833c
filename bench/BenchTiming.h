#pragma once

// The timing harness the benchmarks share: each call timed on its own, figures in microseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench
{
using Clock = std::chrono::steady_clock;

struct Figures
{
    double best, median;                    // microseconds
};

/** Best and median microseconds of runs calls of f, each after a call of prepare that is not timed. */
inline Figures timeCalls (int runs, const std::function<void()>& prepare, const std::function<void()>& f)
{
    std::vector<double> micros;
    micros.reserve ((size_t) std::max (runs, 0));

    for (int i = 0; i < runs; ++i)
    {
        prepare();
        const auto start = Clock::now();
        f();
        micros.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
    }

    std::sort (micros.begin(), micros.end());
    return { micros.front(), micros[micros.size() / 2] };
}

/** Median microseconds of runs calls of f. */
inline double medianMicroseconds (int runs, const std::function<void()>& f)
{
    return timeCalls (runs, [] {}, f).median;
}

/** Prints one timed operation against its target, with "ok" or "OVER". */
inline void report (const char* what, double micros, double targetMicros)
{
    std::printf ("%-52s %10.1f us  (target < %.0f us)  %s\n", what, micros, targetMicros,
                 micros < targetMicros ? "ok" : "OVER");
}
}
