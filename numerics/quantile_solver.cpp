// The iterations behind the continuous quantile functions: the safeguard of
// TailQuantile (numerics/quantile_internal.h), and DQuanSolve, Newton's
// method safeguarded by bisection inside a bracket that every step narrows
// (the classical combination, as in Press et al. 1992, section 9.4, here
// on a probability equation whose bounds may be open).
#include <cmath>

#include "numerics/probability_conventions.h"
#include "numerics/quantile_internal.h"
#include "yvprob.h"

double DQuanSolve(double p, double x, double (*cdf)(double, double, double), double (*density)(double, double, double),
                  double a, double b, int maxIter, double eps, int fLower, double lower, int fUpper, double upper)
{
    double nan;
    if (FAnyNaN(&nan, p, x, a, b))
        return nan;
    double lo = fLower ? lower : -DInf();
    double hi = fUpper ? upper : DInf();
    if (p <= 0.0)
        return lo;
    if (p >= 1.0)
        return hi;
    double Flo = -1.0, Fhi = 2.0, Fprev = 2.0, F = 2.0;
    bool loKnown = fLower != 0, hiKnown = fUpper != 0;
    for (int i = 0; i < maxIter; ++i) {
        F = cdf(x, a, b);
        const double d = p - F;
        if (d == 0.0 || std::isnan(F))
            break;
        if (F == Fprev && hi - lo < 2.220446049250313e-16)
            break;
        Fprev = F;
        if (d > 0.0 && F >= Flo) {
            lo = x;
            Flo = F;
            loKnown = true;
        }
        if (d < 0.0 && F <= Fhi) {
            hi = x;
            Fhi = F;
            hiKnown = true;
        }
        const double dens = density(x, a, b);
        const double newton = x + d / dens;
        // Converged: the Newton value itself, which may round to x, the
        // bracket end just set, and must not be sent to the bracket's middle.
        if (std::fabs(d) < eps && std::fabs(d) < eps * std::fabs(dens))
            return newton;
        double next = newton;
        if (loKnown && hiKnown && (F <= 0.0 || F >= 1.0)) {
            next = 0.5 * (lo + hi);
        } else if (loKnown && !(next > lo)) {
            next = hiKnown ? 0.5 * (lo + hi) : 0.5 * (lo + x);
        } else if (hiKnown && !(next < hi)) {
            next = loKnown ? 0.5 * (lo + hi) : 0.5 * (hi + x);
        }
        x = next;
    }
    if (loKnown && std::fabs(F - p) > p - Flo) {
        x = lo;
        F = Flo;
    }
    if (hiKnown && std::fabs(F - p) > Fhi - p) {
        x = hi;
        F = Fhi;
    }
    if (!(std::fabs(p - F) < 0.01 * p))
        return DomainNaN();
    return x;
}

double TailQuantileBisect(double lo, double hi, double x)
{
    if (std::isinf(lo) && std::isinf(hi))
        return std::isfinite(x) ? x : 0.0;
    if (std::isinf(hi)) {
        const double base = std::isfinite(x) ? std::fmax(x, lo) : lo;
        return base > 0.0 ? 16.0 * base : base > -1.0 ? 1.0 : base / 16.0;
    }
    if (std::isinf(lo)) {
        const double base = std::isfinite(x) ? std::fmin(x, hi) : hi;
        return base < 0.0 ? 16.0 * base : base < 1.0 ? -1.0 : base / 16.0;
    }
    double mid;
    if (lo > 0.0 && hi > 4.0 * lo)
        mid = std::sqrt(lo) * std::sqrt(hi);
    else if (hi < 0.0 && lo < 4.0 * hi)
        mid = -std::sqrt(-lo) * std::sqrt(-hi);
    else if (lo == 0.0 && hi > 0.0)
        mid = hi / 16.0;
    else if (hi == 0.0 && lo < 0.0)
        mid = lo / 16.0;
    else
        mid = 0.5 * lo + 0.5 * hi;
    return mid > lo && mid < hi ? mid : hi;
}
