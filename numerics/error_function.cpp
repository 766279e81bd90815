// The error function of a real and of a complex argument.
//
// Real erf(x) = 2 Phi(sqrt 2 x) - 1 through the normal distribution
// function, except for |x| < 0.5, where that difference would lose the
// relative accuracy of small results: there the Maclaurin series
// 2/sqrt(pi) sum (-1)^n x^(2n+1) / (n! (2n+1)) (Abramowitz and Stegun
// 7.1.5) is summed until its terms no longer count.
//
// Complex erf(x + iy):
// - y negligible (|y| <= 2^-104): erf(x) + i y erf'(x);
// - |x| + |y| > 6: the asymptotic series of erfc (Abramowitz and Stegun
//   7.1.23), at most 49 terms, stopped at 1e-10 relative;
// - otherwise the series of Abramowitz and Stegun 7.1.29 in e^(-n^2/4),
//   n = 1..49, stopped when both increments fall to 1e-10 of their sums;
//   cosh(ny) and sinh(ny) advance by the addition formulas.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/probability_conventions.h"
#include "yvlinalg.h"
#include "yvprob.h"

namespace {

constexpr double kTwoOverRootPi = 1.1283791670955126;
constexpr double kRootPi = 1.7724538509055159;
constexpr double kTinyImaginary = 4.930380657631324e-32; // 2^-104

double ErfSeries(double x)
{
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n < 40; ++n) {
        term *= -x2 / n;
        const double add = term / (2 * n + 1);
        sum += add;
        if (std::fabs(add) < 1e-17 * std::fabs(sum))
            break;
    }
    return kTwoOverRootPi * sum;
}

// erf z = 1 - e^(-z^2)/(z sqrt(pi)) sum_k (-1)^k (2k-1)!!/(2z^2)^k, Re z > 0.
void ErfAsymptotic(double x, double y, double *pRe, double *pIm)
{
    double z2r, z2i; // z^2
    c_mul(x, y, x, y, &z2r, &z2i);
    double tr = 1.0, ti = 0.0, sr = 1.0, si = 0.0;
    for (int k = 1; k <= 49; ++k) {
        // term *= -(k - 0.5) / z^2
        double qr, qi;
        c_div(-(k - 0.5) * tr, -(k - 0.5) * ti, z2r, z2i, &qr, &qi);
        tr = qr;
        ti = qi;
        sr += tr;
        si += ti;
        if (c_abs(tr, ti) < 1e-10 * c_abs(sr, si))
            break;
    }
    double er, ei; // e^(-z^2)
    c_exp(-z2r, -z2i, &er, &ei);
    double nr, ni;
    c_mul(sr, si, er, ei, &nr, &ni);
    double fr, fi;
    c_div(nr, ni, x * kRootPi, y * kRootPi, &fr, &fi);
    *pRe = 1.0 - fr;
    *pIm = -fi;
}

} // namespace

double DErf(double x)
{
    if (std::isnan(x))
        return x;
    if (std::fabs(x) < 0.5)
        return ErfSeries(x);
    return 2.0 * DProbNormal(1.4142135623731 * x) - 1.0;
}

void c_erf(double x, double y, double *pRe, double *pIm)
{
    if (std::isnan(x) || std::isnan(y)) {
        *pRe = *pIm = DomainNaN();
        return;
    }
    if (std::fabs(y) <= kTinyImaginary) {
        // First order in y: the imaginary part is y erf'(x), not 0.
        *pRe = DErf(x);
        *pIm = y * kTwoOverRootPi * std::exp(-x * x);
        return;
    }
    if (std::fabs(x) + std::fabs(y) > 6.0) {
        const bool negate = x < 0.0;
        double re, im;
        if (negate)
            ErfAsymptotic(-x, -y, &re, &im);
        else
            ErfAsymptotic(x, y, &re, &im);
        if (negate) {
            re = -re;
            im = -im;
        }
        if (x == 0.0)
            re = 0.0;
        *pRe = re;
        *pIm = im;
        return;
    }
    const double ex2 = std::exp(-x * x);
    const double s2 = std::sin(2 * x * y), c2 = std::cos(2 * x * y);
    double re = DErf(x), im = 0.0;
    if (std::fabs(x) < kTinyImaginary) {
        re += x * y * y * ex2 / kPi;
        im += y * ex2 / kPi;
    } else {
        re += ex2 / (2 * kPi * x) * (1.0 - c2);
        im += ex2 / (2 * kPi * x) * s2;
    }
    const double chy = std::cosh(y), shy = std::sinh(y);
    double chn = 1.0, shn = 0.0; // cosh(n y), sinh(n y)
    double sumRe = 0.0, sumIm = 0.0;
    for (int n = 1; n <= 49; ++n) {
        const double ch = chn * chy + shn * shy;
        const double sh = shn * chy + chn * shy;
        chn = ch;
        shn = sh;
        const double w = std::exp(-n * n / 4.0) / (n * n + 4 * x * x);
        const double f = w * (2 * x - 2 * x * chn * c2 + n * shn * s2);
        const double g = w * (2 * x * chn * s2 + n * shn * c2);
        sumRe += f;
        sumIm += g;
        if (std::fabs(f) <= 1e-10 * std::fabs(sumRe) && std::fabs(g) <= 1e-10 * std::fabs(sumIm))
            break;
    }
    *pRe = re + 2.0 / kPi * ex2 * sumRe;
    *pIm = im + 2.0 / kPi * ex2 * sumIm;
}
