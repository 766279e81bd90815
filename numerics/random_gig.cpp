// Generalized inverse Gaussian variates by the ratio of uniforms.
//
// Dagpunar (1989), "An easily implemented generalised inverse Gaussian
// generator", Communications in Statistics - Simulation and Computation 18,
// with the mode shift and the cubic for the bounding rectangle of Lehner
// (1989); Cardano's trigonometric solution of the cubic. The set-up depends
// only on (lambda, omega = delta gamma) and is kept for the next call.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "numerics/random_internal.h"
#include "yvrandom.h"

namespace {

constexpr double kTwoThirdsPi = 2.0943951023931953; // 2 pi / 3

// The set-up of the pair (lambda, omega) last used; the pair starts as
// (-2, -2), which no call has, so the first call computes.
struct GigSetup {
    double lambda = -2.0, omega = -2.0;
    bool shifted = false;
    bool usable = false;
    double h1 = 0, h2 = 0, k = 0;
    double a = 0;                 // no shift: the rectangle's width
    double m = 0, vp = 0, vm = 0; // shift: the mode and the rectangle's sides
};

GigSetup s_gig;

// A rejection loop whose set-up has lost its digits could reject for ever;
// past this many tries the draw is NaN.
constexpr int kGigMaxTries = 1000000;

void ComputeSetup(double lambda, double omega)
{
    GigSetup &s = s_gig;
    s.lambda = lambda;
    s.omega = omega;
    s.shifted = !(lambda <= 1.0 && omega <= 1.0);
    s.h1 = 0.5 * (lambda - 1.0);
    if (!s.shifted) {
        const double xm = (std::sqrt((lambda + 1.0) * (lambda + 1.0) + omega * omega) - (lambda + 1.0)) / omega;
        const double m = (std::sqrt((lambda - 1.0) * (lambda - 1.0) + omega * omega) + (lambda - 1.0)) / omega;
        s.h2 = -0.25 * omega;
        s.a = std::exp(0.5 * std::log(m / xm) - 0.5 * lambda * std::log(xm * m) +
                       0.25 * omega * (m + 1.0 / m - xm - 1.0 / xm));
        s.k = -s.h1 * std::log(m) - s.h2 * (m + 1.0 / m);
        s.usable = std::isfinite(s.a) && s.a > 0.0 && std::isfinite(s.k);
        return;
    }
    s.h2 = 0.25 * omega;
    const double m = ((lambda - 1.0) + std::sqrt((lambda - 1.0) * (lambda - 1.0) + omega * omega)) / omega;
    s.m = m;
    s.k = -(s.h1 * std::log(m) - s.h2 * (m + 1.0 / m));
    const double m2 = m * m;
    const double r = (6.0 * m + 2.0 * lambda * m - omega * m2 + omega) / (4.0 * m2);
    const double q = (lambda + 1.0 - omega * m) / (2.0 * m2);
    const double c0 = -omega / (4.0 * m2);
    const double p = (3.0 * q - r * r) / 3.0;
    const double phi = std::acos((c0 + 2.0 * r * r * r / 27.0 - q * r / 3.0) / (-2.0 * std::sqrt(-p * p * p / 27.0)));
    const double root = 2.0 * std::sqrt(-p / 3.0);
    const double x1 = root * std::cos(phi / 3.0) - r / 3.0;
    const double x2 = root * std::cos(phi / 3.0 + kTwoThirdsPi) - r / 3.0;
    const double z1 = 1.0 / x1, z2 = 1.0 / x2;
    const double y1 = m + z1, y2 = m + z2;
    s.vp = z1 * std::exp(s.k + s.h1 * std::log(y1) - s.h2 * (y1 + 1.0 / y1));
    s.vm = -(-z2) * std::exp(s.k + s.h1 * std::log(y2) - s.h2 * (y2 + 1.0 / y2));
    s.usable = std::isfinite(s.vp) && std::isfinite(s.vm) && s.vp > s.vm && std::isfinite(s.k);
}

// A standardized draw with density proportional to
// y^(lambda-1) exp(-omega (y + 1/y) / 2).
double StandardGig()
{
    const GigSetup &s = s_gig;
    for (int tries = 0; tries < kGigMaxTries; ++tries) {
        if (!s.shifted) {
            const double u1 = RanUniform();
            const double y = s.a * RanUniform() / u1;
            if (!(s.h1 * std::log(y) + s.h2 * (y + 1.0 / y) + s.k < std::log(u1)))
                return y;
            continue;
        }
        double u1, y;
        do {
            u1 = RanUniform();
            y = (RanUniform() * (s.vp - s.vm) + s.vm) / u1;
        } while (y < -s.m);
        y += s.m;
        if (!(s.h1 * std::log(y) + s.k - s.h2 * (y + 1.0 / y) < std::log(u1)))
            return y;
    }
    return DomainNaN();
}

// Where the set-up fails (or delta gamma underflows to 0) because omega is
// tiny, or |lambda| so large against omega^2 that x^(lambda-1) outweighs one
// of the exponential terms over the whole spread: the limit. For lambda > 0
// the gamma of shape lambda and rate gamma^2/2, for lambda < 0 the inverse
// gamma of shape -lambda and scale delta^2/2; for lambda = 0 the density
// 1/x between about delta^2/2 and 2/gamma^2, uniform in log x.
double GigLimit(double lambda, double delta, double gamma)
{
    if (lambda > 0.0) {
        const double g = DRanGamma(lambda, 1.0);
        return g == 0.0 ? 0.0 : g / gamma * (2.0 / gamma);
    }
    if (lambda < 0.0) {
        const double g = DRanGamma(-lambda, 1.0);
        return g == 0.0 ? INFINITY : delta / g * delta * 0.5;
    }
    const double ln2 = std::log(2.0);
    const double logLo = 2.0 * std::log(delta) - ln2, logHi = ln2 - 2.0 * std::log(gamma);
    return std::exp(logLo + RanUniform() * (logHi - logLo));
}

} // namespace

double DRanGIG(double lambda, double delta, double gamma)
{
    if (!std::isfinite(lambda) || !(delta > 0.0 && delta < INFINITY) || !(gamma > 0.0 && gamma < INFINITY))
        return DomainNaN();
    const double omega = delta * gamma;
    if (omega == 0.0)
        return GigLimit(lambda, delta, gamma);
    if (lambda != s_gig.lambda || omega != s_gig.omega)
        ComputeSetup(lambda, omega);
    if (!s_gig.usable) {
        if (omega < 1e-10 || std::fabs(lambda) > 1e10 * std::fmax(1.0, omega * omega))
            return GigLimit(lambda, delta, gamma);
        if (omega > 1e32) {
            // The spread about the mode (relative 1/sqrt(omega) or less) is
            // below the rounding of the mode
            // r + sqrt(r^2 + 1), r = (lambda - 1)/omega.
            const double r = (lambda - 1.0) / omega;
            const double mode = r >= 0.0 ? r + std::hypot(r, 1.0) : 1.0 / (std::hypot(r, 1.0) - r);
            return mode * delta / gamma;
        }
        return DomainNaN();
    }
    return StandardGig() * delta / gamma;
}
