// Column-wise variance and correlation, standardisation, moments and binning.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/decomp_test_util.h"
#include "yvdecomp.h"

using decomp_test::Mat;
using decomp_test::MaxAbsDiff;
using decomp_test::Ref;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(DescriptiveStatsTest, VarianceAndCorrelation)
{
    const Mat &x = Ref("ols_x"); // column 0 is constant
    Mat v(3, 3), c(3, 3);
    ASSERT_EQ(MatVariance(v.m, x.m, x.r, 3, 0), v.m);
    ASSERT_EQ(MatVariance(c.m, x.m, x.r, 3, 1), c.m);
    for (int j = 0; j < 3; ++j) {
        double mean = 0.0, ss = 0.0;
        for (int t = 0; t < x.r; ++t)
            mean += x[t][j] / x.r;
        for (int t = 0; t < x.r; ++t)
            ss += (x[t][j] - mean) * (x[t][j] - mean);
        EXPECT_NEAR(v[j][j], ss / x.r, 1e-14); // divisor n
        EXPECT_EQ(c[0][j], 0.0);
        EXPECT_EQ(c[j][0], 0.0);
    }
    EXPECT_NEAR(c[1][1], 1.0, 1e-15);
    EXPECT_NEAR(c[2][2], 1.0, 1e-15);
    const Mat &corr = Ref("corr");
    EXPECT_NEAR(c[1][2], corr[0][1], 1e-14);
    EXPECT_NEAR(c[2][1], corr[1][0], 1e-14);
    EXPECT_EQ(MatVariance(nullptr, x.m, x.r, 3, 0), nullptr);
}

// A correlation does not change when a column is scaled by a power of two:
// columns scaled toward the top of the double range give the same matrix
// bit for bit (their sums and cross-products overflowed to NaN), a
// constant column among them stays constant, and a column whose variance
// is below 1e-20 is still taken as constant.
TEST(DescriptiveStatsTest, CorrelationOfColumnsNearTheTopOfTheRange)
{
    Mat x{{1, 2, 7}, {2, 1, 7}, {3, 5, 7}, {4, 3, 7}};
    Mat want(3, 3);
    ASSERT_EQ(MatVariance(want.m, x.m, 4, 3, 1), want.m);
    for (int k : {501, 800, 1000, 1020}) {
        for (int s : {0, 1}) {
            Mat y = x, c(3, 3);
            for (int t = 0; t < 4; ++t)
                for (int j = 0; j < 3; ++j)
                    y[t][j] = std::ldexp(x[t][j], j == s || j == 2 ? k : 0);
            ASSERT_EQ(MatVariance(c.m, y.m, 4, 3, 1), c.m);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(c[i][j], want[i][j]) << "2^" << k << ", " << i << ", " << j;
        }
    }
    Mat tiny{{1e-11, 1}, {2e-11, 2}, {3e-11, 4}};
    Mat c(2, 2);
    ASSERT_EQ(MatVariance(c.m, tiny.m, 3, 2, 1), c.m);
    EXPECT_EQ(c[0][0], 0.0);
    EXPECT_EQ(c[1][1], 1.0);
}

TEST(DescriptiveStatsTest, StandardizedColumns)
{
    Mat x{{1, 5, 2}, {2, 5, 4}, {3, 5, 9}, {6, 5, 1}};
    Mat z(4, 3, 9.0);
    ASSERT_EQ(MatStandardize(z.m, x.m, 4, 3), z.m);
    for (int j : {0, 2}) {
        double s = 0.0, ss = 0.0;
        for (int t = 0; t < 4; ++t) {
            s += z[t][j];
            ss += z[t][j] * z[t][j];
        }
        EXPECT_NEAR(s, 0.0, 1e-14);
        EXPECT_NEAR(ss / 4, 1.0, 1e-14);
    }
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(z[t][1], 0.0); // constant column
    // In place gives the same.
    ASSERT_EQ(MatStandardize(x.m, x.m, 4, 3), x.m);
    EXPECT_EQ(MaxAbsDiff(x, z), 0.0);
    EXPECT_EQ(MatStandardize(nullptr, x.m, 4, 3), nullptr);
}

TEST(DescriptiveStatsTest, MomentsAgainstReference)
{
    const Mat &x = Ref("mom_x");
    for (int standardize = 0; standardize < 2; ++standardize) {
        const Mat &ref = Ref(standardize ? "mom_std" : "mom_raw");
        Mat out(6, 1);
        Moments(x.m, x.r, 1, 1, standardize, 5, out.m);
        for (int r = 0; r < 6; ++r)
            EXPECT_NEAR(out[r][0], ref[r][0], 1e-13 * (1 + std::fabs(ref[r][0]))) << standardize << " row " << r;
    }
}

TEST(DescriptiveStatsTest, MomentsEdgeCases)
{
    // Columns: constant; with NaN and infinity; nothing usable; plain.
    Mat x{{2, 1, kNaN, 1}, {2, kNaN, kInf, 2}, {2, 3, kNaN, 3}, {2, -kInf, kNaN, 4}};
    Mat out(6, 4, 77.0);
    Moments(x.m, 4, 4, 1, 1, 4, out.m);
    EXPECT_EQ(out[0][0], 4.0);
    EXPECT_EQ(out[1][0], 2.0);
    EXPECT_EQ(out[2][0], 0.0);
    EXPECT_TRUE(std::isnan(out[3][0])); // 0/0 skewness
    EXPECT_TRUE(std::isnan(out[4][0]));
    EXPECT_EQ(out[0][1], 2.0); // NaN and infinities skipped
    EXPECT_EQ(out[1][1], 2.0);
    EXPECT_EQ(out[2][1], 1.0);
    EXPECT_EQ(out[0][2], 0.0);
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(std::isnan(out[r][2])) << r;
    EXPECT_EQ(out[5][3], 77.0); // rows above the order are not written

    // Without skipping, a NaN spreads into the moments of its column.
    Mat raw(3, 4);
    Moments(x.m, 4, 4, 0, 0, 2, raw.m);
    EXPECT_EQ(raw[0][1], 4.0);
    EXPECT_TRUE(std::isnan(raw[1][1]));
    EXPECT_EQ(raw[2][3], 1.25);

    Mat only(1, 4, 5.0);
    Moments(x.m, 4, 4, 1, 1, 0, only.m);
    EXPECT_EQ(only[0][2], 0.0);
    EXPECT_EQ(only[0][3], 4.0);
}

TEST(DescriptiveStatsTest, Discretize)
{
    struct Case {
        std::vector<double> x;
        double a, b;
        int m, linear;
        std::vector<double> counts;
    } cases[] = {
        // 0.5 is half a step above 0 and goes up; 9 lies outside the grid.
        {{0, 0.5, 1.2, 2, 4, 9}, 0, 4, 5, 0, {1, 2, 1, 0, 1}},
        // Limits in either order.
        {{0, 0.5, 1.2, 2, 4, 9}, 4, 0, 5, 0, {1, 2, 1, 0, 1}},
        // Equal limits use the data range (1 .. 3).
        {{1, 3, 2, 2.4}, 5, 5, 3, 0, {1, 2, 1}},
        // Linear binning splits by distance; the ends count whole.
        {{0, 0.25, 1.5, 4, 5}, 0, 4, 5, 1, {1.75, 0.75, 0.5, 0, 1}},
        // m below 2 becomes 2.
        {{0, 0.4, 0.6, 1}, 0, 1, 1, 0, {2, 2}},
    };
    for (const Case &c : cases) {
        const int m = c.m < 2 ? 2 : c.m;
        std::vector<double> counts(m, -1.0), grid(m, -1.0);
        EXPECT_EQ(VecDiscretize(c.x.data(), static_cast<int>(c.x.size()), c.a, c.b, counts.data(), c.m, grid.data(),
                                c.linear),
                  counts.data());
        for (int i = 0; i < m; ++i)
            EXPECT_NEAR(counts[i], c.counts[i], 1e-15) << "a=" << c.a << " point " << i;
        EXPECT_EQ(grid[0], std::min(c.a, c.b) == std::max(c.a, c.b) ? 1.0 : std::min(c.a, c.b));
    }
    // Linear weights of values inside the grid sum to their number.
    std::vector<double> x = {0.1, 0.7, 1.9, 2.2, 2.999, 0.0};
    std::vector<double> counts(4);
    VecDiscretize(x.data(), 6, 0, 3, counts.data(), 4, nullptr, 1);
    EXPECT_NEAR(counts[0] + counts[1] + counts[2] + counts[3], 6.0, 1e-13);
}
