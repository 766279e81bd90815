// The chi-squared distribution: density, distribution function and upper
// tail through the incomplete gamma function, the noncentral distribution
// function, and the quantile (AS 91).
//
// Noncentral chi-squared: C. G. Ding (1992), algorithm AS 275, "Computing
// the non-central chi-squared distribution function", Applied Statistics
// 41(2): the Poisson-weighted sum of central terms, each term t_n =
// x^(df/2+n) e^(-x/2) / (2^(df/2+n) Gamma(df/2+n+1)) got from the last by one
// factor.  Weights and terms are kept relative to a running exponent and a
// running log t_0, rescaled as they grow, so that large arguments and
// noncentralities neither overflow nor underflow.  The series stops on the
// bound of its remainder x t / (df + 2n - x) < 1e-16; after 999 terms it
// gives way to Patnaik's (1949) two-moment chi-squared approximation.
#include <cmath>
#include <numbers>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

// Below 2^-1021 halving x or df leaves the normal doubles (5e-324 halves
// to 0), so that P(df/2, x/2) cannot be formed as it stands; below 2e-20
// degrees of freedom the upper tail is a E1(x/2), a = df/2, to a relative
// a |log(x/2)| (at most 1e-17), where 1 - P would keep no digit of it.
constexpr double kHalvable = 0x1p-1021;
constexpr double kTinyDf = 2e-20;

// log P(df/2, x/2) and Q(df/2, x/2) for x below kHalvable or df below
// kTinyDf, x, df > 0.  For such df, Q(a, z) = a E1(z) (1 + O(a log z)) and
// P is 1 to the last digit;
// for such x, z is below the normal doubles and Pearson's series is its
// first term, P = z^a / Gamma(1 + a), to 1e-300 relative.
double TinyChiLogLower(double x, double df, double *pUpper)
{
    const double logZ = x < kHalvable ? std::log(x) - std::numbers::ln2 : std::log(x / 2);
    if (df < kTinyDf) {
        const double e1 = x < kHalvable ? -std::numbers::egamma - logZ : x < INFINITY ? DExpInt1(x / 2) : 0.0;
        *pUpper = 0.5 * (df * e1);
        return -*pUpper;
    }
    const double a = df / 2;
    const double g = a * logZ - (a <= 0.5 ? LogGammaNearOne(a) : DLogGamma(a + 1.0));
    *pUpper = -std::expm1(g);
    return g;
}

double ChiTail(int fUpper, double x, double df)
{
    if ((x < kHalvable || df < kTinyDf) && x > 0.0 && df > 0.0) {
        double upper;
        const double logLower = TinyChiLogLower(x, df, &upper);
        return fUpper ? upper : std::exp(logLower);
    }
    return dGammaFunc(fUpper, x / 2, df / 2);
}

} // namespace

double DProbChi(double x, double df) { return ChiTail(0, x, df); }

double DTailProbChi(double x, double df) { return ChiTail(1, x, df); }

double DDensChi(double x, double df)
{
    double nan;
    if (FAnyNaN(&nan, x, df))
        return nan;
    if (x <= 0.0 || x == INFINITY)
        return 0.0;
    const double h = df / 2;
    // Above 2000 degrees of freedom the log-gamma form loses more than 1e-12
    // to cancellation; the density is then half the Poisson term of h - 1
    // at x/2.
    if (h > 1000)
        return 0.5 * PoissonTerm(h - 1.0, x / 2);
    return std::exp(h * std::log(0.5) - DLogGamma(h) + (h - 1.0) * std::log(x) - x / 2);
}

namespace {

// The lower tail sum_j w_j P(a + j, z) with Poisson weights w_j of mean mu,
// a = df/2, z = x/2, for z below a + J: from J = mu + 12 sqrt(mu) + 30,
// past which the weights are below e^-72 of their largest, down to 0,
// with P(b - 1, z) = P(b, z) + t(b - 1) and t(b - 1) = t(b) b / z, where
// t(b) = z^b e^-z / Gamma(b + 1): every step adds positive terms, so that
// each P keeps the relative accuracy of the first, P(a + J, z) =
// t(a + J) (1 + z/(a+J+1) + ...).  The terms are kept as Scaled values, so
// that a tail far below the smallest double's reach of any one factor (the
// Poisson weight at j = 0 is e^-mu) keeps its digits.
double NoncentralChiLower(double z, double a, double mu, int J)
{
    const double b = a + J;
    // t(b) is the Poisson weight of b at mean z.
    Scaled t = ScaledExp(LogPoissonWeight(b, z));
    double series = 1.0, term = 1.0;
    for (int k = 1; term > 1e-17 * series && k < 100000; ++k) {
        term *= z / (b + k);
        series += term;
    }
    Scaled P{t.m * series, t.e};
    P.Normalise();
    return DownwardPoissonMixture(ScaledExp(LogPoissonWeight(J, mu)), P, t, ScaledExp(-std::log(z)), mu, J,
                                  [a](int j) { return a + j; });
}

// For z above the upper end of the weights, where the distribution
// function is near 1: 1 minus the mixture of the upper tails
// Q(a + j, z) over the weights within 12 sqrt(mu) + 30 of mu (those beyond
// hold below e^-72 of the mass), summed upwards with
// Q(b + 1, z) = Q(b, z) + z^b e^-z / Gamma(b + 1): every step adds positive
// terms.  Ding's series needs more than its 999 terms there from mu about
// 700 on, and Patnaik's approximation is off by 1e-9 and more.
double NoncentralChiUpper(double z, double a, double mu)
{
    const double spread = 12.0 * std::sqrt(mu) + 30.0;
    const double j0 = std::fmax(0.0, std::floor(mu - spread)), top = mu + spread;
    // Q(0, z) = 0: the chi-squared law of 0 degrees of freedom is the point 0.
    const bool none = a + j0 == 0.0;
    double Q = none ? 0.0 : dGammaFunc(1, z, a + j0);
    double t = none ? std::exp(-z) : std::exp(LogPoissonWeight(a + j0, z));
    double w = j0 > 0.0 ? std::exp(LogPoissonWeight(j0, mu)) : std::exp(-mu);
    double sum = 0.0;
    for (double j = j0; j <= top; j += 1.0) {
        sum += w * Q;
        Q = std::fmin(1.0, Q + t);
        t *= z / (a + j + 1.0);
        w *= mu / (j + 1.0);
    }
    return std::fmin(1.0, std::fmax(0.0, 1.0 - sum));
}

// The log of Chernoff's bound on the lower tail at x below the mean df +
// lambda, min over s > 0 of e^(s x) E e^(-s X) = e^(s x) (1 + 2s)^(-df/2)
// e^(-lambda s/(1 + 2s)), at its minimum u = 1 + 2s = (df + sqrt(df^2 +
// 4 x lambda))/(2x) (held below 1e300, where the bound still holds); 0 at
// and above the mean, and NaN where its terms overflow.
double NoncentralChiLowerBound(double x, double df, double lambda)
{
    if (!(x < df + lambda))
        return 0.0;
    // u = (df/2 + sqrt((df/2)^2 + x lambda))/x, in halves that do not overflow.
    const double h = std::hypot(0.5 * df, std::sqrt(x) * std::sqrt(lambda));
    const double u = std::fmin((0.5 * df) / x + h / x, 1e300);
    if (!(u > 1.0))
        return 0.0;
    const double s = 0.5 * (u - 1.0);
    return s * x - 0.5 * df * std::log(u) - lambda * (s / u);
}

} // namespace

double DProbChiNc(double x, double df, double lambda)
{
    double nan;
    if (FAnyNaN(&nan, x, df, lambda))
        return nan;
    if (df <= 0.0 || lambda < 0.0 || x <= 0.0)
        return 0.0;
    // x/2 below the normal doubles: the first term of the Poisson mixture,
    // e^(-lambda/2) P(df/2, x/2); the others are below it by lambda x / 4.
    if (x < kHalvable) {
        double upper;
        return std::exp(TinyChiLogLower(x, df, &upper) - lambda / 2);
    }
    // df below 2^-1021: P(df/2, x/2) is 1 to the last digit and the
    // mixture's other terms are P(j, x/2), as at df = 0.
    if (df < kHalvable) {
        if (lambda == 0.0)
            return ChiTail(0, x, df);
        df = 0.0;
    }
    // Below the far upper end of the Poisson weights the downward sum keeps
    // the relative accuracy of the lower tail; beyond it, and for
    // noncentralities past 2e5 (whose sum would be long), Ding's series.
    const double mu = lambda / 2;
    if (mu > 0.0 && mu <= 1e5) {
        const int J = IDoubleToInt(mu + 12.0 * std::sqrt(mu) + 30.0);
        if (x / 2 < df / 2 + J)
            return std::fmin(1.0, NoncentralChiLower(x / 2, df / 2, mu, J));
    }
    // Far below the mean, where Ding's series and Patnaik's approximation
    // over- or underflow: a bound below the least double is 0.
    if (NoncentralChiLowerBound(x, df, lambda) < -746.0)
        return 0.0;
    const double half = lambda / 2;
    // log(z^a e^-z / Gamma(a + 1)), z = x/2, a = df/2: above df = 1000 in
    // saddle-point form, where the log-gamma form loses its size times the
    // rounding (1.3e-9 at df = 1e6).
    double logT0 =
        df > 1000.0 ? LogPoissonWeight(df / 2, x / 2) : (df / 2) * std::log(x / 2) - x / 2 - DLogGamma(1.0 + df / 2);
    double exponent = half;
    double u = 1.0, v = 1.0, t = 1.0, sum = 1.0;
    for (int n = 1;; ++n) {
        if (n > 999) {
            if (half > 0.0 && half <= 1e5)
                return NoncentralChiUpper(x / 2, df / 2, half);
            const double c = 1.0 + lambda / (df + lambda);
            return DProbChi(x / c, (df + lambda) / c);
        }
        const double bound = df + 2.0 * n - x;
        if (bound > 0.0 && x * t / bound < 1e-16)
            break;
        u *= half / n;
        v += u;
        t *= x / (df + 2.0 * n);
        sum += v * t;
        if (exponent > 1.0 && u > 1.0) {
            u /= half;
            v /= half;
            sum /= half;
            exponent -= std::log(half);
        }
        if (x > 1.0 && logT0 < -1.0 && t > 1.0) {
            t /= x;
            sum /= x;
            logT0 += std::log(x);
        }
    }
    const double r = std::exp(logT0 - exponent) * sum;
    if (r > 1.0)
        return 1.0;
    return r;
}

// Newton's method on the log of the smaller tail (TailQuantile) from the
// start of D. J. Best and D. E. Roberts (1975), algorithm AS 91, "The
// percentage points of the chi-squared distribution", Applied Statistics
// 24(3): far down the lower tail (df < -1.24 log p) the leading term of
// the series, x/2 = (p Gamma(df/2 + 1))^(2/df), else the Wilson-Hilferty
// cube.  In log x the tails are nearly straight (a power of x near 0, an
// exponential far up), so that few steps reach full precision from any p
// down to the smallest double and from df = 1e-300 to 1e300.
double DQuanChi(double p, double df)
{
    double nan;
    if (FAnyNaN(&nan, p, df))
        return nan;
    if (p <= 0.0 || df <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    const double a = 0.5 * df;
    double x0 = 0.0;
    if (p < 0.5 && df < -1.24 * std::log(p)) {
        x0 = 2.0 * std::exp((std::log(p) + DLogGamma(a + 1.0)) / a);
    } else {
        const double z = DQuanNormal(p);
        const double c = 2.0 / (9.0 * df);
        const double cube = 1.0 - c + z * std::sqrt(c);
        x0 = df * cube * cube * cube;
    }
    if (!(x0 > 0.0 && x0 < DInf()))
        x0 = df;
    return TailQuantile(
        p, x0, 0.0, DInf(),
        [a](double x, double *pLower, double *pUpper) {
            *pLower = dGammaFunc(0, 0.5 * x, a);
            *pUpper = dGammaFunc(1, 0.5 * x, a);
        },
        [df](double x) { return DDensChi(x, df); });
}
