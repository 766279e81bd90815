// The symmetric eigen kernel gives the very bits of the reference kernel
// (eigensym_reference.cpp) on every vector unit the machine has: values and
// vectors of random, repeated-eigenvalue and diagonal matrices of sizes
// around the vector widths.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decomp_test_util.h"
#include "eigensym_reference.h"
#include "numerics/simd_rows.h"
#include "yveigen.h"

namespace {

using decomp_test::FirstRowDifference;
using decomp_test::Mat;

} // namespace

// Each level from 0 to the best runs the same ten cases, first without vectors and then with them.
// The generator is seeded once and its draws run on from level to level, so results are compared
// within a level, not between levels.
TEST(EigenSymBits, ValuesAndVectorsMatchTheReferenceKernelOnEveryVectorUnit)
{
    enum Kind { kRandom, kRepeated, kDiagonal };
    struct Case {
        int n;
        Kind kind;
    };
    // Taken eight at a time, 9 and 33 leave one element over, 70 leaves six and 131 leaves three.
    const Case cases[] = {{1, kRandom},  {2, kRandom},  {3, kRandom},   {8, kRandom},    {9, kRandom},
                          {33, kRandom}, {70, kRandom}, {131, kRandom}, {40, kRepeated}, {12, kDiagonal}};
    const int best = setSimdLevel(-1);
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const Case &c : cases)
            for (const int vectors : {0, 1}) {
                SCOPED_TRACE("n " + std::to_string(c.n) + " kind " + std::to_string(c.kind) + " vectors " +
                             std::to_string(vectors) + " level " + std::to_string(level));
                Mat a(c.n, c.n);
                for (int i = 0; i < c.n; ++i)
                    for (int j = 0; j <= i; ++j) {
                        double x = unit(rng);
                        // For i = 8 and j = 5 this gives 0 + 1 * 5 * 0.01 + 2 * 2 * 0.1 = 0.45.
                        // With n = 40 the eigenvalue 1 comes 38 times, up to rounding.
                        if (c.kind == kRepeated) // the identity plus a rank-two part
                            x = (i == j ? 1.0 : 0.0) + (i % 7) * (j % 7) * 0.01 + (i % 3) * (j % 3) * 0.1;
                        else if (c.kind == kDiagonal)
                            x = i == j ? x : 0.0;
                        a[i][j] = a[j][i] = x;
                    }
                // The kernels write into the matrix they are given, so each gets its own.
                Mat got(a), want(a);
                std::vector<double> wGot(c.n), wWant(c.n);
                const int codeGot = iDefaultEigensym(got.m, c.n, wGot.data(), vectors);
                const int codeWant = eigensym_reference::eigenSym(want.m, wWant.data(), c.n, vectors);
                ASSERT_EQ(codeGot, codeWant);
                // Comparing bytes also catches a zero of the wrong sign, which == would let pass.
                EXPECT_EQ(std::memcmp(wGot.data(), wWant.data(), sizeof(double) * c.n), 0);
                EXPECT_EQ(FirstRowDifference(got, want), -1);
            }
    }
    setSimdLevel(-1);
}
