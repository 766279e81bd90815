// The exponential distribution with rate lambda, and its quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// A rate outside (0, Inf) gives NaN: the formulas would give negative or
// infinite densities and probabilities outside [0, 1].
bool FRate(double lambda) { return lambda > 0.0 && lambda < INFINITY; }

} // namespace

double DProbExp(double x, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, lambda))
        return nan;
    if (!FRate(lambda))
        return DomainNaN();
    return x <= 0.0 ? 0.0 : -std::expm1(-lambda * x);
}

double DDensExp(double x, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, lambda))
        return nan;
    if (!FRate(lambda))
        return DomainNaN();
    return x <= 0.0 ? 0.0 : lambda * std::exp(-lambda * x);
}

// A p below 0 gives NaN (the formula would give a number below 0).
double DQuanExp(double p, double lambda)
{
    return p < 0.0 || !FLocationScale(0.0, lambda) ? DomainNaN() : -std::log1p(-p) / lambda;
}
