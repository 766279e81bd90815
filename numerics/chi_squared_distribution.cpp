// The chi-squared distribution: density, distribution function and upper
// tail through the incomplete gamma function, the noncentral distribution
// function, and the quantile (AS 91).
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

#include "numerics/gamma_internal.h"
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
    // Above 2000 degrees of freedom the log-gamma form loses more than 1e-12
    // to cancellation; the density is then half the Poisson term of h - 1
    // at x/2.
    if (h > 1000)
        return 0.5 * PoissonTerm(h - 1.0, x / 2);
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

// D. J. Best and D. E. Roberts (1975), algorithm AS 91, "The percentage
// points of the chi-squared distribution", Applied Statistics 24(3): a
// start from the small-p series, Wilson-Hilferty or (for df <= 0.32)
// Newton on a small-df approximation, refined by the seven-term Taylor
// series of AS 91 on the incomplete gamma function, at most 40 rounds, to
// 1e-10 relative.  The constants are AS 91's.
//
// A start far out in a tail (Wilson-Hilferty at p = 1e-10 and 30 degrees of
// freedom starts where the distribution function is a hundredth of p) makes
// a Taylor step that is many times the quantile, and the series then runs
// away to 1e26. Each value whose distribution function was computed bounds
// the quantile from one side, so a step that leaves the bounds known so far
// is replaced by their geometric mean (a factor of 16 past the one bound
// while only one is known), and the rounds go on while such steps are
// taken; steps inside the bounds are AS 91's own.
double DQuanChi(double p, double df)
{
    double nan;
    if (FAnyNaN(&nan, p, df))
        return nan;
    if (p < 1e-10 || df <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    constexpr double kLog2 = 0.6931471805599453;
    const double xx = 0.5 * df;
    const double c = xx - 1.0;
    const double g = DLogGamma(xx);
    double ch;
    if (df < -1.24 * std::log(p)) {
        ch = std::pow(p * xx * std::exp(g + xx * kLog2), 1.0 / xx);
        // The leading term of the series is exact enough that far down.
        if (ch < 1e-10)
            return ch;
    } else if (df > 0.32) {
        const double z = DQuanNormal(p);
        const double p1 = 2.0 / (9.0 * df);
        ch = df * std::pow(z * std::sqrt(p1) + 1.0 - p1, 3);
        if (ch > 2.2 * df + 6.0)
            ch = -2.0 * (std::log1p(-p) - c * std::log(0.5 * ch) + g);
    } else {
        ch = 0.4;
        const double a = std::log1p(-p);
        for (int i = 0; i < 100; ++i) {
            const double q = ch;
            const double p1 = 1.0 + ch * (4.67 + ch);
            const double p2 = ch * (6.73 + ch * (6.66 + ch));
            const double t = -0.5 + (4.67 + 2.0 * ch) / p1 - (6.73 + ch * (13.32 + 3.0 * ch)) / p2;
            ch -= (1.0 - std::exp(a + g + 0.5 * ch + c * kLog2) * p2 / p1) / t;
            if (std::fabs(q / ch - 1.0) <= 0.01)
                break;
        }
    }
    double lo = 0.0, hi = DInf();
    for (int i = 0, bounded = 0; i < 40 + bounded; ++i) {
        const double q = ch;
        const double p1 = 0.5 * ch;
        const double p2 = p - DGammaFunc(p1, xx);
        if (p2 > 0.0)
            lo = q;
        else if (p2 < 0.0)
            hi = q;
        const double t = p2 * std::exp(xx * kLog2 + g + p1 - c * std::log(ch));
        const double b = t / ch;
        const double a = 0.5 * t - b * c;
        const double s1 = (210.0 + a * (140.0 + a * (105.0 + a * (84.0 + a * (70.0 + 60.0 * a))))) / 420.0;
        const double s2 = (420.0 + a * (735.0 + a * (966.0 + a * (1141.0 + 1278.0 * a)))) / 2520.0;
        const double s3 = (210.0 + a * (462.0 + a * (707.0 + 932.0 * a))) / 2520.0;
        const double s4 = (252.0 + a * (672.0 + 1182.0 * a) + c * (294.0 + a * (889.0 + 1740.0 * a))) / 5040.0;
        const double s5 = (84.0 + 264.0 * a + c * (175.0 + 606.0 * a)) / 2520.0;
        const double s6 = (120.0 + c * (346.0 + 127.0 * c)) / 5040.0;
        ch += t * (1.0 + 0.5 * t * s1 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
        if (!(ch > 0.0))
            ch = 0.5 * q;
        if ((lo > 0.0 && ch <= lo) || ch >= hi) {
            ch = lo == 0.0 ? hi / 16 : std::isinf(hi) ? 16 * lo : std::sqrt(lo * hi);
            if (bounded < 200)
                ++bounded;
        }
        if (std::fabs(q / ch - 1.0) <= 1e-10)
            break;
    }
    return ch;
}
