// Least squares by pivoted QR (transposed data) and by the normal equations.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/unit/decomp_test_util.h"
#include "yvdecomp.h"

using decomp_test::Mat;
using decomp_test::MaxAbsDiff;
using decomp_test::Mul;
using decomp_test::Ref;

TEST(LeastSquaresTest, QrAndNormalEquationsAgreeWithReference)
{
    const Mat &x = Ref("ols_x"), &y = Ref("ols_y");
    const int T = x.r, k = x.c, n = y.c;
    const Mat &bRef = Ref("ols_b"), &invRef = Ref("ols_xtxinv");
    const Mat xtxRef = Mul(x.t(), x);

    Mat xt = x.t(), yt = y.t();
    Mat b(n, k), inv(k, k), xtx(k, k);
    EXPECT_EQ(IOlsQR(xt.m, k, T, yt.m, n, b.m, inv.m, xtx.m), 1);
    EXPECT_LT(MaxAbsDiff(b, bRef), 1e-12);
    EXPECT_LT(MaxAbsDiff(inv, invRef), 1e-12);
    EXPECT_LT(MaxAbsDiff(xtx, xtxRef), 1e-12);

    // Normal equations, data in columns and in rows.
    for (int transposed = 0; transposed < 2; ++transposed) {
        Mat xn = transposed ? x.t() : Mat(x);
        Mat yn = transposed ? y.t() : Mat(y);
        Mat b2(n, k), inv2(k, k), xtx2(k, k);
        EXPECT_EQ(IOlsNorm(xn.m, k, T, yn.m, n, b2.m, inv2.m, xtx2.m, transposed), 1);
        EXPECT_LT(MaxAbsDiff(b2, bRef), 1e-10);
        EXPECT_LT(MaxAbsDiff(inv2, invRef), 1e-10);
        EXPECT_LT(MaxAbsDiff(xtx2, xtxRef), 1e-12);
    }

    // Only the coefficients, no optional outputs.
    Mat xt3 = x.t(), yt3 = y.t();
    Mat b3(n, k);
    EXPECT_EQ(IOlsQR(xt3.m, k, T, yt3.m, n, b3.m, nullptr, nullptr), 1);
    EXPECT_LT(MaxAbsDiff(b3, bRef), 1e-12);
}

TEST(LeastSquaresTest, RankDeficientRegressorsGetZeroCoefficients)
{
    // Column 2 repeats column 1: one direction is dropped, the fit is kept.
    const Mat x{{1, 2, 2}, {1, -1, -1}, {1, 0.5, 0.5}, {1, 3, 3}, {1, 1, 1}};
    const Mat y{{5.1}, {-1.2}, {2}, {7.4}, {2.9}};
    Mat xt = x.t(), yt = y.t();
    Mat b(1, 3, 9.0), inv(3, 3), xtx(3, 3);
    const int code = IOlsQR(xt.m, 3, 5, yt.m, 1, b.m, inv.m, xtx.m);
    EXPECT_LT(code, 0);
    EXPECT_TRUE(b[0][1] == 0.0 || b[0][2] == 0.0);

    // Same fitted values as the regression on the first two columns.
    const Mat x2{{1, 2}, {1, -1}, {1, 0.5}, {1, 3}, {1, 1}};
    Mat xt2 = x2.t(), yt2 = y.t();
    Mat b2(1, 2);
    EXPECT_EQ(IOlsQR(xt2.m, 2, 5, yt2.m, 1, b2.m, nullptr, nullptr), 1);
    EXPECT_NEAR(b[0][0], b2[0][0], 1e-12);
    EXPECT_NEAR(b[0][1] + b[0][2], b2[0][1], 1e-12);
    EXPECT_LT(MaxAbsDiff(xtx, Mul(x.t(), x)), 1e-12);
    // The inverse is that of the kept block, zero for the dropped variable.
    const int dropped = b[0][1] == 0.0 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(inv[dropped][i], 0.0);

    // The normal equations report a matrix that is not positive definite.
    Mat xn(x), yn(y);
    Mat bn(1, 3, 9.0), invn(3, 3, 9.0);
    EXPECT_LT(IOlsNorm(xn.m, 3, 5, yn.m, 1, bn.m, invn.m, nullptr, 0), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bn[0][i], 0.0);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(invn[i][j], 0.0);
    }
}

TEST(LeastSquaresTest, IllConditionedAndEmptyInputs)
{
    // A tiny regressor scale makes X'X ill-conditioned but still of full rank.
    const Mat x{{1, 1e-7}, {1, -2e-7}, {1, 3e-7}, {1, 0}};
    const Mat y{{1}, {2}, {3}, {4}};
    Mat xt = x.t(), yt = y.t();
    Mat b(1, 2);
    EXPECT_EQ(IOlsQR(xt.m, 2, 4, yt.m, 1, b.m, nullptr, nullptr), 2);
    Mat xn(x), yn(y), bn(1, 2);
    EXPECT_EQ(std::abs(IOlsNorm(xn.m, 2, 4, yn.m, 1, bn.m, nullptr, nullptr, 0)), 2);

    Mat e(1, 1);
    EXPECT_EQ(IOlsQR(e.m, 0, 4, e.m, 1, e.m, nullptr, nullptr), 0);
    EXPECT_EQ(IOlsQR(e.m, 1, 0, e.m, 1, e.m, nullptr, nullptr), 0);
    EXPECT_EQ(IOlsNorm(xn.m, 2, 4, yn.m, 1, nullptr, nullptr, nullptr, 0), 0);
}
