// Shared pieces of the benchmark programs: the best time of several runs and
// a reproducible fill of a square matrix with values in [-1, 1).
#ifndef YV_BENCH_TIMING_H
#define YV_BENCH_TIMING_H

#include <chrono>

template <typename F>
double bestOf(int reps, F &&f)
{
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
