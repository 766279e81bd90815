// Conventions shared by the special functions, distribution functions and
// quantiles: tails, log scale, NaN and domain rules, counts taken from doubles.
//
// Tails.  A distribution function comes with its upper tail, and one worker
// per family computes both: each tail that can be small is computed directly,
// never as 1 - F, which loses every digit in the far tail; a tail that is
// close to 1 may be taken as ComplementTail of the other.  The worker takes
// a flag fUpper (0: the lower tail P(X <= x), otherwise the upper tail
// P(X > x)) and answers with PickTail; the exported DProb... and DTailProb...
// functions call it with 0 and 1.  A distribution symmetric about 0 works
// with |x| and flips the flag for x < 0, so that the lower tail at -x is the
// upper tail at x bit for bit.
//
// Log scale.  A density or probability made of powers, exponentials and gamma
// functions is assembled as its logarithm (with DLogGamma, not DGamma) and
// exponentiated once, so that no factor overflows on its own.  No function
// returns the logarithm of a probability.
//
// NaN.  A NaN argument gives NaN.  A function whose branches or table
// indexes would otherwise see a NaN tests for it first and returns that
// argument itself, its bits unchanged.  Elsewhere domain tests are plain
// comparisons, false for NaN, so that a NaN falls through to the formula,
// which yields NaN.
//
// Domain.  No function reports an error: an argument outside the domain
// gives the fixed value stated with the function's declaration (0, 1, +Inf,
// the largest finite double, the ends of the support for a quantile, or
// DomainNaN()).
//
// Counts.  Counts and table indexes that arrive as doubles are reduced by
// floor or truncation, as each function states, and converted with
// IDoubleToInt, never with a plain cast, which is undefined for NaN and for
// values out of the int range.
#ifndef YV_NUMERICS_PROBABILITY_CONVENTIONS_H
#define YV_NUMERICS_PROBABILITY_CONVENTIONS_H

#include "base/intmath.h"
#include "yvnan.h"

// The value at an argument outside the domain where that value is NaN: the
// missing value of the engine.
inline double DomainNaN() { return DNaN(); }

// Whether a location is finite and a scale positive and finite: the
// location-scale families give DomainNaN() otherwise.
inline bool FLocationScale(double location, double scale)
{
    return location - location == 0.0 && scale > 0.0 && scale - scale == 0.0;
}

// The tail a worker was asked for by its flag fUpper.
inline double PickTail(bool fUpper, double lower, double upper) { return fUpper ? upper : lower; }

// The other tail of a probability p; only for a result close to 1, as p
// keeps the digits that 1 - p loses.
inline double ComplementTail(double p) { return 1.0 - p; }

// True when one of the arguments is NaN, which is then stored in *pNaN, its
// bits unchanged; functions with several parameters test them all first, so
// that a NaN parameter can neither steer a branch nor keep a loop running.
inline bool FAnyNaN(double *pNaN) { return (void)pNaN, false; }
template <typename... Rest>
inline bool FAnyNaN(double *pNaN, double x, Rest... rest)
{
    if (x != x) {
        *pNaN = x;
        return true;
    }
    return FAnyNaN(pNaN, rest...);
}

// The quantile of a distribution over the whole real line where p settles
// it: true with *pX = p for a NaN p, -Inf for p <= 0 and +Inf for p >= 1.
inline bool FRealLineQuantileEdge(double p, double *pX)
{
    if (p != p)
        *pX = p;
    else if (p <= 0.0)
        *pX = -DInf();
    else if (p >= 1.0)
        *pX = DInf();
    else
        return false;
    return true;
}

#endif
