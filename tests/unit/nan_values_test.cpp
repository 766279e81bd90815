/*
 * Tests the helpers that make and recognise NaN and infinity, on bit patterns where ordinary
 * comparison would not do. Made values are compared byte by byte. Classification runs over
 * patterns that FromBits turns into doubles, chosen on both sides of each boundary, and the last
 * test covers an equality that accepts two NaNs.
 */
#include "yvnan.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

double FromBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace

TEST(SpecialValues, MadeByteByByte)
{
    // Lowest byte first, so on a little-endian machine this is 0x7FF8000000000000. EXPECT_EQ on
    // the doubles would fail here, since a NaN never equals itself.
    const unsigned char nanBytes[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    const unsigned char infBytes[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x7F};
    double x = 1;
    EXPECT_EQ(SetNaN(&x), &x);
    EXPECT_EQ(std::memcmp(&x, nanBytes, 8), 0);
    x = DNaN();
    EXPECT_EQ(std::memcmp(&x, nanBytes, 8), 0);
    EXPECT_EQ(SetInf(&x), &x);
    EXPECT_EQ(std::memcmp(&x, infBytes, 8), 0);
    x = DInf();
    EXPECT_EQ(std::memcmp(&x, infBytes, 8), 0);
}

TEST(SpecialValues, BitTests)
{
    struct Case {
        uint64_t bits;
        int nan, inf, infOrNaN;
    } cases[] = {
        {0x7FF8000000000000ull, 1, 0, 1}, // quiet NaN
        {0xFFF8000000000000ull, 1, 0, 1}, // negative NaN
        {0x7FF0000000000001ull, 1, 0, 1}, // signalling NaN, lowest mantissa bit
        {0x7FF0000000000000ull, 0, 1, 1}, // +Inf
        {0xFFF0000000000000ull, 0, 1, 1}, // -Inf
        {0x7FEFFFFFFFFFFFFFull, 0, 0, 0}, // largest finite
        {0x000FFFFFFFFFFFFFull, 0, 0, 0}, // subnormal with full mantissa
        {0x8000000000000000ull, 0, 0, 0}, // -0
        {0x3FF0000000000000ull, 0, 0, 0}, // 1
    };
    for (const Case &c : cases) {
        const double x = FromBits(c.bits);
        EXPECT_EQ(FIsNaN(x), c.nan) << std::hex << c.bits;
        EXPECT_EQ(FIsInf(x), c.inf) << std::hex << c.bits;
        EXPECT_EQ(FIsInfOrNaN(x), c.infOrNaN) << std::hex << c.bits;
    }
    // The float test is given the 32 bits as an integer: with every exponent bit set, a zero
    // mantissa is infinity and any other is NaN.
    EXPECT_EQ(FIsNaNfloat(0x7F800000u), 0); // float +Inf
    EXPECT_EQ(FIsNaNfloat(0xFF800000u), 0); // float -Inf
    EXPECT_EQ(FIsNaNfloat(0x7FC00000u), 1);
    EXPECT_EQ(FIsNaNfloat(0x7F800001u), 1);
    EXPECT_EQ(FIsNaNfloat(0x3F800000u), 0); // 1.0f
}

TEST(SpecialValues, EqualityCountsNaNEqualToNaN)
{
    const double nan = DNaN();
    EXPECT_EQ(DoubleIsEqual(nan, nan), 1);
    EXPECT_EQ(DoubleIsEqual(nan, -std::nan("")), 1);
    EXPECT_EQ(DoubleIsEqual(nan, 0), 0);
    EXPECT_EQ(DoubleIsEqual(0, nan), 0);
    EXPECT_EQ(DoubleIsEqual(0.0, -0.0), 1);
    EXPECT_EQ(DoubleIsEqual(DInf(), DInf()), 1);
    // 1e-15 is only a few units in the last place at 1, so this equality has no tolerance.
    EXPECT_EQ(DoubleIsEqual(1.0, 1.0 + 1e-15), 0);
}
