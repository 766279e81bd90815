// The inverse Gaussian distribution with mean mu and shape lambda:
// distribution function, density and quantile.
//
// F(x) = Phi(a) + e^(2 lambda/mu) Phi(-b) with s = sqrt(lambda/x),
// a = s (x - mu)/mu and b = s (x + mu)/mu (Chhikara and Folks 1989).  The
// factor e^(2 lambda/mu) overflows long before the product does; since
// b^2 - a^2 = 4 lambda/mu the second term is phi(a) M(b), M(b) =
// Phi(-b)/phi(b) the Mills ratio, which needs no large exponential.  M(b)
// is the ratio of the normal tail and density up to b = 5 and beyond the
// continued fraction 1/(b + 1/(b + 2/(b + 3/(b + ...)))) (Laplace;
// Abramowitz and Stegun 26.2.14), by the modified Lentz method.
//
// The upper tail is Phi(-a) - phi(a) M(b), whose terms cancel where it is
// small against Phi(-a) (beyond the mean with a small shape).  There it is
// the integral of phi(u + a) (1 - e^(-c u)) over u > 0, c = b - a = 2 s,
// whose terms are all positive (the two terms above are its two parts).
#include <cmath>

#include "base/math_constants.h"
#include "numerics/continued_fraction.h"
#include "numerics/double_exponential_rules.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

double MillsRatio(double b)
{
    // Beyond 1e150 the fraction is 1/b to the last digit (and its working
    // terms would overflow).
    if (b > 1e150)
        return 1.0 / b;
    if (b < 5.0)
        return DTailProbNormal(b) / DDensNormal(b);
    // b_k = b, a_k = k.
    const auto a = [](int k) { return static_cast<double>(k); };
    const auto bk = [b](int) { return b; };
    return 1.0 / LentzFraction(b, a, bk, 5000);
}

// The integral of phi(u + a) (1 - e^(-c u)) over u > 0 by the exp-sinh
// rule (u = r exp(pi/2 sinh(tau)), trapezoids of 1/64 in tau over
// [-4.5, 4.5]), r the length over which the integrand falls by e.  It is
// called for a > -1 only (below, the closed form does not cancel), where
// the integrand has at most one low peak near u = 0; phi(u + a) is taken as
// phi(a) e^(-u (a + u/2)), which keeps the digits that (u + a)^2 would lose.
double UpperTailQuadrature(double a, double c)
{
    const double r = 1.0 / std::fmax(1.0, a);
    const double phiA = DDensNormal(a);
    constexpr double h = 1.0 / 64;
    const double sum =
        ExpSinhSum(r, h, 288, [a, c](double u) { return std::exp(-u * (a + 0.5 * u)) * -std::expm1(-c * u); });
    return phiA * sum * h;
}

// Both tails at x > 0.
void InvGaussianTails(double x, double mu, double lambda, double *pLower, double *pUpper)
{
    if (std::isinf(x)) {
        *pLower = 1.0;
        *pUpper = 0.0;
        return;
    }
    double s = std::sqrt(lambda / x);
    if (s == INFINITY) // lambda / x overflows where its root does not
        s = std::sqrt(lambda) / std::sqrt(x);
    double a = s * (x - mu) / mu;
    double b = s * (x + mu) / mu;
    // Where s (x - mu) or x + mu over- or underflows on its own, the ratio
    // x / mu first.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        const double t = x / mu;
        a = x == mu ? 0.0 : s * (t - 1.0); // s may be infinite
        b = s * (t + 1.0);
    }
    const double second = DDensNormal(a) * MillsRatio(b); // e^(2 lambda/mu) Phi(-b)
    const double lower = DProbNormal(a) + second;
    const double first = DTailProbNormal(a);
    *pLower = lower > 1.0 ? 1.0 : lower;
    *pUpper = second <= 0.5 * first || !(a > -1.0) ? first - second : UpperTailQuadrature(a, 2.0 * s);
    if (*pUpper < 0.0)
        *pUpper = 0.0;
}

} // namespace

double DProbInvGaussian(double x, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, lambda))
        return nan;
    // A mean or shape that is not positive and finite means nothing.
    if (!(FLocationScale(0.0, mu) && FLocationScale(0.0, lambda)))
        return DomainNaN();
    if (x <= 0.0)
        return 0.0;
    double lower, upper;
    InvGaussianTails(x, mu, lambda, &lower, &upper);
    return lower;
}

double DTailProbInvGaussian(double x, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, lambda))
        return nan;
    // A mean or shape that is not positive and finite means nothing.
    if (!(FLocationScale(0.0, mu) && FLocationScale(0.0, lambda)))
        return DomainNaN();
    if (x <= 0.0)
        return 1.0;
    double lower, upper;
    InvGaussianTails(x, mu, lambda, &lower, &upper);
    return upper;
}

double DDensInvGaussian(double x, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, lambda))
        return nan;
    // A mean or shape that is not positive and finite means nothing.
    if (!(FLocationScale(0.0, mu) && FLocationScale(0.0, lambda)))
        return DomainNaN();
    if (x <= 0.0)
        return 0.0;
    // The exponent -lambda (x - mu)^2 / (2 mu^2 x), and the factor in logs,
    // so that neither x^3 underflows (0 * Inf at tiny x) nor the exponent
    // overflows to -Inf + Inf.
    const double r = (x - mu) / mu;
    const double exponent = -0.5 * lambda * (r / x) * r;
    if (!(exponent > -1e300))
        return 0.0;
    return std::exp(0.5 * (std::log(lambda) - std::log(kTwoPi) - 3.0 * std::log(x)) + exponent);
}

// Newton's method on the log of the smaller tail (TailQuantile) from the
// log-normal with the same mean and variance.  Both tails keep their
// relative accuracy, so that p near 0 and near 1 keeps its digits.
double DQuanInvGaussian(double p, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, p, mu, lambda))
        return nan;
    // A mean or shape that is not positive and finite means nothing.
    if (!(FLocationScale(0.0, mu) && FLocationScale(0.0, lambda)))
        return DomainNaN();
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    if (!(mu > 0.0 && lambda > 0.0))
        return DomainNaN();
    const double s = std::sqrt(mu / lambda);
    const double x0 = mu * std::exp(s * (DQuanNormal(p) - s / 2));
    return TailQuantile(
        p, x0, 0.0, DInf(),
        [mu, lambda](double x, double *pLower, double *pUpper) {
            if (x <= 0.0) {
                *pLower = 0.0;
                *pUpper = 1.0;
            } else {
                InvGaussianTails(x, mu, lambda, pLower, pUpper);
            }
        },
        [mu, lambda](double x) { return DDensInvGaussian(x, mu, lambda); });
}
