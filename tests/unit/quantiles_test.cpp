// The continuous quantile functions against reference quantiles
// (tests/data/quantiles/reference.csv, made by make_reference.py beside
// it), as inverses of their distribution functions far into the tails, at
// the limits of p, and with NaN parameters.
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
const double kTwoPi = 6.283185307179586;

double Evaluate(const std::string &fn, double p, double a, double b)
{
    if (fn == "quanT")
        return DQuanT(p, static_cast<int>(a));
    if (fn == "quanTD")
        return DQuanTD(p, a);
    if (fn == "quanChi")
        return DQuanChi(p, a);
    if (fn == "quanF")
        return DQuanF(p, a, b);
    if (fn == "quanGamma")
        return DQuanGamma(p, a, b);
    if (fn == "quanBeta")
        return DQuanBeta(p, a, b);
    if (fn == "quanInvGaussian")
        return DQuanInvGaussian(p, a, b);
    ADD_FAILURE() << "unknown function " << fn;
    return kNaN;
}

} // namespace

// The iterations stop once the distribution function is within 1e-10 of p
// and the step below 1e-10, which holds the quantile to about 1e-10
// relative where the density is not small.  Where p is within 1e-4 of 0
// or 1, or the t quantile is near 0, a step below 1e-10 is the bound.
TEST(Quantiles, AgreeWithReferenceQuantiles)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("quantiles/reference.csv");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string fn;
        double p, a, b, expected;
        fields >> fn >> p >> a >> b >> expected;
        ASSERT_FALSE(fields.fail()) << line;
        double rel = 1e-9;
        if (p < 1e-4 || p > 1 - 1e-4)
            rel = 1e-7;
        // Relative only: the quantiles reach 1e-100 (chi-squared with 0.1
        // degrees of freedom at p = 1e-5).
        EXPECT_NEAR(Evaluate(fn, p, a, b), expected, rel * std::fabs(expected))
            << fn << "(" << p << ", " << a << ", " << b << ")";
    }
    EXPECT_GT(lines.size(), 290u);
}

TEST(Quantiles, InvertTheDistributionFunctionsInTheTails)
{
    // Relative to the smaller tail, min(p, 1 - p), on which the quantile is
    // found (an absolute bound would pass an 11 % error at p = 1e-9), plus
    // the rounding of a distribution function near 1.
    for (double p : {1e-9, 1e-6, 0.999999, 1 - 1e-8}) {
        const double tol = 1e-9 * std::fmin(p, 1 - p) + 2.3e-16;
        for (double df : {1.0, 3.0, 30.0}) {
            EXPECT_NEAR(DProbT(DQuanT(p, static_cast<int>(df)), static_cast<int>(df)), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbChi(DQuanChi(p, df), df), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbGamma(DQuanGamma(p, df, 2), df, 2), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbF(DQuanF(p, 4, df), 4, df), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbF(DQuanF(p, 1, df), 1, df), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbBeta(DQuanBeta(p, df, 2), df, 2), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbInvGaussian(DQuanInvGaussian(p, 1, df), 1, df), p, tol) << p << " " << df;
            EXPECT_NEAR(DProbMises(DQuanMises(p, 1, df), 1, df), p, tol) << p << " " << df;
        }
    }
    // Below the tolerance of the AS 91 start the series start is kept.
    EXPECT_NEAR(DProbChi(DQuanChi(1e-9, 0.1), 0.1), 1e-9, 1e-12);
    // Far down the lower tail the Wilson-Hilferty start lies where the
    // distribution function is a hundredth of p, and the first Taylor step
    // overshoots by orders of magnitude (to 2e26 at 30 degrees of freedom);
    // the value is mpmath's.
    EXPECT_NEAR(DQuanChi(1e-10, 30), 3.0430403795533465, 1e-9);
    for (double p : {1.1e-10, 1e-9, 1e-8})
        for (double df = 1; df <= 120; df += 1)
            EXPECT_NEAR(DProbChi(DQuanChi(p, df), df), p, 1e-6 * p) << p << " " << df;
}

// The inverse Gaussian and von Mises quantiles keep the relative accuracy
// of the smaller tail from p = 1e-300 up to 1 - 2^-53, over shapes and
// concentrations from nearly flat to sharply peaked: the tail at the
// quantile found is within 1e-11 of the target, relative.  (Von Mises has
// no upper tail function; there 1 - F is held to the absolute accuracy of
// the series near 1, 1e-14.)
TEST(Quantiles, InverseGaussianAndVonMisesKeepTheSmallerTail)
{
    const double ps[] = {1e-300, 1e-100, 1e-20, 1e-6, 0.3, 0.5, 0.8, 1 - 1e-6, 1 - 1e-12, 1 - 0x1p-53};
    for (double p : ps) {
        const double q = 1.0 - p; // exact for p > 1/2
        for (double lambda : {1e-3, 0.5, 4.0, 300.0}) {
            const double x = DQuanInvGaussian(p, 2.0, lambda);
            if (p <= 0.5)
                EXPECT_NEAR(DProbInvGaussian(x, 2.0, lambda) / p, 1.0, 1e-11) << p << " " << lambda;
            else
                EXPECT_NEAR(DTailProbInvGaussian(x, 2.0, lambda) / q, 1.0, 1e-11) << p << " " << lambda;
        }
        for (double kappa : {1e-3, 2.0, 30.0, 3e3}) {
            const double x = DQuanMises(p, 4.0, kappa);
            EXPECT_TRUE(x >= 0.0 && x <= kTwoPi) << p << " " << kappa;
            // The quantile rounds to a double, which moves the tail by
            // about the density there times half a unit of x.
            const double slack = DDensMises(x, 4.0, kappa) * x * 2.3e-16;
            if (p <= 0.5)
                EXPECT_NEAR(DProbMises(x, 4.0, kappa), p, 1e-11 * p + slack) << p << " " << kappa;
            else
                EXPECT_NEAR(1.0 - DProbMises(x, 4.0, kappa), q, 1e-14 + slack) << p << " " << kappa;
        }
    }
}

TEST(Quantiles, ClosedFormsAndLimits)
{
    EXPECT_EQ(DQuanLogNormal(0.5), 1.0);
    EXPECT_EQ(DQuanLogNormal(0), 0.0);
    EXPECT_EQ(DQuanLogNormal(1), kInf);
    const double tan475 = std::tan(0.475 * M_PI);
    EXPECT_NEAR(DQuanT(0.975, 1), tan475, 1e-10);
    EXPECT_NEAR(DQuanCauchy(0.975), tan475, 1e-10);
    EXPECT_NEAR(DQuanTD(0.975, 1), tan475, 1e-10);
    EXPECT_NEAR(DQuanTD(0.975, 2), 4.302652729749464, 1e-12);
    EXPECT_NEAR(DQuanTD(0.1, 0.5), -10.270324410234537, 1e-8);
    EXPECT_EQ(DQuanT(0, 3), -kInf);
    EXPECT_EQ(DQuanT(1, 3), kInf);
    EXPECT_TRUE(std::isnan(DQuanT(0.3, 0)));
    EXPECT_EQ(DQuanTD(-1, 3), -kInf);
    EXPECT_EQ(DQuanChi(0, 3), 0.0);
    EXPECT_NEAR(DQuanChi(1e-11, 3), 1.1223306032379927e-07, 1e-19); // mpmath
    EXPECT_EQ(DQuanChi(0.5, 0), 0.0);
    EXPECT_EQ(DQuanChi(1, 3), kInf);
    EXPECT_EQ(DQuanF(0, 3, 4), 0.0);
    EXPECT_NEAR(DQuanF(1e-10, 3, 4), 1.559476382403316e-07, 1e-19); // mpmath
    EXPECT_EQ(DQuanF(1, 3, 4), kInf);
    EXPECT_TRUE(std::isnan(DQuanF(0.5, 0.5, 4)));
    EXPECT_EQ(DQuanGamma(0, 2, 3), 0.0);
    EXPECT_NEAR(DQuanGamma(1e-11, 2, 3), 1.490714207226637e-06, 1e-18); // mpmath
    EXPECT_EQ(DQuanGamma(1, 2, 3), kInf);
    EXPECT_EQ(DQuanBeta(0, 2, 3), 0.0);
    EXPECT_EQ(DQuanBeta(0.5, 0, 3), 0.0);
    EXPECT_EQ(DQuanBeta(1, 2, 3), 1.0);
    for (double p : {0.99991, 0.999999, 1 - 1e-12}) {
        const double x = DQuanBeta(p, 2, 3);
        EXPECT_TRUE(x > 0.0 && x <= 1.0) << p;
    }
    EXPECT_EQ(DQuanInvGaussian(0, 1, 2), 0.0);
    EXPECT_NEAR(DQuanInvGaussian(1e-11, 1, 2), 0.039860560303284824, 1e-15); // mpmath
    EXPECT_EQ(DQuanInvGaussian(1, 1, 2), kInf);
    EXPECT_EQ(DQuanMises(1, 1, 2), kTwoPi);
    EXPECT_NEAR(DQuanMises(1e-11, 1, 2), 4.8611060587067883e-11, 1e-24); // mpmath
    EXPECT_EQ(DQuanMises(0, 1, 2), 0.0);
    EXPECT_EQ(DQuanPareto(0, 2, 3), 2.0);
    EXPECT_EQ(DQuanPareto(1, 2, 3), kInf);
    EXPECT_NEAR(DQuanPareto(0.875, 2, 3), 4.0, 1e-14);
    EXPECT_EQ(DQuanWeibull(0, 2, 3), 0.0);
    EXPECT_NEAR(DQuanWeibull(1 - std::exp(-2.0), 2, 3), 1.0, 1e-15);
    EXPECT_NEAR(DQuanExp(1 - std::exp(-1.0), 0.5), 2.0, 1e-15);
    EXPECT_EQ(DQuanExp(1, 0.5), kInf);
    EXPECT_NEAR(DQuanExtremeValue(std::exp(-1.0), 1.5, 2), 1.5, 1e-15);
    EXPECT_EQ(DQuanLogistic(0.5, 1.5, 2), 1.5);
    EXPECT_EQ(DQuanLogistic(1, 1.5, 2), kInf);

    int fail = 7;
    EXPECT_EQ(DFval(0.05, 3, 10, &fail), DQuanF(0.95, 3, 10));
    EXPECT_EQ(fail, 0);
}

TEST(Quantiles, SolverKeepsToItsBrackets)
{
    // The generic solver on the beta distribution: the support's ends for p
    // at its limits, a root inside for p between.
    EXPECT_EQ(DQuanSolve(0, 0.5, DProbBeta, DDensBeta, 2, 3, 200, 1e-10, 1, 0, 1, 1), 0.0);
    EXPECT_EQ(DQuanSolve(1, 0.5, DProbBeta, DDensBeta, 2, 3, 200, 1e-10, 1, 0, 1, 1), 1.0);
    EXPECT_EQ(DQuanSolve(1, 0.5, DProbBeta, DDensBeta, 2, 3, 200, 1e-10, 1, 0, 0, 1), kInf);
    for (double x0 : {1e-9, 0.3, 0.9999}) {
        const double x = DQuanSolve(0.25, x0, DProbBeta, DDensBeta, 2, 3, 200, 1e-10, 1, 0, 1, 1);
        EXPECT_NEAR(DProbBeta(x, 2, 3), 0.25, 1e-10) << x0;
    }
    // Too few rounds to get near: NaN rather than a wrong root.
    EXPECT_TRUE(std::isnan(DQuanSolve(1e-6, 0.9999, DProbBeta, DDensBeta, 2, 3, 1, 1e-10, 1, 0, 1, 1)));
}

TEST(Quantiles, NaNParametersGiveNaN)
{
    EXPECT_TRUE(std::isnan(DQuanLogNormal(kNaN)));
    EXPECT_TRUE(std::isnan(DQuanCauchy(kNaN)));
    EXPECT_TRUE(std::isnan(DQuanT(kNaN, 3)));
    for (double (*f)(double, double) : {DQuanTD, DQuanChi, DQuanExp}) {
        EXPECT_TRUE(std::isnan(f(kNaN, 2)));
        EXPECT_TRUE(std::isnan(f(0.5, kNaN)));
    }
    for (double (*f)(double, double, double) : {DQuanF, DQuanGamma, DQuanBeta, DQuanInvGaussian, DQuanMises,
                                                DQuanPareto, DQuanWeibull, DQuanExtremeValue, DQuanLogistic}) {
        EXPECT_TRUE(std::isnan(f(kNaN, 2, 3)));
        EXPECT_TRUE(std::isnan(f(0.5, kNaN, 3)));
        EXPECT_TRUE(std::isnan(f(0.5, 2, kNaN)));
    }
    EXPECT_TRUE(std::isnan(DQuanSolve(kNaN, 0.5, DProbBeta, DDensBeta, 2, 3, 200, 1e-10, 1, 0, 1, 1)));
    EXPECT_TRUE(std::isnan(DQuanSolve(0.5, 0.5, DProbBeta, DDensBeta, kNaN, 3, 200, 1e-10, 1, 0, 1, 1)));
    int fail = 0;
    EXPECT_TRUE(std::isnan(DFval(kNaN, 3, 4, &fail)));
}
