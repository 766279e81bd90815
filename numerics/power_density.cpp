// Power density estimates of a series: the smoothed periodogram from its
// autocovariances, with the Parzen lag window (Priestley's 1981 book on the
// frequency analysis of time series, section 6.2.3), and the same from given
// autocovariances.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/column_scale.h"
#include "numerics/decomp_work.h"
#include "yvtimeseries.h"

namespace {

// The Parzen lag window at lag j of m.
double parzen(int j, int m)
{
    if (m <= 0)
        return 1.0;
    const double u = static_cast<double>(j) / m;
    return j <= m / 2 ? 1.0 - 6.0 * u * u + 6.0 * u * u * u : 2.0 * (1.0 - u) * (1.0 - u) * (1.0 - u);
}

// out[i] = (c_0 + 2 sum_(j=1..m) c_j cos(j w_i)) / (2 pi) at the points of
// the grid: cPoints > 0 gives w_i = i pi / (cPoints - 1) (one point: 0),
// otherwise the n/2 + 1 points w_i = 2 pi i / denominator. Lags past
// cLast count as 0. Returns true when the default grid was used.
bool evaluate(const double *c, int m, int cLast, int n, int cPoints, int denominator, double *out)
{
    const bool fourier = cPoints < 1;
    const int count = fourier ? n / 2 + 1 : cPoints;
    const int last = m < cLast ? m : cLast;
    for (int i = 0; i < count; ++i) {
        double w;
        if (fourier)
            w = 2.0 * kPi * i / denominator;
        else
            w = cPoints > 1 ? i * kPi / (cPoints - 1) : 0.0;
        // cos(j w) by the angle-addition recurrence.
        const double cw = std::cos(w), sw = std::sin(w);
        double cj = 1.0, sj = 0.0, s = 0.0;
        for (int j = 1; j <= last; ++j) {
            const double nc = cj * cw - sj * sw;
            sj = sj * cw + cj * sw;
            cj = nc;
            s += c[j] * cj;
        }
        out[i] = (c[0] + 2.0 * s) / (2.0 * kPi);
    }
    return fourier;
}

} // namespace

extern "C" {

int FPeriodogram(const double *x, int n, int m, int cPoints, double *out, int mode)
{
    if (!x || !out || n < 1)
        return 0;
    if (m < 0)
        m = 0;
    const int last = m < n - 1 ? m : n - 1;
    DecompWork<double> c(last + 1);
    if (!c)
        return 0;
    // A series outside [2^-500, 2^500] is used as 2^e x (column_scale.h),
    // whose autocovariances and estimates are 2^(2e) times the true ones:
    // scaled back at the end, except in mode 2 (normalised by c_0).
    const int e = ColumnScaleExponent(x, n);
    auto at = [&](int t) { return e ? std::ldexp(x[t], e) : x[t]; };
    double mean = 0.0;
    for (int t = 0; t < n; ++t)
        mean += at(t);
    mean /= n;
    for (int j = 0; j <= last; ++j) {
        double s = 0.0;
        for (int t = 0; t + j < n; ++t)
            s += (at(t) - mean) * (at(t + j) - mean);
        c[j] = s;
    }
    double scale = 1.0;
    if (mode == 2)
        scale = (e ? !(c[0] > 0.0) : c[0] < 1e-20) ? 0.0 : 1.0 / c[0];
    else if (mode == -1)
        scale = 1.0 / n;
    for (int j = 0; j <= last; ++j)
        c[j] *= (mode > 0 ? parzen(j, m) : 1.0) * scale;
    const bool fourier = evaluate(c.get(), m, last, n, cPoints, n, out);
    if (mode <= 0 && m == n - 1 && fourier)
        out[0] = 0.0;
    if (e != 0 && mode != 2)
        for (int i = 0, count = fourier ? n / 2 + 1 : cPoints; i < count; ++i)
            out[i] = std::ldexp(out[i], -2 * e);
    return 1;
}

int FPeriodogramAcf(double *acov, int n, int m, int cPoints, double *out, int fWindow, int nDenominator)
{
    if (!acov || !out)
        return 1;
    if (m < 0)
        m = 0;
    if (fWindow > 0)
        for (int j = 0; j <= m; ++j)
            acov[j] *= parzen(j, m);
    const int denominator = nDenominator >= 1 ? nDenominator : (n >= 1 ? n : 1);
    const bool fourier = evaluate(acov, m, m, n, cPoints, denominator, out);
    if (fWindow <= 0 && m == n - 1 && fourier)
        out[0] = 0.0;
    return 1;
}

} // extern "C"
