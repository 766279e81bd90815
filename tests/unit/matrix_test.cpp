#include "base/huge_pages.h"
#include "base/matrix_cache_internal.h"
#include "base/memory_limit.h"
#include "yvmatrix.h"
#include "yvnan.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>

TEST(Matrix, BlockLayoutIsRowPointersIntoOneDataBlock)
{
    double **m = MatAllocBlock(3, 4);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m[i], m[-1] + 4 * i);
    MatFreeBlock(m);
}

TEST(Matrix, LargeBlocksStartOnAHugePage)
{
    // 32 MB of data in a row, and in a column, whose table of row pointers
    // is 32 MB as well: each such block starts on a huge page and holds all
    // its elements.
    constexpr int kLarge = int(kHugePagesOwnBlock / sizeof(double));
    const int shapes[][2] = {{1, kLarge}, {kLarge, 1}, {2, kLarge}};
    for (const auto &shape : shapes) {
        const int r = shape[0], c = shape[1];
        double **m = MatAllocBlock(r, c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m[0]) % kHugePageBytes, 0u) << r << " x " << c;
        if (r == kLarge) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(m - 1) % kHugePageBytes, 0u);
        }
        for (int i = 0; i < r; ++i)
            EXPECT_EQ(m[i], m[0] + static_cast<size_t>(i) * c);
        m[r - 1][c - 1] = 7;
        m[0][0] = 5;
        EXPECT_EQ(m[r - 1][c - 1] + m[0][0], 12);
        MatFreeBlock(m);
    }
    // Such a row still grows in place or by moving, its values kept.
    double **row = MatAllocBlock(1, kLarge);
    ASSERT_NE(row, nullptr);
    for (int j = 0; j < kLarge; ++j)
        row[0][j] = j;
    ASSERT_TRUE(MatGrowBlock(&row, 1, kLarge, 1, 3 * kLarge));
    row[0][3 * kLarge - 1] = -1;
    EXPECT_EQ(row[0][kLarge - 1], kLarge - 1);
    EXPECT_EQ(row[0][12345], 12345);
    MatFreeBlock(row);
}

// Grows an r x c block step by step, by rows or by columns, and checks after
// every step that each element kept its row and column and that the rows
// lie at data + k * columns; short memory leaves the block as it was.
TEST(Matrix, GrowingKeepsEveryElementAndTheLayout)
{
    auto value = [](int i, int j) { return 1000.0 * i + j; };
    // Rows below `setR` hold their values in the columns below `setC`.
    auto check = [&](double **m, int r, int c, int setR, int setC) {
        for (int i = 0; i < r; ++i)
            ASSERT_EQ(m[i], m[-1] + static_cast<size_t>(i) * c) << r << " x " << c;
        for (int i = 0; i < setR; ++i) {
            for (int j = 0; j < setC; ++j)
                ASSERT_EQ(m[i][j], value(i, j)) << r << " x " << c << " at " << i << ", " << j;
        }
    };
    const struct {
        int r, c, steps, addR, addC;
    } cases[] = {
        {1, 1, 300, 0, 1}, {2, 1, 300, 0, 1}, {3, 2, 200, 0, 3}, {7, 5, 120, 0, 1},
        {33, 1, 60, 0, 9}, {2, 3, 300, 1, 0}, {5, 4, 100, 7, 0},
    };
    for (const auto &t : cases) {
        int r = t.r, c = t.c;
        double **m = MatAllocBlock(r, c);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                m[i][j] = value(i, j);
        for (int step = 0; step < t.steps; ++step) {
            const int newR = r + t.addR, newC = c + t.addC;
            ASSERT_TRUE(MatGrowBlock(&m, r, c, newR, newC));
            check(m, newR, newC, r, c);
            for (int i = 0; i < newR; ++i)
                for (int j = i < r ? c : 0; j < newC; ++j)
                    m[i][j] = value(i, j);
            r = newR;
            c = newC;
            check(m, r, c, r, c);
        }
        // Both dimensions at once, or a smaller shape, are refused.
        double **same = m;
        EXPECT_FALSE(MatGrowBlock(&m, r, c, r + 1, c + 1));
        EXPECT_FALSE(MatGrowBlock(&m, r, c, r, c - 1));
        EXPECT_EQ(m, same);
        // A request past the bound on memory fails and keeps the block.
        YvSetMemoryLimit(sizeof(double) * static_cast<size_t>(r) * c + 64);
        EXPECT_FALSE(MatGrowBlock(&m, r, c, r, 4 * c + 64));
        EXPECT_FALSE(MatGrowBlock(&m, r, c, 4 * r + 64, c));
        YvSetMemoryLimit(0);
        check(m, r, c, r, c);
        MatFreeBlock(m);
    }
}

TEST(Matrix, EmptyAndImpossibleShapes)
{
    EXPECT_EQ(MatAllocBlock(0, 5), nullptr);
    double **m = MatAllocBlock(3, 0);
    ASSERT_NE(m, nullptr);
    for (int k = -1; k < 3; ++k)
        EXPECT_EQ(m[k], nullptr);
    MatFreeBlock(m);
    MatFreeBlock(nullptr);

    // Sizes that cannot exist fail like exhausted memory, without an int
    // overflow turning them into small blocks.
    EXPECT_EQ(MatAllocBlock(-1, 5), nullptr);
    EXPECT_EQ(MatAllocBlock(5, -1), nullptr);
    EXPECT_EQ(MatAllocBlock(INT_MAX, INT_MAX), nullptr);
    EXPECT_EQ(MatAllocBlock(1 << 30, 1 << 30), nullptr) << "r * c wraps to 0 in 32 bits";
    EXPECT_EQ(TabAllocPlain(-2, 3, 8), nullptr);
    EXPECT_EQ(VecDup(nullptr, 3), nullptr);
}

TEST(Matrix, CopiesBetweenMatricesAndVectorsByRowAndByColumn)
{
    const double v[6] = {1, 2, 3, 4, 5, 6};
    double **m = MatAllocBlock(2, 3);
    MatCopyVecr(m, v, 2, 3);
    EXPECT_EQ(m[0][2], 3);
    EXPECT_EQ(m[1][0], 4);
    MatCopyVecc(m, v, 2, 3);
    EXPECT_EQ(m[0][1], 3);
    EXPECT_EQ(m[1][0], 2);
    EXPECT_EQ(m[1][2], 6);

    double out[6] = {};
    VecrCopyMat(out, m, 2, 3); // rows of the column-read matrix
    const double byRow[6] = {1, 3, 5, 2, 4, 6};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], byRow[k]);
    VeccCopyMat(out, m, 2, 3);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], v[k]);

    double **d = MatDup(m, 2, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d[-1], m[-1]);
    EXPECT_EQ(d[1][2], 6);
    EXPECT_EQ(MatDup(nullptr, 2, 3), nullptr);
    EXPECT_EQ(MatCopy(nullptr, m, 2, 3), nullptr);
    EXPECT_EQ(MatCpy(d, m, 0, 3), d);

    double *w = VecDup(v, 6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[5], 6);
    free(w);
    MatFreeBlock(d);
    MatFreeBlock(m);
}

TEST(Matrix, FillsIdentityZeroAndMissing)
{
    double **m = MatAllocBlock(3, 3);
    MatI(m, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(MatGetAt(m, i, j), i == j ? 1.0 : 0.0);
    MatSetAt(m, 7.5, 2, 1);
    EXPECT_EQ(m[2][1], 7.5);
    MatNaN(m, 3, 3);
    EXPECT_TRUE(FIsNaN(m[1][2]));
    MatZero(m, 3, 3);
    EXPECT_EQ(m[1][2], 0.0);
    MatFreeBlock(m);
}

TEST(Matrix, PlainTablesHaveSeparateRows)
{
    void **t = TabAllocPlain(3, 0, 8);
    ASSERT_NE(t, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t[k], nullptr);
    TabFreePlain(t, 3, 0);
    EXPECT_EQ(TabAllocPlain(0, 4, 8), nullptr);

    double **m = MatAllocPlain(2, 4);
    ASSERT_NE(m, nullptr);
    MatZero(m, 2, 4);
    m[1][3] = 9;
    double **d = MatDup(m, 2, 4);
    EXPECT_EQ(d[1][3], 9);
    MatFreeBlock(d);
    MatFreePlain(m, 2, 4);
    TabFreePlain(nullptr, 2, 4);
}
