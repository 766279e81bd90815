// The exponential distribution with rate lambda, and its quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbExp(double x, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, lambda))
        return nan;
    return x <= 0.0 ? 0.0 : -std::expm1(-lambda * x);
}

double DDensExp(double x, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, lambda))
        return nan;
    return x <= 0.0 ? 0.0 : lambda * std::exp(-lambda * x);
}

double DQuanExp(double p, double lambda) { return -std::log1p(-p) / lambda; }
