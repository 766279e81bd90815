// Smoothers against NumPy/SciPy (tests/data/smoothers/make_reference.py):
// the Hodrick-Prescott filter and the equally spaced spline against dense
// solves, the smoothing spline against SciPy's, the kernel regression
// against its formula; and the edge cases of the exponential smoothers.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_data.h"
#include "yvtimeseries.h"

namespace {

const std::vector<double> &Ref(const std::string &name)
{
    static const auto blocks = yvtest::ReadRefBlocks("smoothers/reference.txt");
    return yvtest::RefValues(blocks, name);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Smoothers, HodrickPrescottAndEquallySpacedSplineAgainstDenseSolves)
{
    const std::vector<double> &y = Ref("y");
    const int n = static_cast<int>(y.size());
    struct Case {
        double alpha;
        int hp;
        const char *want;
    };
    // alpha 0 stands for 1600.
    for (const Case &c :
         {Case{1600, 1, "hp_1600"}, Case{0, 1, "hp_1600"}, Case{10, 1, "hp_10"}, Case{10, 0, "spline_time_10"}}) {
        std::vector<double> out(n);
        ASSERT_EQ(FCubicSplineTime(y.data(), n, c.alpha, out.data(), c.hp), 1) << c.want;
        for (int t = 0; t < n; ++t)
            EXPECT_NEAR(out[t], Ref(c.want)[t], 1e-9) << c.want << " " << t;
    }
    double out[2];
    EXPECT_EQ(FCubicSplineTime(y.data(), 2, 1600, out, 1), 0);
}

TEST(Smoothers, SmoothingSplineMatchesSciPyAndMergesDuplicateKnots)
{
    const std::vector<double> &x = Ref("sx"), &y = Ref("sy");
    const int n = static_cast<int>(x.size());
    std::vector<double> fit(n), sorted(n);
    double alpha = 0.5, crit = 0, df = 0;
    ASSERT_EQ(FCubicSpline(y.data(), x.data(), n, &alpha, fit.data(), sorted.data(), &crit, &df, 0, 0), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(fit[i], Ref("spline_fit")[i], 1e-10) << i;
    EXPECT_NEAR(df, Ref("spline_df")[0], 1e-9);
    double rss = 0;
    for (int i = 0; i < n; ++i)
        rss += (y[i] - fit[i]) * (y[i] - fit[i]);
    const double den = n - (1.25 * df - 0.5);
    EXPECT_NEAR(crit, n * rss / (den * den), 1e-12);

    // Values between the knots (and beyond the last one, linearly).
    std::vector<double> gamma(n), s(n);
    ASSERT_EQ(fDoCubicSpline(y.data(), x.data(), n, s.data(), gamma.data(), nullptr, nullptr, 0, nullptr, 0.5), 1);
    const double at[] = {x[0] + 0.3, 5.0, x[n - 1] - 0.1};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dSplineFit(at[i], x.data(), s.data(), gamma.data(), n), Ref("spline_at")[i], 1e-10);
    const double beyond = dSplineFit(x[n - 1] + 2, x.data(), s.data(), gamma.data(), n);
    const double slope = (dSplineFit(x[n - 1] + 1, x.data(), s.data(), gamma.data(), n) - s[n - 1]);
    EXPECT_NEAR(beyond, s[n - 1] + 2 * slope, 1e-12);

    // A repeated x is one knot at the mean of its y values: the fit equals
    // the fit of the merged data, and every input gets a fitted value.
    std::vector<double> x2(x), y2(y);
    x2.insert(x2.begin() + 5, x[5]);
    y2.insert(y2.begin() + 5, y[5] + 1.0);
    std::vector<double> y1(y);
    y1[5] += 0.5;
    std::vector<double> fit2(n + 1), fit1(n), sorted2(n + 1);
    alpha = 0.5;
    ASSERT_EQ(FCubicSpline(y2.data(), x2.data(), n + 1, &alpha, fit2.data(), sorted2.data(), nullptr, nullptr, 0, 0),
              1);
    alpha = 0.5;
    ASSERT_EQ(FCubicSpline(y1.data(), x.data(), n, &alpha, fit1.data(), nullptr, nullptr, nullptr, 0, 0), 1);
    EXPECT_NEAR(fit2[5], fit1[5], 1e-12);
    EXPECT_NEAR(fit2[6], fit1[5], 1e-12);
    EXPECT_NEAR(fit2[n], fit1[n - 1], 1e-12);
    EXPECT_TRUE(std::isnan(sorted2[n]));

    // A missing y is filled from the spline; a missing x gets NaN.
    std::vector<double> y3(y), x3(x), fit3(n);
    y3[4] = kNaN;
    x3[7] = kNaN;
    alpha = 0.5;
    ASSERT_EQ(FCubicSpline(y3.data(), x3.data(), n, &alpha, fit3.data(), nullptr, nullptr, nullptr, 0, 0), 1);
    EXPECT_FALSE(std::isnan(fit3[4]));
    EXPECT_TRUE(std::isnan(fit3[7]));
}

TEST(Smoothers, SearchesReachATargetNumberOfDegreesOfFreedom)
{
    const std::vector<double> &y = Ref("y");
    const int n = static_cast<int>(y.size());
    std::vector<double> fit(n);
    double alpha = 0, df = 0, h = 0;
    ASSERT_EQ(FCubicSpline(y.data(), nullptr, n, &alpha, fit.data(), nullptr, nullptr, &df, 1, 8), 1);
    EXPECT_NEAR(df, 8.0, 0.05);
    ASSERT_EQ(FEpKernel(y.data(), nullptr, n, &h, fit.data(), nullptr, nullptr, &df, 1, 8), 1);
    EXPECT_NEAR(df, 8.0, 0.2);
    // Minimising the criterion gives no worse a criterion than the start.
    double c0 = 0, c1 = 0;
    alpha = 1600;
    ASSERT_EQ(FCubicSpline(y.data(), nullptr, n, &alpha, fit.data(), nullptr, &c0, nullptr, 0, 0), 1);
    alpha = 1600;
    ASSERT_EQ(FCubicSpline(y.data(), nullptr, n, &alpha, fit.data(), nullptr, &c1, nullptr, 1, 0), 1);
    EXPECT_LE(c1, c0);
}

TEST(Smoothers, KernelRegressionAndBandwidth)
{
    const std::vector<double> &x = Ref("sx"), &y = Ref("sy");
    const int n = static_cast<int>(x.size());
    std::vector<double> fit(n), sorted(n);
    double h = 1.5, df = 0;
    ASSERT_EQ(FEpKernel(y.data(), x.data(), n, &h, fit.data(), sorted.data(), nullptr, &df, 0, 0), 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(fit[i], Ref("kernel_fit")[i], 1e-13) << i;
        EXPECT_EQ(sorted[i], x[i]);
    }
    EXPECT_NEAR(df, Ref("kernel_df")[0], 1e-12);
    EXPECT_DOUBLE_EQ(DEpKernelBandWidth(nullptr, 0, 99), 0.75 * std::sqrt(9999.0 / 12) * std::pow(100.0, -0.2));
    const double v[] = {1, 3, kNaN, 5};
    EXPECT_DOUBLE_EQ(DEpKernelBandWidth(v, 0, 3), 0.75 * std::sqrt(8.0 / 3) * std::pow(3.0, -0.2));
    EXPECT_EQ(FEpKernel(y.data(), x.data(), 2, &h, fit.data(), nullptr, nullptr, nullptr, 0, 0), 0);
}

TEST(Smoothers, ExponentialSmoothing)
{
    // beta = 0: the plain EWMA started at the first observation; a run of
    // missing values is filled by the level (plus k times the trend).
    const double y[] = {1, 2, 4, kNaN, kNaN, 3};
    double out[6];
    ASSERT_EQ(FEWMA(y, 6, 0.5, 0.0, out), 1);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 1.5);
    EXPECT_EQ(out[2], 2.75);
    EXPECT_EQ(out[3], 2.75);
    EXPECT_EQ(out[4], 2.75);
    EXPECT_EQ(out[5], 2.875);
    ASSERT_EQ(FEWMA(y, 6, 0.5, 0.5, out), 1);
    EXPECT_EQ(out[1], 2.0); // the second observation starts the trend at 1
    // level 0.5*4 + 0.5*(2 + 1) = 3.5, trend 0.5*1 + 0.5*1.5 = 1.25
    EXPECT_EQ(out[2], 3.5);
    EXPECT_EQ(out[3], 3.5 + 1.25);
    EXPECT_EQ(out[4], 3.5 + 2 * 1.25);
    EXPECT_EQ(FEWMA(y, 2, 0.5, 0.5, out), 0);

    const double a[] = {1, 2, 3, 5, 4, 6}, b[] = {2, 4, 6, 10, 8, 12};
    ASSERT_EQ(FEWMC(a, b, 6, 0.9, 1, out), 1);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_TRUE(std::isnan(out[1]));
    for (int t = 2; t < 6; ++t)
        EXPECT_NEAR(out[t], 1.0, 1e-15); // b = 2 a
    ASSERT_EQ(FEWMC(a, b, 6, 0.9, 0, out), 1);
    EXPECT_NEAR(out[5], 1.0, 1e-15);
    EXPECT_EQ(FEWMC(a, b, 3, 0.9, 0, out), 0);
}

} // namespace
