// The F distribution: density, distribution function and upper tail, the
// noncentral distribution function, and the quantile (the AS 109 start for
// the corresponding beta variable, refined by Newton steps on the log of
// the smaller tail).
//
// With w = df2/(df2 + df1 x), the upper tail is the regularised incomplete
// beta I_w(df2/2, df1/2), taken from its continued fraction on the side of
// w where that converges, so each tail is computed directly; 1 - w is
// formed apart, so that tiny x keep their lower tail.  When both
// degrees of freedom pass 1e7, the large-shape form of the incomplete beta
// (LargeBetaTails) takes over, with the distance from the mean formed from
// x - 1.  With one of them huge and the other small, the incomplete beta
// and the density take the factor that keeps the small shape
// (SkewedBetaLogFront).  The
// noncentral distribution function is the noncentral beta of
// numerics/beta_distribution.cpp at df1 x/(df2 + df1 x).
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

// For both degrees of freedom large: the beta variable w = df2/(df2 + df1 x),
// y = 1 - w, and d = (df2/2) y - (df1/2) w = df1 (x - 1) / (2 (1 + r)),
// r = df1 x / df2, free of the cancellation of its two terms.  False where
// r overflows, far beyond any mass of the distribution.
bool LargeFBeta(double x, double df1, double df2, double *pW, double *pY, double *pD)
{
    const double r = x * (df1 / df2);
    if (!(r < 1e300))
        return false;
    *pW = 1.0 / (1.0 + r);
    *pY = r / (1.0 + r);
    *pD = 0.5 * (x - 1.0) * (df1 / (1.0 + r));
    return true;
}

double FTails(int fUpper, double x, double df1, double df2)
{
    double nan;
    if (FAnyNaN(&nan, x, df1, df2))
        return nan;
    if (x <= 0.0)
        return fUpper ? 1.0 : 0.0;
    if (x >= 1.7976931348623157e308)
        return fUpper ? 0.0 : 1.0;
    if (df1 < 1.0 || df2 < 1.0)
        return 0.0;
    if (FLargeBetaShapes(df1 / 2, df2 / 2)) {
        double w, y, d;
        if (!LargeFBeta(x, df1, df2, &w, &y, &d))
            return fUpper ? 0.0 : 1.0;
        double upper, lower;
        LargeBetaTails(df2 / 2, df1 / 2, w, y, d, &upper, &lower);
        return PickTail(fUpper != 0, lower, upper);
    }
    // With df1 x / df2 below 1e-300 (or its inverse), 1 - w would be
    // subnormal or 0 (or x df1 overflow).  Where moreover df2 passes 1e40
    // and df1 stays below 1e10, F df1 is chi-squared with df1 degrees of
    // freedom (df2/F with df2, the other way round) to far below the
    // rounding of a double: the corrections are about df1^2/df2 and
    // (df1 x)^2/df2 relative.
    const double r = x * (df1 / df2);
    if (r < 1e-300 && df2 > 1e40 && df1 < 1e10) {
        const double c = df1 * x;
        return fUpper ? DTailProbChi(c, df1) : DProbChi(c, df1);
    }
    if (!(r <= 1e300) && df1 > 1e40 && df2 < 1e10) {
        const double c = df2 / x;
        return fUpper ? DProbChi(c, df2) : DTailProbChi(c, df2);
    }
    const double w = df2 / (x * df1 + df2);
    const double y = x * df1 / (x * df1 + df2); // 1 - w, exact also where w rounds to 1
    if (w == 0.0)
        return fUpper ? 0.0 : 1.0;
    if (y == 0.0)
        return fUpper ? 1.0 : 0.0;
    // P(F > x) = I_w(df2/2, df1/2) and P(F <= x) = I_y(df1/2, df2/2).
    double upper, lower;
    IncompleteBetaTails(w, y, df2 / 2, df1 / 2, &upper, &lower);
    return PickTail(fUpper != 0, lower, upper);
}

// The F density where a half degree of freedom underflows to 0 (a df of
// 5e-324): its logarithm from log(df/2), with Gamma(s) = 1/s to the last
// digit below s = 1e-300.
double TinyHalfFDensity(double x, double df1, double df2)
{
    const double m = df1 / 2, n = df2 / 2;
    const double lm = std::log(df1) - std::numbers::ln2, ln = std::log(df2) - std::numbers::ln2;
    // 1/B(m, n) = Gamma(m + n) / (Gamma(m) Gamma(n)); one shape is below
    // the other's rounding, which leaves Gamma(m + n) / Gamma(m) = 1,
    // unless both are below 1e-300.
    double logInvB;
    if (m < 1e-300 && n < 1e-300)
        logInvB = lm + ln - (std::fmax(lm, ln) + std::log1p(std::exp(-std::fabs(lm - ln))));
    else
        logInvB = m == 0.0 ? lm : ln;
    // m log(m/n) + (m - 1) log x - (m + n) log(1 + r), r = m x / n, as
    // -m log(1 + n/(m x)) - log x - n log(1 + r), free of the overflow of
    // its terms.
    const double logX = std::log(x), lr = lm - ln + logX, ls = ln - lm - logX;
    const double log1pR = lr < 690.0 ? std::log1p(std::exp(lr)) : lr;
    const double log1pS = ls < 690.0 ? std::log1p(std::exp(ls)) : ls;
    return std::exp(logInvB - m * log1pS - logX - n * log1pR);
}

} // namespace

double DProbF(double x, double df1, double df2) { return FTails(0, x, df1, df2); }

double DTailProbF(double x, double df1, double df2) { return FTails(1, x, df1, df2); }

double DDensF(double x, double df1, double df2)
{
    double nan;
    if (FAnyNaN(&nan, x, df1, df2))
        return nan;
    if (x <= 0.0 || x == INFINITY)
        return 0.0;
    const double m = df1 / 2, n = df2 / 2;
    if ((m == 0.0 || n == 0.0) && df1 > 0.0 && df2 > 0.0)
        return TinyHalfFDensity(x, df1, df2);
    if (FLargeBetaShapes(df1 / 2, df2 / 2)) {
        double w, y, d;
        if (!LargeFBeta(x, df1, df2, &w, &y, &d))
            return 0.0;
        return std::exp(LargeBetaLogFront(n, m, d)) / x;
    }
    // w^m (1-w)^n / B(m, n) / x with w = mx/(n + mx), its factor in the form
    // that keeps the smaller shape, which needs n w or m (1 - w) apart.
    if (FSkewedBetaShapes(m, n) && std::isfinite(x)) {
        const double r = x * (m / n), w = r / (1.0 + r), v = 1.0 / (1.0 + r);
        // t = m x/(1 + r) = n w, as n w where m x overflows; n/(n/m + x)
        // stays normal for x up to the largest double.
        const double t = m * x < INFINITY ? m * x / (1.0 + r) : n * w;
        const double logFront = m <= n ? SkewedBetaLogFront(m, n, w, t, SubnormalProductLog(t, m, x / (1.0 + r)))
                                       : SkewedBetaLogFront(n, m, v, n / (n / m + x), 0.0);
        return std::exp(logFront - std::log(x));
    }
    // Beyond 1000 degrees of freedom, in the saddle-point form of the beta
    // variable w = mx/(n + mx): (m/n) w^(m-1) (1-w)^(n+1) / B(m, n).
    if (m + n > 1000 && std::isfinite(x)) {
        const double w = m * x / (n + m * x), v = n / (n + m * x);
        return m / n * BetaFront(m, n, w, v) * v / w;
    }
    return std::exp(DLogGamma(m + n) - DLogGamma(m) - DLogGamma(n) + m * std::log(m / n) + (m - 1.0) * std::log(x) -
                    (m + n) * std::log1p(x * m / n));
}

namespace {

// The noncentral F where df1 x or df2 + df1 x overflows or df1 x / (df2 +
// df1 x) rounds to 1, for valid parameters.  With r = df1 x / df2 and the beta variable Y = X1/(X1 + X2)
// (X1 noncentral chi-squared of df1 degrees of freedom, X2 chi-squared of
// df2), P(F > x) = P(X2 < X1/r) = E[P(df2/2, X1/(2r))], at most
// E[(X1/(2r))^b]/Gamma(1 + b) <= ((df1 + lambda)/(2r))^b / Gamma(1 + b)
// for b = min(df2/2, 1) (P(s, z) falls as s grows, and z^b is concave):
// where that is below 2^-54 the result is 1 to the last digit.  At df2/2
// below the least double (df2 = 5e-324) F is +Inf with certainty and the
// result 0, as the noncentral beta gives it.  Where X1 is concentrated
// (its relative spread, at most 2/sqrt(df1 + lambda), times the
// sensitivity 1 + z + df2/2 of the gamma tail to its argument z is below
// 1e-17), P(F <= x) = Q(df2/2, z) at z = (df1 + lambda)/(2r).  Where df2
// is below 2e-20 and X1/(2r) below 1e-17 of its mean, Q(b, z) = b E1(z) =
// b (-gamma - log z) to a relative b |log z| (NoncentralTTinyDfIntegral's
// limit) and P(F <= x) = b (log r - gamma - E psi(df1/2 + J)), J the
// Poisson index of the noncentral chi-squared, taken while that is below
// 1e-16.  Otherwise, where r is a double, the noncentral beta at r/(1 + r).
double FarNoncentralF(double x, double df1, double df2, double lambda)
{
    if (df2 / 2 == 0.0)
        return 0.0;
    const double logR = std::log(df1) + std::log(x) - std::log(df2);
    const double hi = std::fmax(df1, lambda), lo = std::fmin(df1, lambda);
    const double logMean = std::log(hi) + std::log1p(lo / hi) - std::numbers::ln2;
    const double b = std::fmin(0.5 * df2, 1.0);
    if (b * (logMean - logR) - DLogGamma(1.0 + b) < -38.0)
        return 1.0;
    const double logZ = logMean - logR, z = std::exp(logZ);
    const double spread = 2.0 * std::exp(-0.5 * (logMean + std::numbers::ln2));
    // X1 within 1 % of its mean and z beyond 2 (0.7 df2/2 + 750): the
    // gamma tail, at most e^(-z/2) 2^(df2/2), is below the least double.
    if (spread < 1e-3 && 0.99 * z > 2.0 * (0.35 * df2 + 750.0))
        return 0.0;
    if (spread * (1.0 + z + 0.5 * df2) < 1e-17) {
        // Below z = e^-700 the series of P(b, z) is its first term,
        // z^b / Gamma(1 + b).
        if (logZ < -700.0) {
            const double h = 0.5 * df2;
            return -std::expm1(0.5 * (df2 * logZ) - (h <= 0.5 ? LogGammaNearOne(h) : DLogGamma(1.0 + h)));
        }
        return DTailProbChi(2.0 * z, df2);
    }
    if (df2 < 2e-20 && logMean - logR < -39.0) {
        const double a = df1 / 2, c = lambda / 2;
        double meanPsi;
        if (c == 0.0) {
            meanPsi = DPolyGamma(a, 0);
        } else if (c <= 1e5) {
            const double width = 12.0 * std::sqrt(c) + 30.0;
            double sumW = 0.0, sum = 0.0;
            for (double j = std::fmax(0.0, std::floor(c - width)); j <= c + width; j += 1.0) {
                const double w = j == 0.0 ? std::exp(-c) : std::exp(LogPoissonWeight(j, c));
                sumW += w;
                sum += w * DPolyGamma(a + j, 0);
            }
            meanPsi = sum / sumW;
        } else {
            // psi(m + d) about m = a + c, with E d^2 = E d^3 = c and
            // E d^4 = 3c^2 + c, psi^(k)(m) by its leading term.
            const double m = a + c;
            meanPsi =
                DPolyGamma(m, 0) - c / (2.0 * m * m) + c / (3.0 * m * m * m) - 0.75 * (c / (m * m)) * (c / (m * m));
        }
        const double p = 0.5 * (df2 * (logR - std::numbers::egamma - meanPsi));
        if (p >= 0.0 && p < 1e-16)
            return p;
    }
    double r = x * (df1 / df2);
    if (!(r < INFINITY))
        r = x * df1 / df2;
    if (r < INFINITY)
        return DProbBetaNc(r / (1.0 + r), df1 / 2, df2 / 2, lambda);
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

double DProbFNc(double x, double df1, double df2, double lambda)
{
    // The ends, where df1 x / (df2 + df1 x) is Inf / Inf.
    if (x == INFINITY && df1 > 0.0 && df2 > 0.0 && lambda >= 0.0)
        return 1.0;
    if (x <= 0.0 && df1 > 0.0 && df2 > 0.0 && lambda >= 0.0)
        return 0.0;
    // Where df1 x overflows or the beta variable rounds to 1, which leaves
    // its complement no digit.
    const double num = df1 * x;
    if (!(num / (df2 + num) < 1.0) && x > 0.0 && df1 > 0.0 && df2 > 0.0 && lambda >= 0.0 && lambda < INFINITY)
        return FarNoncentralF(x, df1, df2, lambda);
    return DProbBetaNc(df1 * x / (df2 + df1 * x), df1 / 2, df2 / 2, lambda);
}

// ---- Quantile ----

namespace {

// The starting approximation of G. W. Cran, K. J. Martin and G. E. Thomas
// (1977), algorithm AS 109, "Inverse of the incomplete beta function ratio",
// Applied Statistics 26(1): the alpha quantile w of a beta(pp, qq) variable,
// with 1 - w in *pComplement (exact where w is close to 1).
double BetaQuantileStart(double alpha, double pp, double qq, double *pComplement)
{
    *pComplement = DomainNaN();
    if (!(pp > 0.0 && qq > 0.0 && alpha > 0.0 && alpha < 1.0))
        return DomainNaN();
    const bool swapped = alpha > 0.5;
    if (swapped) {
        alpha = 1.0 - alpha;
        const double t = pp;
        pp = qq;
        qq = t;
    }
    const double lnB = DLogGamma(pp) + DLogGamma(qq) - DLogGamma(pp + qq);
    const double r = std::sqrt(-std::log(alpha * alpha));
    const double y = r - (2.30753 + 0.27061 * r) / (1.0 + (0.99229 + 0.04481 * r) * r);
    double w;
    if (pp > 1.0 && qq > 1.0) {
        // Abramowitz and Stegun 26.5.22.
        const double lambda = (y * y - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * pp - 1.0), t = 1.0 / (2.0 * qq - 1.0);
        const double h = 2.0 / (s + t);
        const double omega = y * std::sqrt(h + lambda) / h - (t - s) * (lambda + 0.8333333333333334 - 2.0 / (3.0 * h));
        w = pp / (pp + qq * std::exp(2.0 * omega));
    } else {
        const double t = 2.0 * qq * std::pow(1.0 - 1.0 / (9.0 * qq) + y / (3.0 * std::sqrt(qq)), 3);
        if (t <= 0.0) {
            w = 1.0 - std::exp((std::log((1.0 - alpha) * qq) + lnB) / qq);
        } else {
            const double u = (4.0 * pp + 2.0 * qq - 2.0) / t;
            w = u <= 1.0 ? std::exp((std::log(alpha * pp) + lnB) / pp) : 1.0 - 2.0 / (u + 1.0);
        }
    }
    *pComplement = swapped ? w : 1.0 - w;
    return swapped ? 1.0 - w : w;
}

} // namespace

double DQuanF(double p, double df1, double df2)
{
    double nan;
    if (FAnyNaN(&nan, p, df1, df2))
        return nan;
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return DInf();
    if (df1 < 1.0 || df2 < 1.0) // where the distribution function is 0
        return DomainNaN();
    // w = df2/(df2 + df1 x) is beta(df2/2, df1/2) and falls as x grows.
    // The start misses far out (1 - p rounds to 1 below p = 1e-16); the
    // solver's bisection of its bracket then finds the way.
    double wc;
    const double w = BetaQuantileStart(1.0 - p, df2 / 2, df1 / 2, &wc);
    return TailQuantile(
        p, wc / w * df2 / df1, 0.0, DInf(),
        [df1, df2](double x, double *pLower, double *pUpper) {
            *pLower = FTails(0, x, df1, df2);
            *pUpper = FTails(1, x, df1, df2);
        },
        [df1, df2](double x) { return DDensF(x, df1, df2); });
}

double DFval(double x, double df1, double df2, int *pfFail)
{
    *pfFail = 0;
    const double q = DQuanF(1.0 - x, df1, df2);
    if (q < 0.0)
        *pfFail = 1;
    return q;
}
