// The von Mises distribution on [0, 2 pi) with mean direction mu and
// concentration kappa.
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
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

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

} // namespace

double DProbMises(double x, double mu, double kappa)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, kappa))
        return nan;
    if (x <= 0.0 || kappa < 0.0)
        return 0.0;
    if (x >= kTwoPi)
        return 1.0;
    const double F = mu == 0.0 ? dProbMises0(x, kappa) : dProbMises0(x - mu, kappa) - dProbMises0(-mu, kappa);
    if (F <= 0.0)
        return 0.0;
    return F >= 1.0 ? 1.0 : F;
}

double DDensMises(double x, double mu, double kappa)
{
    double nan;
    if (FAnyNaN(&nan, x, mu, kappa))
        return nan;
    if (kappa < 0.0 || x < 0.0 || x >= kTwoPi)
        return 0.0;
    // With the scaled I0 the factor e^kappa cancels before it can overflow.
    return std::exp(kappa * (std::cos(x - mu) - 1.0)) / (kTwoPi * DBessel01(kappa, 'I' + 100, 0));
}
