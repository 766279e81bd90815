// The densities of the generalized inverse Gaussian (GIG) and generalized
// hyperbolic (GH) distributions (Barndorff-Nielsen 1977).
//
// Both divide by K_nu(delta gamma), the modified Bessel function of the third
// kind.  The built-ins evaluate them for every element with the same
// parameters, so the last (nu, delta, gamma) and its Bessel factor are kept.
// The densities are assembled as logarithms, with log K from the
// exponentially scaled K, log K(z) = log(e^z K(z)) - z.  Where a piece of
// that sum over- or underflows (orders or arguments from about 1e10 on, x
// near the ends of the doubles), the exponents e^z are gathered first into
// one that cannot (-(delta/sqrt(x) - gamma sqrt(x))^2 / 2 for the GIG,
// -(alpha q - delta gamma - beta x) for the GH) and the rest is taken in
// logarithms, with log(e^z K) at every order and argument.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/bessel_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// The shared Bessel cache: the order and the two factors of the argument
// of the last factor, and log(e^z K_nu(z)).  NaN matches nothing, so the
// cache starts empty.
double s_dNu = NAN;
double s_dDelta = NAN;
double s_dGamma = NAN;
double s_dSave_bk = 0.0;

// log(e^z K_nu(z)) for z = delta gamma, from the cache when the triple is
// the last one.
double LogKe(double nu, double delta, double gamma)
{
    if (!(nu == s_dNu && delta == s_dDelta && gamma == s_dGamma)) {
        s_dNu = nu;
        s_dDelta = delta;
        s_dGamma = gamma;
        s_dSave_bk = LogBesselKScaledProduct(nu, delta, gamma);
    }
    return s_dSave_bk;
}

// log K_nu(z) of the ordinary range (z and e^z K finite): +-Inf or NaN
// outside it, which sends the densities to their far-range form.
double LogK(double nu, double a, double b)
{
    const double z = a * b;
    if (!(z >= 0x1p-1022 && z < INFINITY))
        return NAN;
    return LogBesselKScaledProduct(nu, a, b) - z;
}

// log of a hypotenuse that may overflow, and the exponent of its scale.
int ScaleOf(double a, double b) { return std::ilogb(std::fmax(std::fabs(a), std::fabs(b))); }
double LogHypot(double a, double b)
{
    const int k = ScaleOf(a, b);
    return std::log(std::hypot(std::ldexp(a, -k), std::ldexp(b, -k))) + k * std::numbers::ln2;
}

} // namespace

double DDensGIG(double x, double nu, double delta, double gamma)
{
    double nan;
    if (FAnyNaN(&nan, x, nu, delta, gamma))
        return nan;
    // delta = 0 and gamma = 0 are the gamma and inverse gamma limits.
    if (!(FLocationScale(nu, 1.0) && delta >= 0.0 && delta < INFINITY && gamma >= 0.0 && gamma < INFINITY))
        return DomainNaN();
    if (x <= 0.0 || x == INFINITY)
        return 0.0;
    if (delta == 0.0)
        return DDensGamma(x, nu, gamma * gamma / 2);
    if (gamma == 0.0)
        return DDensRGamma(x, -nu, delta * delta / 2);
    const double omega = delta * gamma;
    const double logKe = LogKe(nu, delta, gamma);
    const double fac = nu * std::log(gamma / delta);
    const double old = -(logKe - omega) + (nu - 1.0) * std::log(x) + fac - (delta * delta / x + gamma * gamma * x) / 2;
    if (std::isfinite(old) && omega >= 0x1p-1022 && omega < INFINITY)
        return 0.5 * std::exp(old);
    // omega - (delta^2/x + gamma^2 x) / 2, which cannot overflow.
    const double gap = delta / std::sqrt(x) - gamma * std::sqrt(x);
    const double expo = std::isinf(gap) ? -INFINITY : -0.5 * gap * gap;
    return 0.5 * std::exp(-logKe + expo + (nu - 1.0) * std::log(x) + nu * (std::log(gamma) - std::log(delta)));
}

double DDensGH(double x, double nu, double delta, double gamma, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, nu, delta, gamma, beta))
        return nan;
    // delta = 0 with nu = 1 is the limit below.
    if (!(FLocationScale(nu, gamma) && FLocationScale(beta, 1.0) && delta < INFINITY &&
          (delta > 0.0 || (delta == 0.0 && nu == 1.0))))
        return DomainNaN();
    // The density falls like e^(beta x - alpha |x|), alpha > |beta|.
    if (std::isinf(x))
        return 0.0;
    const double big = std::fmax(std::fabs(gamma), std::fabs(beta));
    const double small = std::fmin(std::fabs(gamma), std::fabs(beta));
    const double alpha = big == 0.0 ? 0.0 : big * std::sqrt(1.0 + (small / big) * (small / big));
    if (delta == 0.0 && nu == 1.0)
        return gamma * gamma / (2.0 * alpha) * std::exp(beta * x - alpha * std::fabs(x));
    const double s = std::sqrt(1.0 + (x / delta) * (x / delta));
    // q = delta s = sqrt(delta^2 + x^2), apart where x / delta overflows.
    const double q = std::isinf(s) ? std::hypot(delta, x) : delta * s;
    const double fac = nu * std::log(gamma / delta);
    const double logK = std::isinf(s) ? LogK(nu - 0.5, alpha, q) : LogK(nu - 0.5, alpha * delta, s);
    const double omega = delta * gamma;
    const double logKnu = omega >= 0x1p-1022 && omega < INFINITY ? LogKe(nu, delta, gamma) - omega : NAN;
    const double old = fac - (nu - 0.5) * std::log(alpha) + logK + beta * x + (nu - 0.5) * std::log(q) - logKnu;
    if (std::isfinite(old))
        return std::exp(old) / kRootTwoPi;
    // The exponents gathered: delta gamma - alpha q + beta x = -(gamma x -
    // beta delta)^2 / (alpha q + delta gamma + beta x) where the last sum is
    // positive, both factors scaled by powers of two first.
    const int k1 = ScaleOf(gamma, beta), k2 = ScaleOf(delta, x);
    const double gs = std::ldexp(gamma, -k1), bs = std::ldexp(beta, -k1);
    const double ds = std::ldexp(delta, -k2), xs = std::ldexp(x, -k2);
    const double aq = std::hypot(gs, bs) * std::hypot(ds, xs), lin = gs * ds + bs * xs;
    const double cross = gs * xs - bs * ds;
    const double gapScaled = lin > 0 ? cross * cross / (aq + lin) : aq - lin;
    const double expo = -std::ldexp(gapScaled, k1 + k2);
    const double logQ = LogHypot(delta, x), logAlpha = LogHypot(gamma, beta);
    const double logKe = LogBesselKScaledProduct(nu - 0.5, alpha, std::hypot(delta, x));
    return std::exp(nu * (std::log(gamma) - std::log(delta)) + (nu - 0.5) * (logQ - logAlpha) + logKe -
                    LogKe(nu, delta, gamma) + expo) /
        kRootTwoPi;
}
