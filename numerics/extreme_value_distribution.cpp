// The extreme value (Gumbel) distribution with location alpha and scale
// beta, and its quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbExtremeValue(double x, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    return std::exp(-std::exp(-(x - alpha) / beta));
}

double DDensExtremeValue(double x, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    const double e = std::exp(-(x - alpha) / beta);
    // Far below alpha e overflows, and the density is 0, not Inf * 0.
    if (e == INFINITY)
        return 0.0;
    return e * std::exp(-e) / beta;
}

// -log p as -log1p(p - 1) above p = 1/2, where p - 1 is exact.
double DQuanExtremeValue(double p, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, p, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    return alpha - beta * std::log(p > 0.5 ? -std::log1p(p - 1.0) : -std::log(p));
}
