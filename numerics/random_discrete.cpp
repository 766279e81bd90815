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
// - Negative binomial: the sum of n geometric counts; above kNegBinSum
//   trials, where the sum would take too long, the Poisson draw of mean
//   G (1 - p)/p with G a gamma draw of shape n, the same distribution.
// Invalid parameters (NaN among them) give 0 without a draw.  The counts
// are made as doubles (numerics/random_counts.h), which the built-ins
// return; the int kernels of yvrandom.h convert them once by the
// saturating IDoubleToInt, so that a count beyond the int range is INT_MIN
// there, never undefined.
#include <cmath>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/random_counts.h"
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

// Trials above which a negative binomial count is drawn as a gamma
// mixture of Poisson counts rather than summed.
constexpr int kNegBinSum = 100000;

} // namespace

double DRanPoissonCount(double mu)
{
    if (!(mu > 0.0))
        return 0.0;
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
        return DomainNaN();
    // Past 2^52 the rejection method's terms cancel to nothing (the count's
    // spread, sqrt(mu), is far below mu's own rounding from about 1e32 on, so
    // its test may never accept); there the count is the normal limit, whose
    // skewness 1/sqrt(mu) is below 1.5e-8.
    if (mu > 0x1p52)
        return std::fmax(0.0, std::nearbyint(mu + std::sqrt(mu) * DRanNormal()));
    // The set-up of the mean last used, kept for the next call.
    // The acceptance test compares with K + n log mu - log n!, K = log c -
    // mu - log beta; past mu = 1e7 the terms of that sum carry more rounding
    // than the test can afford (and beyond 1e300 they overflow, so that it
    // never accepts), and there the log of the Poisson term is taken in its
    // saddle-point form, the same value free of cancellation.
    static double s_mu = 0.0, s_alpha, s_beta, s_k, s_logMu, s_kSaddle;
    if (mu != s_mu) {
        const double c = 0.767 - 3.36 / mu;
        s_mu = mu;
        s_beta = kPi / std::sqrt(3.0 * mu);
        s_alpha = s_beta * mu;
        s_k = std::log(c) - mu - std::log(s_beta);
        s_logMu = std::log(mu);
        s_kSaddle = std::log(c) - std::log(s_beta);
    }
    const double alpha = s_alpha, beta = s_beta, k = s_k, logMu = s_logMu;
    const bool saddle = mu > 1e7;
    for (;;) {
        double x;
        do {
            const double u = RanUniform();
            x = (alpha - std::log((1.0 - u) / u)) / beta;
        } while (x <= -0.5);
        const double n = std::trunc(x + 0.5);
        const double v = alpha - beta * x;
        const double e = 1.0 + std::exp(v);
        const double logU = std::log(RanUniform()) - 2.0 * std::log(e);
        const double bound =
            saddle ? s_kSaddle + (n == 0.0 ? -mu : LogPoissonWeight(n, mu)) : k + n * logMu - LogFactorial(n);
        if (v + logU <= bound)
            return n;
    }
}

int IRanPoisson(double mu) { return IDoubleToInt(DRanPoissonCount(mu)); }

int IRanBinomial(int n, double p)
{
    if (n < 1 || !(p >= 0.0 && p <= 1.0))
        return 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (RanUniform() < p)
            ++k;
    return k;
}

double DRanNegBinCount(int n, double p)
{
    if (n < 1 || !(p > 0.0 && p <= 1.0))
        return 0.0;
    if (p == 1.0)
        return 0.0;
    const double logQ = std::log1p(-p); // log(1 - p) loses a small p
    if (n > kNegBinSum) {
        double shape = n;
        double g;
        do
            g = DRanGamma(shape, 1.0);
        while (!(g > 0.0));
        // A mean beyond the double range: the count is too (as the sum
        // below gives for fewer trials).
        const double mean = g * ((1.0 - p) / p);
        return mean == INFINITY ? INFINITY : DRanPoissonCount(mean);
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::trunc(std::log(RanUniform()) / logQ);
    return sum;
}

int IRanNegBin(int n, double p) { return IDoubleToInt(DRanNegBinCount(n, p)); }

double DRanGeometricCount(double p) { return DRanNegBinCount(1, p); }

int IRanGeometric(double p) { return IRanNegBin(1, p); }

// A quantile that stalls gives NaN, and the draw is made again; parameters
// that give NaN at every probability give NaN at once, and a run of NaN
// quantiles ends after kHyperTries.
double DRanHypergeometric(double n, double M, double N)
{
    constexpr int kHyperTries = 100;
    if (n != std::floor(n) || M != std::floor(M) || N != std::floor(N))
        return DomainNaN();
    if (!(M >= 0 && M <= N && n >= 0 && n <= N && N < INFINITY))
        return DomainNaN();
    // Where the count is certain (all items drawn, all successes, or a mean
    // below the uniforms' resolution, 2^-53) it is returned for the uniform the
    // quantile would have taken: the quantile can fail at N near 1e300.
    if (n == N || M == N || n * (M / N) < 1e-17) {
        RanUniform();
        return n == N ? M : M == N ? n : 0.0;
    }
    for (int tries = 0; tries < kHyperTries; ++tries) {
        const double x = DQuanHypergeometric(RanUniform(), n, M, N);
        if (!std::isnan(x))
            return x;
    }
    return DomainNaN();
}

double DRanLogarithmicCount(double p)
{
    if (!(p > 0.0 && p < 1.0))
        return 0.0;
    const double u1 = RanUniform();
    if (u1 > p)
        return 1.0;
    // q = 1 - (1 - p)^U2 and log q, each without the rounding of 1 - x
    // near 1, so that p near 1 gives a finite count.
    const double e = std::exp(std::log1p(-p) * RanUniform());
    const double q = 1.0 - e;
    if (u1 < q * q)
        return std::trunc(std::log(u1) / std::log1p(-e) + 1.0);
    return u1 > q ? 1.0 : 2.0;
}

int IRanLogarithmic(double p) { return IDoubleToInt(DRanLogarithmicCount(p)); }
