// The standard normal functions and the gamma function against reference
// values (tests/data/normal_gamma/reference.txt, made by make_reference.py
// beside it), and their fixed values at the edges of their domains.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Relative tolerance for one reference case: the far normal tail uses a
// continued fraction with 12-digit constants, good to a few parts in 10^9; gamma above 20 goes through
// exp of log-gamma, which scales log-gamma's rounding by its size.
double Tolerance(const std::string &fn, double x, double expected)
{
    if ((fn == "prob" || fn == "tail") && std::fabs(x) >= 6.9 * std::sqrt(2.0))
        return 5e-9;
    if (fn == "prob" || fn == "tail")
        return 4e-15 * std::max(1.0, x * x);
    if (fn == "gamma")
        return 4e-15 * std::max(1.0, std::fabs(std::log(std::fabs(expected))));
    return 4e-15;
}

double Evaluate(const std::string &fn, double x)
{
    if (fn == "prob")
        return DProbNormal(x);
    if (fn == "tail")
        return DTailProbNormal(x);
    if (fn == "dens")
        return DDensNormal(x);
    if (fn == "quan")
        return DQuanNormal(x);
    if (fn == "gamma")
        return DGamma(x);
    if (fn == "loggamma")
        return DLogGamma(x);
    ADD_FAILURE() << "unknown function " << fn;
    return kNaN;
}

} // namespace

TEST(NormalGamma, AgreeWithReferenceValues)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("normal_gamma/reference.txt");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string fn;
        double x, expected;
        fields >> fn >> x >> expected;
        ASSERT_FALSE(fields.fail()) << line;
        const double got = Evaluate(fn, x);
        const double tol = Tolerance(fn, x, expected) * std::fabs(expected);
        EXPECT_NEAR(got, expected, tol) << fn << "(" << x << ")";
    }
    EXPECT_GT(lines.size(), 100u);
}

TEST(NormalGamma, NormalFunctionsAtTheEdges)
{
    EXPECT_EQ(DProbNormal(0), 0.5);
    EXPECT_EQ(DTailProbNormal(0), 0.5);
    EXPECT_EQ(DProbNormal(6.9 * std::sqrt(2.0)), 1.0);
    EXPECT_GT(DTailProbNormal(25.69 * std::sqrt(2.0)), 0.0);
    // The tail reaches the smallest subnormal double before it is 0.
    EXPECT_EQ(DTailProbNormal(38.47), 4.9406564584124654e-324);
    EXPECT_EQ(DProbNormal(-38.47), 4.9406564584124654e-324);
    EXPECT_EQ(DTailProbNormal(38.5), 0.0);
    EXPECT_EQ(DProbNormal(kInf), 1.0);
    EXPECT_EQ(DProbNormal(-kInf), 0.0);
    EXPECT_EQ(DTailProbNormal(-kInf), 1.0);
    EXPECT_EQ(DDensNormal(kInf), 0.0);

    // Symmetry holds bit for bit, across every branch.
    for (double x = 0.01; x < 40; x *= 1.07) {
        EXPECT_EQ(DProbNormal(-x), DTailProbNormal(x)) << x;
        EXPECT_EQ(DTailProbNormal(-x), DProbNormal(x)) << x;
    }

    EXPECT_EQ(DQuanNormal(0.5), 0.0);
    EXPECT_EQ(DQuanNormal(0), -kInf);
    EXPECT_EQ(DQuanNormal(-1), -kInf);
    EXPECT_EQ(DQuanNormal(1), kInf);
    EXPECT_EQ(DQuanNormal(2), kInf);
}

TEST(NormalGamma, QuantileInvertsTheDistributionFunction)
{
    // Across the central, intermediate and tail branches of the quantile and
    // every segment of the distribution function, down to where the tail
    // becomes 0 (about 1e-289); the continued fraction of the far tail is good
    // to a few parts in 10^9.
    for (double p = 1e-280; p < 0.5; p *= 3.7) {
        const double x = DQuanNormal(p);
        const double tol = (x < -6.9 * std::sqrt(2.0) ? 5e-9 : 1e-13) * p;
        EXPECT_NEAR(DProbNormal(x), p, tol) << p;
        if (p > 0.01) { // where 1 - p is exact enough to show the symmetry
            EXPECT_NEAR(DQuanNormal(1 - p), -x, 1e-14) << p;
        }
        EXPECT_NEAR(DTailProbNormal(-x), p, tol) << p;
    }
}

TEST(NormalGamma, GammaAtTheEdges)
{
    EXPECT_EQ(DLogGamma(1), 0.0);
    EXPECT_EQ(DLogGamma(2), 0.0);
    EXPECT_EQ(DLogGamma(0), kInf);
    EXPECT_EQ(DLogGamma(kInf), kInf);
    EXPECT_TRUE(std::isnan(DLogGamma(-0.5)));
    EXPECT_DOUBLE_EQ(DLogGamma(50), std::lgamma(50.0));
    EXPECT_DOUBLE_EQ(DLogGamma(51), std::lgamma(51.0));

    EXPECT_EQ(DGamma(20), 121645100408832000.0);
    EXPECT_EQ(DGamma(1), 1.0);
    EXPECT_EQ(DGamma(0), kInf);
    EXPECT_EQ(DGamma(-1), kInf);
    EXPECT_EQ(DGamma(-7), kInf);
    EXPECT_NEAR(DGamma(-0.5), -2 * std::sqrt(M_PI), 1e-15 * 2 * std::sqrt(M_PI));
    EXPECT_EQ(DGamma(172), kInf);
    // Integers up to 20 come from the table, exactly.
    double factorial = 1;
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(DGamma(k), factorial) << k;
        factorial *= k;
    }
}

TEST(NormalGamma, NaNGivesNaN)
{
    for (double (*f)(double) : {DDensNormal, DProbNormal, DTailProbNormal, DQuanNormal, DGamma, DLogGamma})
        EXPECT_TRUE(std::isnan(f(kNaN)));
}
