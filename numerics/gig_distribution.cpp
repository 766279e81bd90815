// The densities of the generalized inverse Gaussian (GIG) and generalized
// hyperbolic (GH) distributions (Barndorff-Nielsen 1977).
//
// Both divide by K_nu(delta gamma), the modified Bessel function of the third
// kind.  The built-ins evaluate them for every element with the same
// parameters, so the last (nu, delta gamma) and its Bessel factor are kept.
// The densities are assembled as logarithms; log K comes from the
// exponentially scaled K, log K(z) = log(e^z K(z)) - z, so parameters whose
// Bessel factors overflow or underflow a double still give their densities.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// The shared Bessel cache: the order and argument of the last factor and
// -log K_nu(omega).  NaN matches nothing, so the cache starts empty.
double s_dNu = NAN;
double s_dOmega = NAN;
double s_dSave_bk = 0.0;

// log K_nu(z); K_nu(z) falls like e^-z, so that an infinite z gives -Inf,
// and grows without bound as z falls to 0 (where delta gamma underflows),
// so that 0 gives +Inf.
double LogBesselK(double z, double nu)
{
    if (std::isinf(z))
        return -z;
    if (z == 0.0)
        return INFINITY;
    return std::log(DBesselNu(z, 'K' + 100, nu)) - z;
}

// -log K_nu(omega), from the cache when the pair is the last one.
double MinusLogK(double nu, double omega)
{
    if (!(nu == s_dNu && omega == s_dOmega)) {
        s_dNu = nu;
        s_dOmega = omega;
        s_dSave_bk = -LogBesselK(omega, nu);
    }
    return s_dSave_bk;
}

} // namespace

double DDensGIG(double x, double nu, double delta, double gamma)
{
    double nan;
    if (FAnyNaN(&nan, x, nu, delta, gamma))
        return nan;
    if (x <= 0.0)
        return 0.0;
    const double omega = delta * gamma;
    if (omega == 0.0) {
        if (delta == 0.0)
            return DDensGamma(x, nu, gamma * gamma / 2);
        return DDensRGamma(x, -nu, delta * delta / 2);
    }
    const double fac = nu * std::log(gamma / delta);
    return 0.5 *
        std::exp(MinusLogK(nu, omega) + (nu - 1.0) * std::log(x) + fac - (delta * delta / x + gamma * gamma * x) / 2);
}

double DDensGH(double x, double nu, double delta, double gamma, double beta)
{
    double nan;
    if (FAnyNaN(&nan, x, nu, delta, gamma, beta))
        return nan;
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
    const double logK = LogBesselK(std::isinf(s) ? alpha * q : alpha * delta * s, nu - 0.5);
    return std::exp(fac - (nu - 0.5) * std::log(alpha) + logK + beta * x + (nu - 0.5) * std::log(q) +
                    MinusLogK(nu, delta * gamma)) /
        kRootTwoPi;
}
