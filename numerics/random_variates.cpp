// Continuous random variates from the uniforms and normals of the current
// generator.
//
// - Gamma, shape below 1: Ahrens and Dieter (1974), "Computer methods for
//   sampling from gamma, beta, Poisson and binomial distributions",
//   Computing 12, algorithm GS.
// - Gamma, shape above 1: Cheng and Feast (1979), "Some simple gamma variate
//   generators", Applied Statistics 28, algorithms GKM1 (shape up to 2.5)
//   and GKM2.
// - Inverse Gaussian: Michael, Schucany and Haas (1976), "Generating random
//   variates using transformations with multiple roots", The American
//   Statistician 30.
// - Von Mises: Best and Fisher (1979), "Efficient simulation of the von
//   Mises distribution", Applied Statistics 28.
// - Pareto, Weibull: inversion, one uniform each.
// - Stable: Chambers, Mallows and Stuck (1976), "A method for simulating
//   stable random variables", JASA 71.
// Every function draws exactly the uniforms its method needs, in the order
// given; invalid parameters (NaN among them) give NaN without a draw.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "numerics/random_internal.h"
#include "yvprob.h"
#include "yvrandom.h"

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

// Above this concentration the von Mises set-up has lost its digits
// (r - 1 is about 1 / (2 kappa)); the angle is then normal about pi with
// variance 1 / kappa, which differs from the von Mises by O(1 / kappa^2).
constexpr double kMisesNormalLimit = 1e8;

// Gamma with shape a > 0 (finite) and scale 1.
double GammaShape(double a)
{
    if (a < 1.0) {
        const double c = (a + kE) / kE;
        for (;;) {
            const double p = c * RanUniform();
            const double u2 = RanUniform();
            if (p <= 1.0) {
                const double x = std::pow(p, 1.0 / a);
                if (-std::log(u2) >= x)
                    return x;
            } else {
                const double x = -std::log((c - p) / a);
                if (u2 <= std::pow(x, a - 1.0))
                    return x;
            }
        }
    }
    if (a == 1.0)
        return -std::log(RanUniform());
    // Past about 1e15 the acceptance test below can no longer tell its terms
    // of order 1/a from rounding, and may never accept. There the
    // Wilson-Hilferty cube of a normal is exact to far below the resolution
    // of the result.
    if (a > 1e12) {
        const double s = 1.0 / (9.0 * a);
        const double t = 1.0 - s + DRanNormal() * std::sqrt(s);
        return a * t * t * t;
    }
    // The set-up of the shape last used, kept for the next call.
    static double s_a = 0.0, s_a1, s_c, s_m, s_rootA;
    if (a != s_a) {
        s_a = a;
        s_a1 = a - 1.0;
        s_c = (a - 1.0 / (6.0 * a)) / s_a1;
        s_m = 2.0 / s_a1;
        s_rootA = std::sqrt(a);
    }
    const double a1 = s_a1, c = s_c, m = s_m, rootA = s_rootA;
    const bool gkm2 = a > 2.5;
    for (;;) {
        const double u1 = RanUniform();
        const double u2 = RanUniform();
        double u = u1;
        if (gkm2) {
            u = u2 + (1.0 - 1.86 * u1) / rootA;
            if (!(u > 0.0 && u < 1.0))
                continue;
        }
        const double w = c * u2 / u;
        if (m * u + w + 1.0 / w < m + 2.0 || m * std::log(u) - std::log(w) + w < 1.0)
            return a1 * w;
    }
}

} // namespace

double DRanExp(double lambda)
{
    if (!(lambda > 0.0))
        return DomainNaN();
    return -std::log(RanUniform()) / lambda;
}

double DRanGamma(double a, double b)
{
    if (!(a > 0.0 && a < INFINITY) || !(b > 0.0))
        return DomainNaN();
    return GammaShape(a) / b;
}

double DRanChi(double df)
{
    if (!(df > 0.0))
        return DomainNaN();
    return DRanGamma(0.5 * df, 0.5);
}

double DRanStudentT(double df)
{
    if (!(df > 0.0 && df < INFINITY))
        return DomainNaN();
    const double z = DRanNormal();
    return z * std::sqrt(df / DRanGamma(0.5 * df, 0.5));
}

double DRanT(int df)
{
    if (df <= 0)
        return DomainNaN();
    const double z = DRanNormal();
    return z * std::sqrt(df / DRanChi(df));
}

double DRanF(double df1, double df2)
{
    if (!(df1 > 0.0 && df1 < INFINITY) || !(df2 > 0.0 && df2 < INFINITY))
        return DomainNaN();
    const double x1 = DRanChi(df1);
    const double x2 = DRanChi(df2);
    return df2 * x1 / (df1 * x2);
}

double DRanBeta(double a, double b)
{
    if (!(a > 0.0 && a < INFINITY) || !(b > 0.0 && b < INFINITY))
        return DomainNaN();
    const double x = GammaShape(a);
    const double y = GammaShape(b);
    return x / (y + x);
}

// Pareto and Weibull by inversion of their distribution functions.
double DRanPareto(double k, double a) { return DQuanPareto(RanUniform(), k, a); }

double DRanWeibull(double a, double b) { return DQuanWeibull(RanUniform(), a, b); }

double DRanExtremeValue(double mu, double sigma) { return mu - sigma * std::log(-std::log(RanUniform())); }

double DRanLogistic(void) { return -std::log(1.0 / RanUniform() - 1.0); }

double DRanLogNormal(void) { return std::exp(DRanNormal()); }

double DRanCauchy(void) { return DRanStudentT(1.0); }

double DRanInvGaussian(double mu, double lambda)
{
    if (!(mu > 0.0 && mu < INFINITY) || !(lambda > 0.0 && lambda < INFINITY))
        return DomainNaN();
    const double z = DRanNormal();
    const double y = mu * z * z;
    double x = mu + mu * (y - std::sqrt(4.0 * lambda * y + y * y)) / (2.0 * lambda);
    if (RanUniform() >= mu / (mu + x))
        x = mu * mu / x;
    return x;
}

double DRanMises(double kappa)
{
    if (kappa < 0.0)
        return 0.0;
    if (!(kappa >= 0.0))
        return DomainNaN();
    // No concentration: the angle is uniform.
    if (kappa == 0.0)
        return kTwoPi * RanUniform();
    if (kappa > kMisesNormalLimit)
        return kPi + DRanNormal() / std::sqrt(kappa);
    const double tau = 1.0 + std::sqrt(1.0 + 4.0 * kappa * kappa);
    const double rho = (tau - std::sqrt(2.0 * tau)) / (2.0 * kappa);
    const double r = (1.0 + rho * rho) / (2.0 * rho);
    double f;
    for (;;) {
        const double z = std::cos(kPi * RanUniform());
        f = (1.0 + r * z) / (r + z);
        const double c = kappa * (r - f);
        const double u2 = RanUniform();
        if (u2 < c * (2.0 - c) || std::log(c / u2) >= c - 1.0)
            break;
    }
    return RanUniform() > 0.5 ? kPi + std::acos(f) : kPi - std::acos(f);
}

double DRanStable(double alpha, double beta)
{
    if (!(alpha > 0.0 && alpha <= 2.0) || !(beta >= -1.0 && beta <= 1.0))
        return DomainNaN();
    const double v = kPi * (RanUniform() - 0.5);
    const double w = -std::log(RanUniform());
    if (alpha != 1.0) {
        const double b = -kHalfPi * beta * (1.0 - std::fabs(1.0 - alpha)) / alpha;
        return std::sin(alpha * (v - b)) *
            std::pow(std::cos((1.0 - alpha) * v + alpha * b) / w, (1.0 - alpha) / alpha) /
            std::pow(std::cos(v), 1.0 / alpha);
    }
    const double s = kHalfPi + beta * v;
    return (2.0 / kPi) * (s * std::tan(v) - beta * std::log(kHalfPi * w * std::cos(v) / s));
}
