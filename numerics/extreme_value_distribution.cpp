// The extreme value (Gumbel) distribution with location alpha and scale beta.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

double DProbExtremeValue(double x, double alpha, double beta) { return std::exp(-std::exp(-(x - alpha) / beta)); }

double DDensExtremeValue(double x, double alpha, double beta)
{
    const double e = std::exp(-(x - alpha) / beta);
    return e * std::exp(-e) / beta;
}
