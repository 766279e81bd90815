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
#include <cmath>

#include "base/math_constants.h"
#include "numerics/continued_fraction.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

double MillsRatio(double b)
{
    if (b < 5.0)
        return DTailProbNormal(b) / DDensNormal(b);
    // b_k = b, a_k = k.
    const auto a = [](int k) { return static_cast<double>(k); };
    const auto bk = [b](int) { return b; };
    return 1.0 / LentzFraction(b, a, bk, 5000);
}

} // namespace

double DProbInvGaussian(double x, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, lambda))
        return nan;
    if (x <= 0.0)
        return 0.0;
    const double s = std::sqrt(lambda / x);
    const double a = s * (x - mu) / mu;
    const double b = s * (x + mu) / mu;
    const double F = DProbNormal(a) + DDensNormal(a) * MillsRatio(b);
    return F > 1.0 ? 1.0 : F;
}

double DDensInvGaussian(double x, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, lambda))
        return nan;
    if (x <= 0.0)
        return 0.0;
    return std::sqrt(lambda / (kTwoPi * x * x * x)) * std::exp(-lambda / (2.0 * mu) * (x / mu - 2.0 + mu / x));
}

// Newton's method on the log of the smaller tail (TailQuantile) from the
// log-normal with the same mean and variance.  The lower tail keeps its
// relative accuracy (both its terms are small there); the upper one is
// 1 - F, so that above p = 1 - 1e-16 or so the quantile is as good as the
// rounding of F near 1 allows.
double DQuanInvGaussian(double p, double mu, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, p, mu, lambda))
        return nan;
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
            *pLower = DProbInvGaussian(x, mu, lambda);
            *pUpper = ComplementTail(*pLower);
        },
        [mu, lambda](double x) { return DDensInvGaussian(x, mu, lambda); });
}
