// Integer-valued random variates: Poisson, binomial, negative binomial,
// geometric and logarithmic counts.
//
// - Poisson, mean below 30: the multiplicative method (Knuth, The Art of
//   Computer Programming 2, 3.4.1); from 30 on: Atkinson (1979), "The
//   computer generation of Poisson random variables", Applied Statistics 28,
//   logistic rejection with c = 0.767 - 3.36 / mu.
// - Logarithmic: Kemp (1981), "Efficient generation of logarithmically
//   distributed pseudo-random variables", Applied Statistics 30, algorithm LK.
// Invalid parameters (NaN among them) give 0 without a draw; counts are
// kept in doubles and converted once by the saturating IDoubleToInt, so a
// count beyond the int range is INT_MIN, never undefined.
#include <cmath>

#include "base/intmath.h"
#include "yvprob.h"
#include "yvrandom.h"

namespace {

constexpr double kPi = 3.141592653589793;

} // namespace

int IRanPoisson(double mu)
{
    if (!(mu > 0.0))
        return 0;
    if (mu < 30.0) {
        const double limit = std::exp(-mu);
        double p = 1.0;
        int k = 0;
        do {
            p *= DRanU();
            ++k;
        } while (p >= limit);
        return k - 1;
    }
    if (!std::isfinite(mu))
        return IDoubleToInt(mu);
    const double c = 0.767 - 3.36 / mu;
    const double beta = kPi / std::sqrt(3.0 * mu);
    const double alpha = beta * mu;
    const double k = std::log(c) - mu - std::log(beta);
    const double logMu = std::log(mu);
    for (;;) {
        double x;
        do {
            const double u = DRanU();
            x = (alpha - std::log((1.0 - u) / u)) / beta;
        } while (x <= -0.5);
        const double n = std::trunc(x + 0.5);
        const double v = alpha - beta * x;
        const double e = 1.0 + std::exp(v);
        if (v + std::log(DRanU() / (e * e)) <= k + n * logMu - DLogGamma(n + 1.0))
            return IDoubleToInt(n);
    }
}

int IRanBinomial(int n, double p)
{
    if (n < 1 || std::isnan(p))
        return 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (DRanU() < p)
            ++k;
    return k;
}

int IRanNegBin(int n, double p)
{
    if (n < 1 || !(p > 0.0 && p <= 1.0))
        return 0;
    const double logQ = std::log(1.0 - p);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::trunc(std::log(DRanU()) / logQ);
    return IDoubleToInt(sum);
}

int IRanGeometric(double p) { return IRanNegBin(1, p); }

int IRanLogarithmic(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return 0;
    const double u1 = DRanU();
    if (u1 > p)
        return 1;
    const double q = 1.0 - std::exp(std::log(1.0 - p) * DRanU());
    if (u1 < q * q)
        return IDoubleToInt(std::trunc(std::log(u1) / std::log(q) + 1.0));
    return u1 > q ? 1 : 2;
}
