/*
 * Checks the 32-bit integer helpers against literal results: conversion from double, wrapping
 * arithmetic, and a division and remainder that must return a value even where the plain C++
 * operators have undefined behaviour.
 */
#include "base/intmath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(IntMath, DoubleToIntTruncatesAndSaturatesToIntMin)
{
    struct Case {
        double x;
        int32_t want;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::nan(""), INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IDoubleToInt(c.x), c.want) << "x = " << c.x;
}

TEST(IntMath, WrappingArithmeticAndSafeDivision)
{
    EXPECT_EQ(IntAddWrap(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(IntSubWrap(INT32_MIN, 1), INT32_MAX);
    // 65536 * 65536 is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(IntMulWrap(65536, 65536), 0);
    EXPECT_EQ(IntNegWrap(INT32_MIN), INT32_MIN);
    EXPECT_EQ(IntDivSafe(7, 0), 0);
    // The true quotient 2147483648 does not fit, so it wraps to INT32_MIN.
    EXPECT_EQ(IntDivSafe(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(IntDivSafe(-7, 2), -3);
    EXPECT_EQ(IntModSafe(INT32_MIN, -1), 0);
    EXPECT_EQ(IntModSafe(-7, 2), -1);
}
