// The incomplete beta function B_x(a, b) and its continued fraction.
//
// The continued fraction is the classical one for
// B_x(a, b) = x^a (1-x)^b / a * 1/(1 + d1/(1 + d2/(1 + ...))) with
// d(2m+1) = -(a+m)(a+b+m) x / ((a+2m)(a+2m+1)) and
// d(2m) = m(b-m) x / ((a+2m-1)(a+2m)) (Abramowitz and Stegun 26.5.8),
// evaluated two steps at a time by the forward recurrence of its
// convergents, renormalised after each pair; it converges fast for
// x < (a+1)/(a+b+2), and the symmetry B_x(a, b) = B(a, b) - B_(1-x)(b, a)
// serves the other side.  At most 1000 pairs, stopped at 1e-13 relative.
#include <cmath>

#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

double dBetaFunc1(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double am = 1.0, bm = 1.0, az = 1.0;
    double bz = 1.0 - qab * x / qap;
    for (int m = 1; m <= 1000; ++m) {
        const double em = m, tem = em + em;
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        if (!(bpp > 0.0))
            return az;
        const double azOld = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - azOld) < 1e-13 * std::fabs(az))
            break;
    }
    return az;
}

double DBetaFunc(double x, double a, double b)
{
    double nan;
    if (FAnyNaN(&nan, x, a, b))
        return nan;
    if (a <= 0.0 || b <= 0.0 || x <= 0.0)
        return 0.0;
    const double beta = std::exp(DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b));
    if (x >= 1.0)
        return beta;
    const double bt = std::exp(a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * dBetaFunc1(x, a, b) / a;
    return beta - bt * dBetaFunc1(1.0 - x, b, a) / b;
}

void IncompleteBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper)
{
    const double logX = x < 0.5 ? std::log(x) : std::log1p(-y);
    const double logY = y < 0.5 ? std::log(y) : std::log1p(-x);
    // For a + b beyond 1000 the log-gamma form of the factor loses more than
    // 1e-12 to cancellation.
    const double front = a + b > 1000
        ? BetaFront(a, b, x, y)
        : std::exp(a * logX + b * logY - (DLogGamma(a) + DLogGamma(b) - DLogGamma(a + b)));
    if (x < (a + 1.0) / (a + b + 2.0)) {
        *pLower = front * dBetaFunc1(x, a, b) / a;
        *pUpper = ComplementTail(*pLower);
    } else {
        *pUpper = front * dBetaFunc1(y, b, a) / b;
        *pLower = ComplementTail(*pUpper);
    }
}
