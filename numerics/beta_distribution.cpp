// The beta distribution: density, distribution function, the noncentral
// distribution function and the quantile.
//
// - Distribution function: the regularised incomplete beta I_x(a, b) from
//   the continued fraction of numerics/incomplete_beta.cpp on the side of x
//   where it converges; when both shapes pass 1e7, the normal approximation
//   of Abramowitz and Stegun 26.5.21 or, near x = 1, the chi-squared one of
//   26.5.20.
// - Noncentral: R. V. Lenth (1987), algorithm AS 226, "Computing noncentral
//   beta probabilities", Applied Statistics 36(2): the Poisson mixture of
//   I_x(a + j, b), each got from the last by subtracting one term, with the
//   weights kept relative to a running exponent (rescaled by c = lambda/2 as
//   they grow); it stops when the bound of the remainder falls below 1e-15,
//   and after 1000 terms gives way to the F approximation of Patnaik.
#include <cmath>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

double LogBeta(double a, double b) { return DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b); }

} // namespace

double DProbBeta(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    if (a > 1e7 && b > 1e7) {
        if ((1.0 - x) * (a + b - 1.0) >= 0.8) {
            const double bx = std::cbrt(b * x), ax = std::cbrt(a * (1.0 - x));
            const double y = 3.0 * ((1.0 - 1.0 / (9.0 * b)) * bx - (1.0 - 1.0 / (9.0 * a)) * ax) /
                std::sqrt(bx * bx / b + ax * ax / a);
            return DProbNormal(y);
        }
        return DTailProbChi(((3.0 - x) * (a + b - 1.0) - (b - 1.0)) * (1.0 - x), 2.0 * b);
    }
    // For a + b beyond 1000 the log-gamma form of the factor loses more than
    // 1e-12 to cancellation.
    const double front =
        a + b > 1000 ? BetaFront(a, b, x, 1.0 - x) : std::exp(a * std::log(x) + b * std::log1p(-x) - LogBeta(a, b));
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * dBetaFunc1(x, a, b) / a;
    return ComplementTail(front * dBetaFunc1(1.0 - x, b, a) / b);
}

double DDensBeta(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (!(a > 0.0 && b > 0.0 && x > 0.0 && x < 1.0))
        return 0.0;
    // For a + b beyond 1000 the log-gamma form loses more than 1e-12 to
    // cancellation.
    if (a + b > 1000)
        return BetaFront(a, b, x, 1.0 - x) / (x * (1.0 - x));
    return std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log1p(-x) - LogBeta(a, b));
}

double DProbBetaNc(double x, double a, double b, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b, lambda))
        return nan;
    if (lambda < 0.0 || a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    const double c = lambda / 2;
    const double logB = LogBeta(a, b);
    double gx = std::exp(a * std::log(x) + b * std::log1p(-x) - logB - std::log(a));
    double I = DBetaFunc(x, a, b) / std::exp(logB);
    // Poisson weights e^-c c^j / j! without their factor e^-exponent.
    double exponent = c;
    double q = 1.0, sumQ = 1.0;
    double sum = I;
    for (int j = 1; j < 1000; ++j) {
        I -= gx;
        gx *= (a + b + j - 1.0) * x / (a + j);
        q *= c / j;
        sumQ += q;
        sum += q * I;
        if (c > 1.0 && exponent > 1.0 && q > 1.0) {
            q /= c;
            sumQ /= c;
            sum /= c;
            exponent -= std::log(c);
        }
        if ((1.0 - std::exp(-exponent) * sumQ) * (I - gx) < 1e-15)
            return std::fmin(1.0, std::fmax(0.0, std::exp(-exponent) * sum));
    }
    return DProbF(x * 2.0 * a * b / ((2.0 * a + lambda) * a * (1.0 - x)),
                  (2.0 * a + lambda) * (2.0 * a + lambda) / (2.0 * a + 2.0 * lambda), 2.0 * b);
}

// From the F quantile, refined by DQuanSolve on [0, 1].
double DQuanBeta(double p, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, p, a, b))
        return nan;
    if (p <= 0.0 || a <= 0.0 || b <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return 1.0;
    const double pf = p > 0.9999 ? 9.999999999998899e-05 : 1.0 - std::fmax(p, 0.0001);
    const double q = DQuanF(pf, 2.0 * b, 2.0 * a);
    double x0 = a / (a + b * q);
    if (!(x0 > 0.0))
        x0 = 0.0001;
    else if (x0 >= 1.0)
        x0 = 0.9999;
    return DQuanSolve(p, x0, DProbBeta, DDensBeta, a, b, 200, 1e-10, 1, 0.0, 1, 1.0);
}
