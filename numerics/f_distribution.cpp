// The F distribution: density, distribution function and upper tail, and the
// noncentral distribution function.
//
// With w = df2/(df2 + df1 x), the upper tail is the regularised incomplete
// beta I_w(df2/2, df1/2), taken from its continued fraction on the side of
// w where that converges, so each tail is computed directly.  When both
// degrees of freedom pass 1e7, Paulson's (1942) normal approximation of the
// cube root of F (Abramowitz and Stegun 26.6.15) takes over.  The
// noncentral distribution function is the noncentral beta of
// numerics/beta_distribution.cpp at df1 x/(df2 + df1 x).
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

double FTails(int fUpper, double x, double df1, double df2)
{
    double nan;
    if (FAnyNaN(&nan, x, df1, df2))
        return nan;
    if (x <= 0.0)
        return fUpper ? 1.0 : 0.0;
    if (x >= 1.7976931348623157e308)
        return fUpper ? 0.0 : 1.0;
    if (df1 < 1.0 || df2 < 1.0)
        return 0.0;
    if (df1 > 1e7 && df2 > 1e7) {
        const double c1 = 2.0 / (9.0 * df1), c2 = 2.0 / (9.0 * df2);
        const double x3 = std::cbrt(x);
        const double z = ((1.0 - c2) * x3 - (1.0 - c1)) / std::sqrt(c2 * x3 * x3 + c1);
        return fUpper ? DTailProbNormal(z) : DProbNormal(z);
    }
    const double w = df2 / (x * df1 + df2);
    if (w == 0.0)
        return fUpper ? 0.0 : 1.0;
    if (w == 1.0)
        return fUpper ? 1.0 : 0.0;
    const double a = df2 / 2, b = df1 / 2;
    const double front =
        std::exp(a * std::log(w) + b * std::log1p(-w) + DLogGamma(a + b) - DLogGamma(a) - DLogGamma(b));
    if (w < (a + 1.0) / (a + b + 2.0)) {
        const double I = front * dBetaFunc1(w, a, b) / a;
        return PickTail(fUpper != 0, ComplementTail(I), I);
    }
    const double J = front * dBetaFunc1(1.0 - w, b, a) / b;
    return PickTail(fUpper != 0, J, ComplementTail(J));
}

} // namespace

double DProbF(double x, double df1, double df2) { return FTails(0, x, df1, df2); }

double DTailProbF(double x, double df1, double df2) { return FTails(1, x, df1, df2); }

double DDensF(double x, double df1, double df2)
{
    double nan;
    if (FAnyNaN(&nan, x, df1, df2))
        return nan;
    if (x <= 0.0)
        return 0.0;
    const double m = df1 / 2, n = df2 / 2;
    return std::exp(DLogGamma(m + n) - DLogGamma(m) - DLogGamma(n) + m * std::log(m / n) + (m - 1.0) * std::log(x) -
                    (m + n) * std::log1p(x * m / n));
}

double DProbFNc(double x, double df1, double df2, double lambda)
{
    return DProbBetaNc(df1 * x / (df2 + df1 * x), df1 / 2, df2 / 2, lambda);
}
