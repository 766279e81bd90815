// The Poisson term lambda^k e^-lambda / Gamma(k+1) for large k without the
// cancellation of log-gamma differences, in the saddle-point form of
// C. Loader (2000), "Fast and accurate computation of binomial
// probabilities": e^(-stirlerr(k) - bd0(k, lambda)) / sqrt(2 pi k), where
// stirlerr is the error of Stirling's formula and bd0 the deviance
// k log(k/lambda) + lambda - k, summed as a series when k is near lambda.
// Both stay small where log-gamma and k log lambda are huge, so the term
// keeps its full relative accuracy at any size. The binomial term
// C(n, k) p^k q^(n-k) is built the same way, and from it the factor
// x^a (1-x)^b / B(a, b) of the incomplete beta function.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/gamma_internal.h"
#include "yvprob.h"

double StirlingError(double k)
{
    if (k <= 15.0)
        return DLogGamma(k + 1.0) - (k + 0.5) * std::log(k) + k - kLogRootTwoPi;
    // The Bernoulli terms 1/12, 1/360, 1/1260, 1/1680, 1/1188 of Stirling's
    // series; fewer suffice as k grows.
    constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680, s4 = 1.0 / 1188;
    const double kk = k * k;
    if (k > 500)
        return (s0 - s1 / kk) / k;
    if (k > 80)
        return (s0 - (s1 - s2 / kk) / kk) / k;
    if (k > 35)
        return (s0 - (s1 - (s2 - s3 / kk) / kk) / kk) / k;
    return (s0 - (s1 - (s2 - (s3 - s4 / kk) / kk) / kk) / kk) / k;
}

double PoissonDeviance(double k, double lambda)
{
    // The deviance is homogeneous of degree 1: where k + lambda overflows,
    // that of the halves, doubled.
    if (k + lambda == INFINITY && k < INFINITY && lambda < INFINITY)
        return 2 * PoissonDeviance(k / 2, lambda / 2);
    if (std::fabs(k - lambda) < 0.1 * (k + lambda)) {
        // k log(k/lambda) + lambda - k = (k - lambda) v + 2k sum v^(2j+1)/(2j+1)
        // with v = (k - lambda)/(k + lambda).
        double v = (k - lambda) / (k + lambda);
        double s = (k - lambda) * v;
        double ej = 2 * k * v;
        v *= v;
        for (int j = 1; j < 1000; ++j) {
            ej *= v;
            const double s1 = s + ej / (2 * j + 1);
            if (s1 == s)
                return s1;
            s = s1;
        }
        return s;
    }
    // A ratio below the normal doubles (a shape of 5e-324) keeps its
    // logarithm only as a difference.  (Above, where it overflows, the
    // deviance is +Inf, which the callers take as a term below any double.)
    const double ratio = k / lambda;
    if (ratio < 0x1p-1022)
        return k * (std::log(k) - std::log(lambda)) + lambda - k;
    return k * std::log(ratio) + lambda - k;
}

double PoissonTerm(double k, double lambda)
{
    if (k == 0)
        return std::exp(-lambda);
    // 2 pi k overflows beyond 2.8e307.
    const double root = k < 1e300 ? std::sqrt(kTwoPi * k) : std::sqrt(kTwoPi) * std::sqrt(k);
    return std::exp(-StirlingError(k) - PoissonDeviance(k, lambda)) / root;
}

double BinomialTerm(double k, double n, double p, double q)
{
    if (k == 0)
        return n == 0 ? 1.0 : std::exp(p < 0.1 ? -PoissonDeviance(n, n * q) - n * p : n * std::log(q));
    if (k == n)
        return std::exp(q < 0.1 ? -PoissonDeviance(n, n * p) - n * q : n * std::log(p));
    const double lc = StirlingError(n) - StirlingError(k) - StirlingError(n - k) - PoissonDeviance(k, n * p) -
        PoissonDeviance(n - k, n * q);
    // 2 pi k (n - k) overflows where n is near the largest double.
    const double spread = kTwoPi * k * (n - k);
    return std::exp(lc) * (spread < INFINITY ? std::sqrt(n / spread) : std::sqrt(n / (n - k) / (kTwoPi * k)));
}

double BetaFront(double a, double b, double x, double y)
{
    // 1/B(a, b) = ab/(a+b) C(a+b, a).
    return a * b / (a + b) * BinomialTerm(a, a + b, x, y);
}

double LogBetaFront(double a, double b, double x, double y)
{
    // log(ab/(a+b)) + log C(a+b, a) x^a y^b, as in BinomialTerm with n = a + b.
    const double n = a + b;
    const double lc =
        StirlingError(n) - StirlingError(a) - StirlingError(b) - PoissonDeviance(a, n * x) - PoissonDeviance(b, n * y);
    return std::log(a * b / n) + lc + 0.5 * std::log(n / (kTwoPi * a * b));
}
