// Complex arithmetic helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "yvlinalg.h"

// Each row holds x = p[0] + p[1]i and y = p[2] + p[3]i; the rows include a purely real pair and a
// purely imaginary x.
TEST(Complex, ArithmeticMatchesStdComplex)
{
    const double pairs[][4] = {{1, 2, 3, -4}, {-2.5, 0.5, 0.1, 7}, {3, 0, -2, 0}, {0, -1, 1e-3, 2}};
    for (const auto &p : pairs) {
        const std::complex<double> x(p[0], p[1]), y(p[2], p[3]);
        double re, im;
        ASSERT_EQ(c_div(p[0], p[1], p[2], p[3], &re, &im), 1);
        // The tolerance scales with the size of the whole quotient, so a part near zero is not
        // held to its own tiny scale.
        EXPECT_NEAR(re, (x / y).real(), 1e-14 * std::abs(x / y));
        EXPECT_NEAR(im, (x / y).imag(), 1e-14 * std::abs(x / y));
        c_mul(p[0], p[1], p[2], p[3], &re, &im);
        // Compared exactly with the textbook formula: (1 + 2i)(3 - 4i) gives 3 + 8 = 11 and 6 - 4
        // = 2.
        EXPECT_EQ(re, p[0] * p[2] - p[1] * p[3]);
        EXPECT_EQ(im, p[1] * p[2] + p[0] * p[3]);
        EXPECT_NEAR(c_abs(p[0], p[1]), std::abs(x), 1e-15 * std::abs(x));
        c_sqrt(p[0], p[1], &re, &im);
        EXPECT_NEAR(re, std::sqrt(x).real(), 1e-15);
        EXPECT_NEAR(im, std::sqrt(x).imag(), 1e-15);
        c_exp(p[0], p[1], &re, &im);
        EXPECT_NEAR(re, std::exp(x).real(), 1e-14);
        EXPECT_NEAR(im, std::exp(x).imag(), 1e-14);
        c_log(p[0], p[1], &re, &im);
        EXPECT_NEAR(re, std::log(x).real(), 1e-15);
        EXPECT_NEAR(im, std::log(x).imag(), 1e-15);
    }
}

TEST(Complex, EdgeCases)
{
    // The sevens show whether a refused division touches its outputs.
    double re = 7, im = 7;
    EXPECT_EQ(c_div(1, 1, 0, 0, &re, &im), 0);
    EXPECT_EQ(re, 7.0);                                     // not written
    EXPECT_EQ(c_abs(1e300, 1e300), 1e300 * std::sqrt(2.0)); // no overflow
    EXPECT_EQ(c_abs(-3, 0), 3.0);
    c_sqrt(-4, 0, &re, &im);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, 2.0);
    // std::sqrt would follow the sign of the zero and give -2 here.
    c_sqrt(-4, -0.0, &re, &im); // s = b = -0 is >= 0
    EXPECT_EQ(im, 2.0);
    c_exp(1, 0, &re, &im);
    EXPECT_EQ(re, std::exp(1.0));
    EXPECT_EQ(im, 0.0);
    c_log(-1, 0, &re, &im);
    EXPECT_EQ(re, 0.0);
    EXPECT_EQ(im, std::atan2(0.0, -1.0));
}
