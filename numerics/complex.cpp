// Complex arithmetic on (real, imaginary) pairs of doubles.
#include <algorithm>
#include <cmath>

#include "yvlinalg.h"

int c_div(double a, double b, double c, double d, double *pRe, double *pIm)
{
    if (c == 0.0 && d == 0.0)
        return 0;
    if (std::fabs(c) > std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        *pRe = (a + b * r) / den;
        *pIm = (b - a * r) / den;
    } else {
        const double r = c / d, den = d + c * r;
        *pRe = (a * r + b) / den;
        *pIm = (b * r - a) / den;
    }
    return 1;
}

void c_mul(double a, double b, double c, double d, double *pRe, double *pIm)
{
    const double re = a * c - b * d;
    const double im = b * c + a * d;
    *pRe = re;
    *pIm = im;
}

double c_abs(double a, double b)
{
    const double big = std::max(std::fabs(a), std::fabs(b));
    const double small = std::min(std::fabs(a), std::fabs(b));
    if (small == 0.0)
        return big;
    const double q = small / big;
    return big * std::sqrt(1 + q * q);
}

// (|a| + |z|)/2 passes the largest double from |z| near 2^1023 and keeps
// few bits among the subnormals: a z whose larger part lies outside
// [2^-500, 2^500) is taken as 4^e z (exact), whose root is 2^e times that
// of z. Inside, the result keeps its bits.
void c_sqrt(double a, double b, double *pRe, double *pIm)
{
    const double big = std::fmax(std::fabs(a), std::fabs(b));
    int e = 0;
    if (std::isfinite(big) && big != 0.0 && (big >= 0x1p500 || big < 0x1p-500))
        e = -std::ilogb(big) / 2;
    const double as = std::ldexp(a, 2 * e), bs = std::ldexp(b, 2 * e);
    const double root = std::sqrt((std::fabs(as) + c_abs(as, bs)) / 2);
    const double t = std::ldexp(root, -e);
    const double s = std::ldexp(bs == 0.0 ? bs : bs / (2 * root), -e);
    if (a >= 0) {
        *pRe = t;
        *pIm = s;
    } else if (s >= 0) {
        *pRe = s;
        *pIm = t;
    } else {
        *pRe = -s;
        *pIm = -t;
    }
}

void c_exp(double a, double b, double *pRe, double *pIm)
{
    const double e = std::exp(a);
    if (b == 0.0) {
        *pRe = e;
        *pIm = 0.0;
    } else {
        *pRe = e * std::cos(b);
        *pIm = e * std::sin(b);
    }
}

void c_log(double a, double b, double *pRe, double *pIm)
{
    const double big = std::max(std::fabs(a), std::fabs(b));
    const double small = std::min(std::fabs(a), std::fabs(b));
    double re;
    if (small == 0.0) {
        re = std::log(big);
    } else {
        const double q = small / big;
        re = std::log(big) + 0.5 * std::log(1 + q * q);
    }
    *pIm = std::atan2(b, a);
    *pRe = re;
}
