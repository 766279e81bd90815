// Integer-valued random variates: Poisson, binomial, negative binomial,
// geometric and logarithmic counts.
//
// - Poisson, mean below 30: the multiplicative method (Knuth, The Art of
//   Computer Programming 2, 3.4.1); from 30 on: Atkinson (1979), "The
//   computer generation of Poisson random variables", Applied Statistics 28,
//   logistic rejection with c = 0.767 - 3.36 / mu.
// - Hypergeometric: inversion by the discrete quantile.
// - Logarithmic: Kemp (1981), "Efficient generation of logarithmically
//   distributed pseudo-random variables", Applied Statistics 30, algorithm LK.
// Invalid parameters (NaN among them) give 0 without a draw; counts are
// kept in doubles and converted once by the saturating IDoubleToInt, so a
// count beyond the int range is INT_MIN, never undefined.
#include <cmath>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "numerics/probability_conventions.h"
#include "numerics/random_internal.h"
#include "yvprob.h"
#include "yvrandom.h"

namespace {

// log n! = log Gamma(n + 1) for a count n >= 0; the small counts from a
// table of DLogGamma's own values, made at the first call.
double LogFactorial(double n)
{
    constexpr int kCached = 1024;
    static double s_table[kCached];
    static bool s_filled = false;
    if (n >= kCached)
        return DLogGamma(n + 1.0);
    if (!s_filled) {
        for (int k = 0; k < kCached; ++k)
            s_table[k] = DLogGamma(k + 1.0);
        s_filled = true;
    }
    return s_table[static_cast<int>(n)];
}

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
            p *= RanUniform();
            ++k;
        } while (p >= limit);
        return k - 1;
    }
    if (!std::isfinite(mu))
        return IDoubleToInt(mu);
    // The set-up of the mean last used, kept for the next call.
    static double s_mu = 0.0, s_alpha, s_beta, s_k, s_logMu;
    if (mu != s_mu) {
        const double c = 0.767 - 3.36 / mu;
        s_mu = mu;
        s_beta = kPi / std::sqrt(3.0 * mu);
        s_alpha = s_beta * mu;
        s_k = std::log(c) - mu - std::log(s_beta);
        s_logMu = std::log(mu);
    }
    const double alpha = s_alpha, beta = s_beta, k = s_k, logMu = s_logMu;
    for (;;) {
        double x;
        do {
            const double u = RanUniform();
            x = (alpha - std::log((1.0 - u) / u)) / beta;
        } while (x <= -0.5);
        const double n = std::trunc(x + 0.5);
        const double v = alpha - beta * x;
        const double e = 1.0 + std::exp(v);
        if (v + std::log(RanUniform() / (e * e)) <= k + n * logMu - LogFactorial(n))
            return IDoubleToInt(n);
    }
}

int IRanBinomial(int n, double p)
{
    if (n < 1 || std::isnan(p))
        return 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (RanUniform() < p)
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
        sum += std::trunc(std::log(RanUniform()) / logQ);
    return IDoubleToInt(sum);
}

int IRanGeometric(double p) { return IRanNegBin(1, p); }

// A quantile that stalls gives NaN, and the draw is made again; parameters
// that give NaN at every probability give NaN at once, and a run of NaN
// quantiles ends after kHyperTries.
double DRanHypergeometric(double n, double M, double N)
{
    constexpr int kHyperTries = 100;
    n = std::floor(n);
    M = std::floor(M);
    N = std::floor(N);
    if (!(M >= 0 && M <= N && n >= 0 && n <= N && N < INFINITY))
        return DomainNaN();
    for (int tries = 0; tries < kHyperTries; ++tries) {
        const double x = DQuanHypergeometric(RanUniform(), n, M, N);
        if (!std::isnan(x))
            return x;
    }
    return DomainNaN();
}

int IRanLogarithmic(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return 0;
    const double u1 = RanUniform();
    if (u1 > p)
        return 1;
    const double q = 1.0 - std::exp(std::log(1.0 - p) * RanUniform());
    if (u1 < q * q)
        return IDoubleToInt(std::trunc(std::log(u1) / std::log(q) + 1.0));
    return u1 > q ? 1 : 2;
}
