// The regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P.
//
// B. L. Shea (1988), algorithm AS 239, "Chi-squared and incomplete gamma
// integral", Applied Statistics 37(3), with these constants:
// - a > 1000: the Wilson-Hilferty normal approximation, z = 3 sqrt(a)
//   ((x/a)^(1/3) + 1/(9a) - 1), good to about 1e-6 near the centre;
// - x > 1e11: P = 1;
// - x <= 1 or x < a: Pearson's series exp(a log x - x - log Gamma(a+1))
//   (1 + x/(a+1) + x^2/((a+1)(a+2)) + ...), stopped when a term falls to
//   1e-11 or after 149 further terms;
// - otherwise the continued fraction of Q (Legendre's, in the form of AS 239)
//   with at most 150 steps, stopped when successive convergents agree to
//   1e-11, its numerators and denominators rescaled by 1e30 as they grow.
// The term limits and the 1e-11 stops bound the accuracy at about 1e-11
// relative; Q from the continued fraction is computed directly, so the upper
// tail keeps its relative accuracy far out.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// Both tails from the series or the continued fraction.
void IncompleteGamma(double x, double a, double *pP, double *pQ)
{
    if (a > 1000.0) {
        const double z = 3.0 * std::sqrt(a) * (std::cbrt(x / a) + 1.0 / (9.0 * a) - 1.0);
        *pP = DProbNormal(z);
        *pQ = DTailProbNormal(z);
        return;
    }
    if (x > 1e11) {
        *pP = 1.0;
        *pQ = 0.0;
        return;
    }
    if (x <= 1.0 || x < a) {
        double g = a * std::log(x) - x - DLogGamma(a + 1.0);
        double ap = a + 1.0;
        double c = x / ap;
        double s = 1.0 + c;
        for (int n = 0; c > 1e-11 && n < 149; ++n) {
            ap += 1.0;
            c *= x / ap;
            s += c;
        }
        g += std::log(s);
        const double p = g > -706.0 ? std::exp(g) : 0.0;
        *pP = p;
        *pQ = 1.0 - p;
        return;
    }
    double g = a * std::log(x) - x - DLogGamma(a);
    double A = 1.0 - a;
    double B = A + x + 1.0;
    double term = 0.0;
    double p1 = 1.0, p2 = x, p3 = x + 1.0, p4 = x * B;
    double r = p3 / p4;
    for (int n = 0; n < 150; ++n) {
        A += 1.0;
        B += 2.0;
        term += 1.0;
        const double an = A * term;
        const double p5 = B * p3 - an * p1;
        const double p6 = B * p4 - an * p2;
        if (std::fabs(p6) > 0.0) {
            const double rn = p5 / p6;
            if (std::fabs(r - rn) < std::fmin(1e-11, 1e-11 * rn)) {
                r = rn;
                break;
            }
            r = rn;
        }
        p1 = p3;
        p2 = p4;
        p3 = p5;
        p4 = p6;
        if (std::fabs(p5) >= 1e30) {
            p1 /= 1e30;
            p2 /= 1e30;
            p3 /= 1e30;
            p4 /= 1e30;
        }
    }
    g += std::log(r);
    const double q = g > -706.0 ? std::exp(g) : 0.0;
    *pQ = q;
    *pP = 1.0 - q;
}

} // namespace

double dGammaFunc(int fUpper, double x, double a)
{
    double nan;
    if (FAnyNaN(&nan, x, a))
        return nan;
    if (a <= 0.0 || x <= 0.0)
        return fUpper ? 1.0 : 0.0;
    double p, q;
    IncompleteGamma(x, a, &p, &q);
    return PickTail(fUpper != 0, p, q);
}

double DGammaFunc(double x, double a) { return dGammaFunc(0, x, a); }
