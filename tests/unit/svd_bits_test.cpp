// The singular value decomposition gives the very bits of the reference
// kernel (svd_reference.cpp) on every vector unit the machine has: values,
// both sets of vectors, the code and the sorted order, for square, tall,
// one-column and rank-deficient matrices, with and without each set of
// vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decomp_test_util.h"
#include "numerics/simd_rows.h"
#include "svd_reference.h"
#include "yvdecomp.h"

namespace {

using decomp_test::FirstRowDifference;
using decomp_test::Mat;

bool sameBits(const double *x, const double *y, int n) { return std::memcmp(x, y, sizeof(double) * n) == 0; }

// First row where the two matrices differ, or -1.

} // namespace

TEST(SvdBits, DecompositionMatchesTheReferenceKernelOnEveryVectorUnit)
{
    struct Shape {
        int m, n, rank; // rank < n: the last columns repeat the first ones
    };
    const Shape shapes[] = {{1, 1, 1},  {5, 1, 1},    {2, 2, 2},    {9, 9, 9},
                            {17, 7, 7}, {40, 40, 40}, {61, 33, 20}, {130, 129, 129}};
    const int best = setSimdLevel(-1);
    std::mt19937_64 rng(4545);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const Shape &sh : shapes)
            for (const int vectors : {0, 1, 2, 3})
                for (const int sort : {0, 1}) {
                    SCOPED_TRACE(std::to_string(sh.m) + "x" + std::to_string(sh.n) + " vectors " +
                                 std::to_string(vectors) + " sort " + std::to_string(sort) + " level " +
                                 std::to_string(level));
                    const int fU = vectors & 1, fV = vectors >> 1;
                    Mat a(sh.m, sh.n);
                    for (int i = 0; i < sh.m; ++i)
                        for (int j = 0; j < sh.n; ++j)
                            a[i][j] = j < sh.rank ? unit(rng) : a[i][j - sh.rank];
                    Mat u1(sh.m, sh.n), u2(sh.m, sh.n), v1(sh.n, sh.n), v2(sh.n, sh.n);
                    std::vector<double> w1(sh.n), w2(sh.n), work1(sh.n), work2(sh.n);
                    const int got = ISVDdec(a.m, sh.m, sh.n, w1.data(), fU, u1.m, fV, v1.m, work1.data(), sort);
                    const int want =
                        svd_reference::ISVDdec(a.m, sh.m, sh.n, w2.data(), fU, u2.m, fV, v2.m, work2.data(), sort);
                    ASSERT_EQ(got, want);
                    EXPECT_TRUE(sameBits(w1.data(), w2.data(), sh.n));
                    EXPECT_EQ(FirstRowDifference(u1, u2), -1);
                    EXPECT_EQ(FirstRowDifference(v1, v2), -1);
                }
    }
    setSimdLevel(-1);
}
