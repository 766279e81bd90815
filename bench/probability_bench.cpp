// Time of the normal distribution function and quantile, log-gamma, the
// incomplete gamma function and the t distribution function over 10^6
// arguments each; prints "<operation> <n> <seconds>" (the same arguments as
// bench/probability_reference.py).
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/intmath.h"
#include "bench/bench_timing.h"
#include "yvprob.h"

namespace {

constexpr int kN = 1000000;

// Evenly spread points (i + 1/2)/n of (0, 1), and a second coordinate that
// wanders over (0, 1) by the golden ratio.
double Grid(int i) { return (i + 0.5) / kN; }
double Golden(int i)
{
    const double g = 0.6180339887498949 * i;
    return g - std::floor(g);
}

template <typename F>
void Run(const char *name, F &&f)
{
    volatile double sink = 0;
    const double t = bestOf(5, [&] {
        double s = 0;
        for (int i = 0; i < kN; ++i)
            s += f(i);
        sink = s;
    });
    (void)sink;
    std::printf("%s %d %.6g\n", name, kN, t);
}

} // namespace

int main()
{
    std::vector<double> x(kN), p(kN), g(kN), a(kN), gx(kN);
    std::vector<int> df(kN);
    for (int i = 0; i < kN; ++i) {
        x[i] = -10 + 20 * Grid(i);
        p[i] = Grid(i);
        g[i] = 100 * Grid(i);
        a[i] = 0.5 + 99.5 * Golden(i);
        gx[i] = 200 * Grid(i);
        df[i] = 1 + IDoubleToInt(30 * Golden(i));
    }
    Run("phi", [&](int i) { return DProbNormal(x[i]); });
    Run("phi_inverse", [&](int i) { return DQuanNormal(p[i]); });
    Run("log_gamma", [&](int i) { return DLogGamma(g[i]); });
    Run("gamma_p", [&](int i) { return DGammaFunc(gx[i], a[i]); });
    Run("t_cdf", [&](int i) { return DProbT(x[i], df[i]); });
    return 0;
}
