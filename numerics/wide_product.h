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
#include <cstdint>
#include <cstring>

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
        // A normal v by a fraction in [0.5, 1) (the usual step): frexp's
        // results read from the bits. v's fraction keeps v's sign and takes
        // the exponent of [0.5, 1); the product lies in [0.25, 1) and
        // doubles exactly where it is below 0.5.
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const uint64_t biased = bits >> 52 & 0x7ff;
        const double size = std::fabs(fraction);
        if (biased != 0 && biased != 0x7ff && size >= 0.5 && size < 1.0) {
            bits = (bits & ~(uint64_t{0x7ff} << 52)) | uint64_t{1022} << 52;
            double m;
            std::memcpy(&m, &bits, sizeof m);
            // The doubling by a factor 1 or 2 without a branch: whether the
            // product is below 0.5 is a coin's toss for random factors.
            const double product = fraction * m;
            const int low = std::fabs(product) < 0.5;
            fraction = product * (1.0 + static_cast<double>(low));
            exponent += static_cast<long>(biased) - 1022 - low;
            return;
        }
        int k = 0, j = 0;
        fraction = std::frexp(fraction * std::frexp(v, &k), &j);
        exponent += k + j;
    }
    double Value() const
    {
        // Among the normal doubles the product is 2 fraction times the
        // power 2^(exponent - 1), exactly; far below the subnormals (under
        // half the least of them) it rounds to a zero of its sign.
        if (exponent >= -1021 && exponent <= 1024) {
            const uint64_t powerBits = static_cast<uint64_t>(exponent - 1 + 1023) << 52;
            double power;
            std::memcpy(&power, &powerBits, sizeof power);
            return 2.0 * fraction * power;
        }
        if (exponent < -1100 && std::isfinite(fraction))
            return std::copysign(0.0, fraction);
        return std::ldexp(fraction, static_cast<int>(std::clamp(exponent, -4000L, 4000L)));
    }
};

#endif
