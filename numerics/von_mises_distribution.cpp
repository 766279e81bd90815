// The von Mises distribution on [0, 2 pi) with mean direction mu and
// concentration kappa: distribution function, density and quantile.
//
// The distribution function integrates the Fourier series of the density,
// F0(theta) = (theta + 2 sum_j (I_j(kappa)/I_0(kappa)) sin(j theta)/j)/(2 pi)
// (Hill 1977, algorithm 518, ACM TOMS 3), with the ratios I_j/I_0 built
// from the ratios r_j = I_j/I_(j-1) by the backward recurrence
// r_j = 1/(2j/kappa + r_(j+1)).  The ratio that starts a recurrence comes
// from DNextR: D. E. Amos (1974), "Computation of modified Bessel functions
// and their ratios", Math. Comp. 28, whose bound
// r_n >= kappa/(n - 1/2 + sqrt(kappa^2 + (n + 1/2)^2)) seeds the same
// recurrence from ever deeper orders until two results agree.
//
// Away from a mean of 0 the series gives F as the difference of two of its
// values, good to an absolute 1e-16 only; where a tail is below 1/10 it is
// instead the integral of the density over its arc (MisesArc), every term
// positive, so that it keeps its relative accuracy however small it is.
#include <cmath>
#include <utility>

#include "base/math_constants.h"
#include "numerics/double_exponential_rules.h"
#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

namespace {

// Beyond this concentration the series would need hundreds of terms, and
// an expansion in 1/kappa is exact to rounding.
constexpr double kLargeKappa = 1e4;

// cos(d) - 1 without the cancellation near d = 0, where a large kappa
// multiplies it.
double CosMinusOne(double d)
{
    const double s = std::sin(0.5 * d);
    return -2.0 * s * s;
}

// I_n(kappa)/I_(n-1)(kappa) for n >= 1 and kappa > 0.
double DNextR(double kappa, int n)
{
    double previous = -1.0, r = 0.0;
    int depth = 10;
    for (int level = 0; level < 20; ++level) {
        const double m = n + depth;
        r = kappa / (m - 0.5 + std::sqrt(kappa * kappa + (m + 0.5) * (m + 0.5)));
        for (int k = n + depth - 1; k >= n; --k)
            r = 1.0 / (2.0 * k / kappa + r);
        if (std::fabs(r - previous) <= 1e-12 * r)
            break;
        previous = r;
        depth *= 2;
    }
    return r;
}

// F0(theta): the integral of the density centred at 0 from 0 to theta.
double dProbMises0(double theta, double kappa)
{
    if (kappa < 1e-12)
        return theta / kTwoPi;
    if (kappa > kLargeKappa) {
        // With s = sin(t/2) the density is e^(-2 kappa s^2) 2/sqrt(1 - s^2)
        // ds; 1/sqrt(1 - s^2) = 1 + s^2/2 + 3s^4/8 + 5s^6/16 + ..., and
        // each term integrates through the normal distribution function.
        // Where kappa is this large, s^2 is of order 1/kappa and the terms
        // left out, and the mass beyond |s| = 1, are below 1e-16.
        const double a = 2.0 * kappa;
        const double turns = std::nearbyint(theta / kTwoPi);
        const double t = theta - kTwoPi * turns;
        const double S = std::fabs(std::sin(0.5 * t));
        const double e = std::exp(-a * S * S);
        const double c[4] = {1.0, 0.5, 0.375, 0.3125};
        double G = std::sqrt(kPi / a) * (DProbNormal(S * std::sqrt(2.0 * a)) - 0.5); // int_0^S e^(-a s^2)
        double Ginf = 0.5 * std::sqrt(kPi / a);
        double H = G, Hinf = Ginf, power = S; // S^(2m-1)
        for (int m = 1; m < 4; ++m) {
            G = (2 * m - 1) / (2 * a) * G - power * e / (2 * a);
            Ginf = (2 * m - 1) / (2 * a) * Ginf;
            power *= S * S;
            H += c[m] * G;
            Hinf += c[m] * Ginf;
        }
        const double half = 0.5 * H / Hinf;
        return turns + (t < 0.0 ? -half : half);
    }
    const double s1 = std::sin(theta), c1 = std::cos(theta);
    double sj = 0.0, cj = 1.0; // sin(j theta), cos(j theta)
    double ratios[20];
    double product = 1.0, r1 = 0.0, sum = 0.0;
    for (int block = 0; block < 5000; ++block) {
        const int first = 20 * block + 1;
        double r = DNextR(kappa, first + 20);
        for (int j = first + 19; j >= first; --j) {
            r = 1.0 / (2.0 * j / kappa + r);
            ratios[j - first] = r;
        }
        if (block == 0)
            r1 = ratios[0];
        for (int i = 0; i < 20; ++i) {
            const int j = first + i;
            const double s = sj * c1 + cj * s1;
            cj = cj * c1 - sj * s1;
            sj = s;
            product *= ratios[i];
            sum += product * sj / j;
            if (product <= 1e-12 * r1)
                return (theta + 2.0 * sum) / kTwoPi;
        }
    }
    return (theta + 2.0 * sum) / kTwoPi;
}

// The integral of e^(kappa (cos(t - mu) - 1)) over [l, r] within [0, 2 pi]
// by the tanh-sinh rule (steps of 1/64 in tau over [-3.5, 3.5]) on each
// piece between the mode and the antimode, where the integrand is
// monotone: the rule's nodes crowd doubly exponentially towards the ends,
// so that the narrow peak of a large concentration at an end of a piece is
// resolved, and every node lies at a distance from its end formed without
// cancellation.
double MisesArc(double l, double r, double mu, double kappa)
{
    double cuts[4] = {l, 0.0, 0.0, 0.0};
    int n = 1;
    for (double c : {std::fmod(mu, kTwoPi), std::fmod(mu + kPi, kTwoPi)}) {
        if (c < 0.0)
            c += kTwoPi;
        if (c > l && c < r)
            cuts[n++] = c;
    }
    if (n == 3 && cuts[2] < cuts[1])
        std::swap(cuts[1], cuts[2]);
    cuts[n] = r;
    constexpr double h = 1.0 / 64;
    double total = 0.0;
    for (int piece = 0; piece < n; ++piece) {
        const double a = cuts[piece], b = cuts[piece + 1], half = 0.5 * (b - a);
        const double sum =
            TanhSinhSum(a, b, h, 224, [mu, kappa](double t) { return std::exp(kappa * CosMinusOne(t - mu)); });
        total += half * h * sum;
    }
    return total;
}

// Both tails at x in (0, 2 pi), kappa >= 0: from the series, and where
// one of them is below 1/10 that one from MisesArc.
void MisesTails(double x, double mu, double kappa, double *pLower, double *pUpper)
{
    double F = mu == 0.0 ? dProbMises0(x, kappa) : dProbMises0(x - mu, kappa) - dProbMises0(-mu, kappa);
    F = std::fmin(1.0, std::fmax(0.0, F));
    const double norm = kTwoPi * DBessel01(kappa, 'I' + 100, 0);
    if (F < 0.1) {
        *pLower = std::fmin(1.0, MisesArc(0.0, x, mu, kappa) / norm);
        *pUpper = ComplementTail(*pLower);
    } else if (F > 0.9) {
        *pUpper = std::fmin(1.0, MisesArc(x, kTwoPi, mu, kappa) / norm);
        *pLower = F;
    } else {
        *pLower = F;
        *pUpper = ComplementTail(F);
    }
}

} // namespace

double DProbMises(double x, double mu, double kappa)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, kappa))
        return nan;
    if (!(FLocationScale(mu, 1.0) && kappa >= 0.0 && kappa < INFINITY))
        return DomainNaN();
    if (x <= 0.0)
        return 0.0;
    if (x >= kTwoPi)
        return 1.0;
    double lower, upper;
    MisesTails(x, mu, kappa, &lower, &upper);
    return lower;
}

double DDensMises(double x, double mu, double kappa)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, kappa))
        return nan;
    if (!(FLocationScale(mu, 1.0) && kappa >= 0.0 && kappa < INFINITY))
        return DomainNaN();
    if (x < 0.0 || x >= kTwoPi)
        return 0.0;
    // With the scaled I0 the factor e^kappa cancels before it can overflow.
    return std::exp(kappa * CosMinusOne(x - mu)) / (kTwoPi * DBessel01(kappa, 'I' + 100, 0));
}

// Newton's method on the log of the smaller tail (TailQuantile) in
// [0, 2 pi], from 2 pi p.
double DQuanMises(double p, double mu, double kappa)
{
    double nan;
    if (FAnyNaN(&nan, p, mu, kappa))
        return nan;
    if (!(FLocationScale(mu, 1.0) && kappa >= 0.0 && kappa < INFINITY))
        return DomainNaN();
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return kTwoPi;
    return TailQuantile(
        p, kTwoPi * p, 0.0, kTwoPi,
        [mu, kappa](double x, double *pLower, double *pUpper) {
            if (x <= 0.0) {
                *pLower = 0.0;
                *pUpper = 1.0;
            } else if (x >= kTwoPi) {
                *pLower = 1.0;
                *pUpper = 0.0;
            } else {
                MisesTails(x, mu, kappa, pLower, pUpper);
            }
        },
        [mu, kappa](double x) { return DDensMises(x, mu, kappa); });
}
