// Generalized inverse Gaussian variates by the ratio of uniforms.
//
// Dagpunar (1989), "An easily implemented generalised inverse Gaussian
// generator", Communications in Statistics - Simulation and Computation 18,
// with the mode shift and the cubic for the bounding rectangle of Lehner
// (1989); Cardano's trigonometric solution of the cubic. The set-up depends
// only on (lambda, omega = delta gamma) and is kept for the next call.
//
// That set-up and its acceptance test add terms of the size of
// h1 log m and h2 (m + 1/m) to find differences of order one, and its mode
// m comes from a difference that cancels where lambda - 1 < 0 is large
// against omega: at omega = 1e12 the log density is off by 1e-4, at
// omega = 1e15 by 0.1, and at lambda = 1e15, omega = 9e18 the loop never
// accepts. Where it has lost more than kGigDigitsLost, the draw takes the
// same ratio of uniforms in the offset t = y - m from the mode, with the
// mode and the log density relative to it in forms that keep their digits
// (ComputeKeptSetup); elsewhere the draws are the first set-up's.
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
    bool kept = false;            // the set-up in the offset from the mode
    bool logScale = false;        // the set-up in log y (small omega)
    double tMode = 0;             // log y's mode
};

GigSetup s_gig;

// A rejection loop whose set-up has lost its digits could reject for ever;
// past this many tries the draw is NaN.
constexpr int kGigMaxTries = 1000000;

// The first set-up is used where its rounding moves the log density by
// less than this (and its mode by less than kGigModeLost relative in the
// shifted form, kGigModeLostNoShift without the shift, where the mode only
// enters the constant and the rectangle's width).
constexpr double kGigDigitsLost = 1e-8;
constexpr double kGigModeLost = 1e-8;
constexpr double kGigModeLostNoShift = 1e-6;
constexpr double kEps = 2.220446049250313e-16;

// The mode of y^(lambda-1) exp(-omega (y + 1/y) / 2),
// r + sqrt(r^2 + 1) for r = (lambda - 1)/omega, without its cancellation
// for r < 0.
double GigMode(double lambda, double omega)
{
    const double r = (lambda - 1.0) / omega;
    return r >= 0.0 ? r + std::hypot(r, 1.0) : 1.0 / (std::hypot(r, 1.0) - r);
}

// log(1 + u) - u / (1 + u), which is u^2/2 - 2u^3/3 + ... near 0: the
// series there, where the difference would cancel.
double LogOnePlusLessRatio(double u)
{
    if (std::fabs(u) >= 0.1)
        return std::log1p(u) - u / (1.0 + u);
    double sum = 0.0, power = u * u;
    for (int n = 2; n < 40; ++n) {
        const double term = power * (n - 1) / n;
        sum += (n & 1) ? -term : term;
        if (std::fabs(term) <= 1e-17 * std::fabs(sum))
            break;
        power *= u;
    }
    return sum;
}

// Half the log density at m + t less its value at the mode m, for
// t > -m: h1 log(1 + t/m) - h2 (t + 1/(m + t) - 1/m), which with the
// mode's equation h2 (m^2 - 1) = h1 m is the sum below, of terms of one
// sign where h1 < 0 and of at most a factor two apart where h1 > 0.
double GigKeptLogRatio(const GigSetup &s, double t)
{
    return s.h1 * LogOnePlusLessRatio(t / s.m) - s.h2 * t * (t / (s.m + t));
}

// The root of the cubic h2 t^3 + (sqrt((lambda-1)^2 + omega^2)/2 - 1) t^2
// - 2 m t - m^2 in (lo, hi), where the cubic changes sign (rising or
// falling, as the caller knows): the offsets at
// which t exp(GigKeptLogRatio(t)) is largest and smallest. Newton's steps
// inside a bracket that bisection keeps shrinking.
double GigCubicRoot(double h2, double b, double m, double lo, double hi, bool rising)
{
    auto cubic = [&](double t) { return ((h2 * t + b) * t - 2.0 * m) * t - m * m; };
    double t = 0.5 * (lo + hi);
    for (int i = 0; i < 400 && lo < t && t < hi; ++i) {
        const double f = cubic(t);
        if (f == 0.0)
            return t;
        if ((f < 0.0) == rising)
            lo = t;
        else
            hi = t;
        const double slope = (3.0 * h2 * t + 2.0 * b) * t - 2.0 * m;
        double next = t - f / slope;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (next == t)
            break;
        t = next;
    }
    return t;
}

// The ratio of uniforms in t = y - m: u below 1, v = u t between vm and vp.
void ComputeKeptSetup(double lambda, double omega)
{
    GigSetup &s = s_gig;
    s.kept = true;
    s.shifted = true;
    s.h1 = 0.5 * (lambda - 1.0);
    s.h2 = 0.25 * omega;
    s.m = GigMode(lambda, omega);
    const double b = 0.5 * std::hypot(lambda - 1.0, omega) - 1.0;
    // Above the root the cubic is positive; double the bound until it is.
    double hi = s.m + 1.0 / std::sqrt(s.h2);
    for (int i = 0; i < 2100 && std::isfinite(hi) && ((s.h2 * hi + b) * hi - 2.0 * s.m) * hi - s.m * s.m <= 0.0; ++i)
        hi *= 2.0;
    // Rising through the positive root, falling through the negative one
    // (at -m the cubic is m^2 (sqrt((lambda-1)^2 + omega^2) - lambda + 1) / 4,
    // which rounds to either sign where lambda is large against omega).
    const double tp = GigCubicRoot(s.h2, b, s.m, 0.0, hi, true);
    const double tm = GigCubicRoot(s.h2, b, s.m, -s.m, 0.0, false);
    // A hair wider than the extremes, which the roots' rounding could
    // otherwise move inside.
    s.vp = tp * std::exp(GigKeptLogRatio(s, tp)) * (1.0 + 1e-12);
    s.vm = tm * std::exp(GigKeptLogRatio(s, tm)) * (1.0 + 1e-12);
    s.usable = std::isfinite(s.m) && s.m > 0.0 && std::isfinite(s.vp) && std::isfinite(s.vm) && s.vp > s.vm;
}

// Half the log density of t = log y at tMode + d less its value at the
// mode tMode = asinh(lambda / omega): (lambda d - omega (cosh(tMode + d) -
// cosh(tMode))) / 2, the difference of the cosines as a product.
double GigLogScaleRatio(const GigSetup &s, double d)
{
    return 0.5 * (s.h1 * d - 2.0 * s.h2 * std::sinh(s.tMode + 0.5 * d) * std::sinh(0.5 * d));
}

// The offset d on the side of sign where d exp(GigLogScaleRatio(d)) is
// largest in size: the root of 1 + d (lambda - omega sinh(tMode + d)) / 2,
// which falls from 1 as |d| grows, by bisection.
double GigLogScaleExtreme(const GigSetup &s, double sign)
{
    auto g = [&](double d) { return 1.0 + 0.5 * d * (s.h1 - s.h2 * std::sinh(s.tMode + d)); };
    double lo = 0.0, hi = sign;
    for (int i = 0; i < 64 && g(hi) > 0.0; ++i)
        hi *= 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi)
            break;
        (g(mid) > 0.0 ? lo : hi) = mid;
    }
    return lo;
}

// Where omega is small and |lambda| < 1, the first set-up's modes cancel to
// nothing and its rectangle holds a vanishing part of the region (a
// million tries at lambda = 0, omega = 1e-8). log y has the log-concave
// density exp(lambda t - omega cosh t), for which the ratio of uniforms
// about the mode accepts at least half the time: the draw is exp(t).
// (h1 and h2 hold lambda and omega here.)
void ComputeLogScaleSetup(double lambda, double omega)
{
    GigSetup &s = s_gig;
    s.logScale = true;
    s.h1 = lambda;
    s.h2 = omega;
    s.tMode = std::asinh(lambda / omega);
    const double dp = GigLogScaleExtreme(s, 1.0), dm = GigLogScaleExtreme(s, -1.0);
    s.vp = dp * std::exp(GigLogScaleRatio(s, dp)) * (1.0 + 1e-12);
    s.vm = dm * std::exp(GigLogScaleRatio(s, dm)) * (1.0 + 1e-12);
    s.usable = std::isfinite(s.tMode) && std::isfinite(s.vp) && std::isfinite(s.vm) && s.vp > s.vm;
}

// Whether the first set-up has lost its digits: its log density rounded
// by more than kGigDigitsLost, or its mode mOld off by more than modeLost
// relative.
bool DigitsLost(double lambda, double omega, double mOld, double modeLost)
{
    const double m = GigMode(lambda, omega);
    const double rounding = kEps * (std::fabs(0.5 * (lambda - 1.0) * std::log(m)) + 0.25 * omega * (m + 1.0 / m));
    return !(rounding <= kGigDigitsLost && std::fabs(mOld - m) <= modeLost * m);
}

void ComputeSetup(double lambda, double omega)
{
    GigSetup &s = s_gig;
    s.lambda = lambda;
    s.omega = omega;
    s.kept = false;
    s.logScale = false;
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
        if (std::fabs(lambda) <= 1.0 &&
            !(std::fabs(m - GigMode(lambda, omega)) <= kGigModeLostNoShift * m &&
              std::fabs(xm - GigMode(-lambda, omega)) <= kGigModeLostNoShift * xm))
            ComputeLogScaleSetup(lambda, omega);
        else if (DigitsLost(lambda, omega, m, kGigModeLostNoShift))
            ComputeKeptSetup(lambda, omega);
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
    if (DigitsLost(lambda, omega, m, kGigModeLost))
        ComputeKeptSetup(lambda, omega);
}

// A standardized draw with density proportional to
// y^(lambda-1) exp(-omega (y + 1/y) / 2).
double StandardGig()
{
    const GigSetup &s = s_gig;
    for (int tries = 0; tries < kGigMaxTries; ++tries) {
        if (s.logScale) {
            const double u1 = RanUniform();
            const double d = (RanUniform() * (s.vp - s.vm) + s.vm) / u1;
            if (!(GigLogScaleRatio(s, d) < std::log(u1)))
                return std::exp(s.tMode + d);
            continue;
        }
        if (s.kept) {
            const double u1 = RanUniform();
            const double t = (RanUniform() * (s.vp - s.vm) + s.vm) / u1;
            if (t > -s.m && !(GigKeptLogRatio(s, t) < std::log(u1)))
                return s.m + t;
            continue;
        }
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
    // The limits hold where the first set-up failed or lost its digits; the
    // set-up in the offset from the mode serves between them.
    if (!s_gig.usable || s_gig.kept || s_gig.logScale) {
        if (omega < 1e-10 || std::fabs(lambda) > 1e10 * std::fmax(1.0, omega * omega))
            return GigLimit(lambda, delta, gamma);
        if (omega > 1e32) {
            // The spread about the mode (relative 1/sqrt(omega) or less) is
            // below the rounding of the mode.
            return GigMode(lambda, omega) * delta / gamma;
        }
        if (!s_gig.usable)
            return DomainNaN();
    }
    return StandardGig() * delta / gamma;
}
