// Student's t distribution: density, distribution function and upper tail
// for integer degrees of freedom, the noncentral distribution function, the
// quantiles, and the Cauchy distribution as t with one degree of freedom.
//
// - Quantile for integer df: the Cornish-Fisher start refined by Newton
//   steps; for real df, G. W. Hill's algorithm 396 refined by second-order
//   Newton steps on the noncentral distribution function at 0, and by
//   bisection where these do not converge (the heavy tails below df = 1).
//
// - Tail for integer df below |x| = 4: the finite closed-form series in
//   w = df/(df + x^2) (Abramowitz and Stegun 26.7.3 and 26.7.4), with atan
//   for odd df, up to df = 1000 (beyond, its df/2 terms would cost too
//   much, and the continued fraction of I_(1-w)(1/2, df/2) serves for
//   x^2 < 3); from 4 on (from x^2 = 3 above df = 1000), the incomplete beta
//   continued fraction at w, which keeps the relative accuracy of the far
//   tail.
// - Noncentral t: R. V. Lenth (1989), algorithm AS 243, "Cumulative
//   distribution function of the non-central t distribution", Applied
//   Statistics 38(1): a Poisson mixture of incomplete beta functions at
//   x = t^2/(t^2 + df), whose weights are kept relative to a running
//   exponent, so that large noncentralities neither underflow nor overflow;
//   1 - x is formed apart, so that large |t| keep their tails.  Summed
//   from j = 0 up, the series needs about lambda + 9 sqrt(lambda) terms
//   (lambda = delta^2/2); from lambda = 100 on (and wherever 1000 terms
//   from 0 do not converge) it is summed instead from the largest Poisson
//   weight outward in both directions (NoncentralTSeriesFromPeak), the
//   incomplete betas carried by their recurrences in the shape, as
//   Benton and Krishnamoorthy (2003) do, so that no noncentrality is too
//   large for it.
//   A lower tail below 0.01, where the series gives 1 minus something
//   close to 1 or stops on its absolute bound, is instead integrated as
//   the mixture of normal tails over the chi-squared variable
//   (NoncentralTLowerTail).  The upper tail is the lower one of -T.
#include <cmath>
#include <limits>
#include <numbers>

#include "base/math_constants.h"
#include "numerics/double_exponential_rules.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

constexpr double kLogGammaHalf = kLogRootPi; // log Gamma(1/2)

// log Gamma(a + 1/2) - log Gamma(a): for large a from the expansion of
// Gamma(a + 1/2)/Gamma(a) = sqrt(a) (1 - 1/(8a) + 1/(128a^2) + 5/(1024a^3)
// - 21/(32768a^4) + ...), good to 1e-17 from a = 500, where the difference
// of the two logarithms would lose their size times the rounding.
double LogGammaRatioHalf(double a)
{
    if (a < 500.0)
        return DLogGamma(a + 0.5) - DLogGamma(a);
    const double r = 1.0 / a;
    return 0.5 * std::log(a) + std::log1p(r * (-1.0 / 8 + r * (1.0 / 128 + r * (5.0 / 1024 - r * 21.0 / 32768))));
}

// Upper tail for x > 0 and df >= 1.
double TTailPositive(double x, int df)
{
    const double n = df;
    const double w = n / (n + x * x);
    const double y = x * x / (n + x * x); // 1 - w, without its rounding
    // log w and log y, each from whichever of w and y is the smaller.
    const double logW = w < 0.5 ? std::log(w) : std::log1p(-y);
    const double logY = y < 0.5 ? std::log(y) : std::log1p(-w);
    if (x >= 4.0 || (df > 1000 && x * x >= 3.0)) {
        const double L = (n / 2) * logW + 0.5 * logY + LogGammaRatioHalf(n / 2) - kLogGammaHalf;
        return std::exp(L) * dBetaFunc1(w, n / 2, 0.5) / n;
    }
    if (df > 1000) {
        // The series has df/2 terms that hardly fall when x^2 << df: the
        // continued fraction of I_y(1/2, df/2), y = x^2/(df + x^2), which
        // converges fast for x^2 < 3, gives the lower part of the tail.
        const double L = 0.5 * logY + (n / 2) * logW + LogGammaRatioHalf(n / 2) - kLogGammaHalf;
        return 0.5 * ComplementTail(std::exp(L) * dBetaFunc1(y, 0.5, n / 2) / 0.5);
    }
    const double theta = x / std::sqrt(n);
    double s = 1.0, term = 1.0;
    for (int k = 2 + df % 2; k <= df - 2; k += 2) {
        term *= (k - 1) * w / k;
        if (term == 0.0)
            break;
        s += term;
    }
    double tail;
    if (df % 2 == 1) {
        if (df == 1)
            s = 0.0;
        tail = 0.5 - (std::atan(theta) + s * w * theta) * kOneOverPi;
    } else {
        tail = 0.5 * (1.0 - s * theta * std::sqrt(w));
    }
    return tail > 0.0 ? tail : 0.0;
}

// P(T > u), u >= 0, for df above 1e4, where the continued fraction below
// needs about sqrt(df) terms near the centre: the integral of the density
// from u by the exp-sinh rule (v = c exp(pi/2 sinh(tau)), trapezoids of
// 1/32 in tau over [-4.5, 4.5]), whose error falls doubly exponentially for
// an integrand analytic near the positive axis; the density's poles lie at
// u + v = +-i sqrt(df), far off.  c is the length over which the density
// falls by e at u.  Every term is positive, so that the tail keeps its
// relative accuracy.
double TTailQuadrature(double u, double df)
{
    const double slope = (df + 1.0) * u / (df + u * u);
    const double c = 1.0 / std::fmax(1.0, slope);
    constexpr double h = 1.0 / 32;
    return ExpSinhSum(c, h, 144, [u, df](double v) { return DDensT(u + v, df); }) * h;
}

// Both tails at x for real df > 0: P(|T| > |x|) = I_w(df/2, 1/2) with
// w = df/(df + x^2), taken with its complement I_y(1/2, df/2),
// y = x^2/(df + x^2), from the side where the continued fraction
// converges, so that the far tail is computed directly.  w and y are
// formed from x^2/df or df/x^2, whichever is at most 1, so that neither
// overflows.  Beyond 1e25 degrees of freedom t is normal to the last
// digit (the tails differ by about x^4/(4 df) relative).
void TTails(double x, double df, double *pLower, double *pUpper)
{
    const double u = std::fabs(x);
    double central, tail; // P(T <= |x|), P(T > |x|)
    if (df > 1e25) {
        central = DProbNormal(u);
        tail = DTailProbNormal(u);
    } else if (u == 0.0) {
        central = tail = 0.5;
    } else if (df > 1e4) {
        tail = TTailQuadrature(u, df);
        central = ComplementTail(tail);
    } else {
        double w, y;
        if (u * u <= df) {
            const double r = u * u / df;
            w = 1.0 / (1.0 + r);
            y = r / (1.0 + r);
        } else {
            const double s = std::sqrt(df) / u;
            const double r = s * s;
            w = r / (1.0 + r);
            y = 1.0 / (1.0 + r);
        }
        if (y == 0.0) {
            central = tail = 0.5;
        } else if (w < 1e-280) {
            // Past the reach of w itself: the leading term of the tail,
            // w^(df/2) / (df B(df/2, 1/2)) with log w = log df - 2 log |x|,
            // whose next term is smaller by w.
            const double logW = std::log(df) - 2.0 * std::log(u);
            const double logBeta = DLogGamma(0.5 * df) + kLogGammaHalf - DLogGamma(0.5 * df + 0.5);
            tail = std::exp(0.5 * df * logW - std::log(df) - logBeta);
            central = ComplementTail(tail);
        } else {
            double inner, outer;
            IncompleteBetaTails(y, w, 0.5, 0.5 * df, &inner, &outer);
            central = 0.5 + 0.5 * inner;
            tail = 0.5 * outer;
        }
    }
    *pLower = x < 0.0 ? tail : central;
    *pUpper = x < 0.0 ? central : tail;
}

// P(T <= t) as the mixture E[Phi(t sqrt(S/df) - delta)] over
// S ~ chi-squared(df), integrated in u = log S: the logarithm of the
// integrand, (df/2) u - e^u/2 - log(2^(df/2) Gamma(df/2)) + log Phi(...), is
// concave for t < 0 (a concave increasing function of a concave one, plus
// a concave one) and for t >= 0 rises to one peak as well (the sweep of
// the distributions checks it there), so that golden-section search finds
// that peak and the trapezoidal
// rule, in steps of a sixth of the width the curvature there gives, sums
// it outwards until the terms fall below 1e-18 of the peak.  Every term is
// positive and each normal tail keeps its relative accuracy, so that the
// lower tail keeps it too, where 1 minus the series of AS 243 keeps none.
// log Phi(z), for z below -37 (where Phi itself nears the smallest
// doubles) from the asymptotic series of Mills' ratio, whose first omitted
// term is below 5e-15 there: the search for the peak then sees the slope
// of the integrand where Phi underflows.
double LogProbNormal(double z)
{
    if (z > -37.0)
        return std::log(DProbNormal(z));
    const double r = 1.0 / (z * z);
    return -0.5 * z * z - std::log(-z) - kLogRootTwoPi +
        std::log1p(r * (-1.0 + r * (3.0 + r * (-15.0 + r * (105.0 - r * 945.0)))));
}

// The peak of g in [lo, hi] by golden-section search.
template <typename G>
double GoldenSectionPeak(G g, double lo, double hi)
{
    constexpr double kGolden = 0.6180339887498949;
    double u1 = hi - kGolden * (hi - lo), u2 = lo + kGolden * (hi - lo);
    double g1 = g(u1), g2 = g(u2);
    for (int i = 0; i < 200 && hi - lo > 1e-9 * (1.0 + std::fabs(lo)); ++i) {
        if (g1 < g2) {
            lo = u1;
            u1 = u2;
            g1 = g2;
            u2 = lo + kGolden * (hi - lo);
            g2 = g(u2);
        } else {
            hi = u2;
            u2 = u1;
            g2 = g1;
            u1 = hi - kGolden * (hi - lo);
            g1 = g(u1);
        }
    }
    return 0.5 * (lo + hi);
}

// The search for the peak first spans [log df - 80/df - 50, log df + 5],
// where the chi-squared variable lies unless Phi pulls it away; where the
// peak ends on a side of that span it lies beyond it (a huge |t| needs
// S near df/t^2, a large delta/t S near df (delta/t)^2), and the search
// is repeated over a span reaching those.  Above 100 degrees of freedom
// the chi-squared part is taken in its saddle-point form, whose pieces
// stay small where (df/2) u and e^u/2 nearly cancel (at df = 1e6 the
// direct form loses 4e-10).  t sqrt(S/df) is formed from logarithms where
// S itself underflows.
double NoncentralTLowerTail(double t, double df, double delta)
{
    const double a = 0.5 * df;
    const double logNorm = 0.5 * df * 0.6931471805599453 + DLogGamma(0.5 * df);
    const double logFront = 0.5 * std::log(a) - kLogRootTwoPi - StirlingError(a);
    const double logAbsT = std::log(std::fabs(t)), logDf = std::log(df);
    const auto logIntegrand = [&](double u) {
        const double s = std::exp(u);
        if (s == HUGE_VAL)
            return -HUGE_VAL;
        const double z = u > -700.0 ? t * std::sqrt(s / df) : std::copysign(std::exp(logAbsT + 0.5 * (u - logDf)), t);
        const double logP = LogProbNormal(z - delta);
        if (df > 100.0)
            return logFront - PoissonDeviance(a, 0.5 * s) + logP;
        return 0.5 * df * u - 0.5 * s - logNorm + logP;
    };
    const double lo = std::log(df) - 80.0 / df - 50.0, hi = std::log(df) + 5.0;
    double peak = GoldenSectionPeak(logIntegrand, lo, hi);
    const double edge = 1e-6 * (hi - lo);
    if (peak < lo + edge || peak > hi - edge) {
        const double ratio = std::fabs(delta) / std::fabs(t);
        const double wideLo = lo - 2.0 * std::log1p(std::fabs(t));
        const double wideHi = std::fmin(700.0, hi + 2.0 * std::log1p(std::fmin(ratio, 1e300)));
        peak = GoldenSectionPeak(logIntegrand, wideLo, wideHi);
    }
    const double top = logIntegrand(peak);
    if (!std::isfinite(top))
        return 0.0;
    const double d = 1e-3;
    const auto curvatureAt = [&](double u) {
        return -(logIntegrand(u + d) - 2.0 * logIntegrand(u) + logIntegrand(u - d)) / (d * d);
    };
    const double curvature = curvatureAt(peak);
    const double h = curvature > 0.0 ? 1.0 / (6.0 * std::sqrt(curvature)) : 0.1;
    // Where t is far out, Phi cuts the integrand off on one side of the
    // peak over about 2/delta in u while the other side falls slowly (as
    // S^(df/2)): the curvature at the peak fits neither side.  There each
    // side is integrated from the peak outward by the exp-sinh rule, c the
    // length over which that side falls by e.
    const double width = 6.0 * h;
    if (curvature > 0.0 &&
        (curvatureAt(peak - 2.0 * width) > 4.0 * curvature || curvatureAt(peak + 2.0 * width) > 4.0 * curvature)) {
        constexpr double hTau = 1.0 / 32;
        double total = 0.0;
        for (int side = -1; side <= 1; side += 2) {
            double c = width * 0x1p-20;
            while (c < 1e3 && top - logIntegrand(peak + side * c) < 1.0)
                c *= 2.0;
            total += ExpSinhSum(c, hTau, 144, [&](double v) { return std::exp(logIntegrand(peak + side * v) - top); });
        }
        return std::exp(top + std::log(hTau * total));
    }
    double sum = 1.0;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 1; k < 1000000; ++k) {
            const double term = std::exp(logIntegrand(peak + side * k * h) - top);
            sum += term;
            if (term < 1e-18)
                break;
        }
    return std::exp(top + std::log(h * sum));
}

// P(T <= t) for t > 0 with x = t^2/(t^2 + df), y = 1 - x given apart, as
// Phi(-delta) + sum_j [p_j I_x(j + 1/2, df/2) + q_j I_x(j + 1, df/2)] with
// p_j = e^-lambda lambda^j / j! / 2 and q_j = p_j delta / sqrt(2)
// Gamma(j + 1) / Gamma(j + 3/2), lambda = delta^2/2, summed from
// j = floor(lambda) outward: I_x(a + 1, b) = I_x(a, b) - G(a) with
// G(a) = x^a y^b / (a B(a, b)), G(a + 1) = G(a) x (a + b)/(a + 1).  Each
// direction stops once the weights left, bounded by a geometric series,
// times the incomplete beta left, fall below 1e-17: the absolute accuracy
// that a distribution function above 0.01 needs (smaller lower tails are
// integrated by NoncentralTLowerTail).
// Below 1e-20 degrees of freedom, with V chi-squared of df degrees of
// freedom and a = df/2, P(V >= v) = Q(a, v/2) = a E1(v/2) to a relative
// a (|log v| + 1), below the last digit there, so that for t > 0
//   P(T <= t) = Phi(-delta) + E[1{Z + delta > 0} Q(a, df (Z + delta)^2/(2 t^2))]
//             = Phi(-delta) + a J(delta, df/(2 t^2)),
//   J(d, k) = int_0^inf phi(u - d) E1(k u^2) du,
// and for t < 0 Phi(-delta) - a J(-delta, k); as df goes to 0 they tend
// to Phi(-delta) for every finite t.  With E1(z) = int_1^inf e^(-z s)/s ds
// the Gaussian integral in u is closed, and in v = log w, w = 2 k s,
//   J(d, k) = int_(log 2k)^inf h(e^v) dv,
//   h(w) = (1 + w)^(-1/2) e^(-d^2 w / (2 (1 + w))) Phi(d / sqrt(1 + w)),
// an integrand that is flat, Phi(d), below w = 1/(1 + d^2) and falls off
// beyond it over some units of v: below w = 1e-9/(1 + d^2) it is taken
// as Phi(d) + h'(0) w, h'(0) = -(Phi(d) (1 + d^2) + d phi(d))/2, exactly,
// and above by the tanh-sinh rule on panels of width 2, up to where
// (1 + w)^(-1/2) or e^(-d^2 w / (2 (1 + w))) has fallen below 1e-19.
double NoncentralTTinyDfIntegral(double d, double logTwoK)
{
    const double phiD = DDensNormal(d), PhiD = DProbNormal(d);
    if (PhiD == 0.0)
        return 0.0;
    // log(1 + d^2), without overflow.
    const double logScale =
        std::fabs(d) > 1.0 ? 2.0 * std::log(std::fabs(d)) + std::log1p(1.0 / (d * d)) : std::log1p(d * d);
    const double vc = std::log(1e-9) - logScale;
    double J = 0.0, from = logTwoK;
    if (logTwoK < vc) {
        J = PhiD * (vc - logTwoK) - 0.5 * (PhiD + d * phiD / (1.0 + d * d)) * (1e-9 - std::exp(logTwoK + logScale));
        from = vc;
    }
    double to = std::fmax(from, 0.0) + 90.0;
    if (d * d > 3000.0)
        to = std::fmin(to, std::log(1500.0) - (d < 1e150 ? std::log(d * d - 1500.0) : logScale));
    const auto h = [d, phiD](double v) {
        const double w = std::exp(v);
        const double log1pW = std::log1p(w);
        const double x = d * std::exp(-0.5 * log1pW);
        // Below 0 the factors' exponents cancel to phi(d): e^(-d^2 w /
        // (2 (1 + w))) phi(x) = phi(d), and Phi(x) = phi(x) (Phi(x)/phi(x)).
        if (d < 0.0)
            return std::exp(-0.5 * log1pW) * phiD * (DProbNormal(x) / DDensNormal(x));
        // d^2 w / (1 + w), from logarithms where d^2 overflows or w underflows.
        const double dd = d * d;
        const double q = dd < INFINITY && w >= 0x1p-1022 ? dd * (w / (1.0 + w))
            : d == 0.0                                   ? 0.0
                                                         : std::exp(2.0 * std::log(d) + v - log1pW);
        return std::exp(-0.5 * log1pW - 0.5 * q) * DProbNormal(x);
    };
    constexpr double kPanel = 2.0, kStep = 1.0 / 8;
    for (double a = from; a < to; a += kPanel) {
        const double b = std::fmin(a + kPanel, to);
        J += 0.5 * (b - a) * kStep * TanhSinhSum(a, b, kStep, 26, h);
    }
    return J;
}

double NoncentralTSeriesFromPeak(double x, double y, double df, double delta)
{
    const double lambda = 0.5 * delta * delta, b = 0.5 * df;
    const double k = std::floor(lambda);
    const double pk = 0.5 * PoissonTerm(k, lambda);
    const double qk = pk * delta / std::numbers::sqrt2 * std::exp(-LogGammaRatioHalf(k + 1.0));
    double iHalfK, iOneK, upper; // I_x(k + 1/2, b), I_x(k + 1, b)
    IncompleteBetaTails(x, y, k + 0.5, b, &iHalfK, &upper);
    IncompleteBetaTails(x, y, k + 1.0, b, &iOneK, &upper);
    const double gHalfK = BetaFront(k + 0.5, b, x, y) / (k + 0.5);
    const double gOneK = BetaFront(k + 1.0, b, x, y) / (k + 1.0);
    double sum = pk * iHalfK + qk * iOneK;
    // Upward from k.
    double p = pk, q = qk, iHalf = iHalfK, iOne = iOneK, gHalf = gHalfK, gOne = gOneK;
    for (double j = k + 1.0;; j += 1.0) {
        iHalf -= gHalf;
        iOne -= gOne;
        gHalf *= x * (j - 0.5 + b) / (j + 0.5);
        gOne *= x * (j + b) / (j + 1.0);
        p *= lambda / j;
        q *= lambda / (j + 0.5);
        if (iHalf < 0.0)
            iHalf = 0.0;
        if (iOne < 0.0)
            iOne = 0.0;
        sum += p * iHalf + q * iOne;
        if (j > lambda + 1.0 && (p + std::fabs(q)) * std::fmax(iHalf, iOne) * (j + 1.0) / (j + 1.0 - lambda) < 1e-17)
            break;
        if (p == 0.0 || !(std::fmax(iHalf, iOne) > 0.0))
            break;
    }
    // Downward from k: I_x(a - 1, b) = I_x(a, b) + G(a - 1),
    // G(a - 1) = G(a) a / (x (a + b - 1)).
    p = pk, q = qk, iHalf = iHalfK, iOne = iOneK, gHalf = gHalfK, gOne = gOneK;
    for (double j = k - 1.0; j >= 0.0; j -= 1.0) {
        gHalf *= (j + 1.5) / (x * (j + 0.5 + b));
        gOne *= (j + 2.0) / (x * (j + 1.0 + b));
        iHalf += gHalf;
        iOne += gOne;
        p *= (j + 1.0) / lambda;
        q *= (j + 1.5) / lambda;
        sum += p * std::fmin(iHalf, 1.0) + q * std::fmin(iOne, 1.0);
        if ((p + std::fabs(q)) * lambda / (lambda - j) < 1e-17)
            break;
    }
    return std::fmin(1.0, std::fmax(0.0, DTailProbNormal(delta) + sum));
}

// For t > 0 and delta > 1e5 (Phi(-delta) below the doubles), T <= t is
// sqrt(V/df) >= (Z + delta)/t:
//   P(T <= t) = int phi(z) Q(df ((z + delta)/t)^2) dz,
//   P(T > t)  = int phi(z) P(df ((z + delta)/t)^2) dz,
// with P and Q the chi-squared tails, each an integral of positive terms
// that keeps the relative accuracy of a small tail.  The chi-squared tail
// changes over some delta / sqrt(2 df) in z, at least 4 where this is
// used, so that the trapezoidal rule in steps of 1/16 converges to the
// last digit; from z = 0 outward, stopping where phi(z) is below 1e-18 of
// the sum (the tails are at most 1) or at |z| = 40.
double NoncentralTFarDelta(double t, double df, double delta, bool fUpper)
{
    constexpr double h = 1.0 / 16;
    const double a = 0.5 * df, logFront = -DLogGamma(a + 1.0) + a * (std::log(df) - std::numbers::ln2);
    const auto term = [&](double z) {
        const double r = (z + delta) / t;
        const double v = df * r * r;
        // Where v underflows (t near the largest double), P(V <= v) is its
        // first term (v/2)^a / Gamma(a + 1), from logarithms.
        if (fUpper && v < 1e-290)
            return DDensNormal(z) * std::exp(logFront + df * (std::log(z + delta) - std::log(t)));
        return DDensNormal(z) * (fUpper ? DProbChi(v, df) : DTailProbChi(v, df));
    };
    double sum = term(0.0);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 1; k <= 640; ++k) {
            const double z = side * k * h;
            sum += term(z);
            if (DDensNormal(z) < 1e-18 * sum)
                break;
        }
    return h * sum;
}

} // namespace

double DTailProbT(double x, int df)
{
    if (std::isnan(x))
        return x;
    if (df < 1)
        return 0.0;
    if (x == 0.0)
        return 0.5;
    if (x < 0.0)
        return ComplementTail(TTailPositive(-x, df));
    return TTailPositive(x, df);
}

double DProbT(double x, int df)
{
    if (std::isnan(x))
        return x;
    if (x < 0.0)
        return DTailProbT(-x, df);
    if (x == 0.0)
        return 0.5;
    return ComplementTail(DTailProbT(x, df));
}

// The log of the factor Gamma((df+1)/2) / (Gamma(df/2) sqrt(df pi)): from
// shape df/2 = 16 on in Stirling's form, whose pieces stay small where the
// log-gamma values themselves grow with df and would carry their rounding.
double DDensT(double x, double df)
{
    double nan;
    if (FAnyNaN(&nan, x, df))
        return nan;
    if (!(df > 0.0))
        return DomainNaN();
    if (std::isinf(df))
        return DDensNormal(x);
    const double a = df / 2;
    double logC;
    if (a >= 500.0) {
        // LogGammaRatioHalf(a) - log sqrt(2 a pi) without the log a terms.
        const double r = 1.0 / a;
        logC = std::log1p(r * (-1.0 / 8 + r * (1.0 / 128 + r * (5.0 / 1024 - r * 21.0 / 32768)))) - kLogRootTwoPi;
    } else if (a >= 16.0) {
        // log Gamma(k+1) = (k + 1/2) log k - k + log sqrt(2 pi) + StirlingError(k)
        // at k = a - 1/2 and k = a - 1.
        logC = 0.5 * std::log1p(-1.0 / a) + a * std::log1p(0.5 / (a - 1.0)) - 0.5 + StirlingError(a - 0.5) -
            StirlingError(a - 1.0) - kLogRootTwoPi;
    } else {
        logC = DLogGamma(a + 0.5) - DLogGamma(a) - 0.5 * std::log(df * kPi);
    }
    // ((df + 1)/2) log(1 + x^2/df), by df/x^2 where x^2 exceeds df.
    const double u = std::fabs(x);
    const double logK =
        u * u <= df ? std::log1p(u * u / df) : 2.0 * std::log(u) - std::log(df) + std::log1p(df / u / u);
    return std::exp(logC - (df + 1) / 2 * logK);
}

double DProbTNc(double t, double df, double delta)
{
    double nan;
    if (FAnyNaN(&nan, t, df, delta))
        return nan;
    if (df <= 0.0)
        return 0.0;
    if (std::isinf(t))
        return t > 0.0 ? 1.0 : 0.0;
    // (The central t below 1e-20 degrees of freedom takes the limiting form
    // below: its incomplete beta factor loses the last digits there, and
    // underflows at df = 5e-324.)
    if (delta == 0.0 && df >= 1e-20) {
        double lower, upper;
        TTails(t, df, &lower, &upper);
        return lower;
    }
    if (std::isinf(delta))
        return delta > 0.0 ? 0.0 : 1.0;
    // Below 1e-20 degrees of freedom sqrt(V/df) is nearly always far below
    // any scale (log V is about -2/df times an exponential variable), so
    // that T is +-Inf with the sign of Z + delta: P(T <= t) is Phi(-delta)
    // but for about df/2 log(t^2/df) (the chance that sqrt(V/df) is not
    // tiny), taken where that is below the last digit, and otherwise from
    // the limiting form of NoncentralTTinyDfIntegral.
    if (df < 1e-20) {
        const double limit = DProbNormal(-delta);
        const double spread = df *
            (2.0 * std::fabs(std::log(std::fabs(t) + 1e-300)) - std::log(df) + 10.0 +
             2.0 * std::log1p(std::fabs(delta)));
        if (spread < 1e-17 * limit || t == 0.0)
            return limit;
        const double logTwoK = std::log(df) - 2.0 * std::log(std::fabs(t));
        if (t > 0.0)
            return std::fmin(1.0, limit + 0.5 * (df * NoncentralTTinyDfIntegral(delta, logTwoK)));
        return std::fmax(0.0, limit - 0.5 * (df * NoncentralTTinyDfIntegral(-delta, logTwoK)));
    }
    const bool negative = t < 0.0;
    double tt = t, del = delta;
    if (negative) {
        tt = -tt;
        del = -del;
    }
    // Where t^2 and delta^2 are below 1e-17 df, T is Z + delta to the last
    // digit.
    if ((tt * tt + del * del + 1.0) < 1e-17 * df)
        return negative ? DProbNormal(del - tt) : DProbNormal(tt - del);
    // The series from the peak takes some sqrt(lambda) terms, too many past
    // |delta| = 1e5. Where delta sqrt(2/df), the spread that V gives to
    // T = (Z + delta) / sqrt(V/df), passes 1e17, Z is below the last digit
    // and P(T <= t) = P(V >= df (delta/t)^2), a chi-squared tail; between
    // the two, P(T <= t) = E[Phi(t sqrt(V/df) - delta)] is integrated over
    // V for the smaller tail (NoncentralTLowerTail, at -t and -delta for the
    // upper one), the other being 1 minus it.
    if (std::fabs(del) > 1e5) {
        if (std::fabs(del) * std::sqrt(2.0 / df) >= 1e17) {
            double r = del < 0.0 ? 1.0 : tt == 0.0 ? 0.0 : DTailProbChi(df * (del / tt) * (del / tt), df);
            if (negative)
                r = 1.0 - r;
            return r;
        }
        if (t == 0.0)
            return DTailProbNormal(delta);
        if (del < 0.0) // P(T > t) <= Phi(del), below the doubles
            return negative ? 0.0 : 1.0;
        if (std::sqrt(2.0 * df) <= 0.25 * del) {
            const double lower = NoncentralTFarDelta(tt, df, del, false);
            if (!negative)
                return lower < 0.5 ? lower : ComplementTail(NoncentralTFarDelta(tt, df, del, true));
            const double upper = NoncentralTFarDelta(tt, df, del, true);
            return upper < 0.5 ? upper : ComplementTail(lower);
        }
        const double lower = NoncentralTLowerTail(t, df, delta);
        if (lower <= 0.5)
            return lower;
        return ComplementTail(NoncentralTLowerTail(-t, df, -delta));
    }
    // 1 - x apart, which keeps its digits for large t; past t = 1e150,
    // where t^2 would overflow, both from (sqrt(df)/t)^2.
    double x, y;
    if (tt < 1e150) {
        x = tt * tt / (tt * tt + df);
        y = df / (tt * tt + df);
    } else {
        const double r = std::sqrt(df) / tt, r2 = r * r;
        x = 1.0 / (1.0 + r2);
        y = r2 / (1.0 + r2);
    }
    if (!(x > 0.0)) {
        double r = DTailProbNormal(del);
        if (negative)
            r = 1.0 - r;
        return std::fmin(1.0, std::fmax(0.0, r));
    }
    // The Poisson weights p_j = e^-lambda lambda^j / j! / 2 (even terms) and
    // q_j (odd terms), lambda = del^2/2, without their factor e^-exponent.
    const double lambda = del * del / 2;
    double exponent = lambda;
    double p = 0.5;
    double q = kOneOverRootTwoPi * del;
    double sumP = p;
    double a = 0.5;
    const double b = 0.5 * df;
    // (1 - x)^b from log1p(t^2/df) above df = 1000, where the rounding of
    // 1 - x itself, b times over, would cost 5e-11 at df = 1e6.
    const double logY = b < 500.0 ? std::log(y) : (tt < 1e150 ? -std::log1p(tt * tt / df) : std::log(y));
    const double rxb = b < 500.0 ? std::pow(y, b) : std::exp(b * logY);
    // log B(1/2, df/2), whose log-gamma difference above df = 1000 would
    // lose its size times the rounding (1e-9 at df = 1e6).
    const double albeta =
        b < 500.0 ? kLogGammaHalf + DLogGamma(b) - DLogGamma(a + b) : kLogGammaHalf - LogGammaRatioHalf(b);
    // 1 - x underflowed: the tail beyond t, below (sqrt(df)/t)^df, is the
    // integral of the mixture of normal tails; beside 1 it is nothing for
    // df >= 1.
    if (y == 0.0) {
        if (negative)
            return NoncentralTLowerTail(t, df, delta);
        return df >= 1.0 ? 1.0 : 1.0 - NoncentralTLowerTail(-t, df, -delta);
    }
    if (lambda >= 100.0) {
        double r = NoncentralTSeriesFromPeak(x, y, df, del);
        if (negative)
            r = 1.0 - r;
        if (r < 0.01)
            return NoncentralTLowerTail(t, df, delta);
        return std::fmin(1.0, std::fmax(0.0, r));
    }
    double xodd;
    if (b < 500.0) {
        xodd = x < 0.5 ? DBetaFunc(x, a, b) / std::exp(albeta) : 1.0 - DBetaFunc(y, b, a) / std::exp(albeta);
    } else {
        double upper;
        IncompleteBetaTails(x, y, a, b, &xodd, &upper);
    }
    double godd = 2.0 * rxb * std::exp(a * (b < 500.0 ? std::log1p(-y) : std::log(x)) - albeta);
    double xeven = -std::expm1(b * logY);
    double geven = b * x * rxb;
    double tnc = p * xodd + q * xeven;
    bool converged = false;
    for (int en = 1; en <= 1000; ++en) {
        a += 1.0;
        xodd -= godd;
        xeven -= geven;
        godd *= x * (a + b - 1.0) / a;
        geven *= x * (a + b - 0.5) / (a + 0.5);
        p *= lambda / en;
        q *= lambda / (en + 0.5);
        sumP += p;
        tnc += p * xodd + q * xeven;
        if (exponent > 1.0 && p > 1.0) {
            const double d2 = del * del;
            p /= d2;
            q /= d2;
            sumP /= d2;
            tnc /= d2;
            exponent -= std::log(d2);
        }
        const double errbd = (1.0 - 2.0 * std::exp(-exponent) * sumP) * (xodd - godd);
        if (errbd < 1e-15) {
            converged = true;
            break;
        }
    }
    double r = converged ? std::exp(-exponent) * tnc + DTailProbNormal(del) : NoncentralTSeriesFromPeak(x, y, df, del);
    if (negative)
        r = 1.0 - r;
    // 1 minus the series keeps no digits of a small lower tail, and the
    // series itself stops on an absolute bound.
    if (r < 0.01)
        return NoncentralTLowerTail(t, df, delta);
    return std::fmin(1.0, std::fmax(0.0, r));
}

// T with noncentrality delta is -T with -delta, so that the upper tail at t
// is the lower one at -t with -delta, computed directly by the same worker.
double DTailProbTNc(double t, double df, double delta)
{
    double nan;
    if (FAnyNaN(&nan, t, df, delta))
        return nan;
    return DProbTNc(-t, df, -delta);
}

double DProbCauchy(double x) { return DProbT(x, 1); }

double DDensCauchy(double x) { return DDensT(x, 1.0); }

// ---- Quantiles ----

namespace {

// The Cornish-Fisher expansion of the t quantile in powers of 1/nu about
// the normal quantile z (Abramowitz and Stegun 26.7.5).
double CornishFisherT(double z, double nu)
{
    const double z2 = z * z;
    const double g1 = (z2 * z + z) / 4;
    const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
    const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
    const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
    return z + g1 / nu + g2 / (nu * nu) + g3 / (nu * nu * nu) + g4 / (nu * nu * nu * nu);
}

// G. W. Hill (1970), algorithm 396, "Student's t-quantiles", CACM 13(10):
// the quantile at the two-sided probability P, for df > 2 (positive).
double HillStart(double P, double df)
{
    const double a = 1.0 / (df - 0.5);
    const double b = 48.0 / (a * a);
    double c = ((20700.0 * a / b - 98.0) * a - 16.0) * a + 96.36;
    const double d = ((94.5 / (b + c) - 3.0) / b + 1.0) * std::sqrt(a * kPi / 2) * df;
    double y = std::pow(d * P, 2.0 / df);
    if (y > a + 0.05) {
        const double xn = DQuanNormal(P / 2);
        y = xn * xn;
        if (df < 5.0)
            c += 0.3 * (df - 4.5) * (xn + 0.6);
        c += (((0.05 * d * xn - 5.0) * xn - 7.0) * xn - 2.0) * xn + b;
        y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * xn;
        y = a * y * y;
        y = y > 0.002 ? std::exp(y) - 1.0 : ((y + 4.0) * y + 12.0) * y * y / 24.0 + y;
    } else {
        y = ((1.0 / (((df + 6.0) / (df * y) - 0.089 * d - 0.822) * (df + 2.0) * 3.0) + 0.5 / (df + 4.0)) * y - 1.0) *
                (df + 1.0) / (df + 2.0) +
            1.0 / y;
    }
    return std::sqrt(df * y);
}

// The quantile of t with df > 0, p strictly between 0 and 1: closed forms
// at df = 1 and 2 (as cot and as the root of a quadratic, each on the
// smaller tail q so that they keep their digits), else Newton's method on
// the log of the smaller tail (TailQuantile) from Hill's start for df > 2
// or the Cornish-Fisher one, kept between the normal quantile and the
// power-law bound of the tail, (K df^(df/2 - 1) / q)^(1/df) with
// K = Gamma((df+1)/2) / (Gamma(df/2) sqrt(pi)), which the tail never
// exceeds.
template <typename Tails>
double TQuantile(double p, double df, Tails tails)
{
    if (p == 0.5)
        return 0.0;
    const bool upper = p > 0.5;
    const double q = upper ? 1.0 - p : p; // the smaller tail, exact
    double magnitude;
    if (df == 1.0) {
        magnitude = q < 0.25 ? 1.0 / std::tan(kPi * q) : std::tan(kPi * (0.5 - q));
    } else if (df == 2.0) {
        // q = (1 - x/sqrt(2 + x^2))/2 at x < 0: x^2 = (1 - 2q)^2 / (2 q (1 - q)).
        magnitude = (1.0 - 2.0 * q) / std::sqrt(2.0 * q * (1.0 - q));
    } else {
        const double z = std::fabs(DQuanNormal(q));
        double x0 = df > 2.0 ? HillStart(2.0 * q, df) : std::fabs(CornishFisherT(z, df));
        const double logK = DLogGamma((df + 1) / 2) - DLogGamma(df / 2) - kLogGammaHalf;
        const double bound = std::exp((logK + (0.5 * df - 1.0) * std::log(df) - std::log(q)) / df);
        if (!(x0 >= z))
            x0 = z;
        if (x0 > bound)
            x0 = bound;
        if (!(x0 > 0.0 && x0 < DInf()))
            x0 = 1.0;
        return TailQuantile(p, upper ? x0 : -x0, upper ? 0.0 : -DInf(), upper ? DInf() : 0.0, tails,
                            [df](double x) { return DDensT(x, df); });
    }
    return upper ? magnitude : -magnitude;
}

} // namespace

double DQuanT(double p, int df)
{
    double edge;
    if (FRealLineQuantileEdge(p, &edge))
        return edge;
    if (df < 1)
        return DomainNaN();
    return TQuantile(p, df, [df](double x, double *pLower, double *pUpper) {
        *pLower = DProbT(x, df);
        *pUpper = DTailProbT(x, df);
    });
}

double DQuanCauchy(double p) { return DQuanT(p, 1); }

double DQuanTD(double p, double df)
{
    double nan;
    if (FAnyNaN(&nan, p, df))
        return nan;
    if (!(df > 0.0))
        return DomainNaN();
    double edge;
    if (FRealLineQuantileEdge(p, &edge))
        return edge;
    return TQuantile(p, df, [df](double x, double *pLower, double *pUpper) { TTails(x, df, pLower, pUpper); });
}
