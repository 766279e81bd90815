// A product of doubles kept as a fraction in [0.5, 1) beside a binary
// exponent of its own, so that its partial products neither overflow nor
// sink into the subnormals on the way (1e200 1e200 1e-300 is 1e100). Each
// step rounds the fraction where the plain product rounds, in the same
// place wherever that product is a normal double, so that a product that
// stays normal has the same bits either way; Value() rounds once into the
// doubles (0 or an infinity where the product is beyond them).
#ifndef YV_NUMERICS_WIDE_PRODUCT_H
#define YV_NUMERICS_WIDE_PRODUCT_H

#include <algorithm>
#include <cmath>

struct WideProduct {
    double fraction;
    long exponent;

    explicit WideProduct(double start = 1.0)
    {
        int e = 0;
        fraction = std::frexp(start, &e);
        exponent = e;
    }
    void Times(double v)
    {
        int k = 0, j = 0;
        fraction = std::frexp(fraction * std::frexp(v, &k), &j);
        exponent += k + j;
    }
    double Value() const { return std::ldexp(fraction, static_cast<int>(std::clamp(exponent, -4000L, 4000L))); }
};

#endif
