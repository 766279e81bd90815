// The iterations that the continuous quantile functions share.
#ifndef YV_NUMERICS_QUANTILE_INTERNAL_H
#define YV_NUMERICS_QUANTILE_INTERNAL_H

#include <cmath>

#include "yvnan.h"

// A point strictly inside (lo, hi) for the safeguard of TailQuantile: the
// mean (geometric where both ends lie on one side of 0 and far apart in
// ratio), or x moved 16-fold towards an infinite end; an end itself when
// no double lies between them.
double TailQuantileBisect(double lo, double hi, double x);

// The quantile of a distribution whose two tails are known to their own
// relative accuracy: the x in (lo, hi) with P(X <= x) = p, found on the
// smaller tail (the lower one for p <= 1/2, else the upper one at 1 - p,
// exact there), so that p down to the smallest double and up to 1 - 2^-53
// keeps its digits.  Newton's method on the logarithm of that tail, in
// log |x| while the bracket lies on one side of 0 (the tails of the
// families are powers or exponentials of x or log x, nearly straight
// there), safeguarded by bisection of the bracket that each value narrows
// (geometric on one side of 0, by factors of 16 towards an open end).
// tails(x, &lower, &upper) gives P(X <= x) and P(X > x); density(x) the
// density. It stops when a step moves x by no more than four units in its
// last place or the bracket holds no double between its ends, and returns
// x, never outside [lo, hi].
template <typename Tails, typename Density>
double TailQuantile(double p, double x0, double lo, double hi, Tails tails, Density density)
{
    const bool upper = p > 0.5;
    const double target = upper ? 1.0 - p : p;
    const double logTarget = std::log(target);
    double x = x0;
    if (!(x > lo && x < hi))
        x = TailQuantileBisect(lo, hi, x);
    for (int i = 0; i < 400; ++i) {
        double lower, upperTail;
        tails(x, &lower, &upperTail);
        const double T = upper ? upperTail : lower;
        if (T == target)
            return x;
        // The root lies above x when the lower tail is short of p or the
        // upper tail exceeds 1 - p.
        if (upper ? T > target : T < target)
            lo = x;
        else
            hi = x;
        const double f = density(x);
        double next = DNaN();
        if (T > 0.0 && f > 0.0) {
            // d log T / d log x = +-f x / T and d log T / dx = +-f / T, each
            // formed so that neither the density nor the tail alone can
            // overflow it.
            const double sign = upper ? -1.0 : 1.0;
            const double dLog = logTarget - std::log(T);
            const bool logScale = (lo >= 0.0 || hi <= 0.0) && x != 0.0;
            next = logScale ? x * std::exp(dLog / (sign * (f * x) / T)) : x + sign * dLog * (T / f);
        }
        // A Newton step within the rounding of x is convergence, even where
        // x itself has just become an end of the bracket.
        const double tiny = 4 * 2.220446049250313e-16 * std::fabs(x);
        if (std::fabs(next - x) <= tiny)
            return next;
        if (!(next > lo && next < hi))
            next = TailQuantileBisect(lo, hi, x);
        if (std::fabs(next - x) <= tiny || next == lo || next == hi)
            return next;
        x = next;
    }
    return x;
}

#endif
