// The exponential integrals Ei(x), E1(x) and e^-x Ei(x).
//
// - E1(x), 0 < x <= 1: the power series -gamma - log x - sum (-x)^k/(k k!)
//   (Abramowitz and Stegun 5.1.11); x > 1: the continued fraction
//   e^-x / (x + 1 - 1/(x + 3 - 4/(x + 5 - ...))) (A&S 5.1.22 in its even
//   form), by the modified Lentz method.
// - Ei(x), 0 < x <= 40: the series 5.1.10 rewritten about the positive zero
//   x0 of Ei, Ei(x) = log(x/x0) + sum (x^k - x0^k)/(k k!), whose terms all
//   have one sign, so the result keeps its relative accuracy next to the
//   zero; x > 40: the asymptotic series e^x/x sum k!/x^k (5.1.51), whose
//   smallest term there is below 1e-16.  Ei(x) = -E1(-x) for x < 0.
// The limits follow W. J. Cody and H. C. Thacher (1969), "Chebyshev
// approximations for the exponential integral Ei(x)", Math. Comp. 23, as in
// Cody's CALCEI: Ei overflows beyond 716.351 to the largest double, and at
// 0 Ei and e^-x Ei are minus the largest double and E1 the largest double.
#include <cfloat>
#include <cmath>

#include "numerics/continued_fraction.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

constexpr double kEuler = 0.5772156649015329;
// The positive zero of Ei rounded to a double, and Ei there
// (tests/data/transcendental/make_tables.py).
constexpr double kX0 = 0.3725074107813666;
constexpr double kEiAtX0 = -5.1196989365556847e-17;
constexpr double kXMax = 716.351;

double E1Positive(double x, bool fScaled)
{
    if (x <= 1.0) {
        double term = 1.0, sum = 0.0;
        for (int k = 1; k < 40; ++k) {
            term *= -x / k;
            const double add = term / k;
            sum += add;
            if (std::fabs(add) < 1e-18)
                break;
        }
        const double e1 = -kEuler - std::log(x) - sum;
        return fScaled ? e1 * std::exp(x) : e1;
    }
    // b_k = x + 2k + 1, a_k = -k^2.
    const double f = LentzFraction(
        x + 1.0, [](int k) { return -static_cast<double>(k) * k; }, [x](int k) { return x + 2.0 * k + 1.0; }, 100000);
    return fScaled ? 1.0 / f : std::exp(-x) / f;
}

// Ei(x) e^-shift for x > 0.
double EiPositive(double x, double shift)
{
    if (x <= 40.0) {
        // u = (x^k - x0^k)/k!, v = x0^k/k!, k = 1, 2, ...
        double u = x - kX0, v = kX0;
        double sum = u;
        for (int k = 2; k < 200; ++k) {
            u = (x * u + v * (x - kX0)) / k;
            v *= kX0 / k;
            const double add = u / k;
            sum += add;
            if (std::fabs(add) <= 1e-17 * std::fabs(sum))
                break;
        }
        const double r = (x - kX0) / kX0;
        const double logRatio = std::fabs(r) < 0.5 ? std::log1p(r) : std::log(x / kX0);
        const double ei = logRatio + sum + kEiAtX0;
        return shift == 0.0 ? ei : ei * std::exp(-shift);
    }
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60; ++k) {
        const double next = term * k / x;
        if (next > term || next < 1e-17 * sum)
            break;
        term = next;
        sum += term;
    }
    return std::exp(x - shift - std::log(x)) * sum;
}

} // namespace

double DExpInt(double x)
{
    if (std::isnan(x))
        return x;
    if (x == 0.0)
        return -DBL_MAX;
    if (x < 0.0)
        return -E1Positive(-x, false);
    if (x > kXMax)
        return DBL_MAX;
    return EiPositive(x, 0.0);
}

double DExpInt1(double x)
{
    if (std::isnan(x))
        return x;
    if (x == 0.0)
        return DBL_MAX;
    if (x < 0.0)
        return x < -kXMax ? -DBL_MAX : -EiPositive(-x, 0.0);
    return E1Positive(x, false);
}

double DExpInte(double x)
{
    if (std::isnan(x))
        return x;
    if (x == 0.0)
        return -DBL_MAX;
    if (x < 0.0)
        return -E1Positive(-x, true);
    return EiPositive(x, x);
}
