// The double-exponential rules of numerics/double_exponential_rules.h: their
// integrals of known functions, and the distribution functions that use
// them, to the bit, at points where they are right (the values are those
// the rules gave while each function carried its own copy of them).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "numerics/double_exponential_rules.h"
#include "yvprob.h"

TEST(DoubleExponentialRules, IntegrateKnownFunctions)
{
    constexpr double h = 1.0 / 32;
    // Over (0, inf): exponential decay, an algebraic one, and a peak off 0.
    EXPECT_NEAR(ExpSinhSum(1.0, h, 144, [](double v) { return std::exp(-v); }) * h, 1.0, 1e-15);
    EXPECT_NEAR(ExpSinhSum(1.0, h, 144, [](double v) { return 1.0 / (1.0 + v * v); }) * h, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(ExpSinhSum(0.25, h, 144, [](double v) { return v * v * std::exp(-4.0 * v); }) * h, 2.0 / 64, 1e-16);
    // An empty optional ends the sum: nothing past the first node beyond 1.
    int beyond = 0;
    ExpSinhSum(1.0, h, 144, [&](double v) -> std::optional<double> {
        if (v > 1.0) {
            ++beyond;
            return std::nullopt;
        }
        return 1.0;
    });
    EXPECT_EQ(beyond, 1);
    // Over (a, b), with an end singularity and a piece far from 0.
    EXPECT_NEAR(TanhSinhSum(0.0, 1.0, 1.0 / 64, 224, [](double t) { return std::sqrt(t); }) * 0.5 / 64, 2.0 / 3, 1e-15);
    // (the nodes stop at about e^-52 from the end, which leaves 2e-11 of it)
    EXPECT_NEAR(TanhSinhSum(0.0, 1.0, 1.0 / 64, 224, [](double t) { return 1.0 / std::sqrt(t); }) * 0.5 / 64, 2.0,
                2e-11);
    EXPECT_NEAR(TanhSinhSum(1e3, 1e3 + 2.0, 1.0 / 64, 224, [](double t) { return std::cos(t - 1e3); }) / 64,
                std::sin(2.0), 1e-15);
}

TEST(DoubleExponentialRules, DistributionFunctionsKeepTheirBits)
{
    struct Case {
        const char *name;
        double (*f)(double, double, double);
        double x, a, b, value;
    };
    const auto probtd = [](double x, double df, double) { return DProbTNc(x, df, 0.0); };
    const Case cases[] = {
        // t above 1e4 degrees of freedom (exp-sinh of the density).
        {"probt", probtd, 3, 20000, 0, 0x1.ff4ed9278b4cfp-1},
        {"probt", probtd, -5, 100000, 0, 0x1.344f174401907p-22},
        {"probt", probtd, 0.1, 50000, 0, 0x1.146449bb35281p-1},
        {"probt", probtd, -30, 1000000, 0, 0x1.cc0a13fc3db95p-656},
        // Beta and F with large shapes, and one shape huge beside a small one.
        {"probbeta", DProbBeta, 0.39, 20000, 30000, 0x1.3ca19aff284p-19},
        {"probbeta", DProbBeta, 0.41, 20000, 30000, 0x1.ffffa72f29f04p-1},
        {"probbeta", DProbBeta, 0.37, 20000, 30000, 0x1.0dfc9dcfbe3e2p-143},
        {"probbeta", DProbBeta, 1e-5, 0.5, 1000000, 0x1.fffefc28fe059p-1},
        {"tailf", DTailProbF, 1.02, 40000, 60000, 0x1.ea0ae8dd7af44p-7},
        // The inverse Gaussian's upper tail where the closed form cancels.
        {"tailinvgaussian", DTailProbInvGaussian, 3, 1, 2, 0x1.5f8ac6200b804p-6},
        {"tailinvgaussian", DTailProbInvGaussian, 1.5, 1, 0.5, 0x1.78def03c7947dp-3},
        {"tailinvgaussian", DTailProbInvGaussian, 10, 3, 0.5, 0x1.1a0a3f7c52fc6p-4},
        // Von Mises tails below 1/10 (tanh-sinh on each monotone piece).
        {"probmises", DProbMises, 0.5, 3, 2, 0x1.71805989891cp-8},
        {"probmises", DProbMises, 0.2, 1, 100, 0x1.09f84e51bf757p-48},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.f(c.x, c.a, c.b), c.value) << c.name << "(" << c.x << ", " << c.a << ", " << c.b << ")";
}
