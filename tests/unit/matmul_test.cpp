// Matrix products: all paths against a reference, the blocking thresholds,
// empty and zero inner dimensions, and the product helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/kernel_slots.h"
#include "yvkernels.h"
#include "yvmatrix.h"

#include "decomp_test_util.h"

namespace {

using decomp_test::Mat;

// Deterministic values in (-1, 1).
void fill(const Mat &a, unsigned seed) { decomp_test::FillUniform(a, seed, 1); }

// Mirrors the upper triangle of a square matrix into the lower.
void symmetrise(const Mat &a)
{
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < i; ++j)
            a[i][j] = a[j][i];
}

double at(const Mat &a, int i, int j, bool trans) { return trans ? a[j][i] : a[i][j]; }

// |R - op(A) op(B)| relative to the sum of |terms|, over all elements.
double maxRelError(const Mat &r, const Mat &a, bool ta, const Mat &b, bool tb, int k)
{
    // The reference is summed in long double. Dividing by the sum of the products' magnitudes, not
    // by the result, keeps an element that cancels to nearly zero from being judged too harshly;
    // 1e-300 avoids 0 / 0 when the products are all zero.
    double worst = 0;
    for (int i = 0; i < r.r; ++i)
        for (int j = 0; j < r.c; ++j) {
            long double s = 0, mag = 0;
            for (int t = 0; t < k; ++t) {
                const long double p = (long double)at(a, i, t, ta) * at(b, t, j, tb);
                s += p;
                mag += std::fabs((double)p);
            }
            worst = std::max(worst, double(std::fabs((double)(r[i][j] - s)) / (mag + 1e-300)));
        }
    return worst;
}

// rA and cA are the shape of A as stored, before any transposition. other is the column count of B
// for AB and AtB, its row count for ABt, and unused for BtB and BBt, which multiply A by itself.
struct ProductCase {
    const char *op; // "AB", "ABt", "AtB", "BtB", "BBt"
    int rA, cA, other;
};

} // namespace

TEST(MatMul, AllProductsAgreeWithReferenceOnEveryPath)
{
    // Shapes chosen to reach the written-out, plain, blocked (one and several
    // inner blocks, clipped edges) and contiguous-vector paths.
    const ProductCase cases[] = {
        {"AB", 1, 1, 1},     {"AB", 3, 5, 4},        {"AB", 7, 1, 9},       {"AB", 9, 16, 7},  {"AB", 9, 16, 8},
        {"AB", 5, 7, 1},     {"AB", 1, 7, 1},        {"AB", 130, 300, 101}, {"AB", 3, 200, 2}, {"ABt", 1, 9, 1},
        {"ABt", 6, 3, 5},    {"ABt", 33, 130, 100},  {"ABt", 2, 12288, 1},  {"AtB", 4, 3, 5},  {"AtB", 1, 3, 2},
        {"AtB", 200, 17, 9}, {"AtB", 300, 101, 130}, {"AtB", 6, 1, 1},      {"BtB", 3, 4, 0},  {"BtB", 13, 15, 0},
        {"BtB", 14, 14, 0},  {"BtB", 250, 203, 0},   {"BtB", 9, 1, 0},      {"BBt", 5, 3, 0},  {"BBt", 1, 7, 0},
        {"BBt", 97, 130, 0}, {"BBt", 230, 200, 0},
    };
    for (const auto &pc : cases) {
        const std::string op = pc.op;
        SCOPED_TRACE(op + " " + std::to_string(pc.rA) + "x" + std::to_string(pc.cA) + " / " + std::to_string(pc.other));
        Mat a(pc.rA, pc.cA);
        fill(a, pc.rA * 31 + pc.cA);
        if (op == "AB") {
            Mat b(pc.cA, pc.other), r(pc.rA, pc.other);
            fill(b, 7);
            EXPECT_EQ(MatAB(a.m, a.r, a.c, b.m, b.c, r.m), r.m);
            EXPECT_LT(maxRelError(r, a, false, b, false, pc.cA), 1e-14);
        } else if (op == "ABt") {
            Mat b(pc.other, pc.cA), r(pc.rA, pc.other);
            fill(b, 8);
            MatABt(a.m, a.r, a.c, b.m, b.r, r.m);
            EXPECT_LT(maxRelError(r, a, false, b, true, pc.cA), 1e-14);
        } else if (op == "AtB") {
            Mat b(pc.rA, pc.other), r(pc.cA, pc.other);
            fill(b, 9);
            MatAtB(a.m, a.r, a.c, b.m, b.c, r.m);
            EXPECT_LT(maxRelError(r, a, true, b, false, pc.rA), 1e-14);
        } else if (op == "BtB") {
            Mat r(pc.cA, pc.cA);
            MatBtB(a.m, a.r, a.c, r.m);
            EXPECT_LT(maxRelError(r, a, true, a, false, pc.rA), 1e-14);
            // Exact equality, not a tolerance: the two triangles must agree to the last bit.
            for (int i = 0; i < r.r; ++i)
                for (int j = 0; j < i; ++j)
                    ASSERT_EQ(r[i][j], r[j][i]);
        } else {
            Mat r(pc.rA, pc.rA);
            MatBBt(a.m, a.r, a.c, r.m);
            EXPECT_LT(maxRelError(r, a, false, a, true, pc.cA), 1e-14);
            for (int i = 0; i < r.r; ++i)
                for (int j = 0; j < i; ++j)
                    ASSERT_EQ(r[i][j], r[j][i]);
        }
    }
}

// The blocked path sums each element in four partial sums, the plain path
// from left to right; terms 1e16, 1, -1e16, 1 give 0 in the first and 1 in
// the second, which shows which path ran.
TEST(MatMul, BlockingThresholdsOnBothSides)
{
    // Doubles near 1e16 are 2 apart, so adding 1 there changes nothing. From left to right the
    // running sum is 1e16, 1e16, 0, 1. As ((p2 + p1) + p3) + p0 it is -1e16, -1e16, -1e16, 0.
    const double terms[4] = {1e16, 1, -1e16, 1};
    struct Case {
        const char *what;
        int rows, cols;
        double expected;
    };
    // A B: blocked when cA * cB >= 128 (A is 2 x 16 here).
    for (const Case &c : {Case{"AB 16x8", 16, 8, 0.0}, Case{"AB 16x7", 16, 7, 1.0}}) {
        SCOPED_TRACE(c.what);
        // rows is the inner dimension here: 16 * 8 = 128 just reaches the threshold and 16 * 7 =
        // 112 stays below it.
        Mat a(2, c.rows), b(c.rows, c.cols), r(2, c.cols);
        MatZero(a.m, 2, c.rows);
        for (int t = 0; t < 4; ++t)
            a[0][t] = terms[t];
        for (int i = 0; i < b.r; ++i)
            for (int j = 0; j < b.c; ++j)
                b[i][j] = 1.0;
        MatAB(a.m, 2, c.rows, b.m, c.cols, r.m);
        EXPECT_EQ(r[0][0], c.expected);
    }
    // A' A: blocked when rows * cols >= 196.
    for (const Case &c : {Case{"BtB 14x14", 14, 14, 0.0}, Case{"BtB 13x15", 13, 15, 1.0}}) {
        SCOPED_TRACE(c.what);
        Mat x(c.rows, c.cols), r(c.cols, c.cols);
        MatZero(x.m, c.rows, c.cols);
        // Column 0 is ones and column 1 holds the terms, so elements (1, 0) and (0, 1) are the
        // bare sum of the terms. 14 * 14 = 196 reaches the threshold and 13 * 15 = 195 misses it
        // by one.
        for (int i = 0; i < c.rows; ++i)
            x[i][0] = 1.0;
        for (int t = 0; t < 4; ++t)
            x[t][1] = terms[t];
        MatBtB(x.m, c.rows, c.cols, r.m);
        EXPECT_EQ(r[1][0], c.expected);
        EXPECT_EQ(r[0][1], c.expected);
    }
}

TEST(MatMul, DotProductUsesFourPartialSumsFromLengthFive)
{
    // The fifth product is zero, so going from length 4 to 5 changes only the order of summation,
    // not the exact sum of 2.
    const double x[5] = {1e16, 1, -1e16, 1, 0};
    const double ones[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(DVecXtY(x, ones, 4), 1.0); // written out, left to right
    EXPECT_EQ(DVecXtY(x, ones, 5), 0.0); // ((p2 + p1) + p3) + p0
    EXPECT_EQ(DVecXtY(x, x, 0), 0.0);
    const double v[3] = {1, 2, 3};
    EXPECT_EQ(DVecXtY(v, v, 3), 14.0);
}

TEST(MatMul, ZeroInnerDimensionGivesNaNAndZeroOuterLeavesResult)
{
    // With cA = 0 the matrix B has no rows, hence the null pointer below. The result is zeroed
    // first so that a NaN can only come from the call.
    Mat a(3, 0), r(3, 2);
    MatZero(r.m, 3, 2);
    MatAB(a.m, 3, 0, nullptr, 2, r.m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_TRUE(std::isnan(r[i][j]));

    Mat r2(2, 2);
    MatZero(r2.m, 2, 2);
    MatAtB(nullptr, 0, 2, nullptr, 2, r2.m);
    EXPECT_TRUE(std::isnan(r2[1][1]));

    Mat b(4, 0), r3(2, 2);
    MatZero(r3.m, 2, 2);
    MatAB(nullptr, 0, 4, b.m, 0, r3.m); // zero rows: untouched
    EXPECT_EQ(r3[0][0], 0.0);
}

namespace {
// The slot takes a plain function pointer, which cannot carry state, so the recorder leaves its
// findings in statics.
int s_mulCalls;
int s_lastArgs[6];
// Touches none of the matrices, which is why the test below can pass null pointers.
void recordingMatMul(double **, double **, int rA, int cA, double **, int rB, int cB, int fTA, int fTB)
{
    ++s_mulCalls;
    const int args[6] = {rA, cA, rB, cB, fTA, fTB};
    std::copy(args, args + 6, s_lastArgs);
}
} // namespace

TEST(MatMul, FrontsCallTheSlotWithTheirArguments)
{
    SetKnlMatMul(recordingMatMul);
    struct Case {
        const char *what;
        void (*call)();
        int args[6];
    };
    // Arguments are expected in the order rA, cA, rB, cB, fTransA, fTransB, with the shape of B as
    // stored: MatABt with 5 rows in B must pass 5 x 3 and the flag, not 3 x 5. The self products
    // pass the shape of A twice.
    const Case cases[] = {
        {"AB", [] { MatAB(nullptr, 2, 3, nullptr, 4, nullptr); }, {2, 3, 3, 4, 0, 0}},
        {"ABt", [] { MatABt(nullptr, 2, 3, nullptr, 5, nullptr); }, {2, 3, 5, 3, 0, 1}},
        {"AtB", [] { MatAtB(nullptr, 2, 3, nullptr, 4, nullptr); }, {2, 3, 2, 4, 1, 0}},
        {"BtB", [] { MatBtB(nullptr, 6, 7, nullptr); }, {6, 7, 6, 7, 1, 0}},
        {"BBt", [] { MatBBt(nullptr, 6, 7, nullptr); }, {6, 7, 6, 7, 0, 1}},
    };
    s_mulCalls = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(std::vector<int>(s_lastArgs, s_lastArgs + 6), std::vector<int>(c.args, c.args + 6));
    }
    EXPECT_EQ(s_mulCalls, 5);
    // Null must bring back the default product and return it. If the recorder stayed in the slot,
    // later tests would compute nothing.
    EXPECT_EQ(SetKnlMatMul(nullptr), defaultMatMul);
}

TEST(MatProducts, QuadraticFormsSkipOnlyZeroTerms)
{
    Mat x(1, 2), s(2, 2);
    x[0][0] = 0;
    x[0][1] = 2;
    MatNaN(s.m, 2, 2);
    // x[0] is zero, but x[1] = 2 still meets the NaN in s[1][1], so the NaN must come through.
    EXPECT_TRUE(std::isnan(DDiagXSXt(0, x.m, s.m, 2)));
    x[0][0] = 1;
    // A null S stands for the identity: 1 * 1 + 2 * 2 = 5.
    EXPECT_EQ(DDiagXSXt(0, x.m, nullptr, 2), 5.0);
    // Upper triangle used: x' S x with S = [[2, 1], [., 3]] and x = (1, 2).
    s[0][0] = 2;
    // s[1][0] keeps its NaN, so any use of the lower triangle would show. The off-diagonal term
    // counts twice: 2 * 1 + 2 * (1 * 1 * 2) + 3 * 4 = 18.
    s[0][1] = 1;
    s[1][1] = 3;
    EXPECT_EQ(DDiagXSXt(0, x.m, s.m, 2), 2 + 4 + 12.0);
    Mat xt(2, 1);
    xt[0][0] = 1;
    xt[1][0] = 2;
    EXPECT_EQ(DDiagXtSXtt(0, xt.m, s.m, 2), 18.0);
    EXPECT_EQ(DDiagXtSXtt(0, xt.m, nullptr, 2), 5.0);
}

TEST(MatProducts, TransposesAndReflection)
{
    double row[4] = {1, 2, 3, 4};
    EXPECT_EQ(VecTranspose(row, 1, 4), row);
    EXPECT_EQ(VecTranspose(row, 4, 1), row);
    EXPECT_EQ(row[1], 2.0);
    double v[6] = {1, 2, 3, 4, 5, 6}; // 2 x 3
    // In the same storage, rows (1 2 3), (4 5 6) become rows (1 4), (2 5), (3 6).
    EXPECT_EQ(VecTranspose(v, 2, 3), v);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    Mat m(3, 3);
    // Each value spells its own position, so a 12 found elsewhere came from row 1, column 2.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = 10 * i + j;
    MatReflect(m.m, 3);
    // (i, j) <- (2 - j, 2 - i)
    EXPECT_EQ(m[0][0], 22.0);
    EXPECT_EQ(m[0][1], 12.0);
    EXPECT_EQ(m[1][0], 21.0);
    EXPECT_EQ(m[0][2], 2.0);
    EXPECT_EQ(m[1][1], 11.0);
    MatTranspose(m.m, 3);
    EXPECT_EQ(m[0][1], 21.0);
    Mat t(3, 3);
    MatCopyTranspose(t.m, m.m, 3, 3);
    EXPECT_EQ(t[0][1], 12.0);
    EXPECT_EQ(DTrace(m.m, 3), 22.0 + 11 + 0);
    EXPECT_EQ(DTrace(m.m, 0), 0.0);
}

TEST(MatProducts, SandwichProductsAgreeWithPlainProducts)
{
    // rB = 37: two row blocks of 16 and a tail of 5.
    const int rB = 37, cB = 6;
    Mat b(rB, cB), s(cB, cB), r(rB, rB), t(rB, cB), ref(rB, rB);
    fill(b, 3);
    fill(s, 4);
    symmetrise(s);
    EXPECT_EQ(MatBSBt(b.m, rB, s.m, cB, r.m), r.m);
    MatAB(b.m, rB, cB, s.m, cB, t.m);
    MatABt(t.m, rB, cB, b.m, rB, ref.m);
    for (int i = 0; i < rB; ++i)
        for (int j = 0; j < rB; ++j)
            ASSERT_NEAR(r[i][j], ref[i][j], 1e-13) << i << "," << j;
    // A result that is also an input is refused with null, and so are a null result and zero rows.
    EXPECT_EQ(MatBSBt(b.m, rB, s.m, cB, b.m), nullptr);
    EXPECT_EQ(MatBSBt(b.m, rB, s.m, cB, nullptr), nullptr);
    EXPECT_EQ(MatBSBt(b.m, 0, s.m, cB, r.m), nullptr);

    // B' S B with S symmetric rB x rB.
    Mat s2(rB, rB), r2(cB, cB), u(rB, cB), ref2(cB, cB);
    fill(s2, 5);
    symmetrise(s2);
    EXPECT_EQ(MatBtSB(b.m, rB, s2.m, cB, r2.m), r2.m);
    MatAB(s2.m, rB, rB, b.m, cB, u.m);
    MatAtB(b.m, rB, cB, u.m, cB, ref2.m);
    for (int i = 0; i < cB; ++i)
        for (int j = 0; j < cB; ++j)
            ASSERT_NEAR(r2[i][j], ref2[i][j], 1e-12);
    EXPECT_EQ(MatBtSB(b.m, rB, s2.m, cB, s2.m), nullptr);

    // S1 T' with S1 held in the upper triangle.
    const int n = 5;
    Mat sh(n, n), tt(n, n), full(n, n), ref3(n, n);
    fill(sh, 6);
    fill(tt, 7);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            full[i][j] = j >= i ? sh[i][j] : sh[j][i];
    // Has to come before MatS1S2, which overwrites sh with its result.
    MatABt(full.m, n, n, tt.m, n, ref3.m);
    MatS1S2(sh.m, tt.m, n);
    // tt is not symmetric, so the full product need not be either. Its lower triangle is what gets
    // compared, and the upper one must be an exact mirror of that.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            ASSERT_NEAR(sh[i][j], ref3[i][j], 1e-14);
            ASSERT_EQ(sh[j][i], sh[i][j]);
        }
}

TEST(MatProducts, CrossProductsOfRowRangesAndCentredColumns)
{
    const int r = 40, c = 7;
    Mat x(r, c), xx(c, c), xc(c, c), xf(c, c), ref(c, c);
    fill(x, 11);
    std::vector<double> mean(c);
    // An arbitrary centre rather than the true column means, so a shortcut that holds only for
    // true means would fail.
    for (int j = 0; j < c; ++j)
        mean[j] = 0.1 * j;

    // Both row bounds are inclusive, so 5 to 4 holds no rows. The outcome must be zeros, unlike
    // the NaN of a plain product with an empty inner dimension.
    MatXXt(x.m, 5, 4, c, xx.m); // empty range
    EXPECT_EQ(xx[3][2], 0.0);
    // Rows 3 to 9 are seven rows, which the reference reaches by shifting its row pointers.
    MatXXt(x.m, 3, 9, c, xx.m);
    MatAtB(x.m + 3, 7, c, x.m + 3, c, ref.m);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            ASSERT_NEAR(xx[i][j], ref[i][j], 1e-14);

    MatSumOuter(xx.m, x.m, r, c);
    MatBtB(x.m, r, c, ref.m);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j)
            ASSERT_NEAR(xx[i][j], ref[i][j], 1e-13);

    SetFastMath(0);
    EXPECT_EQ(MatBtBVec(x.m, r, c, mean.data(), xc.m), xc.m);
    SetFastMath(1);
    EXPECT_EQ(MatBtBVec(x.m, r, c, mean.data(), xf.m), xf.m);
    // The fast-math switch outlives the calls above, so it is put back before other tests run.
    ResetNumericSettings();
    // Refused because the result is the input; x must stay intact, as the loops below still read
    // it.
    EXPECT_EQ(MatBtBVec(x.m, r, c, mean.data(), x.m), nullptr);
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j) {
            double s = 0;
            for (int k = 0; k < r; ++k)
                s += (x[k][i] - mean[i]) * (x[k][j] - mean[j]);
            ASSERT_NEAR(xc[i][j], s, 1e-13);
            ASSERT_NEAR(xf[i][j], s, 1e-13);
        }

    // Column ranges: X X' and X Z' over columns 2..5.
    Mat z(3, c), xz(4, 3), xt(4, 4);
    fill(z, 12);
    MatXtZtt(x.m, 4, 2, 5, z.m, 3, xz.m);
    MatXtXtt(x.m, 4, 2, 5, xt.m);
    double s = 0, s2 = 0;
    // Column bounds are inclusive too, so 2 to 5 gives four terms. Element (3, 1) pairs row 3 of X
    // with row 1 of Z.
    for (int k = 2; k <= 5; ++k) {
        s += x[3][k] * z[1][k];
        s2 += x[3][k] * x[1][k];
    }
    EXPECT_NEAR(xz[3][1], s, 1e-15);
    EXPECT_NEAR(xt[3][1], s2, 1e-15);
    EXPECT_EQ(xt[1][3], xt[3][1]);
}

TEST(MatProducts, AddWithFactor)
{
    Mat a(2, 2), b(2, 2);
    a[0][0] = 1, a[0][1] = 2, a[1][0] = 3, a[1][1] = 4;
    b[0][0] = 1, b[0][1] = 1, b[1][0] = 2, b[1][1] = 2;
    // The result may be one of the operands: b becomes a - 2 b, so 4 - 2 * 2 = 0 and 2 - 2 * 1 =
    // 0. In the next call all three are the same matrix, and 3 + 3 = 6.
    MatAdd(a.m, 2, 2, b.m, -2.0, b.m);
    EXPECT_EQ(b[1][1], 0.0);
    EXPECT_EQ(b[0][1], 0.0);
    MatAdd(a.m, 2, 2, a.m, 1.0, a.m);
    EXPECT_EQ(a[1][0], 6.0);
    double v[3] = {1, 2, 3.5};
    EXPECT_EQ(DVecsum(v, 3), 6.5);
    EXPECT_EQ(DVecsum(v, 0), 0.0);
    Mat c(2, 3), d(3, 2);
    fill(c, 1);
    fill(d, 2);
    // The trace needs only the diagonal of C D, so the reference sums c[i][k] * d[k][i] without
    // forming the product.
    double tr = 0;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            tr += c[i][k] * d[k][i];
    EXPECT_NEAR(DTraceAB(c.m, d.m, 2, 3), tr, 1e-15);
}
