// The chi-squared distribution: density, distribution function and upper
// tail through the incomplete gamma function, and the noncentral
// distribution function.
//
// Noncentral chi-squared: C. G. Ding (1992), algorithm AS 275, "Computing
// the non-central chi-squared distribution function", Applied Statistics
// 41(2): the Poisson-weighted sum of central terms, each term t_n =
// x^(df/2+n) e^(-x/2) / (2^(df/2+n) Gamma(df/2+n+1)) got from the last by one
// factor.  Weights and terms are kept relative to a running exponent and a
// running log t_0, rescaled as they grow, so that large arguments and
// noncentralities neither overflow nor underflow.  The series stops on the
// bound of its remainder x t / (df + 2n - x) < 1e-16; after 999 terms it
// gives way to Patnaik's (1949) two-moment chi-squared approximation.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbChi(double x, double df) { return dGammaFunc(0, x / 2, df / 2); }

double DTailProbChi(double x, double df) { return dGammaFunc(1, x / 2, df / 2); }

double DDensChi(double x, double df)
{
    double nan;
    if (FAnyNaN(&nan, x, df))
        return nan;
    if (x <= 0.0)
        return 0.0;
    const double h = df / 2;
    return std::exp(h * std::log(0.5) - DLogGamma(h) + (h - 1.0) * std::log(x) - x / 2);
}

double DProbChiNc(double x, double df, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, df, lambda))
        return nan;
    if (df <= 0.0 || lambda < 0.0 || x <= 0.0)
        return 0.0;
    const double half = lambda / 2;
    double logT0 = (df / 2) * std::log(x / 2) - x / 2 - DLogGamma(1.0 + df / 2);
    double exponent = half;
    double u = 1.0, v = 1.0, t = 1.0, sum = 1.0;
    for (int n = 1;; ++n) {
        if (n > 999) {
            const double c = 1.0 + lambda / (df + lambda);
            return DProbChi(x / c, (df + lambda) / c);
        }
        const double bound = df + 2.0 * n - x;
        if (bound > 0.0 && x * t / bound < 1e-16)
            break;
        u *= half / n;
        v += u;
        t *= x / (df + 2.0 * n);
        sum += v * t;
        if (exponent > 1.0 && u > 1.0) {
            u /= half;
            v /= half;
            sum /= half;
            exponent -= std::log(half);
        }
        if (x > 1.0 && logT0 < -1.0 && t > 1.0) {
            t /= x;
            sum /= x;
            logT0 += std::log(x);
        }
    }
    const double r = std::exp(logT0 - exponent) * sum;
    if (r > 1.0)
        return 1.0;
    return r < 1e-16 ? 0.0 : r;
}
