// The bound on one request for memory: sizes past it or past what can be
// represented fail as exhausted memory does, checked before anything is
// allocated.
#include <gtest/gtest.h>

#include <climits>

#include "base/memory_limit.h"
#include "source_run.h"
#include "yvmatrix.h"
#include "yvstdsvc.h"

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

namespace {

// The memory checks of a run counted from its start, the one at s_failAt
// failing as exhausted memory does.
int64_t s_checks, s_failAt;

size_t HeldUntilTheFailingCheck() { return ++s_checks == s_failAt ? SIZE_MAX : size_t{0}; }

// Runs the compiled source's main with the checks failing at failAt (0:
// none) and at most `steps` steps (0: any), with line markers or without:
// r as Show gives it, or the first line of the error.
std::string RunFailingAt(const std::string &source, int64_t failAt, int64_t steps, bool numbering)
{
    std::string result = "error";
    YvRunResetState();
    {
        CompiledUnit unit(source);
        if (unit.errors)
            return "compile error";
        s_checks = 0;
        s_failAt = failAt;
        YvSetMemoryInUseLimit(size_t{1} << 40, HeldUntilTheFailingCheck);
        YvRunSetStepBudget(steps);
        YvRunNumbering(numbering);
        int iMain = IYvRunStart();
        bool ok = iMain >= 0 && FYvRunMainFunc(iMain, nullptr);
        YvRunSetStepBudget(0);
        YvSetMemoryInUseLimit(0, nullptr);
        if (ok) {
            YvSymbol *r = unit.Symbol("r");
            result = r ? Show(r->val) : "no r";
        } else {
            for (const std::string &m : unit.capture.runMessages)
                if (m.rfind("Runtime error: ", 0) == 0)
                    result = "error: " + m.substr(15);
        }
        YvRunFinish();
    }
    YvRunResetState();
    YvSetRuntimeError(0);
    return result;
}

} // namespace

// A run whose memory gives out at any one request, or whose steps run out
// at any one step, in the middle of chains of appends to arrays, strings and
// matrices with calls among their operands: it ends with an error or its
// result and frees whatever the chain had built (the sanitizer build's leak
// check at exit sees every run).
TEST(MemoryLimit, ChainsOfAppendsStoppedAtAnyPointLeaveNothingHeld)
{
    const char *source = "extern columns(const a1); extern sizeof(const a1); extern sprint(const a1, ...);\n"
                         "decl r, g;\n"
                         "piece(const i) { return \"<\" ~ sprint(i) ~ \">\"; }\n"
                         "grow(const pa, const i) { pa[0] = pa[0] ~ {piece(i)}; }\n"
                         "main() {\n"
                         "  decl i, a = {\"a\"}, s = \"s\", m = <1; 2>, b = {}, c = {{\"x\"}};\n"
                         "  g = \"g\";\n"
                         "  for (i = 0; i < 3; ++i) {\n"
                         "    a = a ~ {i} ~ {piece(i)} ~ {piece(i) ~ \"x\"};\n"
                         "    a ~= {piece(i)};\n"
                         "    s = s ~ piece(i) ~ \"-\" ~ sprint(i);\n"
                         "    m = m ~ (i | piece(i) == \"<0>\");\n"
                         "    b = b ~ {s ~ piece(i)};\n"
                         "    c[0] = c[0] ~ {piece(i)} ~ {s};\n"
                         "    grow(&b, i);\n"
                         "    g = g ~ piece(i);\n"
                         "  }\n"
                         "  r = sizeof(a) + sizeof(s) + columns(m) + sizeof(b) + sizeof(c[0]) + sizeof(g);\n"
                         "}\n";
    YvLibFreeFunctions();
    YvAddLibStd();
    YvAddLibStdIO();
    for (bool numbering : {false, true}) {
        const std::string whole = RunFailingAt(source, 0, 0, numbering);
        ASSERT_EQ(whole.rfind("error", 0), std::string::npos) << whole;

        int64_t failAt = 1;
        for (; failAt < 100000; ++failAt) {
            const std::string result = RunFailingAt(source, failAt, 0, numbering);
            if (s_checks < failAt) {
                EXPECT_EQ(result, whole);
                break;
            }
            // Some requests have a way around (less room to spare, the
            // general append): then the result is the whole run's.
            if (result != whole) {
                EXPECT_EQ(result, "error: out of memory") << "request " << failAt << " numbering " << numbering;
            }
        }
        EXPECT_GT(failAt, 20); // the run asks for memory at many points

        int64_t steps = 1;
        for (; steps < 100000; ++steps) {
            const std::string result = RunFailingAt(source, 0, steps, numbering);
            if (result.rfind("error", 0) != 0) {
                EXPECT_EQ(result, whole);
                break;
            }
        }
        EXPECT_GT(steps, 10);
    }
    YvLibFreeFunctions();
}
