// Pivoted Householder QR of transposed data, its rank test, stored
// reflections, the value quicksort, Givens rotations and sweeps, and
// modified Gram-Schmidt.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/decomp_test_util.h"
#include "yvdecomp.h"
#include "yvkernels.h"

using decomp_test::Identity;
using decomp_test::Mat;
using decomp_test::MaxAbsDiff;
using decomp_test::Mul;

namespace {

// Rebuilds Q (T x T) and R (T x k) from a decomposed Xt and checks that
// Q R equals the data with its columns permuted as the pivots say.
void ExpectQRReproduces(const Mat &original, const Mat &xt, const std::vector<int> &piv, const std::vector<double> &tau)
{
    // Each row of the decomposed matrix belongs to one variable. Row j holds column j of R in its
    // elements 0 to j and, behind them, the tail of reflection j, whose leading 1 is not stored.
    const int k = xt.r, T = xt.c;
    Mat v(k, T);
    for (int j = 0; j < k && j < T; ++j) {
        v[j][j] = 1.0;
        for (int i = j + 1; i < T; ++i)
            v[j][i] = xt[j][i];
        // The stored tau is -2 / v'v: the rows of V describe the same reflection.
        double vv = 0.0;
        for (int i = 0; i < T; ++i)
            vv += v[j][i] * v[j][i];
        EXPECT_NEAR(tau[j], -2.0 / vv, 1e-14);
    }
    Mat q = Identity(T);
    // Applied to the rows of an identity, the reflections turn row t into Q'e_t, which is row t of
    // Q; the result is therefore Q itself and not its transpose.
    DecQRtMult(v.m, nullptr, T, q.m, T, k < T ? k : T);
    Mat r(T, k);
    for (int j = 0; j < k; ++j)
        for (int i = 0; i <= j && i < T; ++i)
            r[i][j] = xt[j][i];
    std::vector<int> perm(k);
    for (int j = 0; j < k; ++j)
        perm[j] = j;
    // The pivots are a sequence of swaps, not a permutation, and must be replayed in order. With
    // pivots 1, 1 the first step turns 0, 1 into 1, 0 and the second swaps position 1 with itself.
    for (int j = 0; j < k; ++j)
        std::swap(perm[j], perm[piv[j]]);
    Mat xp(T, k);
    for (int j = 0; j < k; ++j)
        for (int t = 0; t < T; ++t)
            xp[t][j] = original[perm[j]][t];
    EXPECT_LT(MaxAbsDiff(Mul(q, r), xp), 1e-12);
    EXPECT_LT(MaxAbsDiff(Mul(q, q.t()), Identity(T)), 1e-13);
}

} // namespace

TEST(QrTest, PivotedDecompositionReproducesTheData)
{
    const Mat cases[] = {
        {{1, 2, 3, 4, 5, 6}, {2, -1, 0.5, 3, 3, 1}, {0, 0, 9, -2, 1, 1}, {4, 4, 4, 4, 4, 4}},
        {{1, 2}, {3, 4}, {5, 6.5}},        // more variables than observations
        {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}, // collinear rows
    };
    for (const Mat &data : cases) {
        Mat xt(data);
        std::vector<int> piv(xt.r, -1);
        std::vector<double> tau(xt.r, 0.0);
        // The result is 1 for the collinear rows as well: this function does not report the rank,
        // which the tests of IDecQRt below cover.
        ASSERT_EQ(IDecQRtEx(xt.m, xt.r, xt.c, piv.data(), tau.data()), 1);
        for (int j = 0; j < xt.r; ++j) {
            // A row is swapped only with itself or a later one, so rows already reduced stay in
            // place.
            EXPECT_GE(piv[j], j);
            EXPECT_LT(piv[j], xt.r);
        }
        ExpectQRReproduces(data, xt, piv, tau);
    }
}

TEST(QrTest, WithoutPivotingTheOrderIsKept)
{
    const Mat data{{0.5, 1, 1}, {3, 0, 4}};
    Mat xt(data);
    std::vector<double> tau(2);
    ASSERT_EQ(iDefaultDecQRtEx(xt.m, 2, 3, nullptr, tau.data()), 1);
    // Pivots 0, 1 swap nothing, so the helper compares against the data in its own order.
    ExpectQRReproduces(data, xt, {0, 1}, tau);
}

TEST(QrTest, SingleRowMapsToMinusItsNorm)
{
    Mat xt{{3, 4}};
    int piv = -1;
    double tau = 0.0;
    ASSERT_EQ(IDecQRtEx(xt.m, 1, 2, &piv, &tau), 1);
    EXPECT_DOUBLE_EQ(xt[0][0], -5.0);
    // The reflection is v = (1, 0.5), so v'v = 1.25 and tau = -2 / 1.25 = -1.6.
    EXPECT_DOUBLE_EQ(tau, -1.6);
    EXPECT_DOUBLE_EQ(xt[0][1], 0.5); // 4 / (3 + 5)
    EXPECT_EQ(piv, 0);
}

TEST(QrTest, ZeroRowStopsTheDecomposition)
{
    Mat xt{{0, 0, 0}, {1, 2, 3}};
    int piv[2] = {-1, -1};
    int rank = -1;
    EXPECT_EQ(IDecQRt(xt.m, 2, 3, piv, &rank), -2);
    // The nonzero row is brought to the front by swapping rows 0 and 1. What remains is zero, so
    // the second pivot stays at 1, the rank is 1 and the code is -2.
    EXPECT_EQ(piv[0], 1);
    EXPECT_EQ(piv[1], 1);
    EXPECT_EQ(xt[1][1], 0.0);
    EXPECT_EQ(rank, 1);
    EXPECT_NEAR(std::fabs(xt[0][0]), std::sqrt(14.0), 1e-14);
}

TEST(QrTest, EmptyInputAndAllZeroData)
{
    Mat xt(2, 3);
    int piv[2], rank = -1;
    // Without rows or columns the code is 0, which differs from the -1 for data that is there but
    // all zero.
    EXPECT_EQ(IDecQRt(xt.m, 0, 3, piv, &rank), 0);
    EXPECT_EQ(IDecQRt(xt.m, 2, 0, piv, &rank), 0);
    EXPECT_EQ(IDecQRt(xt.m, 2, 3, piv, &rank), -1); // all zero
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(piv[0], 0);
    EXPECT_EQ(piv[1], 1);
}

TEST(QrTest, RankDecisionAroundTheInvertEpsilon)
{
    const double eps = DGetInvertEps();
    // Code 1 stands for full rank, 2 for full rank but ill-conditioned, and -2 for deficient rank.
    // The first row has length 1 and is orthogonal to the second, so delta itself becomes the
    // second diagonal element.
    struct Case {
        double delta;
        int code, rank;
    } cases[] = {
        {1e-3, 1, 2},        // well conditioned
        {1e-7, 2, 2},        // delta^2 below eps: ill-conditioned, full rank
        {eps * 1.01, 2, 2},  // diagonal just above sqrt(smax) eps
        {eps * 0.99, -2, 1}, // just below: rank deficient
        {0.0, -2, 1},
    };
    for (const Case &c : cases) {
        Mat xt{{1, 0, 0, 0}, {0, c.delta, 0, 0}};
        int piv[2], rank = -1;
        EXPECT_EQ(IDecQRt(xt.m, 2, 4, piv, &rank), c.code) << c.delta;
        EXPECT_EQ(rank, c.rank) << c.delta;
    }
    // A larger epsilon moves the decision.
    SetInvertEps(1e-5);
    // 1e-6 lies above the delta of 1e-7 that still had rank 2, and loses the rank only because
    // epsilon is now 1e-5.
    Mat xt{{1, 0, 0, 0}, {0, 1e-6, 0, 0}};
    int piv[2], rank = -1;
    EXPECT_EQ(IDecQRt(xt.m, 2, 4, piv, &rank), -2);
    EXPECT_EQ(rank, 1);
    // Epsilon is a global setting, so the old value is put back for the tests that follow.
    SetInvertEps(eps);
}

TEST(QrTest, StoredReflectionsTriangulariseTheColumns)
{
    const Mat data{{1, 2, 3, 4, 5}, {2, -1, 0.5, 3, 3}, {0, 1, 9, -2, 1}};
    Mat xt(data);
    double tau[3];
    // Null pivots keep the order of the variables, so the results below can be compared with R
    // without a permutation.
    ASSERT_EQ(IDecQRtEx(xt.m, 3, 5, nullptr, tau), 1);
    Mat v(3, 5);
    for (int j = 0; j < 3; ++j) {
        v[j][j] = 1.0;
        for (int i = j + 1; i < 5; ++i)
            v[j][i] = xt[j][i];
    }
    // Q' X by columns (Mul) and Q' applied to the rows of X' (Mult) agree and
    // give R above zeros.
    Mat x = data.t();
    DecQRtMul(v.m, nullptr, 5, x.m, 3, 3);
    Mat rows(data);
    DecQRtMult(v.m, nullptr, 5, rows.m, 3, 3);
    EXPECT_LT(MaxAbsDiff(x, rows.t()), 1e-13);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(x[i][j], i <= j ? xt[j][i] : 0.0, 1e-13) << i << "," << j;
    // A zero reflection ends the sequence.
    Mat y(data), w(data);
    // The third reflection is left intact. That applying three gives exactly the result of
    // applying one shows that the sequence stops at the zero and does not merely skip it.
    for (int i = 0; i < 5; ++i)
        v[1][i] = 0.0;
    DecQRtMult(v.m, nullptr, 5, y.m, 3, 3);
    DecQRtMult(v.m, nullptr, 5, w.m, 3, 1);
    EXPECT_EQ(MaxAbsDiff(y, w), 0.0);
}

TEST(ValueSortTest, SortsDecreasingWithCompanionsAndRows)
{
    double key[] = {1, 3, 2};
    double comp[] = {0, 1, 2};
    Mat rows{{10, 11, 12}, {30, 31, 32}, {20, 21, 22}};
    // The last two arguments are the first and last index, both included. The companion values
    // start as 0, 1, 2 and so record where each key came from.
    QSortVecMat(key, comp, rows.m, 3, 0, 2);
    EXPECT_EQ(std::vector<double>(key, key + 3), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(std::vector<double>(comp, comp + 3), (std::vector<double>{1, 2, 0}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i][0], key[i] * 10) << i;

    // 5 and 3 occur twice, so the order of the indices is not fixed. The check looks each index up
    // in the old values instead.
    std::vector<double> many = {5, -1, 5, 0, 7, 3, 3, 9, -4, 2, 8, 1};
    std::vector<double> idx(many.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = static_cast<double>(i);
    const std::vector<double> before = many;
    QSortVecMat(many.data(), idx.data(), nullptr, 12, 0, 11);
    for (size_t i = 0; i + 1 < many.size(); ++i)
        EXPECT_GE(many[i], many[i + 1]);
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(before[static_cast<size_t>(idx[i])], many[i]);
}

TEST(GivensTest, RotationZeroesTheSecondElement)
{
    struct Case {
        double a, b, c, s;
    } cases[] = {{0, 0, 1, 0}, {3, 4, -0.6, 0.8}, {5, 0, 1, 0}, {4, 3, 0.8, -0.6}, {0, 2, 0, 1}};
    for (const Case &k : cases) {
        // The 9s show that both results are written, also for a = b = 0, which gives the identity
        // rotation.
        double c = 9, s = 9;
        DGivens(k.a, k.b, &c, &s);
        EXPECT_NEAR(c, k.c, 1e-15) << k.a << "," << k.b;
        EXPECT_NEAR(s, k.s, 1e-15) << k.a << "," << k.b;
        EXPECT_NEAR(k.a * s + k.b * c, 0.0, 1e-15);
        // The sign of the length is not fixed: 3, 4 gives -5 while 4, 3 gives +5.
        EXPECT_NEAR(std::fabs(k.a * c - k.b * s), std::hypot(k.a, k.b), 1e-14);
    }
    Mat m{{3, 1}, {4, 2}};
    // Row 0 becomes c row0 - s row1 and row 1 becomes s row0 + c row1. In column 1 that is -0.6 -
    // 1.6 = -2.2 and 0.8 - 1.2 = -0.4.
    EXPECT_EQ(GivensApplyRow(m.m, 0, 1, 0, 1, -0.6, 0.8), m.m);
    EXPECT_NEAR(m[0][0], -5.0, 1e-15);
    EXPECT_NEAR(m[1][0], 0.0, 1e-15);
    EXPECT_NEAR(m[0][1], -2.2, 1e-15);
    EXPECT_NEAR(m[1][1], -0.4, 1e-15);
    Mat n{{3, 4}, {1, 2}};
    GivensApplyCol(n.m, 0, 1, 0, 0, -0.6, 0.8);
    EXPECT_NEAR(n[0][0], -5.0, 1e-15);
    EXPECT_NEAR(n[0][1], 0.0, 1e-15);
    EXPECT_EQ(n[1][0], 1.0); // row 1 is outside the range
}

namespace {

// Compares with exact zero, so the sweeps must store zeros and not leave rounding behind. Rows
// below the last column are checked too.
bool UpperTriangular(const Mat &a)
{
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < i && j < a.c; ++j)
            if (a[i][j] != 0.0)
                return false;
    return true;
}

} // namespace

TEST(GivensTest, SweepsRestoreTriangularFormAndKeepTheProduct)
{
    // Upper Hessenberg-like R (one and two sub-diagonals) and a spike in
    // column 1.
    const Mat r0{{2, 1, 0.5, 1}, {1, 3, 1, -1}, {0.5, 2, 4, 2}, {0, 0.3, 1, 5}, {0, 0, 0.7, 1}};
    // The diagonal form is given the sub-diagonals 1 and 2, the column form the columns 0 to 3.
    // Each runs in both directions, and Q must gather the rotations so that QR gives back the
    // start.
    struct Case {
        bool diag;
        int k1, k2;
    } cases[] = {{true, 1, 2}, {true, 2, 1}, {false, 0, 3}, {false, 3, 0}};
    for (const Case &c : cases) {
        Mat r(r0);
        Mat q = Identity(5);
        if (c.diag)
            GivensSweepQRDiag(r.m, 5, 4, q.m, 5, c.k1, c.k2);
        else
            GivensSweepQRCol(r.m, 5, 4, q.m, 5, c.k1, c.k2);
        EXPECT_TRUE(UpperTriangular(r));
        EXPECT_LT(MaxAbsDiff(Mul(q, r), r0), 1e-13);
        EXPECT_LT(MaxAbsDiff(Mul(q.t(), q), Identity(5)), 1e-14);
    }
    // Only the band asked for is treated.
    Mat r(r0);
    GivensSweepQRCol(r.m, 5, 4, nullptr, 0, 2, 3);
    EXPECT_EQ(r[1][0], 1.0);
    EXPECT_EQ(r[3][2], 0.0);
    EXPECT_EQ(r[4][2], 0.0);
}

TEST(GivensTest, LZSweepsRestoreLowerFormAndKeepTheProduct)
{
    // The mirror image of the test above: rotations act on columns, the part above the diagonal is
    // cleared, and A Z gives back the start. The transpose lets the same triangle check serve.
    const Mat a0{{2, 1, 0.5, 0}, {1, 3, 1, 0.4}, {0.5, 2, 4, 2}, {1, 0.3, 1, 5}};
    for (int diag = 0; diag < 2; ++diag) {
        Mat a(a0);
        Mat z = Identity(4);
        if (diag)
            GivensSweepLZDiag(a.m, 4, 4, z.m, 4, 3, 1);
        else
            GivensSweepLZRow(a.m, 4, 4, z.m, 4, 0, 3);
        EXPECT_TRUE(UpperTriangular(a.t()));
        EXPECT_LT(MaxAbsDiff(Mul(a, z), a0), 1e-13);
    }
}

TEST(GramSchmidtTest, OrthonormalisesRowsAndRecordsTheFactor)
{
    const Mat x0{{1, 2, 0, 1}, {0, 1, 1, 1}, {3, 0, 1, 2}};
    Mat x(x0);
    // R is filled with 7 to show that the part above its diagonal is set to zero and not just left
    // alone.
    Mat r(3, 3, 7.0);
    ASSERT_EQ(IOrthMGS(x.m, 3, 0, 3, r.m), 0);
    EXPECT_LT(MaxAbsDiff(Mul(x, x.t()), Identity(3)), 1e-14);
    EXPECT_LT(MaxAbsDiff(Mul(r, x), x0), 1e-14);
    EXPECT_TRUE(UpperTriangular(r.t()));

    Mat same{{1, 1}, {1, 1}};
    // Two equal rows leave nothing of the second once the first is removed, which gives 2. A null
    // matrix or a range whose end lies before its start gives 3.
    EXPECT_EQ(IOrthMGS(same.m, 2, 0, 1, nullptr), 2);
    EXPECT_EQ(IOrthMGS(nullptr, 2, 0, 1, nullptr), 3);
    EXPECT_EQ(IOrthMGS(same.m, 2, 1, 0, nullptr), 3);
}
