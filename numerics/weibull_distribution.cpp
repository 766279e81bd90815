// The Weibull distribution F(x) = 1 - exp(-a x^b), and its quantile.  A
// rate a or shape b that is not positive and finite gives NaN (the formulas would give
// numbers outside [0, 1] and negative densities).
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbWeibull(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (!(FLocationScale(0.0, a) && FLocationScale(0.0, b)))
        return DomainNaN();
    return x <= 0.0 ? 0.0 : -std::expm1(-a * std::pow(x, b));
}

double DDensWeibull(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (!(FLocationScale(0.0, a) && FLocationScale(0.0, b)))
        return DomainNaN();
    if (x <= 0.0)
        return 0.0;
    // x^(b-1) apart, as x^b / x underflows first for tiny x; where the
    // exponential factor is 0 the density is, whatever x^(b-1) overflows to.
    const double e = std::exp(-a * std::pow(x, b));
    if (e == 0.0)
        return 0.0;
    // Where a b or x^(b-1) under- or overflows (tiny or huge parameters,
    // tiny x), the three factors together as one logarithm.
    const double f = a * b * std::pow(x, b - 1.0) * e;
    if (f > 0.0 && f < INFINITY)
        return f;
    return std::exp(std::log(a) + std::log(b) + (b - 1.0) * std::log(x)) * e;
}

double DQuanWeibull(double p, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, p, a, b))
        return nan;
    if (!(FLocationScale(0.0, a) && FLocationScale(0.0, b)))
        return DomainNaN();
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    return std::exp(std::log(-std::log1p(-p) / a) / b);
}
