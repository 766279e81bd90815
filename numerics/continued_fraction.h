// Continued fractions by the modified Lentz method (Thompson and Barnett),
// shared by the special functions and distribution functions.
#ifndef YV_NUMERICS_CONTINUED_FRACTION_H
#define YV_NUMERICS_CONTINUED_FRACTION_H

#include <cmath>

// b0 + a(1)/(b(1) + a(2)/(b(2) + ...)) over the terms k = 1 .. maxTerms - 1,
// stopped once a step changes the value by a factor within 1e-16 of 1;
// denominators below 1e-300 in magnitude are taken as 1e-300. T is double or
// std::complex<double>; the terms keep the types a and b give them.
template <class T, class A, class B>
T LentzFraction(T b0, const A &a, const B &b, int maxTerms)
{
    const double tiny = 1e-300;
    T f = b0, c = f, d = 0.0;
    for (int k = 1; k < maxTerms; ++k) {
        const auto ak = a(k);
        const auto bk = b(k);
        d = bk + ak * d;
        if (std::abs(d) < tiny)
            d = tiny;
        c = bk + ak / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const T del = c * d;
        f *= del;
        if (std::abs(del - 1.0) < 1e-16)
            break;
    }
    return f;
}

#endif
