// Singular value decomposition, rank, norms, null space and generalised
// inverses.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/decomp_test_util.h"
#include "yvdecomp.h"
#include "yvkernels.h"

using decomp_test::Identity;
using decomp_test::Mat;
using decomp_test::MaxAbsDiff;
using decomp_test::Mul;
using decomp_test::Ref;

namespace {

// Builds the square matrix S from the singular values so that U S V' can be multiplied out. The
// elements off the diagonal are not set here and rely on Mat starting out at zero.
Mat Diag(const std::vector<double> &w)
{
    Mat d(static_cast<int>(w.size()), static_cast<int>(w.size()));
    for (size_t i = 0; i < w.size(); ++i)
        d[static_cast<int>(i)][static_cast<int>(i)] = w[i];
    return d;
}

} // namespace

TEST(SvdTest, DecompositionReproducesTheMatrix)
{
    const Mat &a = Ref("svd_a");
    const Mat &wRef = Ref("svd_w");
    const int m = a.r, n = a.c;
    // The product, the orthogonality and the signs must hold with and without sorting; the order
    // of the values is compared with the reference only when sorting is on.
    for (int sort = 0; sort < 2; ++sort) {
        Mat u(m, n), v(n, n);
        std::vector<double> w(n);
        ASSERT_EQ(IDecSVD(a.m, m, n, w.data(), 1, u.m, 1, v.m, sort), 0);
        EXPECT_LT(MaxAbsDiff(Mul(Mul(u, Diag(w)), v.t()), a), 1e-13);
        // U is m by n, so its columns are orthonormal and U'U is the identity of size n; U U'
        // would not be for m > n.
        EXPECT_LT(MaxAbsDiff(Mul(u.t(), u), Identity(n)), 1e-14);
        EXPECT_LT(MaxAbsDiff(Mul(v.t(), v), Identity(n)), 1e-14);
        for (int i = 0; i < n; ++i)
            EXPECT_GE(w[i], 0.0);
        if (sort) {
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w[i], wRef[0][i], 1e-13);
        }
    }
    // In place: U overwrites A.
    Mat inPlace(a);
    std::vector<double> w(n);
    // No vectors are asked for, so V can be null. A copy of the reference matrix is passed because
    // its storage is also given for U.
    ASSERT_EQ(IDecSVD(inPlace.m, m, n, w.data(), 0, inPlace.m, 0, nullptr, 1), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(w[i], wRef[0][i], 1e-13);
}

TEST(SvdTest, SortingPermutesTheSingularVectors)
{
    // The larger value 3 belongs to the second axis. Sorting moves it to the front, and the
    // matching columns of U and V must move with it, so their first columns point along the second
    // axis.
    Mat a{{1, 0}, {0, 3}};
    Mat u(2, 2), v(2, 2);
    double w[2];
    ASSERT_EQ(IDecSVD(a.m, 2, 2, w, 1, u.m, 1, v.m, 1), 0);
    EXPECT_DOUBLE_EQ(w[0], 3.0);
    EXPECT_DOUBLE_EQ(w[1], 1.0);
    // Absolute values are compared because a column of U and the same column of V may both change
    // sign without changing the product.
    EXPECT_DOUBLE_EQ(std::fabs(u[1][0]), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(v[1][0]), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(u[0][1]), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(v[0][1]), 1.0);

    // A larger case: the values come out decreasing and U S V' still holds.
    const Mat &s = Ref("svd_s");
    Mat us(4, 4), vs(4, 4);
    std::vector<double> ws(4);
    ASSERT_EQ(IDecSVD(s.m, 4, 4, ws.data(), 1, us.m, 1, vs.m, 1), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ws[i], Ref("svd_s_w")[0][i], 1e-13);
    EXPECT_LT(MaxAbsDiff(Mul(Mul(us, Diag(ws)), vs.t()), s), 1e-13);
}

TEST(SvdTest, BadArgumentsAndNaN)
{
    Mat a{{1, 2, 3}, {4, 5, 6}};
    Mat keep(a);
    // The sevens are markers: if the call refuses its arguments, they must still be there.
    Mat u(2, 3, 7.0), v(3, 3);
    double w[3] = {7, 7, 7}, work[3];
    // Wider than tall: n, nothing touched.
    EXPECT_EQ(ISVDdec(a.m, 2, 3, w, 1, u.m, 1, v.m, work, 1), 3);
    EXPECT_EQ(MaxAbsDiff(a, keep), 0.0);
    EXPECT_EQ(u[0][0], 7.0);
    EXPECT_EQ(w[0], 7.0);

    Mat t = a.t();
    Mat ut(3, 2);
    EXPECT_EQ(ISVDdec(t.m, 3, 2, w, 1, ut.m, 1, nullptr, work, 0), 2); // V wanted, none given
    EXPECT_EQ(ISVDdec(t.m, 3, 2, w, 1, ut.m, 1, t.m, work, 0), 2);     // V would overwrite A

    // A NaN in the input is reported as 1 by IDecSVD but as -2 by ISVDdecVals and IMatRank, while
    // a missing array for the values gives -1. Callers must not treat these codes alike.
    t[1][1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(IDecSVD(t.m, 3, 2, w, 1, ut.m, 1, v.m, 1), 1);
    EXPECT_EQ(ISVDdecVals(t.m, 3, 2, w), -2);
    EXPECT_EQ(IMatRank(t.m, 3, 2, 1e-10, 0), -2);
    EXPECT_EQ(ISVDdecVals(a.m, 2, 3, nullptr), -1);
}

TEST(SvdTest, SingularValuesOfWideAndTallMatricesAgree)
{
    const Mat &a = Ref("svd_a");
    // A matrix and its transpose have the same singular values. ISVDdecVals takes the wide form
    // too, which ISVDdec refuses, and three values result either way.
    const Mat at = a.t();
    double w1[3], w2[3];
    ASSERT_EQ(ISVDdecVals(a.m, 5, 3, w1), 0);
    ASSERT_EQ(ISVDdecVals(at.m, 3, 5, w2), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(w1[i], Ref("svd_w")[0][i], 1e-13);
        EXPECT_NEAR(w2[i], w1[i], 1e-13);
    }
    // The square of 3e300 is beyond the range of a double, so the length must be found without
    // squaring the arguments directly. The tolerance of 1e286 is about 2e-15 of the result.
    EXPECT_NEAR(pythag(3e300, 4e300), 5e300, 1e286);
    EXPECT_EQ(pythag(0.0, -0.0), 0.0);
    EXPECT_EQ(pythag(-2.0, 0.0), 2.0);
}

TEST(SvdTest, RankDecisions)
{
    Mat zero(3, 2);
    Mat eye = Identity(2);
    const Mat &s = Ref("svd_s");
    EXPECT_EQ(IMatRank(zero.m, 3, 2, 1e-10, 0), 0);
    // With a last argument of 1 the limit is absolute: both singular values of the identity are 1,
    // so 0.5 counts two and 1.5 counts none.
    EXPECT_EQ(IMatRank(eye.m, 2, 2, 0.5, 1), 2);
    EXPECT_EQ(IMatRank(eye.m, 2, 2, 1.5, 1), 0);
    EXPECT_EQ(IMatRank(eye.m, 0, 2, 0.5, 1), 0);
    EXPECT_EQ(IMatRank(s.m, 4, 4, 10 * DGetInvertEps(), 0), 2);
    const Mat st = s.t();
    EXPECT_EQ(IMatRank(st.m, 4, 4, 10 * DGetInvertEps(), 0), 2);
    // Relative to the largest absolute row sum (10): the limit 0.1 x 10 = 1 is
    // not exceeded by the second value.
    Mat d{{10, 0}, {0, 1}};
    EXPECT_EQ(IMatRank(d.m, 2, 2, 0.1, 0), 1);
    // Taken as an absolute limit, 0.1 is exceeded by both 10 and 1.
    EXPECT_EQ(IMatRank(d.m, 2, 2, 0.1, 1), 2);
}

TEST(SvdTest, NormsOfVectorsAndMatrices)
{
    // A vector gives the same norms as a row and as a column. Type 0 is the largest absolute
    // element, 1 the sum, -1 the smallest, and 3 the cube root of 27 + 64 = 91; the unsupported
    // type -2 gives 0.
    Mat row{{3, -4}};
    Mat col{{3}, {-4}};
    struct Case {
        int type;
        double value;
    } vec[] = {{0, 4}, {1, 7}, {2, 5}, {'F', 5}, {'f', 5}, {-1, 3}, {3, std::cbrt(91.0)}, {-2, 0}};
    for (const Case &c : vec) {
        EXPECT_NEAR(DMatNorm(row.m, 1, 2, c.type), c.value, 1e-14) << c.type;
        EXPECT_NEAR(DMatNorm(col.m, 2, 1, c.type), c.value, 1e-14) << c.type;
    }
    Mat m{{1, -2}, {-3, 4}, {0.5, 0}};
    // For a matrix the types mean row and column sums. The absolute row sums are 3, 7 and 0.5, so
    // type 0 gives 7 and type -1 gives 0.5; the column sums are 4.5 and 6, so type 1 gives 6. Type
    // 3 is defined for vectors only and gives 0 here.
    Case mat[] = {{-1, 0.5}, {0, 7}, {1, 6}, {'F', std::sqrt(30.25)}, {'f', std::sqrt(30.25)}, {3, 0}, {-2, 0}};
    for (const Case &c : mat)
        EXPECT_NEAR(DMatNorm(m.m, 3, 2, c.type), c.value, 1e-14) << c.type;
    double w[2];
    ASSERT_EQ(ISVDdecVals(m.m, 3, 2, w), 0);
    // Type 2 is the largest singular value, which comes first in w.
    EXPECT_DOUBLE_EQ(DMatNorm(m.m, 3, 2, 2), w[0]);
    EXPECT_EQ(DMatNorm(m.m, 0, 2, 0), 0.0);
    EXPECT_EQ(DMatNorm(m.m, 2, 0, 0), 0.0);
}

TEST(SvdTest, NullSpaceIsOrthogonalToTheColumns)
{
    // The input has one column, but the array needs room for three, because the basis of the null
    // space is written back into it.
    Mat a(3, 3);
    a[0][0] = 1;
    a[1][0] = 1;
    a[2][0] = 0;
    // The column is kept separately, as the call below overwrites the one in a.
    const Mat col = [] {
        Mat c(3, 1);
        c[0][0] = 1;
        c[1][0] = 1;
        return c;
    }();
    // One independent column in three dimensions leaves 3 - 1 = 2 basis vectors, stored in columns
    // 0 and 1.
    EXPECT_EQ(INullSpace(a.m, 3, 1, 0), 2);
    for (int j = 0; j < 2; ++j) {
        double dot = 0.0, len = 0.0;
        for (int i = 0; i < 3; ++i) {
            dot += a[i][j] * col[i][0];
            len += a[i][j] * a[i][j];
        }
        EXPECT_NEAR(dot, 0.0, 1e-14);
        EXPECT_NEAR(len, 1.0, 1e-14);
    }
    Mat wide(2, 3);
    EXPECT_EQ(INullSpace(wide.m, 2, 3, 0), -1);
    // A full-rank square matrix has no null space.
    Mat eye = Identity(3);
    EXPECT_EQ(INullSpace(eye.m, 3, 3, 0), 0);
}

TEST(SvdTest, GeneralisedInverse)
{
    // The result starts at 9 so that the zero written for a zero matrix can be told from an
    // element left alone.
    Mat zero{{0}}, two{{2}}, r(1, 1, 9.0);
    double w = -1;
    EXPECT_EQ(MatGenInvert(zero.m, 1, 1, r.m, &w), r.m);
    EXPECT_EQ(r[0][0], 0.0);
    EXPECT_EQ(w, 0.0);
    MatGenInvert(two.m, 1, 1, r.m, nullptr);
    EXPECT_DOUBLE_EQ(r[0][0], 0.5);
    EXPECT_EQ(MatGenInvert(two.m, 0, 1, r.m, nullptr), nullptr);

    // Wide and tall forms against the reference, and the Penrose conditions.
    const Mat &g = Ref("pinv_a");
    const Mat &pinv = Ref("pinv");
    Mat gp(4, 3);
    double wv[3];
    ASSERT_NE(MatGenInvert(g.m, 3, 4, gp.m, wv), nullptr);
    EXPECT_LT(MaxAbsDiff(gp, pinv), 1e-13);
    EXPECT_LT(MaxAbsDiff(Mul(Mul(g, gp), g), g), 1e-13);
    EXPECT_LT(MaxAbsDiff(Mul(Mul(gp, g), gp), gp), 1e-13);
    // The generalised inverse of a transpose is the transpose of the generalised inverse, so one
    // reference serves both shapes.
    const Mat gt = g.t();
    Mat gtp(3, 4);
    ASSERT_NE(MatGenInvert(gt.m, 4, 3, gtp.m, nullptr), nullptr);
    EXPECT_LT(MaxAbsDiff(gtp, pinv.t()), 1e-13);

    // Symmetric form on a rank-deficient positive semi-definite matrix, in place.
    Mat s = Mul(g.t(), g);
    Mat expect(4, 4);
    // The general form must run first, since the symmetric call then overwrites s. With g of three
    // rows, the 4 by 4 product has rank 3 at most and no ordinary inverse.
    ASSERT_NE(MatGenInvert(s.m, 4, 4, expect.m, nullptr), nullptr);
    double ws[4];
    ASSERT_EQ(MatGenInvertSym(s.m, 4, s.m, ws), s.m);
    EXPECT_LT(MaxAbsDiff(s, expect), 1e-12);
    EXPECT_EQ(MatGenInvertSym(s.m, 0, s.m, nullptr), nullptr);
}
