// The beta distribution: density, distribution function, the noncentral
// distribution function and the quantile.
//
// - Distribution function: the regularised incomplete beta I_x(a, b) from
//   the continued fraction of numerics/incomplete_beta.cpp on the side of x
//   where it converges; when both shapes reach 1e4, the integral of the
//   density in saddle-point form (LargeBetaTails), which the density shares;
//   with one shape huge and the other small, the factor in the form that
//   keeps the small shape (SkewedBetaLogFront), which the density shares.
// - Noncentral: R. V. Lenth (1987), algorithm AS 226, "Computing noncentral
//   beta probabilities", Applied Statistics 36(2): the Poisson mixture of
//   I_x(a + j, b), each got from the last by subtracting one term, with the
//   weights kept relative to a running exponent (rescaled by c = lambda/2 as
//   they grow); it stops when the bound of the remainder falls below 1e-15,
//   and after 1000 terms gives way to the F approximation of Patnaik.  Where
//   the noncentrality is at most 2e5 and x lies below the upper end of the
//   weights, a downward sum of Scaled terms instead keeps the relative
//   accuracy of the lower tail (NoncentralBetaLower).
#include <cmath>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

double LogBeta(double a, double b) { return DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b); }

} // namespace

namespace {

// Both tails of the beta distribution at 0 < x < 1, for a, b > 0.
void BetaTails(double x, double a, double b, double *pLower, double *pUpper)
{
    if (FLargeBetaShapes(a, b)) {
        LargeBetaTails(a, b, x, 1.0 - x, BetaShapeGap(a, b, x), pLower, pUpper);
        return;
    }
    IncompleteBetaTails(x, 1.0 - x, a, b, pLower, pUpper);
}

// The lower tail sum_j w_j I_x(a + j, b) with Poisson weights w_j of mean
// c, for x on the side of (a + J + 1)/(a + J + b + 2) where the continued
// fraction gives I_x(a + J, b) to its relative accuracy: from J = c +
// 12 sqrt(c) + 30, past which the weights are below e^-72 of their
// largest, down to 0, with I_x(a + j - 1, b) = I_x(a + j, b) + T(j - 1) and
// T(j - 1) = T(j) (a + j) / (x (a + b + j - 1)), T(j) = x^(a+j) y^b /
// ((a + j) B(a + j, b)): every step adds positive terms, so that each I
// keeps the relative accuracy of the first.  The terms are Scaled numbers,
// so that a tail far below what any one factor can reach as a double keeps
// its digits.
double NoncentralBetaLower(double x, double a, double b, double c, int J)
{
    const double y = 1.0 - x;
    const double top = a + J;
    Scaled T = ScaledExp(LogBetaFront(top, b, x, y) - std::log(top));
    Scaled I{T.m * dBetaFunc1(x, top, b), T.e};
    I.Normalise();
    return DownwardPoissonMixture(ScaledExp(LogPoissonWeight(J, c)), I, T, ScaledExp(-std::log(x)), c, J,
                                  [a, b](int j) { return (a + j) / (a + b + j - 1.0); });
}

// For x above the upper end of the weights, where the distribution
// function is near 1: 1 minus the mixture of the upper tails
// Q_j = 1 - I_x(a + j, b) over the weights within 12 sqrt(c) + 30 of c
// (those beyond hold below e^-72 of the mass, less than the last digit of
// 1), summed upwards with Q_(j+1) = Q_j + T(j): every step adds positive
// terms.  Lenth's series, summed from 0, needs more than its 1000 terms
// there from c about 700 on, and below can stall on its stopping test (the
// sum of its weights, rescaled, stays some 2e-15 short of 1); Patnaik's
// approximation, which it then falls back on, is off by up to 1e-6.
double NoncentralBetaUpper(double x, double a, double b, double c)
{
    const double y = 1.0 - x;
    const double spread = 12.0 * std::sqrt(c) + 30.0;
    const double j0 = std::fmax(0.0, std::floor(c - spread)), top = c + spread;
    double lower, Q;
    IncompleteBetaTails(x, y, a + j0, b, &lower, &Q);
    double T = std::exp(LogBetaFront(a + j0, b, x, y)) / (a + j0);
    double w = j0 > 0.0 ? std::exp(LogPoissonWeight(j0, c)) : std::exp(-c);
    double sum = 0.0;
    for (double j = j0; j <= top; j += 1.0) {
        sum += w * Q;
        Q = std::fmin(1.0, Q + T);
        T *= x * (a + b + j) / (a + j + 1.0);
        w *= c / (j + 1.0);
    }
    return std::fmin(1.0, std::fmax(0.0, 1.0 - sum));
}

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
    double lower, upper;
    BetaTails(x, a, b, &lower, &upper);
    return lower;
}

double DDensBeta(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (!(a > 0.0 && b > 0.0 && x > 0.0 && x < 1.0))
        return 0.0;
    if (FLargeBetaShapes(a, b))
        return std::exp(LargeBetaLogFront(a, b, BetaShapeGap(a, b, x))) / x / (1.0 - x);
    if (FSkewedBetaShapes(a, b)) {
        // 1 - x is at least 2^-53 and a (1 - x) stays normal.
        const double t = b * x;
        const double logFront = a <= b ? SkewedBetaLogFront(a, b, x, t, SubnormalProductLog(t, b, x))
                                       : SkewedBetaLogFront(b, a, 1.0 - x, a * (1.0 - x), 0.0);
        return std::exp(logFront - std::log(x) - std::log1p(-x));
    }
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
    if (c > 0.0 && c <= 1e5) {
        const int J = IDoubleToInt(c + 12.0 * std::sqrt(c) + 30.0);
        if (x < (a + J + 1.0) / (a + J + b + 2.0))
            return std::fmin(1.0, NoncentralBetaLower(x, a, b, c, J));
    }
    // Above a + b = 1000 the log-gamma form of B(a, b) loses its size times
    // the rounding (3.5e-10 at a = 5e5): the saddle-point forms instead.
    double gx, I;
    if (a + b > 1000.0) {
        double upper;
        IncompleteBetaTails(x, 1.0 - x, a, b, &I, &upper);
        gx = std::exp(LogBetaFront(a, b, x, 1.0 - x) - std::log(a));
    } else {
        const double logB = LogBeta(a, b);
        gx = std::exp(a * std::log(x) + b * std::log1p(-x) - logB - std::log(a));
        I = DBetaFunc(x, a, b) / std::exp(logB);
    }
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
    if (c <= 1e5)
        return NoncentralBetaUpper(x, a, b, c);
    // Patnaik's F, its argument and first degrees of freedom rearranged
    // where their products overflow (shapes or noncentralities past 1e150).
    double f = x * 2.0 * a * b / ((2.0 * a + lambda) * a * (1.0 - x));
    double df1 = (2.0 * a + lambda) * (2.0 * a + lambda) / (2.0 * a + 2.0 * lambda);
    if (!(f < INFINITY && df1 < INFINITY)) {
        const double s = 2.0 * a + lambda;
        f = x / (1.0 - x) * (2.0 * b / s);
        df1 = s / (1.0 + lambda / s);
    }
    return DProbF(f, df1, 2.0 * b);
}

// Newton's method on the log of the smaller tail (TailQuantile), from the
// leading term of the tail's series near 0 or 1, x^a / (a B(a, b)) or
// (1-x)^b / (b B(a, b)), or from the mean where that lies beyond it.
double DQuanBeta(double p, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, p, a, b))
        return nan;
    if (p <= 0.0 || a <= 0.0 || b <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return 1.0;
    const double mean = a / (a + b);
    double x0;
    if (p <= 0.5)
        x0 = std::fmin(mean, std::exp((std::log(p) + std::log(a) + LogBeta(a, b)) / a));
    else
        x0 = std::fmax(mean, -std::expm1((std::log1p(-p) + std::log(b) + LogBeta(a, b)) / b));
    return TailQuantile(
        p, x0, 0.0, 1.0, [a, b](double x, double *pLower, double *pUpper) { BetaTails(x, a, b, pLower, pUpper); },
        [a, b](double x) { return DDensBeta(x, a, b); });
}
