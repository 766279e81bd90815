// The Weibull distribution F(x) = 1 - exp(-a x^b).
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
    const double xb = std::pow(x, b);
    return a * b * xb / x * std::exp(-a * xb);
}
