// Helpers of the gamma function that other special functions share.
#ifndef YV_NUMERICS_GAMMA_INTERNAL_H
#define YV_NUMERICS_GAMMA_INTERNAL_H

#include <cmath>

#include "base/intmath.h"
#include "base/math_constants.h"

// Temme's auxiliary functions for |mu| <= 1/2, from the power series of
// 1/Gamma: *pG1 = (1/Gamma(1-mu) - 1/Gamma(1+mu)) / (2 mu) and
// *pG2 = (1/Gamma(1-mu) + 1/Gamma(1+mu)) / 2, both free of cancellation
// near mu = 0.
void TemmeGammas(double mu, double *pG1, double *pG2);
// log Gamma(1 + e) for |e| <= 1/2, to its relative accuracy near e = 0.
double LogGammaNearOne(double e);

// The saddle-point pieces of large Poisson, binomial and hypergeometric
// terms (numerics/poisson_binomial_terms.cpp), for k > 0: the error of Stirling's
// formula, log Gamma(k+1) - (k + 1/2) log k + k - log sqrt(2 pi); the
// deviance k log(k/lambda) + lambda - k; and the term
// lambda^k e^-lambda / Gamma(k+1) built from them, accurate to a few units
// in the last place where the log-gamma form loses digits to cancellation.
double StirlingError(double k);
double PoissonDeviance(double k, double lambda);
double PoissonTerm(double k, double lambda);
// C(n, k) p^k q^(n-k) for real 0 <= k <= n, with q = 1 - p given apart so
// that it keeps its digits near p = 1.
double BinomialTerm(double k, double n, double p, double q);
// x^a y^b / B(a, b) with y = 1 - x, for a, b > 0.
double BetaFront(double a, double b, double x, double y);

// The regularised incomplete beta I_x(a, b) in *pLower and its complement
// I_y(b, a) in *pUpper, for 0 < x < 1 with y = 1 - x given apart, a, b > 0:
// the continued fraction on the side where it converges gives that tail
// to its relative accuracy, the other is 1 minus it.
void IncompleteBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper);

// The incomplete beta for large shapes (both at least 1e4, FLargeBetaShapes,
// where the continued fraction needs about sqrt(min(a, b)) terms), at x with
// y = 1 - x, given by d = a y - b x: the distance from the mean scaled by
// a + b, which carries the digits that x alone loses to rounding there.
// BetaShapeGap forms d from x without cancellation.  LargeBetaLogFront is
// log(x^a y^b / B(a, b)); LargeBetaTails gives I_x(a, b) and its
// complement, the smaller one to its relative accuracy.
inline bool FLargeBetaShapes(double a, double b) { return a >= 1e4 && b >= 1e4; }
double BetaShapeGap(double a, double b, double x);

// One shape at least 1000 times the other and at least 1e4, short of
// FLargeBetaShapes: a + b loses the smaller shape to rounding, so that the
// factor in log-gamma or binomial form fails.  SkewedBetaLogFront is
// log(x^a y^b / B(a, b)) for a < b there, with t = b x given apart, which
// keeps its digits where x underflows, and log t, which it reads only where
// t is below the normal doubles and has lost digits (SubnormalProductLog
// forms it there); IncompleteBetaTails takes this path by itself.
inline bool FSkewedBetaShapes(double a, double b)
{
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    return hi >= 1e4 && lo * 1e3 <= hi && !FLargeBetaShapes(a, b);
}
double SkewedBetaLogFront(double a, double b, double x, double t, double logT);
// log(c u) where the product t = c u is below the normal doubles, from the
// factors; 0 elsewhere (where SkewedBetaLogFront does not read it).
inline double SubnormalProductLog(double t, double c, double u)
{
    return t < 0x1p-1022 ? std::log(c) + std::log(u) : 0.0;
}
double LargeBetaLogFront(double a, double b, double d);
void LargeBetaTails(double a, double b, double x, double y, double d, double *pLower, double *pUpper);

// A positive number as m 2^e, for the Poisson mixtures of the noncentral
// distributions, whose terms and sums range beyond the doubles:
// m is kept within 2^-400..2^400, so that the product of two never
// overflows, and every rescaling is exact.
struct Scaled {
    double m;
    // A whole number held as a double, so that sums of exponents over a
    // long series never wrap (they are exact to 2^53, far past where the
    // value is 0 or Inf); only the exponents handed to ldexp are brought
    // within an int (beyond +-2^20 ldexp's answer is 0 or Inf alike).
    double e;
    static int Shift(double k)
    {
        return k >= 0x1p20 ? 1 << 20 : k > -0x1p20 ? static_cast<int>(k) : -(1 << 20); // NaN: the low end
    }
    void Normalise()
    {
        if (m == 0.0)
            return;
        int k;
        std::frexp(m, &k);
        if (k > 400 || k < -400) {
            m = std::ldexp(m, -k);
            e += k;
        }
    }
    // Adds tm 2^te.
    void Add(double tm, double te)
    {
        if (tm == 0.0)
            return;
        if (m == 0.0 || te > e + 60) {
            m = std::ldexp(m, Shift(e - te)) + tm;
            e = te;
        } else {
            m += std::ldexp(tm, Shift(te - e));
        }
        Normalise();
    }
    double Value() const { return std::ldexp(m, Shift(e)); }
};

// e^logValue as a Scaled number (0 for -Inf, which no tail can be below).
inline Scaled ScaledExp(double logValue)
{
    if (!(logValue > -1e300))
        return Scaled{0.0, 0};
    constexpr double kLog2 = 0.6931471805599453;
    const double e = std::floor(logValue / kLog2);
    Scaled s{std::exp(logValue - e * kLog2), e};
    s.Normalise();
    return s;
}

// The log of the Poisson weight e^-mu mu^j / j! for j >= 1, in the
// saddle-point form that keeps its digits for large j and mu.
inline double LogPoissonWeight(double j, double mu)
{
    return -StirlingError(j) - PoissonDeviance(j, mu) - 0.5 * (kLogTwoPi + std::log(j));
}

// The sum over j = J, J-1, ..., 0 of w_j S_j, with Poisson weights w_j of
// mean mu (w_(j-1) = w_j j / mu) and S_(j-1) = S_j + T_(j-1), T_(j-1) =
// T_j step(j) scale, from w_J, S_J and T_J: the lower tails of the
// noncentral distributions as mixtures of central ones, summed downwards
// so that every step adds positive terms.
template <typename Step>
double DownwardPoissonMixture(Scaled w, Scaled S, Scaled T, Scaled scale, double mu, int J, Step step)
{
    Scaled sum{0.0, 0};
    for (int j = J;; --j) {
        sum.Add(w.m * S.m, w.e + S.e);
        if (j == 0)
            break;
        T.m *= step(j) * scale.m;
        T.e += scale.e;
        T.Normalise();
        S.Add(T.m, T.e);
        w.m *= j / mu;
        w.Normalise();
    }
    return sum.Value();
}

// The log of x^a y^b / B(a, b), y = 1 - x, in the saddle-point form of
// BetaFront.
double LogBetaFront(double a, double b, double x, double y);

#endif
