#include "yvmatrix.h"

#include "base/matrix_cache_internal.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Counts {
    int hit, miss, flush, skip;
    bool operator==(const Counts &) const = default;
};

Counts Now()
{
    const MatCache &s = MatCacheState();
    return {s.cCacheHit, s.cCacheMiss, s.cCacheFlush, s.cCacheSkip};
}

std::ostream &operator<<(std::ostream &os, const Counts &c)
{
    return os << "hit " << c.hit << " miss " << c.miss << " flush " << c.flush << " skip " << c.skip;
}

class MatCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MatCacheReset();
        SetMatCacheSize(16, 1000);
        MatCacheInit();
    }
    void TearDown() override { MatCacheReset(); }
};

} // namespace

TEST_F(MatCacheTest, ExactShapeIsReusedWithItsOldValues)
{
    double **m = CMatAlloc(3, 4);
    EXPECT_EQ(Now(), (Counts{0, 1, 0, 0}));
    m[2][3] = 42;
    CMatFree(m, 3, 4);

    double **t = CMatAlloc(4, 3);
    double **s = CMatAlloc(2, 6);
    EXPECT_NE(t, m);
    EXPECT_NE(s, m);
    EXPECT_EQ(Now(), (Counts{0, 3, 0, 0}));

    double **again = CMatAlloc(3, 4);
    EXPECT_EQ(again, m);
    EXPECT_EQ(again[2][3], 42);
    EXPECT_EQ(Now(), (Counts{1, 3, 0, 0}));
    CMatFree(again, 3, 4);
    CMatFree(t, 4, 3);
    CMatFree(s, 2, 6);
    CMatFree(nullptr, 3, 4);
}

TEST_F(MatCacheTest, OnlyMatricesBelowTheLimitAreCached)
{
    double **small = CMatAlloc(27, 37); // 999 elements
    double **big = CMatAlloc(10, 100);  // 1000 elements
    double **none = CMatAlloc(0, 5);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Now(), (Counts{0, 1, 0, 2}));

    CMatFree(small, 27, 37);
    CMatFree(big, 10, 100); // freed at once, no counter moves
    EXPECT_EQ(CMatAlloc(27, 37), small);
    double **big2 = CMatAlloc(10, 100);
    EXPECT_EQ(Now(), (Counts{1, 1, 0, 3}));
    CMatFree(small, 27, 37);
    CMatFree(big2, 10, 100);

    // A count beyond the int range is not cached as a wrapped small one.
    EXPECT_EQ(CMatAlloc(1 << 30, 1 << 30), nullptr);
    EXPECT_EQ(Now(), (Counts{1, 1, 0, 4}));
}

TEST_F(MatCacheTest, FullCacheEvictsTheMatrixStoredLongestAgo)
{
    double **m[17];
    for (int k = 0; k < 17; ++k)
        m[k] = CMatAlloc(1, k + 1);
    for (int k = 0; k < 16; ++k)
        CMatFree(m[k], 1, k + 1);
    EXPECT_EQ(Now().flush, 0);

    CMatFree(m[16], 1, 17); // evicts the 1 x 1 stored first
    EXPECT_EQ(Now().flush, 1);
    double **again = CMatAlloc(1, 1);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(Now().hit, 0);
    EXPECT_EQ(CMatAlloc(1, 17), m[16]);
    EXPECT_EQ(CMatAlloc(1, 2), m[1]);
    EXPECT_EQ(Now().hit, 2);

    // The slot freed by the last hit is reused first; the next eviction then
    // takes the oldest remaining store (1 x 3).
    CMatFree(again, 1, 1);
    CMatFree(m[16], 1, 17);
    CMatFree(m[1], 1, 2);
    EXPECT_EQ(Now().flush, 2);
    const MatCache &s = MatCacheState();
    for (int k = 0; k < s.cCacheSize; ++k)
        EXPECT_FALSE(s.acRowCache[k] == 1 && s.acColCache[k] == 3);
}

TEST_F(MatCacheTest, EitherSizeZeroSwitchesTheCacheOff)
{
    const int sizes[][2] = {{0, 1000}, {16, 0}};
    for (const auto &sz : sizes) {
        MatCacheExit();
        SetMatCacheSize(sz[0], sz[1]);
        MatCacheInit();
        double **m = CMatAlloc(2, 2);
        CMatFree(m, 2, 2);
        double **n = CMatAlloc(2, 2);
        CMatFree(n, 2, 2);
        EXPECT_EQ(Now(), (Counts{0, 0, 0, 2})) << sz[0] << " " << sz[1];
    }
}

TEST_F(MatCacheTest, TheNumberOfSlotsIsBounded)
{
    const int sizes[][2] = {{1024, 1024}, {1025, 1024}, {INT_MAX, 1024}, {-5, -5}};
    for (const auto &sz : sizes) {
        MatCacheExit();
        SetMatCacheSize(sz[0], 1000);
        EXPECT_EQ(MatCacheState().cCacheSize, sz[1]) << sz[0];
    }
}

TEST_F(MatCacheTest, ReportShowsTheSizesOfTheFinishedRun)
{
    CMatFree(CMatAlloc(2, 2), 2, 2);
    CMatFree(CMatAlloc(2, 2), 2, 2);
    CMatFree(CMatAlloc(50, 50), 50, 50);
    MatCacheExit();
    EXPECT_EQ(MatCacheState().cCacheSize, 0);
    ::testing::internal::CaptureStdout();
    MatCacheStatus();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nCache status: size 16 limit 1000 hits 1 misses 1 flushes 0 skipped 1\n");

    // After the run the cache allocates and frees directly.
    double **m = CMatAlloc(2, 2);
    ASSERT_NE(m, nullptr);
    CMatFree(m, 2, 2);
}

TEST_F(MatCacheTest, FlushFreesHeldMatricesAndDuplicateCopies)
{
    double **m = CMatAlloc(2, 3);
    m[1][2] = 5;
    double **d = CMatDup(m, 2, 3);
    EXPECT_EQ(d[1][2], 5);
    EXPECT_EQ(CMatDup(nullptr, 2, 3), nullptr);
    CMatFree(m, 2, 3);
    CMatFree(d, 2, 3);
    MatCacheFlush();
    const MatCache &s = MatCacheState();
    EXPECT_EQ(s.iCacheFree, 0);
    for (int k = 0; k < s.cCacheSize; ++k)
        EXPECT_EQ(s.acRowCache[k], 0);
    double **fresh = CMatAlloc(2, 3);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(Now().hit, 0);
    CMatFree(fresh, 2, 3);
}

TEST_F(MatCacheTest, LargeBlocksAreHeldForTheSameShapeOnly)
{
    // Counted as skipped as before; held apart from the slots.
    double **a = CMatAlloc(512, 512);
    a[511][511] = 7;
    CMatFree(a, 512, 512);
    double **again = CMatAlloc(512, 512);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again[511][511], 7);
    EXPECT_EQ(Now(), (Counts{0, 0, 0, 2}));

    // A large request of another shape frees what is held before it asks.
    CMatFree(again, 512, 512);
    double **other = CMatAlloc(256, 1024);
    ASSERT_NE(other, nullptr);
    other[255][1023] = 1;
    CMatFree(other, 256, 1024);
    MatCacheFlush(); // frees the held block (the sanitizer build sees a leak otherwise)
    double **fresh = CMatAlloc(256, 1024);
    ASSERT_NE(fresh, nullptr);
    CMatFree(fresh, 256, 1024);
}

TEST_F(MatCacheTest, LongColumnsAreHeldWithTheirRowPointers)
{
    // Blocks of 64 rows and more, too big for the slots, are held like
    // those of 2^17 elements: the next request of the shape gets the block
    // back, its rows where they were, so that it writes no row pointer
    // again.
    const struct {
        int r, c;
    } shapes[] = {{64, 16}, {100, 10}, {1000, 1}, {1000, 10}, {1023, 1}, {1024, 1}, {20000, 1}, {4096, 3}, {1100, 120}};
    for (const auto &s : shapes) {
        double **a = CMatAlloc(s.r, s.c);
        ASSERT_NE(a, nullptr);
        a[s.r - 1][s.c - 1] = 5;
        CMatFree(a, s.r, s.c);
        // Blocks the C library would hand out from the freed ones, had they
        // gone back to it.
        void *elements = std::malloc(sizeof(double) * static_cast<size_t>(s.r) * static_cast<size_t>(s.c));
        void *pointers = std::malloc(sizeof(double *) * (static_cast<size_t>(s.r) + 1));
        double **again = CMatAlloc(s.r, s.c);
        std::free(elements);
        std::free(pointers);
        EXPECT_EQ(again, a) << s.r << " x " << s.c;
        if (again != a) {
            CMatFree(again, s.r, s.c);
            continue;
        }
        EXPECT_EQ(again[s.r - 1][s.c - 1], 5);
        bool rowsInPlace = true;
        for (int i = 0; i < s.r; ++i)
            rowsInPlace = rowsInPlace && again[i] == again[0] + static_cast<ptrdiff_t>(i) * s.c;
        EXPECT_TRUE(rowsInPlace) << s.r << " x " << s.c;
        CMatFree(again, s.r, s.c);
    }
    MatCacheFlush();
}
