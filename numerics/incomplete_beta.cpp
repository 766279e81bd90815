// The incomplete beta function B_x(a, b) and its continued fraction.
//
// The continued fraction is the classical one for
// B_x(a, b) = x^a (1-x)^b / a * 1/(1 + d1/(1 + d2/(1 + ...))) with
// d(2m+1) = -(a+m)(a+b+m) x / ((a+2m)(a+2m+1)) and
// d(2m) = m(b-m) x / ((a+2m-1)(a+2m)) (Abramowitz and Stegun 26.5.8),
// evaluated two steps at a time by the forward recurrence of its
// convergents, renormalised after each pair; it converges fast for
// x < (a+1)/(a+b+2), and the symmetry B_x(a, b) = B(a, b) - B_(1-x)(b, a)
// serves the other side.  At most 1000 pairs, stopped at 1e-13 relative.
#include <cmath>
#include <numbers>

#include "base/math_constants.h"
#include "numerics/double_exponential_rules.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

double dBetaFunc1(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double am = 1.0, bm = 1.0, az = 1.0;
    double bz = 1.0 - qab * x / qap;
    for (int m = 1; m <= 1000; ++m) {
        const double em = m, tem = em + em;
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        if (!(bpp > 0.0))
            return az;
        const double azOld = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - azOld) < 1e-13 * std::fabs(az))
            break;
    }
    return az;
}

namespace {

// B(a, b).  Where one shape passes 1e8 times the other's 1.5th power,
// Gamma(big) / Gamma(big + small) = big^-small e^(-small (small - 1) / (2 big))
// to below the last digit, without the two log-gammas, whose difference
// would carry their size times the rounding (and is Inf - Inf past 1e305).
double CompleteBeta(double a, double b)
{
    const double big = std::fmax(a, b), small = std::fmin(a, b);
    if (big > 1e8 * std::pow(std::fmax(1.0, small), 1.5)) {
        const double ratio = std::exp(-0.5 * small * (small - 1.0) / big);
        if (small < 170.0)
            return DGamma(small) * std::pow(big, -small) * ratio;
        return std::exp(DLogGamma(small) - small * std::log(big)) * ratio;
    }
    return std::exp(DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b));
}

} // namespace

double DBetaFunc(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    const double beta = CompleteBeta(a, b);
    if (x >= 1.0)
        return beta;
    const double bt = std::exp(a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * dBetaFunc1(x, a, b) / a;
    return beta - bt * dBetaFunc1(1.0 - x, b, a) / b;
}

namespace {
void SkewedBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper);
} // namespace

void IncompleteBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper)
{
    if (FSkewedBetaShapes(a, b)) {
        if (a <= b)
            SkewedBetaTails(x, y, a, b, pLower, pUpper);
        else
            SkewedBetaTails(y, x, b, a, pUpper, pLower);
        return;
    }
    const double logX = x < 0.5 ? std::log(x) : std::log1p(-y);
    const double logY = y < 0.5 ? std::log(y) : std::log1p(-x);
    // For a + b beyond 1000 the log-gamma form of the factor loses more than
    // 1e-12 to cancellation.
    const double front = a + b > 1000
        ? BetaFront(a, b, x, y)
        : std::exp(a * logX + b * logY - (DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b)));
    // The factor and the fraction each carry rounding, which near 1 (tiny
    // shapes) can take their product past it: a probability stays at most 1.
    if (x < (a + 1.0) / (a + b + 2.0)) {
        *pLower = std::fmin(1.0, front * dBetaFunc1(x, a, b) / a);
        *pUpper = ComplementTail(*pLower);
    } else {
        *pUpper = std::fmin(1.0, front * dBetaFunc1(y, b, a) / b);
        *pLower = ComplementTail(*pUpper);
    }
}

// ---- Large shapes ----
//
// With n = a + b and d = a y - b x, the deviances of the saddle-point form
// are a log(a/(n x)) + n x - a = a g(-d/a) and b log(b/(n y)) + n y - b =
// b g(d/b), g(r) = r - log1p(r), so that
// log(x^a y^b / B(a, b)) = S(n) - S(a) - S(b) + log sqrt(ab/(2 pi n))
//                          - a g(-d/a) - b g(d/b)
// with S the error of Stirling's formula.  The smaller tail is the
// integral of the density from x away from the mean, by the exp-sinh rule
// (t = x - v, v = c exp(pi/2 sinh(tau)), trapezoids of 1/32 in tau over
// [-4.5, 4.5]), c the length over which the density falls by e at x (at
// most its standard deviation); at the node t, d becomes d + n v exactly
// as the integrand needs it.  Every term is positive and taken relative to
// the density at x, so that the tail keeps its relative accuracy down to
// the smallest doubles.

namespace {

// r - log1p(r) for r > -1, free of cancellation near 0.
double LogGap(double r)
{
    if (std::fabs(r) < 0.1) {
        // r - log1p(r) = r u - 2 sum u^(2j+1)/(2j+1), u = r/(2 + r).
        const double u = r / (2.0 + r), uu = u * u;
        double s = r * u, term = -2.0 * u;
        for (int j = 1; j < 100; ++j) {
            term *= uu;
            const double s1 = s + term / (2 * j + 1);
            if (s1 == s)
                break;
            s = s1;
        }
        return s;
    }
    return r - std::log1p(r);
}

double LargeBetaExcess(double a, double b, double d) { return a * LogGap(-d / a) + b * LogGap(d / b); }

// x^a y^b / B(a, b) without the deviances: the log of its value at the mean.
double LargeBetaPeak(double a, double b)
{
    // ab/(a + b) = lo/(1 + lo/hi), without the rounding of log a + log b.
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    return StirlingError(a + b) - StirlingError(a) - StirlingError(b) +
        0.5 * (std::log(lo) - std::log1p(lo / hi) - kLogTwoPi);
}

// I_x(a, b) for d = a y - b x >= 0 (x at most the mean).
double LargeBetaLower(double a, double b, double x, double y, double d)
{
    // Where a + b overflows (both shapes near the largest double), n v is
    // formed as 2 (n/2) v and sqrt(n) as sqrt(2) sqrt(n/2).
    const double n = a + b, half = 0.5 * a + 0.5 * b;
    const bool overflows = n == INFINITY;
    const double excess0 = LargeBetaExcess(a, b, d);
    // The tail is at most about the density times x y / d: nothing there
    // reaches the doubles (excess0 is infinite where x rounds onto 0).
    const double logPeak = LargeBetaPeak(a, b);
    if (!(logPeak - excess0 > -760.0))
        return 0.0;
    const double sd = std::sqrt(x) * std::sqrt(y) / (overflows ? std::numbers::sqrt2 * std::sqrt(half) : std::sqrt(n));
    const double c = d > 0.0 ? std::fmin(sd, x * y / d) : sd;
    constexpr double h = 1.0 / 32;
    const double sum = ExpSinhSum(c, h, 144, [&](double v) -> std::optional<double> {
        if (!(v < x))
            return std::nullopt;
        const double shift = overflows ? 2.0 * (half * v) : n * v;
        const double logRatio = excess0 - LargeBetaExcess(a, b, d + shift) - std::log1p(-v / x) - std::log1p(v / y);
        if (logRatio < -750.0)
            return std::nullopt;
        return std::exp(logRatio);
    });
    // The density at x is x^a y^b / B(a, b) / (x y); x y stays out of the
    // exponent, whose rounding grows with its size.
    return std::exp(logPeak - excess0) * (sum * h / x / y);
}

// The sum of count terms by Neumaier's compensation.
double CompensatedSum(const double *terms, int count)
{
    double sum = 0.0, comp = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = sum + terms[i];
        comp += std::fabs(sum) >= std::fabs(terms[i]) ? (sum - t) + terms[i] : (terms[i] - t) + sum;
        sum = t;
    }
    return sum + comp;
}

} // namespace

double BetaShapeGap(double a, double b, double x)
{
    // a y - b x = a - a x - b x, each product split exactly into two parts.
    const double ax = a * x, bx = b * x;
    const double terms[5] = {a, -ax, -bx, -std::fma(a, x, -ax), -std::fma(b, x, -bx)};
    return CompensatedSum(terms, 5);
}

double LargeBetaLogFront(double a, double b, double d) { return LargeBetaPeak(a, b) - LargeBetaExcess(a, b, d); }

void LargeBetaTails(double a, double b, double x, double y, double d, double *pLower, double *pUpper)
{
    if (d > 0.0) {
        *pLower = LargeBetaLower(a, b, x, y, d);
        *pUpper = ComplementTail(*pLower);
    } else {
        *pUpper = LargeBetaLower(b, a, y, x, -d);
        *pLower = ComplementTail(*pUpper);
    }
}

// ---- One shape small, the other huge ----
//
// For a much smaller than b, a + b rounds to about b and x^a y^b / B(a, b)
// is the gamma density of t = b x in disguise: with S the error of
// Stirling's formula, D(a, t) = a log(a/t) + t - a and g(r) = r - log1p(r),
// log(x^a y^b / B(a, b)) = -D(a, t) - S(a) + log sqrt(a/(2 pi)) - b g(-x)
//                          + S(a + b) - S(b) + (a - 1/2) log1p(a/b) - b g(a/b),
// every piece free of the cancellation of log-gamma differences.  The
// continued fraction with a first gives the lower tail for x below
// (a + 1)/(a + b + 2), its terms then those of the gamma function's; above,
// the fraction with b first subtracts numbers near 1 at every step, so the
// upper tail is the integral of the density instead (LargeBetaLower with
// the roles swapped), which needs no condition on a.

double SkewedBetaLogFront(double a, double b, double x, double t, double logT)
{
    const double r = a / b;
    const double deviance = t < 0x1p-1022 ? a * (std::log(a) - logT) + t - a : PoissonDeviance(a, t);
    return -deviance - StirlingError(a) + 0.5 * std::log(a) - kLogRootTwoPi - b * LogGap(-x) + StirlingError(a + b) -
        StirlingError(b) + (a - 0.5) * std::log1p(r) - b * LogGap(r);
}

namespace {

void SkewedBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper)
{
    if (x < (a + 1.0) / (a + b + 2.0)) {
        const double t = b * x;
        *pLower = std::exp(SkewedBetaLogFront(a, b, x, t, SubnormalProductLog(t, b, x))) * dBetaFunc1(x, a, b) / a;
        *pUpper = ComplementTail(*pLower);
    } else {
        *pUpper = LargeBetaLower(b, a, y, x, -BetaShapeGap(a, b, x));
        *pLower = ComplementTail(*pUpper);
    }
}

} // namespace
