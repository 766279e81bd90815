// Shared pieces of the benchmark programs: the best and the median time of
// several runs and a reproducible fill of a square matrix with values in
// [-1, 1).
//
// Times are the process's CPU time, not wall time: the machines these run on
// are shared, and CPU time also counts every thread a library might start.
// What waits for a disk (a sync) is timed in wall time, which shows the wait.
#ifndef YV_BENCH_TIMING_H
#define YV_BENCH_TIMING_H

#include <algorithm>
#include <ctime>
#include <vector>

inline double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

inline double wallSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// The CPU time of one call of f.
template <typename F>
double cpuTime(F &&f)
{
    const double t0 = cpuSeconds();
    f();
    return cpuSeconds() - t0;
}

// The median of the times of several rounds.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

template <typename F>
double bestOf(int reps, F &&f, double (*clock)() = cpuSeconds)
{
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        const double t0 = clock();
        f();
        const double s = clock() - t0;
        if (s < best)
            best = s;
    }
    return best;
}

inline void fill(double **m, int n, unsigned seed)
{
    unsigned s = seed;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s = s * 1664525u + 1013904223u;
            m[i][j] = (double(s >> 8) / double(1u << 24)) * 2 - 1;
        }
}

#endif
