// The Weibull distribution F(x) = 1 - exp(-a x^b), and its quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbWeibull(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    return x <= 0.0 ? 0.0 : -std::expm1(-a * std::pow(x, b));
}

double DDensWeibull(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (x <= 0.0)
        return 0.0;
    // x^(b-1) apart, as x^b / x underflows first for tiny x.
    return a * b * std::pow(x, b - 1.0) * std::exp(-a * std::pow(x, b));
}

double DQuanWeibull(double p, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, p, a, b))
        return nan;
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    return std::exp(std::log(-std::log1p(-p) / a) / b);
}
