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

// Debye's correction factor 1 - u1/m + u2/m^2 - u3/m^3 of K_m(z), as a
// logarithm, with p = m / sqrt(m^2 + z^2).
double DebyeCorrection(double m, double p)
{
    const double p2 = p * p;
    const double u1 = p * (3.0 - 5.0 * p2) / 24.0;
    const double u2 = p2 * (81.0 + p2 * (-462.0 + 385.0 * p2)) / 1152.0;
    const double u3 = p2 * p * (30375.0 + p2 * (-369603.0 + p2 * (765765.0 - 425425.0 * p2))) / 414720.0;
    return std::log1p((-u1 + (u2 - u3 / m) / m) / m);
}

// log of the GH density at an order |nu| from 1e4, where its two Bessel
// factors K_|nu - 1/2|(alpha q) / K_|nu|(delta gamma) are each near
// (|nu| / z)^|nu| and the density's logarithm is a difference of terms of
// size nu log nu. Both factors by Debye's uniform expansion (to u3, whose
// remainder is below 1e-16 from there), log K_m(z) = log(pi/2)/2 -
// log(m^2 + z^2)/4 - s + m log(m + s) - m log z + c(m, z), s = sqrt(m^2 +
// z^2), with the differences of the large terms formed first: s2 - s1 from
// the differences of the squares, b log(b + s2) - a log(a + s1) as (b - a)
// log(b + s2) + a log1p(...), and the powers of gamma, delta, alpha and q
// gathered into -nu log1p((beta/gamma)^2) + log alpha (nu > 0) or nu
// log1p((x/delta)^2) - log q (nu < 0). What is left has the size of the
// logarithm of the density itself, so that no digit goes to nu log nu.
double LogDensGHLargeOrder(double x, double nu, double delta, double gamma, double beta, double alpha)
{
    // The orders a = |nu| and b = |nu - 1/2| = a + h, h = b - a taken
    // exactly (nu - 1/2 rounds to nu from 2^53 on).
    const double a = std::fabs(nu), h = nu > 0 ? -0.5 : 0.5, b = a + h;
    const double q = std::hypot(delta, x);
    const double z1 = delta * gamma, z2 = alpha * q;
    const double s1 = std::hypot(a, z1), s2 = std::hypot(b, z2);
    // z2^2 - z1^2 = gamma^2 x^2 + beta^2 (delta^2 + x^2).
    const double dz = gamma * x * (gamma * x) + beta * q * (beta * q);
    // Sums of two orders near the largest double are taken halved.
    const double d = std::isfinite(dz) ? (h * (a + 0.5 * h) + 0.5 * dz) / (0.5 * s1 + 0.5 * s2) : s2 - s1;
    const double big =
        h * (std::log(0.5 * b + 0.5 * s2) + std::numbers::ln2) + a * std::log1p(0.5 * (h + d) / (0.5 * a + 0.5 * s1));
    const double powers = nu > 0 ? -nu * std::log1p((beta / gamma) * (beta / gamma)) + std::log(alpha)
                                 : nu * std::log1p((x / delta) * (x / delta)) - std::log(q);
    return powers + beta * x - std::log(kRootTwoPi) - 0.5 * std::log1p(d / s1) - d + big + DebyeCorrection(b, b / s2) -
        DebyeCorrection(a, a / s1);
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
    if (std::fabs(nu) >= 1e4) {
        const double logF = LogDensGHLargeOrder(x, nu, delta, gamma, beta, alpha);
        if (!std::isnan(logF))
            return std::exp(logF);
    }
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
