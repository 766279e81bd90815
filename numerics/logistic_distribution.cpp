// The logistic distribution with location alpha and scale beta, and its
// quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbLogistic(double x, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    return 1.0 / (1.0 + std::exp(-(x - alpha) / beta));
}

double DDensLogistic(double x, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    // F (1 - F) with 1 - F taken as the other logistic term, which keeps
    // the upper tail's digits.
    const double e = std::exp(-(x - alpha) / beta);
    const double F = 1.0 / (1.0 + e);
    const double G = std::isinf(e) ? 1.0 : e / (1.0 + e);
    return F * G / beta;
}

// log(1/p - 1), above p = 1/2 as log((1 - p)/p), where 1 - p is exact and
// 1/p - 1 would keep only the rounding of 1/p.
double DQuanLogistic(double p, double alpha, double beta)
{
    double nan;
    if (FAnyNaN(&nan, p, alpha, beta))
        return nan;
    if (!FLocationScale(alpha, beta))
        return DomainNaN();
    return alpha - beta * std::log(p > 0.5 ? (1.0 - p) / p : 1.0 / p - 1.0);
}
