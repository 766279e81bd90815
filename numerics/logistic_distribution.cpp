// The logistic distribution with location alpha and scale beta, and its
// quantile.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbLogistic(double x, double alpha, double beta) { return 1.0 / (1.0 + std::exp(-(x - alpha) / beta)); }

double DDensLogistic(double x, double alpha, double beta)
{
    // F (1 - F) with 1 - F taken as the other logistic term, which keeps
    // the upper tail's digits.
    const double e = std::exp(-(x - alpha) / beta);
    const double F = 1.0 / (1.0 + e);
    const double G = std::isinf(e) ? 1.0 : e / (1.0 + e);
    return F * G / beta;
}

double DQuanLogistic(double p, double alpha, double beta) { return alpha - beta * std::log(1.0 / p - 1.0); }
