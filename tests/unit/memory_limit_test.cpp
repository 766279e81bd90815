// The bound on one request for memory: sizes past it or past what can be
// represented fail as exhausted memory does, checked before anything is
// allocated.
#include <gtest/gtest.h>

#include <climits>

#include "base/memory_limit.h"
#include "source_run.h"
#include "yvmatrix.h"

using namespace yvtest;

namespace {

// Puts the default bound back when a test ends.
struct MemoryLimit {
    explicit MemoryLimit(size_t bytes) { YvSetMemoryLimit(bytes); }
    ~MemoryLimit() { YvSetMemoryLimit(0); }
};

} // namespace

TEST(MemoryLimit, ByteCountsOverflowNeverAndStopAtTheBound)
{
    struct Case {
        size_t limit; // 0: the default
        int64_t n;
        size_t size;
        bool fits;
        size_t bytes;
    };
    const Case cases[] = {
        {0, 0, 32, true, 0},
        {0, INT_MAX, 32, true, size_t{INT_MAX} * 32},
        {0, int64_t{INT_MAX} * INT_MAX, 2, true, size_t{INT_MAX} * INT_MAX * 2},
        {0, int64_t{INT_MAX} * INT_MAX, 8, false, 0},
        {0, INT64_MAX, 32, false, 0},
        {0, INT64_MAX / 2, 3, false, 0},
        {0, -1, 8, false, 0},
        {1000, 125, 8, true, 1000},
        {1000, 126, 8, false, 0},
        {1000, INT64_MAX, 0, true, 0},
    };
    for (const Case &c : cases) {
        MemoryLimit limit(c.limit);
        size_t bytes = 0;
        EXPECT_EQ(YvMemoryFor(c.n, c.size, &bytes), c.fits) << c.limit << " " << c.n << " x " << c.size;
        if (c.fits) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
    MemoryLimit limit(1000);
    EXPECT_TRUE(YvMemoryFits(1000));
    EXPECT_FALSE(YvMemoryFits(1001));
    // A matrix block past the bound is refused before anything is allocated,
    // as is one whose size cannot be represented at all.
    EXPECT_EQ(MatAllocBlock(1000, 1000), nullptr);
    YvSetMemoryLimit(0);
    EXPECT_EQ(MatAllocBlock(INT_MAX, INT_MAX), nullptr);
}

TEST(MemoryLimit, ARequestFitsOnlyBesideWhatIsInUse)
{
    static size_t s_held = 0;
    YvSetMemoryInUseLimit(1000, [] { return s_held; });
    struct Case {
        size_t held, request;
        bool fits;
    } cases[] = {{0, 1000, true}, {900, 100, true}, {900, 101, false}, {1200, 0, false}};
    for (const Case &c : cases) {
        s_held = c.held;
        size_t bytes = 0;
        EXPECT_EQ(YvMemoryFits(c.request), c.fits) << c.held << " + " << c.request;
        EXPECT_EQ(YvMemoryFor(static_cast<int64_t>(c.request), 1, &bytes), c.fits) << c.held << " + " << c.request;
    }
    s_held = 900;
    EXPECT_EQ(MatAllocBlock(4, 4), nullptr);
    YvSetMemoryInUseLimit(0, nullptr);
    double **m = MatAllocBlock(4, 4);
    EXPECT_NE(m, nullptr);
    MatFreeBlock(m);
}

TEST(MemoryLimit, ProgramsAskingForMoreGetOutOfMemory)
{
    MemoryLimit limit(size_t{1} << 20);
    struct Case {
        const char *source;
        const char *expected; // the first line of the result
    };
    const Case cases[] = {
        {"decl r; main() { r = new matrix[1000][1000]; }", "error: out of memory"},
        {"decl r; main() { r = new array[100000]; }", "error: 'new' out of memory"},
        // Every row fits; all of them together do not.
        {"decl r; main() { r = new array[1000][1000]; }", "error: 'new' out of memory"},
        {"decl r; main() { r = new string[2000000]; }", "error: 'new' out of memory"},
        {"decl r; main() { decl a = new array[20000]; r = a ~ a; }", "error: out of memory"},
        {"decl r; main() { decl i, s = \"ab\"; for (i = 0; i < 30; ++i) s = s ~ s; r = s; }", "error: out of memory"},
        {"decl r; main() { decl m = new matrix[100][100]; r = m[99][99]; }", "d:0"},
        {"decl r; main() { r = <1:1000>; r = r[999]; }", "d:1000"},
    };
    for (const Case &c : cases) {
        std::string result = RunSource(c.source).result;
        EXPECT_EQ(result.substr(0, result.find('\n')), c.expected) << c.source;
    }
}

TEST(MemoryLimit, AMatrixConstantPastTheBoundEndsTheCompile)
{
    MemoryLimit limit(size_t{1} << 20);
    try {
        CompiledUnit unit("decl r; main() { r = <1:200000>; }");
        ADD_FAILURE() << "compiled";
    } catch (const FatalExit &end) {
        EXPECT_EQ(end.status, 1);
    }
}
