// The matrix products give the very bits of the reference kernel
// (matmul_reference.cpp) on every vector unit the machine has: random shapes
// around the blocking thresholds, the inner-block edges, the tile edges of the
// packed path, empty and one-element operands, rows that are not one block,
// and values of very different sizes (so that any change in the order of a
// sum shows) with signed zeros, infinities and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decomp_test_util.h"
#include "matmul_reference.h"
#include "numerics/matmul_internal.h"
#include "numerics/simd_rows.h"
#include "simd_levels.h"
#include "yvkernels.h"
#include "yvmatrix.h"

namespace {

using decomp_test::Mat;

// Values whose magnitudes span many binades, so that summing in another order
// changes the last bits; `specials` adds -0, +-Inf and NaN now and then.
void fillWide(const Mat &a, std::mt19937_64 &rng, bool specials)
{
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> expo(-30, 30), pick(0, 199);
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < a.c; ++j) {
            double x = std::ldexp(mant(rng), expo(rng));
            if (specials) {
                const int p = pick(rng);
                if (p == 0)
                    x = -0.0;
                else if (p == 1)
                    x = std::numeric_limits<double>::infinity();
                else if (p == 2)
                    x = std::numeric_limits<double>::quiet_NaN();
            }
            a[i][j] = x;
        }
}

bool sameBits(double x, double y)
{
    if (std::isnan(x) && std::isnan(y))
        return true;
    uint64_t bx, by;
    std::memcpy(&bx, &x, 8);
    std::memcpy(&by, &y, 8);
    return bx == by;
}

// First element where the two results differ, or "" when none does.
std::string firstDifference(const Mat &x, const Mat &y)
{
    for (int i = 0; i < x.r; ++i)
        for (int j = 0; j < x.c; ++j)
            if (!sameBits(x[i][j], y[i][j]))
                return "(" + std::to_string(i) + ", " + std::to_string(j) + "): " + std::to_string(x[i][j]) + " vs " +
                    std::to_string(y[i][j]);
    return "";
}

struct Shape {
    const char *op; // "AB", "ABt", "AtB", "BtB", "BBt"
    int rA, cA, other;
};

} // namespace

TEST(MatMulBits, EveryProductMatchesTheReferenceKernelOnEveryVectorUnit)
{
    const Shape shapes[] = {
        // Empty, single and short inner dimensions.
        {"AB", 1, 1, 1},
        {"AB", 0, 3, 4},
        {"AB", 5, 4, 40},
        {"BtB", 2, 1, 0},
        {"BBt", 1, 6, 0},
        // Around the blocking thresholds (k c = 128, 12288; r k = 196).
        {"AB", 9, 16, 8},
        {"AB", 9, 16, 7},
        {"ABt", 40, 128, 96},
        {"ABt", 40, 128, 95},
        {"AtB", 14, 14, 1},
        {"BtB", 14, 14, 0},
        {"BtB", 13, 15, 0},
        {"BBt", 96, 128, 0},
        // Inner blocks of 128 with tails of 1..5 terms, column blocks of 96.
        {"AB", 37, 129, 97},
        {"AB", 50, 132, 100},
        {"AB", 31, 133, 193},
        {"AB", 64, 261, 64},
        {"ABt", 101, 389, 203},
        {"AtB", 260, 45, 99},
        {"AtB", 131, 70, 33},
        {"BtB", 257, 101, 0},
        {"BtB", 300, 193, 0},
        {"BBt", 193, 130, 0},
        {"BBt", 211, 300, 0},
        // Tile and packing edges: rows not a multiple of 3, columns not of 16,
        // more than one packed row block (96) and column block (192).
        {"AB", 100, 70, 211},
        {"AB", 97, 5, 65},
        {"ABt", 289, 7, 385},
        {"AtB", 6, 97, 200},
        {"BBt", 200, 9, 0},
        {"BtB", 9, 200, 0},
        // B read in column form straight into the packed tiles: the fewest
        // rows and terms the packed path takes, a row and column tail in one
        // tile, and inner tails that fall back to the row tiles.
        {"AB", 4, 128, 32},
        {"AB", 7, 150, 20},
        {"AB", 16, 519, 203},
        {"AB", 130, 260, 5},
        // A result too large to accumulate in place: column blocks of 96.
        {"AB", 400, 13, 330},
        // A column vector through the A b' path, a long vector.
        {"AB", 300, 200, 1},
        {"ABt", 3, 13000, 2},
    };
    std::mt19937_64 rng(45);
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const Shape &s : shapes) {
            for (const bool specials : {false, true}) {
                const std::string op = s.op;
                SCOPED_TRACE(op + " " + std::to_string(s.rA) + "x" + std::to_string(s.cA) + " / " +
                             std::to_string(s.other) + " level " + std::to_string(level) +
                             (specials ? " with specials" : ""));
                Mat a(s.rA, s.cA);
                fillWide(a, rng, specials);
                int rB = 0, cB = 0, rR = 0, cR = 0, tA = 0, tB = 0;
                bool same = false;
                if (op == "AB")
                    rB = s.cA, cB = s.other, rR = s.rA, cR = s.other;
                else if (op == "ABt")
                    rB = s.other, cB = s.cA, rR = s.rA, cR = s.other, tB = 1;
                else if (op == "AtB")
                    rB = s.rA, cB = s.other, rR = s.cA, cR = s.other, tA = 1;
                else if (op == "BtB")
                    same = true, rB = s.rA, cB = s.cA, rR = cR = s.cA, tA = 1;
                else
                    same = true, rB = s.rA, cB = s.cA, rR = cR = s.rA, tB = 1;
                Mat b(same ? 0 : rB, same ? 0 : cB);
                fillWide(b, rng, specials);
                double **mB = same ? a.m : b.m;
                Mat got(rR, cR, 7.0), want(rR, cR, 7.0);
                defaultMatMul(got.m, a.m, s.rA, s.cA, mB, rB, cB, tA, tB);
                matmul_reference::defaultMatMul(want.m, a.m, s.rA, s.cA, mB, rB, cB, tA, tB);
                ASSERT_EQ(firstDifference(got, want), "");
            }
        }
    }
    setSimdLevel(-1);
}

// A B with more columns than the packed path packs at once: the columns go
// in blocks of equal widths, each written from its own column of R on, with
// every inner block (and a short last one) in order. With 2100 terms the
// blocks are 512 and 488 columns wide, B's part packed for all the terms,
// and the 200 rows go in blocks of 192 and 8, each against every inner
// block in turn. With 140032 terms 16 columns for all the terms would pass
// the packing's budget: each inner block in turn over all the rows.
TEST(MatMulBits, WideProductsInColumnBlocksMatchTheReference)
{
    struct Case {
        int rA, cA, cB;
    };
    const Case cases[] = {{7, 261, 1030}, {12, 300, 2051}, {30, 1000, 1100}, {200, 2100, 1000}, {16, 140032, 8}};
    std::mt19937_64 rng(4546);
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.rA) + "x" + std::to_string(c.cA) + " times " + std::to_string(c.cA) + "x" +
                         std::to_string(c.cB) + " level " + std::to_string(level));
            Mat a(c.rA, c.cA), b(c.cA, c.cB);
            fillWide(a, rng, false);
            // Over thousands of terms the odd values (one in a hundred)
            // would make almost every sum NaN.
            fillWide(b, rng, c.cA <= 1000);
            Mat got(c.rA, c.cB, 7.0), want(c.rA, c.cB, 7.0);
            defaultMatMul(got.m, a.m, c.rA, c.cA, b.m, c.cA, c.cB, 0, 0);
            matmul_reference::defaultMatMul(want.m, a.m, c.rA, c.cA, b.m, c.cA, c.cB, 0, 0);
            ASSERT_EQ(firstDifference(got, want), "");
        }
    }
    setSimdLevel(-1);
}

// The inner kernel as the decompositions call it: a band of rows from an
// offset column, accumulating into a result whose rows are not one block,
// with and without the lower triangle.
TEST(MatMulBits, InnerKernelBandsMatchTheReference)
{
    struct Band {
        int nRows, k, nB, iFrom, iTo, kOff, fSet, fLower;
    };
    const Band bands[] = {
        {64, 64, 64, 0, 64, 0, 1, 0},    {64, 64, 64, 0, 64, 0, 0, 1},     {100, 37, 130, 3, 90, 5, 0, 0},
        {200, 70, 200, 0, 200, 9, 1, 1}, {250, 128, 96, 10, 250, 2, 0, 1}, {5, 200, 400, 0, 5, 1, 0, 0},
        {97, 6, 300, 1, 97, 0, 1, 0},    {40, 4, 40, 0, 40, 0, 0, 0},
    };
    std::mt19937_64 rng(4545);
    for (const int level : simdLevels()) {
        setSimdLevel(level);
        for (const Band &b : bands) {
            SCOPED_TRACE("rows " + std::to_string(b.nRows) + " k " + std::to_string(b.k) + " nB " +
                         std::to_string(b.nB) + " lower " + std::to_string(b.fLower) + " level " +
                         std::to_string(level));
            Mat a(b.iFrom + b.nRows, b.kOff + b.k), bm(b.nB, b.k), start(b.nRows, b.nB);
            fillWide(a, rng, false);
            fillWide(bm, rng, false);
            fillWide(start, rng, false);
            // The result's rows in reverse order in memory.
            Mat got(start), want(start);
            std::vector<double *> gotRows(b.nRows), wantRows(b.nRows);
            for (int i = 0; i < b.nRows; ++i) {
                gotRows[i] = got[b.nRows - 1 - i];
                wantRows[i] = want[b.nRows - 1 - i];
            }
            for (int i = 0; i < b.nRows; ++i) {
                std::memcpy(gotRows[i], start[i], sizeof(double) * b.nB);
                std::memcpy(wantRows[i], start[i], sizeof(double) * b.nB);
            }
            matABtAdd(a.m, b.nRows, b.k, bm.m, b.nB, gotRows.data(), b.fSet, b.iFrom, b.iTo, b.kOff, b.fLower);
            matmul_reference::matABtAdd(a.m, b.nRows, b.k, bm.m, b.nB, wantRows.data(), b.fSet, b.iFrom, b.iTo, b.kOff,
                                        b.fLower);
            ASSERT_EQ(firstDifference(got, want), "");
        }
    }
    setSimdLevel(-1);
}
