// WideProduct's steps read a normal factor's fraction and exponent from its
// bits and give a product in the normal range, or far below the
// subnormals, without the library's calls: every chain of factors of every
// kind (normal, subnormal, zeros of both signs, infinities, NaN, of both
// signs and of every size) gives, step by step, the bits of frexp's and
// ldexp's own results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "numerics/wide_product.h"

namespace {

// The product as frexp and ldexp form it.
struct PlainWideProduct {
    double fraction;
    long exponent;

    explicit PlainWideProduct(double start)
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

uint64_t Bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Factors of every kind: mostly normal numbers of any exponent, some of
// them the odd values.
double Factor(std::mt19937_64 &g, int scale)
{
    const double odd[] = {0.0,
                          -0.0,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          5e-324,
                          -4e-320,
                          std::numeric_limits<double>::denorm_min() * 12345,
                          1.0,
                          -1.0,
                          0.5,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min()};
    const uint64_t r = g();
    if (r % 97 == 0)
        return odd[(r >> 8) % (sizeof odd / sizeof odd[0])];
    // Uniform fraction, an exponent about 0 (scale 0: a cumulative product of
    // probabilities), of any size (scale 1), or all the bits at random.
    const double u = std::ldexp(static_cast<double>(r >> 11), -53) + 0x1p-54;
    if (scale == 0)
        return (r & 1) ? -u : u;
    if (scale == 1)
        return std::ldexp((r & 1) ? -u : u, static_cast<int>((r >> 1) % 2101) - 1050);
    double x;
    const uint64_t b = g();
    std::memcpy(&x, &b, sizeof x);
    return x;
}

} // namespace

TEST(WideProduct, EveryStepGivesTheBitsOfFrexpAndLdexp)
{
    std::mt19937_64 g(20261215);
    for (int scale = 0; scale < 3; ++scale) {
        for (int chain = 0; chain < 300; ++chain) {
            const double start = Factor(g, scale);
            WideProduct fast(start);
            PlainWideProduct plain(start);
            for (int step = 0; step < 3000; ++step) {
                const double v = Factor(g, scale);
                fast.Times(v);
                plain.Times(v);
                ASSERT_EQ(Bits(fast.Fraction()), Bits(plain.fraction)) << scale << " " << chain << " " << step;
                ASSERT_EQ(fast.Exponent(), plain.exponent) << scale << " " << chain << " " << step;
                ASSERT_EQ(Bits(fast.Value()), Bits(plain.Value())) << scale << " " << chain << " " << step;
            }
        }
    }
}

// Value at each exponent about the ends of the normal range and the
// subnormals', for fractions of both signs at both ends of [0.5, 1).
TEST(WideProduct, ValueAtTheEndsOfTheRangeIsLdexps)
{
    for (const double f : {0.5, -0.5, 0.75, std::nextafter(1.0, 0.0), -std::nextafter(1.0, 0.0), 0.5000000000000001}) {
        for (long e = -1200; e <= 1100; ++e) {
            const WideProduct w = WideProduct::Of(f, e);
            PlainWideProduct p(1.0);
            p.fraction = f;
            p.exponent = e;
            ASSERT_EQ(Bits(w.Value()), Bits(p.Value())) << f << " " << e;
        }
    }
}
