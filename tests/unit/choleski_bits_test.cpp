// The Choleski decomposition gives the very bits of the reference kernel
// (choleski_reference.cpp) on every vector unit the machine has, around the
// block size of 64 and with a matrix that is not positive definite.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "choleski_reference.h"
#include "decomp_test_util.h"
#include "numerics/simd_rows.h"
#include "yvlinalg.h"

namespace {

using decomp_test::FirstRowDifference;
using decomp_test::Mat;

} // namespace

TEST(CholeskiBits, FactorMatchesTheReferenceKernelOnEveryVectorUnit)
{
    const int sizes[] = {1, 5, 64, 65, 100, 128, 129, 203};
    const int best = setSimdLevel(-1);
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const int n : sizes)
            for (const bool definite : {true, false}) {
                SCOPED_TRACE("n " + std::to_string(n) + (definite ? "" : " indefinite") + " level " +
                             std::to_string(level));
                // B B' / n plus a diagonal: positive definite, or with one
                // negative diagonal element far down, not.
                Mat b(n, n), a(n, n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        b[i][j] = unit(rng);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j <= i; ++j) {
                        double s = 0;
                        for (int k = 0; k < n; ++k)
                            s += b[i][k] * b[j][k];
                        a[i][j] = a[j][i] = s / n + (i == j ? 0.1 : 0.0);
                    }
                if (!definite)
                    a[n - 1][n - 1] = -1.0;
                Mat got(a), want(a);
                ASSERT_EQ(iDefaultCholeski(got.m, n), choleski_reference::iDefaultCholeski(want.m, n));
                EXPECT_EQ(FirstRowDifference(got, want), -1);
            }
    }
    setSimdLevel(-1);
}
