// Dawson's integral F(x) = e^(-x^2) int_0^x e^(t^2) dt.
//
// F solves F' = 1 - 2xF, so all its derivatives at a point follow from F
// there: F'' = -2F - 2xF', and F^(n+1) = -2x F^(n) - 2n F^(n-1).  Below
// |x| = 7.25, F is the Taylor series about the nearest of the points
// 0, 0.5, ..., 7, whose values are held to full precision
// (tests/data/transcendental/make_tables.py); beyond, the asymptotic series
// 1/(2x) sum (2k-1)!!/(2x^2)^k (Abramowitz and Stegun 7.1.23 through
// F(x) = sqrt(pi)/2 e^(-x^2) erfi(x)).  The limits are W. J. Cody's (1970,
// Math. Comp. 24, algorithm DAW): F(x) = x below 1.05e-8, 0.5/x beyond
// 9.49e7 and 0 beyond 2.24e307.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// clang-format off
constexpr double s_adDawsonNodes[15] = {
    0.0,                    4.244363835020223e-1,   5.3807950691276842e-1,  4.2824907108539863e-1,
    3.0134038892379197e-1,  2.2308372216743548e-1,  1.7827103061055829e-1,  1.4962159308075648e-1,
    1.2934800123600512e-1,  1.1408861022682498e-1,  1.0213407442427684e-1,  9.249323231075476e-2,
    8.4542688974543852e-2,  7.7867818986069871e-2,  7.2180974658236292e-2,
};
// clang-format on

double DawsonPositive(double x)
{
    if (x < 1.05e-8)
        return x;
    if (x > 2.24e307)
        return 0.0;
    if (x > 9.49e7)
        return 0.5 / x;
    if (x < 7.25) {
        const int node = IDoubleToInt(std::floor(2.0 * x + 0.5));
        const double x0 = 0.5 * node;
        const double h = x - x0;
        double fPrev = s_adDawsonNodes[node]; // F^(n-1)
        double f = 1.0 - 2.0 * x0 * fPrev;    // F^(n), n = 1
        double hn = h;                        // h^n / n!
        double sum = fPrev + f * h;
        double lastAdd = f * h; // every other derivative can vanish at 0
        for (int n = 1; n < 60; ++n) {
            const double next = -2.0 * x0 * f - 2.0 * n * fPrev;
            fPrev = f;
            f = next;
            hn *= h / (n + 1);
            const double add = f * hn;
            sum += add;
            if (std::fabs(add) + std::fabs(lastAdd) < 1e-18 * std::fabs(sum))
                break;
            lastAdd = add;
        }
        return sum;
    }
    const double r = 1.0 / (2.0 * x * x);
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (2 * k - 1) * r;
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum / (2.0 * x);
}

} // namespace

double DDawson(double x)
{
    if (std::isnan(x))
        return x;
    return x < 0.0 ? -DawsonPositive(-x) : DawsonPositive(x);
}
