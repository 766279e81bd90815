// Choleski, L D L' (dense and band), L U with pivoting, inverses and
// Toeplitz solves: reconstruction residuals, failure codes and edge cases.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "base/memory_limit.h"
#include "numerics/kernel_slots.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

#include "decomp_test_util.h"

namespace {

using decomp_test::Mat;

void fill(const Mat &a, unsigned seed) { decomp_test::FillUniform(a, seed, 7); }

// A = X'X + n I: symmetric positive definite, well conditioned.
void fillSpd(const Mat &a, unsigned seed)
{
    const int n = a.r;
    Mat x(n, n);
    fill(x, seed);
    // X'X alone is only sure to be positive semidefinite; adding n to the diagonal raises each
    // eigenvalue by n, which keeps the pivots well away from zero.
    MatBtB(x.m, n, n, a.m);
    for (int i = 0; i < n; ++i)
        a[i][i] += n;
}

// A tol of 0 demands exact equality. A failed ASSERT_NEAR leaves only this helper, so the calling
// test carries on.
void expectIdentity(const Mat &a, double tol)
{
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < a.c; ++j)
            ASSERT_NEAR(a[i][j], i == j ? 1.0 : 0.0, tol) << i << "," << j;
}

// For tests that change the numerical settings: TearDown also runs when an ASSERT ends the test
// early, so a changed pivot threshold cannot reach later tests.
struct SettingsReset : ::testing::Test {
    void TearDown() override
    {
        ResetNumericSettings();
        ResetKernelSlots();
    }
};

} // namespace

TEST(Choleski, FactorReproducesMatrixUnblockedAndBlocked)
{
    for (int n : {1, 5, 64, 65, 130, 200}) {
        SCOPED_TRACE(n);
        Mat a(n, n), l(n, n), u(n, n), llt(n, n);
        fillSpd(a, n);
        // The factorisations overwrite their argument, so each gets its own copy and a stays
        // intact for the residual.
        MatCopy(l.m, a.m, n, n);
        MatCopy(u.m, a.m, n, n);
        ASSERT_EQ(iDefaultCholeski(l.m, n), 0);
        ASSERT_EQ(iCholeski(u.m, n), 0);
        // The upper triangle must be cleared to exact zeros: the product below takes l as a full
        // matrix, and leftover elements of a would spoil L L'.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                ASSERT_EQ(l[i][j], 0.0);
        MatABt(l.m, n, n, l.m, n, llt.m);
        // The bounds grow with n because rounding errors add up over longer sums.
        EXPECT_LT(decomp_test::MaxAbsDiff(llt, a), 1e-11 * n);
        EXPECT_LT(decomp_test::MaxAbsDiff(l, u), 1e-12 * n);
    }
}

TEST(Choleski, NotPositiveDefiniteAndTinyCases)
{
    Mat one(1, 1);
    one[0][0] = 4;
    EXPECT_EQ(iDefaultCholeski(one.m, 1), 0);
    EXPECT_EQ(one[0][0], 2.0);
    one[0][0] = 0;
    EXPECT_EQ(iDefaultCholeski(one.m, 1), 1);
    EXPECT_EQ(iCholeski(nullptr, 3), 1);
    EXPECT_EQ(iDefaultCholeski(nullptr, 0), 0);

    // Indefinite in the last block row of a blocked decomposition.
    const int n = 130;
    // The leading 129 rows still form a positive definite matrix, so only the last pivot can fail.
    // The negative diagonal element guarantees that it does, since subtracting squares can only
    // lower it further.
    Mat a(n, n);
    fillSpd(a, 3);
    a[n - 1][n - 1] = -1;
    EXPECT_EQ(iDefaultCholeski(a.m, n), 1);
    EXPECT_FALSE(FPPtDec(a.m, n));
}

TEST(LDL, FactorReproducesMatrixAndSolves)
{
    const int n = 9;
    Mat a(n, n), f(n, n);
    fillSpd(a, 5);
    MatCopy(f.m, a.m, n, n);
    std::vector<double> d(n);
    // On return f holds L strictly below the diagonal, with its unit diagonal implied, and d holds
    // the reciprocals of the pivots.
    ASSERT_EQ(ILDLdec(f.m, d.data(), n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            // Rebuilds a[i][j] as the sum of l_ik * l_jk / d[k]. It divides by d because d stores
            // reciprocals, and the conditionals supply the implied ones. Stopping at k = j is
            // enough, as L is zero above its diagonal.
            double s = 0;
            for (int k = 0; k <= j; ++k) {
                const double lik = k == i ? 1 : f[i][k], ljk = k == j ? 1 : f[j][k];
                s += lik * ljk / d[k];
            }
            ASSERT_NEAR(s, a[i][j], 1e-12 * n);
        }
    // Upper triangle and diagonal untouched.
    EXPECT_EQ(f[2][5], a[2][5]);
    EXPECT_EQ(f[3][3], a[3][3]);

    std::vector<double> b(n), x(n);
    for (int i = 0; i < n; ++i)
        b[i] = i - 3.5;
    // x serves as both right-hand side and result, so it starts as a copy and b is kept for the
    // residual.
    x = b;
    LDLsolve(f.m, d.data(), x.data(), x.data(), n); // in place
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j)
            s += a[i][j] * x[j];
        EXPECT_NEAR(s, b[i], 1e-12);
    }

    // L below, L' above, reciprocal pivots on the diagonal.
    Mat packed(n, n), inv(n, n), prod(n, n);
    for (int i = 0; i < n; ++i) {
        packed[i][i] = d[i];
        for (int j = 0; j < i; ++j)
            packed[i][j] = packed[j][i] = f[i][j];
    }
    // The product with a uses all of inv, so both of its triangles have to be filled.
    LDLsolveInv(packed.m, inv.m, n);
    MatAB(a.m, n, n, inv.m, n, prod.m);
    expectIdentity(prod, 1e-12);
}

TEST(LDL, BadPivotCarriesOnAndNullArguments)
{
    Mat z(1, 1);
    z[0][0] = 0;
    double d = 0;
    EXPECT_EQ(ILDLdec(z.m, &d, 1), 1);
    EXPECT_EQ(d, DBL_MAX);
    EXPECT_EQ(ILDLdec(nullptr, &d, 1), 3);
    EXPECT_EQ(ILDLdec(z.m, nullptr, 1), 3);

    // A zero pivot in the middle: the later rows are still factored.
    Mat a(3, 3);
    // The first pivot is 1 and l_10 is 1, so the second pivot is 1 - 1 * 1 = 0. Row 2 has no link
    // to the others, so its pivot stays 5 and d[2] is 1 / 5 = 0.2.
    const double vals[3][3] = {{1, 1, 0}, {1, 1, 0}, {0, 0, 5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = vals[i][j];
    double dv[3];
    EXPECT_EQ(ILDLdec(a.m, dv, 3), 1);
    EXPECT_EQ(dv[1], DBL_MAX);
    EXPECT_EQ(dv[2], 0.2);
}

TEST(SymmetricInverse, InverseAndLogDeterminant)
{
    Mat id(2, 2);
    MatI(id.m, 2);
    // The preset 99 shows that the log determinant is really written, even when it is 0.
    double logDet = 99;
    EXPECT_EQ(iDefaultInvertsym(id.m, 2, &logDet), 0);
    expectIdentity(id, 0);
    EXPECT_EQ(logDet, 0.0);

    const int n = 23;
    Mat a(n, n), inv(n, n), prod(n, n), lu(n, n);
    fillSpd(a, 9);
    MatCopy(inv.m, a.m, n, n);
    MatCopy(lu.m, a.m, n, n);
    ASSERT_EQ(ISymInvDet(inv.m, n, &logDet), 0);
    MatAB(a.m, n, n, inv.m, n, prod.m);
    expectIdentity(prod, 1e-12);
    // Symmetry is checked exactly, not within a tolerance: callers may read either triangle and
    // get identical bits.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            ASSERT_EQ(inv[i][j], inv[j][i]);
    std::vector<int> piv(n);
    double luLogDet;
    int sign;
    // The LU decomposition gives an independent log determinant. The sign must be 1 because a
    // positive definite matrix has a positive determinant.
    ASSERT_EQ(ILUPdec(lu.m, n, piv.data(), &luLogDet, &sign, nullptr), 0);
    EXPECT_EQ(sign, 1);
    EXPECT_NEAR(logDet, luLogDet, 1e-11);

    Mat bad(2, 2);
    // The determinant is 1 * 4 - 2 * 2 = 0, so the matrix is not positive definite.
    bad[0][0] = 1, bad[0][1] = 2, bad[1][0] = 2, bad[1][1] = 4;
    EXPECT_EQ(ISymInv(bad.m, 2), 1);
    EXPECT_EQ(iDefaultInvertsym(nullptr, 2, nullptr), 3);
}

TEST_F(SettingsReset, BandFactorSolvesAndPivotThresholds)
{
    // Symmetric band matrix of order 8 with 3 diagonals.
    const int n = 8, p = 3;
    Mat dense(n, n), band(p, n);
    MatZero(dense.m, n, n);
    for (int i = 0; i < n; ++i) {
        // Each diagonal element is at least 4, while the other magnitudes in a row sum to less
        // than 2.5. This dominance makes the matrix positive definite, so no pivot fails.
        dense[i][i] = 4 + 0.1 * i;
        if (i >= 1)
            dense[i][i - 1] = dense[i - 1][i] = -1 + 0.05 * i;
        if (i >= 2)
            dense[i][i - 2] = dense[i - 2][i] = 0.3;
    }
    // Band storage: row p - 1 holds the diagonal, row p - 1 - dd the diagonal dd places below it,
    // and the column is the matrix row. Element (5, 3) has dd = 2 and sits in band[0][5]. Places
    // that fall before column 0 of the matrix are set to 0.
    for (int i = 0; i < n; ++i)
        for (int dd = 0; dd < p; ++dd)
            band[p - 1 - dd][i] = i - dd >= 0 ? dense[i][i - dd] : 0.0;
    std::vector<double> d(n), b(n), x(n), half(n);
    ASSERT_EQ(ILDLbandDec(band.m, d.data(), p, n), 0);
    // The pivots have moved to d as reciprocals, which leaves the unit diagonal of L in the last
    // band row.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(band[p - 1][i], 1.0);
    for (int i = 0; i < n; ++i)
        b[i] = std::sin(i + 1.0);
    LDLbandSolve(band.m, d.data(), x.data(), b.data(), p, n);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j)
            s += dense[i][j] * x[j];
        EXPECT_NEAR(s, b[i], 1e-13);
    }
    // Without pivots only L^-1 b: L (L^-1 b) = b.
    LDLbandSolve(band.m, nullptr, half.data(), b.data(), p, n);
    // The sum starts from half[i] because L has a unit diagonal. Only the p - 1 columns before i
    // lie in the band, hence the lower bound on j.
    for (int i = 0; i < n; ++i) {
        double s = half[i];
        for (int j = std::max(0, i - p + 1); j < i; ++j)
            s += band[p - 1 - (i - j)][i] * half[j];
        EXPECT_NEAR(s, b[i], 1e-14);
    }
    LDLbandSolve(nullptr, d.data(), x.data(), b.data(), p, n); // no effect, no crash

    // With a threshold of 0.5, a pivot of exactly 0.5 passes and gives 1 / 0.5 = 2. The positive
    // but smaller 0.4999 gives code 2 and DBL_MAX; zero and negative pivots give code 1 and
    // -DBL_MAX, unlike ILDLdec, which stores DBL_MAX for a zero pivot.
    SetInvertEps(0.5);
    struct Case {
        double pivot;
        int code;
        double d;
    };
    for (const Case &c :
         {Case{0.5, 0, 2.0}, Case{0.4999, 2, DBL_MAX}, Case{0.0, 1, -DBL_MAX}, Case{-3.0, 1, -DBL_MAX}}) {
        SCOPED_TRACE(c.pivot);
        Mat one(1, 1);
        one[0][0] = c.pivot;
        double dv = 0;
        EXPECT_EQ(ILDLbandDec(one.m, &dv, 1, 1), c.code);
        EXPECT_EQ(dv, c.d);
    }
    EXPECT_EQ(ILDLbandDec(nullptr, d.data(), p, n), 3);
}

TEST(LU, PermutedMatrixEqualsLowerTimesUpper)
{
    for (int n : {1, 2, 7, 40}) {
        for (bool withWork : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (withWork ? " with work" : ""));
            Mat a(n, n), f(n, n), work(n, n), l(n, n), u(n, n), lu(n, n);
            fill(a, n + 100);
            MatCopy(f.m, a.m, n, n);
            std::vector<int> piv(n);
            double logDet;
            int sign;
            // The work matrix is optional. Without it ILUPdec needs memory of its own, and the
            // NoWorkMemory test makes that request fail.
            ASSERT_EQ(ILUPdec(f.m, n, piv.data(), &logDet, &sign, withWork ? work.m : nullptr), 0);
            // P A: the interchanges applied in order.
            for (int j = 0; j < n; ++j) {
                // piv[j] is the row exchanged with row j at step j, not a finished permutation, so
                // it is never less than j and the swaps must be replayed in ascending order. For
                // example, {2, 2, 2} turns rows 0, 1, 2 into 2, 1, 0 and then 2, 0, 1.
                ASSERT_GE(piv[j], j);
                std::swap_ranges(a[j], a[j] + n, a[piv[j]]);
            }
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Both factors share f: L lies below the diagonal with its ones implied, and U
                    // lies on and above it.
                    l[i][j] = i > j ? f[i][j] : (i == j ? 1.0 : 0.0);
                    u[i][j] = i <= j ? f[i][j] : 0.0;
                }
            MatAB(l.m, n, n, u.m, n, lu.m);
            EXPECT_LT(decomp_test::MaxAbsDiff(lu, a), 1e-13 * n);
            for (int i = 1; i < n; ++i)
                for (int j = 0; j < i; ++j)
                    ASSERT_LE(std::fabs(f[i][j]), 1.0); // partial pivoting
        }
    }
}

TEST(LU, SingularFirstColumnTiesAndSignCodes)
{
    const int n = 3;
    Mat a(n, n);
    // A first column of zeros offers no pivot at step 0, which is reported here as n + 1 = 4. The
    // presets below differ from the expected values, so they show that the pivots, sign and log
    // determinant are still written.
    const double vals[3][3] = {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[i][j] = vals[i][j];
    int piv[3] = {-1, -1, -1};
    double logDet = 0;
    int sign = 5;
    EXPECT_EQ(ILUPdec(a.m, n, piv, &logDet, &sign, nullptr), n + 1);
    EXPECT_EQ(std::vector<int>(piv, piv + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(logDet, 1.0);
    EXPECT_EQ(a[0][0], 0.0);

    // Equal candidate pivots: the earlier row wins (no interchange at step 0).
    Mat t(2, 2);
    // Candidates are compared by magnitude, so -2 and 2 tie.
    t[0][0] = -2, t[0][1] = 1, t[1][0] = 2, t[1][1] = 5;
    int p2[2];
    EXPECT_EQ(ILUPdec(t.m, 2, p2, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(p2[0], 0);

    // One interchange and a positive diagonal: sign -1, also when only the
    // sign is asked for.
    Mat s(2, 2);
    // Exchanging the rows gives the identity, so the determinant is -1 and the log of its
    // magnitude is 0.
    s[0][0] = 0, s[0][1] = 1, s[1][0] = 1, s[1][1] = 0;
    sign = 0;
    EXPECT_EQ(ILUPdec(s.m, 2, p2, nullptr, &sign, nullptr), 0);
    EXPECT_EQ(p2[0], 1);
    EXPECT_EQ(sign, -1);
    double ld;
    // s and p2 now hold the factors and interchanges from the call above, which is what ILUPlogdet
    // expects.
    EXPECT_EQ(ILUPlogdet(s.m, 2, p2, 0.0, &ld), -1);
    EXPECT_EQ(ld, 0.0);
    // A diagonal element at or below the tolerance: twice the sign.
    EXPECT_EQ(ILUPlogdet(s.m, 2, p2, 1.0, &ld), -2);
    Mat zd(2, 2);
    zd[0][0] = 3, zd[0][1] = 0, zd[1][0] = 0, zd[1][1] = 0;
    // Null pivots mean that no interchanges are counted. The zero on the diagonal gives sign 0 and
    // a log determinant of 1, the same pair as for the singular matrix above.
    EXPECT_EQ(ILUPlogdet(zd.m, 2, nullptr, 0.0, &ld), 0);
    EXPECT_EQ(ld, 1.0);

    Mat np(2, 2);
    // The same matrix factors with row exchanges; without them the leading zero cannot serve as a
    // pivot.
    np[0][0] = 0, np[0][1] = 1, np[1][0] = 1, np[1][1] = 0;
    EXPECT_EQ(ILUPdecNoPiv(np.m, 2), 3);
}

TEST(LU, SolvesSmallAndBlockedSystems)
{
    // Order 3 solves without a work vector, 64 is the largest order solved unblocked, and 150
    // takes the blocked path.
    for (int n : {3, 64, 150}) {
        SCOPED_TRACE(n);
        const int m = 5;
        Mat a(n, n), f(n, n), b(n, m), x(n, m), ax(n, m);
        fill(a, n);
        for (int i = 0; i < n; ++i)
            a[i][i] += 3;
        fill(b, 77);
        MatCopy(f.m, a.m, n, n);
        MatCopy(x.m, b.m, n, m);
        std::vector<int> piv(n);
        ASSERT_EQ(ILUPdec(f.m, n, piv.data(), nullptr, nullptr, nullptr), 0);
        // f is passed twice because it holds both factors. x enters as the right-hand sides and
        // leaves as the solution.
        LUPsolveEx(f.m, f.m, piv.data(), x.m, n, m, 0);
        MatAB(a.m, n, n, x.m, m, ax.m);
        EXPECT_LT(decomp_test::MaxAbsDiff(ax, b), 1e-11);

        // One right-hand side with separate factors; L carries its unit diagonal.
        Mat l(n, n), u(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                l[i][j] = i > j ? f[i][j] : (i == j ? 1.0 : 0.0);
                u[i][j] = i <= j ? f[i][j] : 0.0;
            }
        std::vector<double> v(n), rhs(n);
        // LUPsolve overwrites v, so rhs keeps the original column for the residual.
        for (int i = 0; i < n; ++i)
            rhs[i] = v[i] = b[i][0];
        LUPsolve(l.m, u.m, piv.data(), v.data(), n);
        for (int i = 0; i < n; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                s += a[i][j] * v[j];
            ASSERT_NEAR(s, rhs[i], 1e-11);
        }
    }
}

TEST(Inverse, GeneralInverseSmallBlockedAndSingular)
{
    for (int n : {1, 4, 64, 65, 130}) {
        SCOPED_TRACE(n);
        Mat a(n, n), inv(n, n), prod(n, n), f(n, n);
        fill(a, 3 * n);
        for (int i = 0; i < n; ++i)
            a[i][i] += 2;
        MatCopy(inv.m, a.m, n, n);
        MatCopy(f.m, a.m, n, n);
        double logDet;
        int sign;
        ASSERT_EQ(IInvDet(inv.m, n, &logDet, &sign), 0);
        MatAB(a.m, n, n, inv.m, n, prod.m);
        expectIdentity(prod, 1e-11);
        std::vector<int> piv(n);
        double ld2;
        int s2;
        // A separate LU decomposition supplies the reference. Unlike in the symmetric case the
        // determinant may have either sign, so the sign is compared too.
        ILUPdec(f.m, n, piv.data(), &ld2, &s2, nullptr);
        EXPECT_NEAR(logDet, ld2, 1e-10);
        EXPECT_EQ(sign, s2);
    }
    Mat sing(3, 3);
    // Row 1 is twice row 0, so the matrix is singular.
    const double vals[3][3] = {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sing[i][j] = vals[i][j];
    EXPECT_EQ(IInvert(sing.m, 3), 1);
    // Order 0 with a null matrix is an error here, whereas iDefaultCholeski accepts it.
    EXPECT_EQ(iDefaultInvert(nullptr, 0, nullptr, nullptr), 1);
}

// Without work memory the solves and inverses say so by YV_NO_WORK_MEMORY and
// leave only missing values, never a matrix that looks like a result: the
// work vector of a solve (n > 4) and of the blocked solve (n > 64), the
// inverse's pivots and copy, the symmetric inverse's pivots.
TEST(NoWorkMemory, SolvesAndInversesReportItAndLeaveNoResult)
{
    // Missing values are NaN; a single ordinary number left in the matrix makes this false.
    auto allMissing = [](const Mat &x) {
        for (int i = 0; i < x.r; ++i)
            for (int j = 0; j < x.c; ++j)
                if (!std::isnan(x[i][j]))
                    return false;
        return true;
    };
    // These are the smallest orders at which the plain and the blocked solve need a work vector.
    for (int n : {5, 65}) {
        SCOPED_TRACE(n);
        Mat a(n, n), f(n, n), b(n, 3), inv(n, n), sym(n, n);
        fillSpd(a, n);
        MatCopy(f.m, a.m, n, n);
        std::vector<int> piv(n);
        // The factors for LUPsolveEx must be ready before the limit is set, since ILUPdec itself
        // is refused afterwards.
        ASSERT_EQ(ILUPdec(f.m, n, piv.data(), nullptr, nullptr, nullptr), 0);
        fill(b, 5);
        MatCopy(inv.m, a.m, n, n);
        MatCopy(sym.m, a.m, n, n);
        Mat x(b), factor(a);
        // Every request within the memory bound is now refused.
        YvSetMemoryInUseLimit(1, [] { return size_t{2}; });
        EXPECT_EQ(ILUPdec(factor.m, n, piv.data(), nullptr, nullptr, nullptr), YV_NO_WORK_MEMORY);
        EXPECT_EQ(LUPsolveEx(f.m, f.m, piv.data(), x.m, n, 3, 0), YV_NO_WORK_MEMORY);
        EXPECT_TRUE(allMissing(x));
        EXPECT_EQ(IInvert(inv.m, n), YV_NO_WORK_MEMORY);
        EXPECT_TRUE(allMissing(inv));
        EXPECT_EQ(ISymInv(sym.m, n), YV_NO_WORK_MEMORY);
        EXPECT_TRUE(allMissing(sym));
        // Lifted inside the loop so that the next order can be factored. The checks since the
        // limit was set are all EXPECT, as an ASSERT could leave the test with the limit still in
        // force.
        YvSetMemoryInUseLimit(0, nullptr);
    }
}

TEST(Toeplitz, LevinsonSolveAndLogDeterminant)
{
    const int n = 6, m = 3, k = 2;
    const double r[m] = {2.0, 0.8, -0.3};
    Mat t(n, n), b(n, k), x(n, k), tx(n, k), f(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Lags from m onwards are zero: t[0][2] is -0.3 and t[0][3] is 0.
            const int lag = std::abs(i - j);
            t[i][j] = lag < m ? r[lag] : 0.0;
        }
    fill(b, 4);
    MatCopy(x.m, b.m, n, k);
    std::vector<double> work(n);
    // The right-hand sides in x are replaced by the solution, and work[0] returns the log
    // determinant.
    ASSERT_EQ(ToeplitzSolve(r, m, n, x.m, k, work.data()), 0);
    MatAB(t.m, n, n, x.m, k, tx.m);
    EXPECT_LT(decomp_test::MaxAbsDiff(tx, b), 1e-13);
    MatCopy(f.m, t.m, n, n);
    std::vector<int> piv(n);
    double ld;
    int sign;
    ILUPdec(f.m, n, piv.data(), &ld, &sign, nullptr);
    EXPECT_NEAR(work[0], ld, 1e-13);

    // One coefficient: T = r0 I, and nothing past it is read.
    auto one = std::make_unique<double[]>(1);
    // The array holds exactly one element, so a memory checker can catch a read past it. T is 2 I,
    // so the solution is half the right-hand side and the determinant is 2^3.
    one[0] = 2.0;
    Mat y(3, 1);
    y[0][0] = 1, y[1][0] = -4, y[2][0] = 6;
    ASSERT_EQ(ToeplitzSolve(one.get(), 1, 3, y.m, 1, work.data()), 0);
    EXPECT_EQ(y[1][0], -2.0);
    EXPECT_EQ(y[2][0], 3.0);
    EXPECT_NEAR(work[0], 3 * std::log(2.0), 1e-15);

    Mat s(1, 1);
    s[0][0] = 3;
    // At order 1 the second coefficient lies outside the matrix: the solution is 3 / 4 and the
    // determinant 4.
    const double r1[2] = {4, 1};
    ASSERT_EQ(ToeplitzSolve(r1, 2, 1, s.m, 1, work.data()), 0);
    EXPECT_EQ(s[0][0], 0.75);
    EXPECT_EQ(work[0], std::log(4.0));

    const double r0zero[2] = {0, 1};
    EXPECT_EQ(ToeplitzSolve(r0zero, 2, 3, y.m, 1, work.data()), 1);
    // With no right-hand sides the call succeeds and sets work[0] to 0 rather than to the log
    // determinant; the preset 5 makes that write visible.
    work[0] = 5;
    EXPECT_EQ(ToeplitzSolve(r, m, n, x.m, 0, work.data()), 0);
    EXPECT_EQ(work[0], 0.0);
    EXPECT_EQ(ToeplitzSolve(r, m, n, x.m, 1, nullptr), 1);
    // Singular: T = [[1, 1], [1, 1]].
    const double rs[2] = {1, 1};
    // The recursion's remaining variance after the first step is 1 - 1 * 1 = 0, which leaves
    // nothing to divide by.
    Mat z(2, 1);
    z[0][0] = 1, z[1][0] = 1;
    EXPECT_EQ(ToeplitzSolve(rs, 2, 2, z.m, 1, work.data()), 1);
}
