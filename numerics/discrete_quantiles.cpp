// Quantiles of the binomial, hypergeometric, Poisson, logarithmic, negative
// binomial and geometric distributions: the smallest integer x whose
// distribution function reaches p, up to a relative fuzz of 2.2e-14.
//
// All share one search: a start from the normal approximation (mean plus
// the normal quantile times the standard deviation), a walk over
// neighbouring integers that adds or removes point probabilities, each got
// from the last by their ratio P(x+1)/P(x), and, where the summed
// probabilities may have drifted, a second walk that evaluates the
// distribution function at every step.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

constexpr double kFuzz = 2.220446049250313e-14;
// Below this point probability the probability walk may have drifted: the
// binomial and hypergeometric quantiles check it by the distribution
// function.
constexpr double kSmallTerm = 0.0001;
// Steps of the walk by the distribution function before it goes on by
// doubling steps and bisection.
constexpr int kWalkSteps = 1000;
// Steps of the probability walk before it goes on in the same way.
constexpr double kProbabilitySteps = 1e6;

struct Walk {
    double x;     // the result of the walk
    double lastF; // the last point probability it reached
};

// The smallest x in [lo, hi] with cdf(x) >= p - eps, by bisection, where
// the target is known not to be met at lo and to be met at hi.
template <class Cdf>
double Bisect(double lo, double hi, double p, double eps, const Cdf &cdf)
{
    while (hi - lo > 1) {
        const double mid = std::floor(lo + (hi - lo) / 2);
        if (p - cdf(mid) <= eps)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// The same target from a point lo where it is not met, by doubling steps
// up to top and bisection; NaN when the steps no longer change x.
template <class Cdf>
double GallopUp(double lo, double p, double eps, const Cdf &cdf, double top)
{
    for (double step = 2;; step *= 2) {
        const double hi = std::fmin(lo + step, top);
        if (hi == lo)
            return DomainNaN();
        if (p - cdf(hi) <= eps)
            return Bisect(lo, hi, p, eps, cdf);
        if (hi >= top)
            return top;
        lo = hi;
    }
}

// The same target from a point hi where it is met, by doubling steps down
// to 0 and bisection.
template <class Cdf>
double GallopDown(double hi, double p, double eps, const Cdf &cdf)
{
    for (double step = 2;; step *= 2) {
        const double lo = hi - step;
        if (lo < 0)
            return p - cdf(0) <= eps ? 0.0 : Bisect(0, hi, p, eps, cdf);
        if (lo == hi)
            return DomainNaN();
        if (!(p - cdf(lo) <= eps))
            return Bisect(lo, hi, p, eps, cdf);
        hi = lo;
    }
}

// The probability walk from x0 with F = cdf(x0) != p.  pdf gives P(X = x),
// ratio(x) = P(x+1)/P(x); upward it stops at top, downward it runs while x
// is at least bottom.  It also ends where it can make no progress: at a
// count too large to step by 1, or at a point probability too small to
// change the sum (near p = 1 the sum may never reach p - eps, and the terms
// would otherwise be walked down to underflow).  A start far from the
// answer (a skewed distribution such as the logarithmic one near theta = 1,
// whose normal start lies far above its median) goes on after
// kProbabilitySteps steps by doubling steps and bisection on the
// distribution function.
template <class Pdf, class Ratio, class Cdf>
Walk ProbabilityWalk(double x0, double F, double p, double eps, const Pdf &pdf, const Ratio &ratio, const Cdf &cdf,
                     double bottom, double top)
{
    double x = x0;
    double steps = 0;
    if (F < p) {
        double f = pdf(x0 + 1);
        while (p - F > eps && f > 0 && x < top && x + 1 != x && F + f != F) {
            if (++steps > kProbabilitySteps)
                return {p - cdf(x) <= eps ? GallopDown(x, p, eps, cdf) : GallopUp(x, p, eps, cdf, top), 0.0};
            F += f;
            x += 1;
            f *= ratio(x);
        }
        return {x, f};
    }
    double f = pdf(x0);
    while (F - p > -eps && x >= bottom && f > 0 && x - 1 != x && F - f != F) {
        if (++steps > kProbabilitySteps)
            return {p - cdf(x) <= eps ? GallopDown(x, p, eps, cdf) : GallopUp(x, p, eps, cdf, top), 0.0};
        F -= f;
        x -= 1;
        f /= ratio(x);
    }
    return {x + 1, f};
}

// The walk by the distribution function from x: NaN when two successive
// values are equal before the target is met.  A start from the normal
// approximation is usually a few steps away; when it is not (a skewed
// distribution with a large spread), the walk goes on after kWalkSteps
// steps by doubling steps and bisection, which meets the same target.
template <class Cdf>
double CdfWalk(double x, double p, double eps, const Cdf &cdf, double top)
{
    double F = cdf(x);
    if (p > F) {
        for (int steps = 0;; ++steps) {
            if (p - F <= eps || x >= top)
                return x;
            if (steps == kWalkSteps)
                return GallopUp(x, p, eps, cdf, top);
            x += 1;
            const double next = cdf(x);
            if (next == F)
                return DomainNaN();
            F = next;
        }
    }
    if (F > p) {
        for (int steps = 0;; ++steps) {
            if (steps == kWalkSteps)
                return GallopDown(x, p, eps, cdf);
            x -= 1;
            if (x < 0)
                return x + 1;
            const double next = cdf(x);
            if (next == F)
                return DomainNaN();
            F = next;
            if (!(F - p > -eps))
                return x + 1;
        }
    }
    return x;
}

// The quantile from the start x0, up to the fuzz p kFuzz: x0 itself where
// cdf(x0) is p, else the probability walk between bottom and top. With
// fCheck (the binomial and hypergeometric quantiles) a walk that ends at a
// point probability below kSmallTerm is checked by the walk by the
// distribution function.
template <class Pdf, class Ratio, class Cdf>
double WalkFromStart(double x0, double p, const Pdf &pdf, const Ratio &ratio, const Cdf &cdf, double bottom, double top,
                     bool fCheck)
{
    const double eps = p * kFuzz;
    const double F = cdf(x0);
    if (F == p)
        return x0;
    const Walk walk = ProbabilityWalk(x0, F, p, eps, pdf, ratio, cdf, bottom, top);
    if (!fCheck || walk.lastF > kSmallTerm)
        return walk.x;
    return CdfWalk(walk.x, p, eps, cdf, top);
}

// The quantile of a count of at most n where p settles it: n for p >= 1, 0
// for p <= 0 or n = 0.
bool CountQuantileEdge(double p, double n, double *pX)
{
    if (p >= 1)
        *pX = n;
    else if (p <= 0 || n == 0)
        *pX = 0.0;
    else
        return false;
    return true;
}

double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Beyond 2^53 neighbouring counts are no longer apart by 1 and the walks
// cannot step; there the quantile is the Cornish-Fisher one of the mean,
// standard deviation and skewness, whose error, about sigma / r or less,
// is below the spacing of the doubles (+Inf where the mean overflows).
constexpr double kLargestStep = 9007199254740992.0;

double CornishFisherCount(double p, double mu, double sigma, double skew)
{
    const double z = DQuanNormal(p);
    return std::fmax(0.0, std::floor(mu + sigma * (z + (z * z - 1) * skew / 6)));
}

} // namespace

double DQuanBinomial(double p, double n, double pi)
{
    double nan;
    if (FAnyNaN(&nan, p, n, pi))
        return nan;
    n = std::floor(n);
    if (n < 0 || pi < 0 || pi > 1)
        return DomainNaN();
    double edge;
    if (CountQuantileEdge(p, n, &edge))
        return edge;
    // Where 2 n overflows and the mean is small, the distribution function
    // is the Poisson one (numerics/discrete_distributions.cpp), its
    // corrections about x / n, below 1e-290.
    if (2 * n == INFINITY && n * pi < 1e9)
        return Clamp(DQuanPoisson(p, n * pi), 0, n);
    const double sd = std::sqrt(n * pi * (1 - pi));
    if (n * pi - 40 * sd > kLargestStep)
        return Clamp(CornishFisherCount(p, n * pi, sd, (1 - 2 * pi) / sd), 0, n);
    const double z = DQuanNormal(p);
    const double x0 = Clamp(std::floor(n * pi + z * std::sqrt(n * pi * (1 - pi))), 0, n);
    const auto cdf = [n, pi](double x) { return DProbBinomial(x, n, pi); };
    const auto pdf = [n, pi](double x) { return DDensBinomial(x, n, pi); };
    const auto ratio = [n, pi](double x) { return (n - x) / (x + 1) * pi / (1 - pi); };
    return WalkFromStart(x0, p, pdf, ratio, cdf, 0, n, true);
}

double DQuanHypergeometric(double p, double n, double M, double N)
{
    double nan;
    if (FAnyNaN(&nan, p, n, M, N))
        return nan;
    n = std::floor(n);
    M = std::floor(M);
    N = std::floor(N);
    if (M < 0 || M > N || n < 0 || n > N)
        return DomainNaN();
    double edge;
    if (CountQuantileEdge(p, n, &edge))
        return edge;
    const double z = DQuanNormal(p);
    const double mu = n * M / N;
    double var = mu * (N - M) / N * (N - n) / (N - 1);
    if (!(var >= 0 && var < INFINITY))
        var = 0; // a single item
    // The start stays inside the support, where the point probabilities
    // that the walks step by are not 0.
    const double lo = std::fmax(0, n - (N - M)), hi = std::fmin(n, M);
    // Every item drawn, or all or none successes (N - M may round to N).
    if (n == N || M == N || M == 0)
        return M == N ? n : M;
    if (lo == hi)
        return lo;
    const double x0 = Clamp(Clamp(std::floor(mu + z * std::sqrt(var)), 0, n), lo, hi);
    const auto cdf = [n, M, N](double x) { return DProbHypergeometric(x, n, M, N); };
    const auto pdf = [n, M, N](double x) { return DDensHypergeometric(x, n, M, N); };
    const auto ratio = [n, M, N](double x) { return (n - x) * (M - x) / ((x + 1) * (N - M - n + x + 1)); };
    return WalkFromStart(x0, p, pdf, ratio, cdf, 0, n, true);
}

double DQuanPoisson(double p, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, p, lambda))
        return nan;
    if (lambda == INFINITY)
        return DomainNaN();
    if (p >= 1)
        return INFINITY;
    if (std::exp(-lambda) >= p)
        return 0.0;
    const double z = DQuanNormal(p);
    const double x0 = std::fmax(1, std::floor(lambda + z * std::sqrt(lambda)));
    const auto cdf = [lambda](double x) { return DProbPoissonEx(x, lambda); };
    const auto pdf = [lambda](double x) { return DDensPoissonEx(x, lambda); };
    const auto ratio = [lambda](double x) { return lambda / (x + 1); };
    return WalkFromStart(x0, p, pdf, ratio, cdf, 1, INFINITY, false);
}

double DQuanLogarithmic(double p, double theta)
{
    double nan;
    if (FAnyNaN(&nan, p, theta))
        return nan;
    if (!(theta > 0 && theta < 1))
        return DomainNaN();
    if (p >= 1)
        return INFINITY;
    const double L = -std::log(1 - theta);
    if (theta / L >= p)
        return 1.0;
    const double z = DQuanNormal(p);
    const double mu = theta / ((1 - theta) * L);
    const double s = std::sqrt(theta / ((1 - theta) * (1 - theta) * L));
    const double x0 = std::fmax(2, std::floor(mu + z * s));
    const auto cdf = [theta](double x) { return DProbLogarithmic(x, theta); };
    const auto pdf = [theta](double x) { return DDensLogarithmic(x, theta); };
    const auto ratio = [theta](double x) { return theta * x / (x + 1); };
    return WalkFromStart(x0, p, pdf, ratio, cdf, 2, INFINITY, false);
}

double DQuanNegBin(double p, double r, double pi)
{
    double nan;
    if (FAnyNaN(&nan, p, r, pi))
        return nan;
    r = std::floor(r);
    if (!(pi > 0 && pi <= 1))
        return DomainNaN();
    if (p >= 1)
        return INFINITY;
    if (std::pow(pi, r) >= p)
        return 0.0;
    // The geometric quantile where counts pass 2^53: (1 - pi)^(x+1) <= 1 - p.
    if (r == 1 && (1 - pi) / pi > kLargestStep)
        return std::fmax(0.0, std::ceil(std::log1p(-p) / std::log1p(-pi)) - 1);
    // For small pi, pi X is gamma distributed with shape r to a relative
    // pi; for large r, X is normal to a relative 1/r.
    const double mean = r * ((1 - pi) / pi), sd = std::sqrt(r * (1 - pi)) / pi;
    if (pi < 1e-6 && mean > kLargestStep)
        return std::floor(DQuanGamma(p, r, -std::log1p(-pi)));
    if (mean - 40 * sd > kLargestStep || mean == INFINITY)
        return CornishFisherCount(p, mean, sd, (2 - pi) / std::sqrt(r * (1 - pi)));
    const double eps = p * kFuzz;
    const double z = DQuanNormal(p);
    const double mu = r * (1 - pi) / pi;
    const double sigma = std::sqrt(r * (1 - pi) / (pi * pi));
    const double x0 = std::fmax(0, std::floor(mu + z * sigma));
    const auto cdf = [r, pi](double x) { return DProbNegBin(x, r, pi); };
    if (cdf(x0) == p)
        return x0;
    return CdfWalk(x0, p, eps, cdf, INFINITY);
}

double DQuanGeometric(double p, double pi) { return DQuanNegBin(p, 1, pi); }
