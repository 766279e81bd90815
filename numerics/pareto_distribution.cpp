// The Pareto distribution with scale k (the lower end of the support) and
// shape a, and its quantile, through logarithms.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// The distribution function and density where they are settled without a
// formula: a NaN argument, and 0 at x <= k, below the support.
bool ParetoEdge(double x, double k, double a, double *pValue)
{
    if (FAnyNaN(pValue, x, k, a))
        return true;
    // A scale or shape outside (0, Inf) gives NaN.
    if (!(k > 0.0 && k < INFINITY && a > 0.0 && a < INFINITY)) {
        *pValue = DomainNaN();
        return true;
    }
    if (k >= x) {
        *pValue = 0.0;
        return true;
    }
    return false;
}

} // namespace

double DProbPareto(double x, double k, double a)
{
    double edge;
    if (ParetoEdge(x, k, a, &edge))
        return edge;
    // a log(k/x) as -a log(1 + (x - k)/k): x - k is exact near k, where the
    // difference of the two logarithms would keep only their rounding.
    return -std::expm1(-a * std::log1p((x - k) / k));
}

double DDensPareto(double x, double k, double a)
{
    double edge;
    if (ParetoEdge(x, k, a, &edge))
        return edge;
    const double f = a * std::exp(a * std::log(k) - (a + 1.0) * std::log(x));
    // a log k and (a + 1) log x both overflow for a huge shape.
    return f == f ? f : a * std::exp(a * (std::log(k) - std::log(x)) - std::log(x));
}

double DQuanPareto(double p, double k, double a)
{
    double nan;
    if (FAnyNaN(&nan, p, k, a))
        return nan;
    if (!(FLocationScale(0.0, k) && FLocationScale(0.0, a)))
        return DomainNaN();
    if (p <= 0.0)
        return k;
    if (p >= 1.0)
        return DInf();
    // k times e^e, which is at least 1: formed as exp(log k + e) only where
    // e^e alone overflows, as the rounding of log k would otherwise take
    // the result below k.
    const double e = -std::log1p(-p) / a;
    return std::fmax(k, e < 700.0 ? k * std::exp(e) : std::exp(std::log(k) + e));
}
