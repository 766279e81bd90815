// The regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P.
//
// B. L. Shea (1988), algorithm AS 239, "Chi-squared and incomplete gamma
// integral", Applied Statistics 37(3), with these constants:
// - x > 1e11: P = 1;
// - x <= 1 or x < a: Pearson's series exp(a log x - x - log Gamma(a+1))
//   (1 + x/(a+1) + x^2/((a+1)(a+2)) + ...), stopped when a term falls to
//   1e-11;
// - otherwise the continued fraction of Q (Legendre's, in the form of AS 239)
//   stopped when successive convergents agree to 1e-11, its numerators and
//   denominators rescaled by 1e30 as they grow.
// AS 239 runs them 149/150 steps at most; near x = a with a in the hundreds
// they need more (about 9 sqrt(a)), and stopping there would leave errors in
// the sixth digit, so they run until they converge. The 1e-11
// stops bound the accuracy at about 1e-10 relative; Q from the continued
// fraction is computed directly, so the upper tail keeps its relative
// accuracy far out.
//
// Shapes above 1000 take the same series and continued fraction with the
// factor x^a e^-x / Gamma(a+1) in Loader's saddle-point form
// (numerics/poisson_binomial_terms.cpp): its log-gamma form loses about a log(x) units
// of rounding to cancellation, and the Wilson-Hilferty normal approximation
// that AS 239 uses there is off in the third digit in the tails. Only
// beyond 1e7 steps (shapes near 1e12 and above, x within a few sqrt(a) of
// a) does Wilson-Hilferty answer, where its error is about 1/a.  Above a
// shape of 1e8, within |eta| < 0.1 of the centre (eta^2/2 = x/a - 1 -
// log(x/a)), where those sums would take 1e4 steps and more, Temme's
// uniform asymptotic expansion answers to full precision.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// Steps beyond which a series or continued fraction is taken as failed.
constexpr int kMaxSteps = 10000000;

void WilsonHilferty(double x, double a, double *pP, double *pQ)
{
    const double z = 3.0 * std::sqrt(a) * (std::cbrt(x / a) + 1.0 / (9.0 * a) - 1.0);
    *pP = DProbNormal(z);
    *pQ = DTailProbNormal(z);
}

// The sum 1 + x/(a+1) + x^2/((a+1)(a+2)) + ... of Pearson's series, its
// terms summed while they exceed tol (times the sum when fRelative); false
// when it has not converged in kMaxSteps steps.
bool PearsonSum(double x, double a, double tol, bool fRelative, double *pSum)
{
    double ap = a + 1.0;
    double c = x / ap;
    double s = 1.0 + c;
    bool converged = true;
    for (int n = 0; c > (fRelative ? tol * s : tol); ++n) {
        if (n == kMaxSteps) {
            converged = false;
            break;
        }
        ap += 1.0;
        c *= x / ap;
        s += c;
    }
    *pSum = s;
    return converged;
}

// The continued fraction r with Q = x^a e^-x / Gamma(a) r, stopped when
// successive convergents agree to tol (absolute below 1, relative above);
// false when it has not converged in kMaxSteps steps.
bool LegendreFraction(double x, double a, double tol, double *pR)
{
    double A = 1.0 - a;
    double B = A + x + 1.0;
    double term = 0.0;
    double p1 = 1.0, p2 = x, p3 = x + 1.0, p4 = x * B;
    double r = p3 / p4;
    for (int n = 0; n < kMaxSteps; ++n) {
        A += 1.0;
        B += 2.0;
        term += 1.0;
        const double an = A * term;
        const double p5 = B * p3 - an * p1;
        const double p6 = B * p4 - an * p2;
        if (std::fabs(p6) > 0.0) {
            const double rn = p5 / p6;
            if (std::fabs(r - rn) < std::fmin(tol, tol * rn)) {
                *pR = rn;
                return true;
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
    *pR = r;
    return false;
}

// Shapes above 1000: the factor x^a e^-x / Gamma(a+1) as a Poisson term and
// the sums run to the rounding of a double.
void LargeShape(double x, double a, double *pP, double *pQ)
{
    if (std::isinf(x)) {
        *pP = 1.0;
        *pQ = 0.0;
        return;
    }
    // The smaller tail is at most about e^-deviance: past 760 it is below
    // the smallest double, where the sums would run for up to kMaxSteps
    // steps (x^a e^-x over- and underflowing on the way) to reach it.
    const double deviance = PoissonDeviance(a, x);
    if (deviance > 760.0) {
        *pP = x < a ? 0.0 : 1.0;
        *pQ = x < a ? 1.0 : 0.0;
        return;
    }
    if (a > 1e8) {
        // Temme's uniform expansion, Q = erfc(eta sqrt(a/2))/2 +
        // e^(-a eta^2/2) / sqrt(2 pi a) (c0(eta) + c1(eta)/a), with
        // a eta^2/2 = a log(a/x) + x - a; below |eta| = 0.1 the Taylor
        // terms of c0 and c1 kept here leave less than 1e-17.
        const double eta = std::copysign(std::sqrt(2.0 * deviance / a), x - a);
        if (std::fabs(eta) < 0.1) {
            const double y = eta * std::sqrt(a);
            const double c0 = -1.0 / 3 + eta * (1.0 / 12 + eta * (-2.0 / 135 + eta * (1.0 / 864 + eta / 2835)));
            const double c1 = -1.0 / 540 - eta / 288;
            const double r = std::exp(-deviance) / std::sqrt(kTwoPi * a) * (c0 + c1 / a);
            *pQ = DTailProbNormal(y) + r;
            *pP = DProbNormal(y) - r;
            return;
        }
    }
    if (x < a) {
        double s;
        if (!PearsonSum(x, a, 1e-17, true, &s))
            return WilsonHilferty(x, a, pP, pQ);
        *pP = PoissonTerm(a, x) * s;
        *pQ = 1.0 - *pP;
        return;
    }
    double r;
    if (!LegendreFraction(x, a, 1e-15, &r))
        return WilsonHilferty(x, a, pP, pQ);
    *pQ = a * PoissonTerm(a, x) * r;
    *pP = 1.0 - *pQ;
}

// Both tails from the series or the continued fraction.
void IncompleteGamma(double x, double a, double *pP, double *pQ)
{
    if (a > 1000.0)
        return LargeShape(x, a, pP, pQ);
    if (x > 1e11) {
        *pP = 1.0;
        *pQ = 0.0;
        return;
    }
    if (x <= 1.0 || x < a) {
        double g = a * std::log(x) - x - DLogGamma(a + 1.0);
        double s;
        PearsonSum(x, a, 1e-11, false, &s);
        g += std::log(s);
        const double p = g > -706.0 ? std::exp(g) : 0.0;
        *pP = p;
        *pQ = 1.0 - p;
        return;
    }
    double g = a * std::log(x) - x - DLogGamma(a);
    double r = 1.0;
    LegendreFraction(x, a, 1e-11, &r);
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
