// The gamma distribution (shape r, rate a) with its quantile, and the
// inverse gamma density.
//
// The distribution function is the regularised incomplete gamma function
// P(r, a x) of numerics/incomplete_gamma.cpp; the densities are assembled as
// logarithms and exponentiated once.
#include <cmath>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

double DProbGamma(double x, double r, double a) { return dGammaFunc(0, a * x, r); }

double DDensGamma(double x, double r, double a)
{
    double nan;
    if (FAnyNaN(&nan, x, r, a))
        return nan;
    // Where a x overflows the density is 0: e^(-a x) is, and for shapes
    // near the largest double a x / r is still far enough above 1.
    if (x <= 0.0 || r <= 0.0 || a <= 0.0 || x == INFINITY || a * x == INFINITY)
        return 0.0;
    if (r == 1.0)
        return a * std::exp(-a * x);
    // Above a shape of 1000 the log-gamma form loses more than 1e-12 to
    // cancellation; a (ax)^(r-1) e^(-ax) / Gamma(r) is a Poisson term.
    if (r > 1000)
        return a * PoissonTerm(r - 1.0, a * x);
    return std::exp(r * std::log(a * x) - a * x - DLogGamma(r)) / x;
}

double DDensRGamma(double x, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, alpha, beta))
        return nan;
    if (x <= 0.0 || alpha <= 0.0 || beta <= 0.0)
        return 0.0;
    return std::exp(alpha * std::log(beta) - DLogGamma(alpha) - (alpha + 1.0) * std::log(x) - beta / x);
}

// The chi-squared quantile at 2r degrees of freedom, scaled.
double DQuanGamma(double p, double r, double a)
{
    double nan;
    if (FAnyNaN(&nan, p, r, a))
        return nan;
    if (p <= 0.0)
        return 0.0;
    if (!(r > 0.0 && a > 0.0 && r < INFINITY && a < INFINITY))
        return DomainNaN();
    if (p >= 1.0)
        return DInf();
    return DQuanChi(p, 2.0 * r) / (2.0 * a);
}
