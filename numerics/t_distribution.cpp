// Student's t distribution: density, distribution function and upper tail
// for integer degrees of freedom, the noncentral distribution function, and
// the Cauchy distribution as t with one degree of freedom.
//
// - Tail for integer df below |x| = 4: the finite closed-form series in
//   w = df/(df + x^2) (Abramowitz and Stegun 26.7.3 and 26.7.4), with atan
//   for odd df; from 4 on, the incomplete beta continued fraction at w,
//   which keeps the relative accuracy of the far tail.
// - Noncentral t: R. V. Lenth (1989), algorithm AS 243, "Cumulative
//   distribution function of the non-central t distribution", Applied
//   Statistics 38(1): a Poisson mixture of incomplete beta functions whose
//   weights are kept relative to a running exponent, so that large
//   noncentralities neither underflow nor overflow.  Without convergence in
//   1000 terms the normal approximation of Abramowitz and Stegun 26.7.10.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kLogGammaHalf = 0.5723649429247001; // log Gamma(1/2) = log sqrt(pi)
constexpr double kOneOverRootTwoPi = 0.3989422804014327;

// Upper tail for x > 0 and df >= 1.
double TTailPositive(double x, int df)
{
    const double n = df;
    const double w = n / (n + x * x);
    if (x >= 4.0) {
        const double L =
            (n / 2) * std::log(w) + 0.5 * std::log1p(-w) + DLogGamma(n / 2 + 0.5) - DLogGamma(n / 2) - kLogGammaHalf;
        return std::exp(L) * dBetaFunc1(w, n / 2, 0.5) / n;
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

double DDensT(double x, double df)
{
    return std::exp(DLogGamma((df + 1) / 2) - DLogGamma(df / 2) - 0.5 * std::log(df * 3.141592653589793) -
                    ((df + 1) / 2) * std::log1p(x * x / df));
}

double DProbTNc(double t, double df, double delta)
{
    double nan;
    if (FAnyNaN(&nan, t, df, delta))
        return nan;
    if (df <= 0.0)
        return 0.0;
    const bool negative = t < 0.0;
    double tt = t, del = delta;
    if (negative) {
        tt = -tt;
        del = -del;
    }
    const double x = tt * tt / (tt * tt + df);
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
    const double rxb = std::pow(1.0 - x, b);
    const double albeta = kLogGammaHalf + DLogGamma(b) - DLogGamma(a + b);
    double xodd = DBetaFunc(x, a, b) / std::exp(albeta);
    double godd = 2.0 * rxb * std::exp(a * std::log(x) - albeta);
    double xeven = 1.0 - rxb;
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
    if (!converged)
        return DProbNormal((t * (1.0 - 1.0 / (4.0 * df)) - delta) / std::sqrt(1.0 + t * t / (2.0 * df)));
    double r = std::exp(-exponent) * tnc + DTailProbNormal(del);
    if (negative)
        r = 1.0 - r;
    return std::fmin(1.0, std::fmax(0.0, r));
}

double DProbCauchy(double x) { return DProbT(x, 1); }

double DDensCauchy(double x) { return DDensT(x, 1.0); }
