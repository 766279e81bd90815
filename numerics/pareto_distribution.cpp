// The Pareto distribution with scale k (the lower end of the support) and
// shape a, and its quantile, through logarithms.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbPareto(double x, double k, double a)
{
    double nan;
    if (FAnyNaN(&nan, x, k, a))
        return nan;
    if (k >= x)
        return 0.0;
    return -std::expm1(a * (std::log(k) - std::log(x)));
}

double DDensPareto(double x, double k, double a)
{
    double nan;
    if (FAnyNaN(&nan, x, k, a))
        return nan;
    if (k >= x)
        return 0.0;
    return a * std::exp(a * std::log(k) - (a + 1.0) * std::log(x));
}

double DQuanPareto(double p, double k, double a)
{
    double nan;
    if (FAnyNaN(&nan, p, k, a))
        return nan;
    if (p <= 0.0)
        return k;
    if (p >= 1.0)
        return DInf();
    return std::exp(std::log(k) - std::log1p(-p) / a);
}
