// Point probabilities and distribution functions of the binomial, negative
// binomial, geometric, hypergeometric, logarithmic and Poisson
// distributions.
//
// Small cases are exact products of ratios; large point probabilities are
// Loader's saddle-point terms (numerics/poisson_binomial_terms.cpp), where log-gamma
// differences would lose digits; large distribution functions go through a
// continuous tail: the binomial distribution function through the F
// upper tail, P(X <= x) = P(F(2(x+1), 2(n-x)) > (n-x)p / ((x+1)(1-p))), the
// Poisson one through the chi-squared upper tail, P(X <= x) =
// P(chi2(2(x+1)) > 2 lambda).  The hypergeometric distribution function sums
// its terms by their ratio recurrence from a starting term that is a product
// of ratios for fewer than 200 draws and otherwise a product of three
// binomial terms in Loader's saddle-point form (numerics/poisson_binomial_terms.cpp),
// exact where the log-gamma form loses digits. Sums of more than 200 terms,
// or of more than 10000 items, start at the count or the one beside it,
// whichever begins the tail that falls away from the mode, and stop when the
// terms no longer count; Peizer's normal approximation, in the form of
// R. F. Ling and J. W. Pratt (1984), "The accuracy of Peizer approximations
// to the hypergeometric distribution", JASA 79(385), 49-60, is off in the
// third digit there and only answers when a sum of the short tail fails.
#include <cfloat>
#include <cmath>
#include <limits>

#include "numerics/discrete_internal.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// The exact products are used inside these bounds of p.
constexpr double kPLow = 1e-5;
constexpr double kPHigh = 0.99999;
// The exact products are used below this count.
constexpr double kProductCount = 50;

bool InProductRange(double p, double count) { return kPLow < p && p < kPHigh && count < kProductCount; }

// Sums of more hypergeometric terms than this, or of more items than
// kHyperMaxItems, sum the short tail only.
constexpr double kHyperMaxTerms = 200;
constexpr double kHyperMaxItems = 10000;

double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }

// P(K = k) for k successes among m draws from N items of which M are
// successes, as a product of ratios of integers: C(m, k) M!/(M-k)!
// (N-M)!/(N-M-m+k)! (N-m)!/N!.
double HyperTermByProduct(double k, double m, double N, double M)
{
    double term = 1.0;
    for (double i = 0; i < k; ++i)
        term *= (M - i) * (m - i) / ((N - i) * (k - i));
    for (double j = 0; j < m - k; ++j)
        term *= (N - M - j) / (N - k - j);
    return term;
}

// P(K = k) as above, as the binomial terms C(M, k) C(N-M, m-k) / C(N, m),
// each at p = m/N.
double HyperTermBySaddle(double k, double m, double N, double M)
{
    const double p = m / N, q = (N - m) / N;
    return BinomialTerm(k, M, p, q) * BinomialTerm(m - k, N - M, p, q) / BinomialTerm(m, N, p, q);
}

// The distribution function in the canonical form of dProbHyper, summed
// downward from k (or upward when fUpward) by the ratio recurrence. When k
// lies beyond the mode in the direction of the sum, the complement is summed
// instead, from the term beside k the other way, so that the terms fall from
// the first on; the sum stops when they no longer change it.
double HyperTailSum(double k, double m, double N, double M, bool fUpward)
{
    const double mode = std::floor((m + 1) * (M + 1) / (N + 2));
    const bool complement = fUpward ? k < mode : k > mode;
    const bool up = fUpward != complement;
    const double j0 = complement ? (up ? k + 1 : k - 1) : k;
    if (j0 < Max(0.0, m - (N - M)) || j0 > Min(m, M))
        return complement ? 1.0 : 0.0;
    double term = HyperTermBySaddle(j0, m, N, M);
    double sum = term;
    if (up) {
        for (double j = j0; j < m && term > 0; ++j) {
            term *= (M - j) * (m - j) / ((j + 1) * (N - M - m + j + 1));
            const double next = sum + term;
            if (next == sum)
                break;
            sum = next;
        }
    } else {
        for (double j = j0; j > 0 && term > 0; --j) {
            term *= j * (N - M - m + j) / ((M - j + 1) * (m - j + 1));
            const double next = sum + term;
            if (next == sum)
                break;
            sum = next;
        }
    }
    if (complement)
        sum = 1.0 - sum;
    return sum < 0 ? 0.0 : sum > 1 ? 1.0 : sum;
}

} // namespace

// ---- Binomial ----

double DDensBinomial(double x, double n, double p)
{
    double nan;
    if (FAnyNaN(&nan, x, n, p))
        return nan;
    x = std::floor(x);
    n = std::floor(n);
    if (x > n || x < 0 || n <= 0)
        return 0.0;
    if (InProductRange(p, n)) {
        const double r = p / (1 - p);
        double value;
        if (x <= n - x) {
            value = std::pow(1 - p, n);
            for (double k = 0; k < x; ++k)
                value *= (n - k) * r / (k + 1);
        } else {
            value = std::pow(p, n);
            for (double j = n; j > x; --j)
                value *= j * (1 / r) / (n - j + 1);
        }
        return value;
    }
    if (p == 1)
        return x == n ? 1.0 : 0.0;
    if (p == 0)
        return x == 0 ? 1.0 : 0.0;
    // The log-gamma form below loses about n log(n) units of rounding to
    // cancellation (1e-9 at n = 1e6); the saddle-point form keeps them.
    if (p > 0 && p < 1)
        return BinomialTerm(x, n, p, 1 - p);
    return std::exp(DLogGamma(n + 1) - DLogGamma(n - x + 1) - DLogGamma(x + 1) + x * std::log(p) +
                    (n - x) * std::log(1 - p));
}

double DProbBinomial(double x, double n, double p)
{
    double nan;
    if (FAnyNaN(&nan, x, n, p))
        return nan;
    x = std::floor(x);
    n = std::floor(n);
    if (x >= n)
        return 1.0;
    if (x < 0 || n <= 0)
        return 0.0;
    if (p == 1)
        return 0.0;
    if (p == 0)
        return 1.0;
    if (InProductRange(p, n)) {
        const double r = p / (1 - p);
        double term = 1.0, sum = 1.0;
        if (x <= n - x) {
            for (double k = 1; k <= x; ++k) {
                term *= (n - k + 1) / k * r;
                sum += term;
            }
            return std::pow(1 - p, n) * sum;
        }
        // The upper tail from the top, C(n, j) (1/r)^(n-j) for j = n-1 .. x+1.
        for (double j = n - 1; j > x; --j) {
            term *= (j + 1) / (n - j) * (1 / r);
            sum += term;
        }
        return 1 - std::pow(p, n) * sum;
    }
    // Where 2 (n - x) overflows, the F upper tail is the chi-squared one,
    // the Poisson limit: the corrections are about x / n, below 1e-290.
    if (2 * (n - x) == INFINITY && 2 * (x + 1) < 1e10)
        return DTailProbChi(2 * ((n - x) * (p / (1 - p))), 2 * (x + 1));
    return DTailProbF((n - x) / (x + 1) * p / (1 - p), 2 * (x + 1), 2 * (n - x));
}

// ---- Negative binomial and geometric ----

double DDensNegBin(double x, double r, double p)
{
    double nan;
    if (FAnyNaN(&nan, x, r, p))
        return nan;
    x = std::floor(x);
    r = std::floor(r);
    if (r <= 0 || x < 0 || x == INFINITY)
        return 0.0;
    if (p == 1)
        return x == 0 ? 1.0 : 0.0;
    if (p == 0)
        return 0.0;
    if (r == 1)
        return std::exp(x * std::log(1 - p) + std::log(p));
    if (InProductRange(p, x)) {
        double value = std::pow(p, r);
        for (double k = 0; k < x; ++k)
            value *= (r + k) * (1 - p) / (k + 1);
        return value;
    }
    if (x == 0)
        return std::exp(r * std::log(p)); // p^r, also where log Gamma(r) overflows
    // Where log Gamma(x + r) overflows (x near the largest double),
    // log Gamma(x + r) - log Gamma(x + 1) = sum log(x + k), k < r, is
    // (r - 1) log x to the last digit for r below 1e100.
    const double lg =
        DLogGamma(x + r) < INFINITY || !(r < 1e100) ? DLogGamma(x + r) - DLogGamma(x + 1) : (r - 1) * std::log(x);
    const double value = std::exp(lg - DLogGamma(r) + r * std::log(p) + x * std::log(1 - p));
    if (!std::isnan(value))
        return value;
    // Where log Gamma(x + r) and log Gamma(r) both overflow: r / (x + r)
    // times the binomial term C(x + r, r) p^r q^x in the saddle-point form,
    // its deviances those of the halves doubled (x + r may overflow) and its
    // Stirling errors 0 beyond the doubles.
    const double q = 1 - p, half = x / 2 + r / 2;
    const double deviance = 2 * (PoissonDeviance(r / 2, half * p) + PoissonDeviance(x / 2, half * q));
    const double stirling = (half < DBL_MAX / 2 ? StirlingError(2 * half) : 0.0) - StirlingError(r) - StirlingError(x);
    const double logRoot = 0.5 * (std::log(half) + std::log(2.0) - std::log(kTwoPi) - std::log(r) - std::log(x));
    return std::exp(stirling - deviance + logRoot) / (1 + x / r);
}

double DProbNegBin(double x, double r, double p)
{
    double nan;
    if (FAnyNaN(&nan, x, r, p))
        return nan;
    // A p outside [0, 1] would give numbers outside [0, 1].
    if (!(p >= 0.0 && p <= 1.0))
        return DomainNaN();
    r = std::floor(r);
    if (x < 0)
        return 0.0;
    if (r == 1) {
        x = std::floor(x);
        if (x == 0)
            return p;
        if (x < 10) {
            double sum = 0, power = 1;
            for (double k = 0; k <= x; ++k) {
                sum += power;
                power *= 1 - p;
            }
            return p * sum;
        }
        // 1 - p keeps nothing of a p below the rounding of 1.
        if (p < 1e-3)
            return -std::expm1((x + 1) * std::log1p(-p));
        return 1 - std::pow(1 - p, x + 1);
    }
    // P(X <= x) = P(at least r successes in x + r trials).  Where that is
    // small, 1 minus the binomial distribution function keeps no digits of
    // it, so it is taken directly as the regularised incomplete beta
    // I_p(r, x + 1), the beta distribution function at p.
    const double lower = DProbBinomial(r - 1, x + r, p);
    if (lower <= 0.5)
        return 1 - lower;
    return DProbBeta(p, r, std::floor(x) + 1);
}

double DDensGeometric(double x, double p) { return DDensNegBin(x, 1, p); }

double DProbGeometric(double x, double p) { return DProbNegBin(x, 1, p); }

// ---- Hypergeometric ----

double dProbHyperApprox(double x, double n, double N, double M)
{
    const double s = 1.0 / 6;
    const double a = x + 0.5, b = M - x - 0.5, c = n - x - 0.5, d = N - n - M + x + 0.5;
    const double eM = 0.01 / (M + 1), en = 0.01 / (n + 1), eNn = 0.01 / (N - n + 1), eNM = 0.01 / (N - M + 1);
    auto f = [](double y) { return 0.04 / (2 * y + 1); };
    const double num =
        (d + s + f(d) + eNM + eNn) * (a + s + f(a) + eM + en) - (b + s + f(b) + eM + eNn) * (c + s + f(c) + eNM + en);
    const double scale = (N - s) / ((N - n + s) * (n + s) * (M + s) * (N - M + s));
    const double ad_bc = a * d - b * c;
    const double L = a * std::log(N * a / (M * n)) + b * std::log(N * b / (M * (N - n))) +
        c * std::log(N * c / ((N - M) * n)) + d * std::log(N * d / ((N - M) * (N - n)));
    // At independence (ad = bc) both L and |ad - bc| vanish, and rounding
    // can leave L just below 0; the ratio sqrt(2L) / |ad - bc| then takes
    // its limit sqrt(N / (M (N-M) n (N-n))).
    if (ad_bc == 0 || !(L > 0))
        return DProbNormal(num * std::sqrt(scale));
    const double z1 = num / std::fabs(ad_bc);
    return DProbNormal(z1 * std::sqrt(2 * L * M * (N - M) * n * (N - n) / N * scale));
}

double dProbHyper(int fPdf, double x, double n, double N, double M)
{
    double nan;
    if (FAnyNaN(&nan, x, n, N, M))
        return nan;
    x = std::floor(x);
    n = std::floor(n);
    N = std::floor(N);
    M = std::floor(M);
    if (M < 0 || M > N || n < 0 || n > N || x < 0 || n - x > N - M)
        return 0.0;
    if (x > M || x > n)
        return fPdf ? 0.0 : 1.0;
    if (n == 0 || n == N || M == 0 || M == N)
        return 1.0;
    if (!fPdf && x == Min(n, M))
        return 1.0;
    // Where n M is below 1e-20 N (N far beyond the draws and successes),
    // P(K = k) = C(n, k) prod_(i<k) (M - i)/(N - i) e^(-(n - k)(M - k)/N)
    // to a relative n M (n + M) / N^2, and below 1e-20^k / k!: 0 from
    // k = 20 on.  Saddle-point terms of N near the largest double overflow.
    if (n * M < 1e-20 * N) {
        double term = 1.0, sum = 0.0;
        for (double k = 0; k <= x && k < 20; ++k) {
            if (k > 0)
                term *= (n - k + 1) * (M - k + 1) / (k * (N - k + 1));
            const double pk = term * std::exp(-(n - k) * (M - k) / N);
            if (fPdf && k == x)
                return pk;
            sum += pk;
        }
        return fPdf ? 0.0 : Min(sum, 1.0);
    }

    // Few draws of few successes: n and M may change roles.
    if (Min(n, N - n) > Min(M, N - M)) {
        const double t = n;
        n = M;
        M = t;
    }
    const bool upward = n > N - n && M > N - n;
    const double k = upward ? M - x : x;
    const double m = upward ? N - n : n;

    if (!fPdf && ((upward ? m - k : k) > kHyperMaxTerms || N > kHyperMaxItems || M > kHyperMaxItems)) {
        const double sum = HyperTailSum(k, m, N, M, upward);
        return std::isnan(sum) ? dProbHyperApprox(x, n, N, M) : sum;
    }

    double term = 0;
    if (m < kHyperMaxTerms)
        term = HyperTermByProduct(k, m, N, M);
    if (!(term > 0 && term < 1))
        term = HyperTermBySaddle(k, m, N, M);
    if (fPdf)
        return term;

    double sum = term;
    if (upward) {
        for (double j = k; j < m && term > 0; ++j) {
            term *= (M - j) * (m - j) / ((j + 1) * (N - M - m + j + 1));
            sum += term;
        }
    } else {
        for (double j = k; j > 0 && term > 0; --j) {
            term *= j * (N - M - m + j) / ((M - j + 1) * (m - j + 1));
            sum += term;
        }
    }
    if (!(sum > 0 && sum <= 1))
        return dProbHyperApprox(x, n, N, M);
    return sum;
}

double DDensHypergeometric(double x, double n, double M, double N) { return dProbHyper(1, x, n, N, M); }

double DProbHypergeometric(double x, double n, double M, double N) { return dProbHyper(0, x, n, N, M); }

// ---- Logarithmic ----

namespace {

// Terms summed before the distribution function of the logarithmic
// distribution turns to its tail: only theta within about 4e-6 of 1 gets
// this far without the terms falling below the rounding of the sum, and
// summed one by one they would take up to 1e10 steps and more.
constexpr double kLogarithmicTerms = 1e7;

// The tail sum of theta^j / j over j > k, for k beyond kLogarithmicTerms,
// by the midpoint rule of Euler-Maclaurin, the integral of e^(-a t) / t
// from k + 1/2 on with a = -log theta: E1((k + 1/2) a), good to a relative
// 1/(24 k^2) + a^2/24 there.
double LogarithmicTail(double k, double theta)
{
    const double a = -std::log1p(theta - 1);
    return DExpInt1((k + 0.5) * a);
}

// The logarithmic density and distribution function where they are settled
// without a formula: true with the NaN of a NaN argument, or with 0 below
// the support (k = trunc(x) < 1); else false with the count k in *pK.
bool LogarithmicEdge(double x, double theta, double *pK, double *pValue)
{
    if (FAnyNaN(pValue, x, theta))
        return true;
    // Outside (0, 1) the terms are not probabilities (some negative, and
    // at theta = -1 they alternate for ever).
    if (!(theta > 0 && theta < 1)) {
        *pValue = DomainNaN();
        return true;
    }
    *pK = std::trunc(x);
    if (*pK < 1) {
        *pValue = 0.0;
        return true;
    }
    return false;
}

} // namespace

double DDensLogarithmic(double x, double theta)
{
    double k, edge;
    if (LogarithmicEdge(x, theta, &k, &edge))
        return edge;
    if (k == 1)
        return -theta / std::log1p(-theta);
    return -std::pow(theta, k) / (k * std::log1p(-theta));
}

double DProbLogarithmic(double x, double theta)
{
    double k, edge;
    if (LogarithmicEdge(x, theta, &k, &edge))
        return edge;
    const double L = -std::log1p(-theta); // 1 - theta loses a small theta
    double term = theta / L;
    double sum = term;
    // The terms fall, so once one leaves the sum unchanged every later one
    // does too: stopping there gives the full sum bit for bit.  A sum that
    // is no longer finite (theta outside the domain) ends too.
    for (double j = 2; j <= k; ++j) {
        if (j > kLogarithmicTerms && theta > 0 && theta < 1)
            return 1 - LogarithmicTail(k, theta) / L;
        term *= theta * (j - 1) / j;
        const double next = sum + term;
        if (next == sum || !std::isfinite(next))
            return theta > 0 && theta < 1 ? std::fmin(next, 1.0) : next;
        sum = next;
    }
    return theta > 0 && theta < 1 ? std::fmin(sum, 1.0) : sum;
}

// ---- Poisson ----

namespace {

// The density and distribution function of the Poisson distribution where
// they are settled without a sum: a NaN argument, x outside the support or
// lambda <= 0 (0), and x below 1, where only P(X = 0) = e^-lambda counts.
bool PoissonEdge(double x, double lambda, double *pValue)
{
    if (FAnyNaN(pValue, x, lambda))
        return true;
    if (x < 0 || lambda <= 0) {
        *pValue = 0.0;
        return true;
    }
    if (x < 1) {
        *pValue = std::exp(-lambda);
        return true;
    }
    return false;
}

} // namespace

double DDensPoissonEx(double x, double lambda)
{
    double edge;
    if (PoissonEdge(x, lambda, &edge))
        return edge;
    if (x == INFINITY)
        return 0.0;
    if (x < 11 && lambda <= 100) {
        const double k = std::trunc(x);
        double value = std::exp(-lambda) * lambda;
        for (double j = 2; j <= k; ++j)
            value *= lambda / j;
        return value;
    }
    // In the saddle-point form: exp(k log lambda - lambda - log Gamma(k+1))
    // loses lambda units of rounding to cancellation (1e-12 at lambda = 1000).
    return PoissonTerm(std::floor(x), lambda);
}

double DProbPoissonEx(double x, double lambda)
{
    double edge;
    if (PoissonEdge(x, lambda, &edge))
        return edge;
    if (lambda <= 20 && x < 20) {
        const double k = std::trunc(x);
        double term = lambda, sum = 0;
        double stoppedAt = 0;
        for (double j = 2; j <= k; ++j) {
            term *= lambda / j;
            if (sum + term == sum) {
                stoppedAt = j;
                break;
            }
            sum += term;
        }
        const double value = (1 + lambda + sum) * std::exp(-lambda);
        if (stoppedAt > 0 && k >= stoppedAt + 2 && value >= 0.9999999999999996)
            return 1.0;
        return value;
    }
    // P(X > k) is at most e^-deviance (Chernoff): past 45 the result is 1
    // to the last bit, also where 2 (k + 1) degrees of freedom overflow.
    const double k = std::floor(x);
    if (k == INFINITY)
        return 1.0;
    if (k > lambda && PoissonDeviance(k + 1, lambda) > 45)
        return 1.0;
    return DTailProbChi(2 * lambda, 2 * (k + 1));
}

double DDensPoisson(double lambda, int k) { return DDensPoissonEx(k, lambda); }

double DProbPoisson(double lambda, int k) { return DProbPoissonEx(k, lambda); }
