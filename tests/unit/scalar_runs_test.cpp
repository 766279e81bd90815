// Straight-line scalar code runs in decoded runs; every case must give the
// same value, error and warnings with runs as instruction by instruction.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/scalar_runs_internal.h"
#include "scalar_runs_kinds.h"
#include "source_run.h"

using namespace yvtest;

namespace {

struct RunCase {
    const char *source;
    const char *expected;
};

SourceRun RunBothWays(const char *source, std::string *without)
{
    YvRunUseScalarRuns(false);
    SourceRun off = RunSource(source);
    YvRunUseScalarRuns(true);
    SourceRun on = RunSource(source);
    *without = off.result;
    EXPECT_EQ(on.warnings, off.warnings) << source;
    return on;
}

void Check(const std::vector<RunCase> &cases)
{
    for (const RunCase &c : cases) {
        std::string without;
        SourceRun with = RunBothWays(c.source, &without);
        EXPECT_EQ(with.result, without) << c.source;
        EXPECT_EQ(with.result, c.expected) << c.source;
    }
}

} // namespace

TEST(ScalarRuns, ArithmeticAndComparisonsKeepTheirTypes)
{
    Check({
        {"decl r; main() { decl i = 2147483647; r = i + 1; }", "i:-2147483648"},
        {"decl r; main() { decl i = -2147483647 - 1; r = -i; }", "i:-2147483648"},
        {"decl r; main() { decl a = 3, b = 0.5; r = a * b + a / 2; }", "d:3"},
        {"decl r; main() { decl a = 7, b = 2; r = a / b; }", "d:3.5"},
        {"decl r; main() { decl a = 3, b = 3.0; r = {a == b, a .== b, a < b, a .<= b}; }", "{i:1,d:1,i:0,d:1}"},
        {"decl r; main() { decl n = 0.0 / 0.0, x = 1.0;"
         " r = {n == n, n != n, n < x, x .< n, n .== n, n .!= x}; }",
         "{i:1,i:0,i:0,d:0,d:1,d:1}"},
        {"decl r; main() { decl n = 0.0 / 0.0; r = 0; if (n) r = 1; if (!n) r = r + 2; }", "i:0"},
        {"decl r; main() { decl d = 2.5, k = 0; r = {-d, !d, !k, -k}; }", "{d:-2.5,d:0,i:1,i:0}"},
        {"decl r; main() { decl x = 1e300; r = x * 1e300 - x / 0.0; }", "d:.NaN"},
    });
}

TEST(ScalarRuns, LoopsAndJumpsIntoTheMiddleOfARun)
{
    Check({
        {"decl r; main() { decl i, s = 0; for (i = 0; i < 10; ++i) s = s + i * i; r = s; }", "i:285"},
        {"decl r; main() { decl x = 0.5; while (x < 3) ++x; r = x; }", "d:3.5"},
        {"decl r; main() { decl a = 2, b = 5; r = a > b ? a - b : b - a; }", "i:3"},
        {"decl r; main() { decl a = 2, b = 5; r = (a > 1 || b > 10) && !(a == 2); }", "i:0"},
        {"decl r; main() { decl i = 0, n = 0; do { n = n + 2; } while (++i < 4); r = n; }", "i:8"},
        // A variable whose type changes inside the loop.
        {"decl r; main() { decl s = 0, i; for (i = 0; i < 6; ++i) s = s + 0.25 * i; r = s; }", "d:3.75"},
        {"decl r; main() { decl x = 1, i; for (i = 0; i < 9; ++i) x = x * -1.5 > 2 ? 1 : x * -1.5;"
         " r = x; }",
         "d:-1.5"},
        {"decl r; main() { decl i, n = 0; for (i = 10; i > 0; --i) { if (i == 9 || i == 6 || i == 3) continue;"
         " n = n + i; } r = n; }",
         "i:37"},
    });
}

TEST(ScalarRuns, StoresSeeTheValuesOfTheirOwnStatement)
{
    Check({
        {"decl r; main() { decl y = 1; r = y + (y = 3) + y; }", "i:7"},
        {"decl r; main() { decl a = 1, b = 2; a = b = a + b; r = a * 10 + b; }", "i:33"},
        {"decl r; main() { decl a = 1; a = a + 1; a = a * a; r = a; }", "i:4"},
        {"decl g = 3; decl r; main() { g = g * g + 1; r = g; }", "i:10"},
        {"decl r; f(const a) { return a * 2 + 1; } main() { r = f(4); }", "i:9"},
        {"decl r; f(a) { a = a + 1; return a * a; } main() { decl b = 2; r = f(b) + b; }", "i:11"},
    });
}

TEST(ScalarRuns, CallsAndReturnsInRuns)
{
    Check({
        {"decl r; fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } main() { r = fib(15); }", "i:610"},
        {"decl r; f(const a, const b) { decl t = a * b; return t - a; }"
         " main() { decl i, s = 0; for (i = 0; i < 5; ++i) s = f(s, 2) + i; r = s; }",
         "i:10"},
        // One call site calling different functions in turn.
        {"decl r; sq(x) { return x * x; } tw(x) { decl y = x; return x + y; }"
         " main() { decl fs = {sq, tw}, i, j, s = 0;"
         " for (j = 0; j < 2; ++j) for (i = 0; i < 3; ++i) s = s + fs[j](i + 1); r = s; }",
         "i:26"},
        // A global called through: a function, another, a name; a built-in's
        // name, which this harness leaves unregistered, fails alike.
        {"decl r, g; sq(x) { return x * x; } tw(x) { return x + x; }"
         " main() { decl i, s = 0; for (i = 0; i < 9; ++i) {"
         " g = i < 3 ? sq : i < 6 ? tw : \"sq\"; s = s + g((i + 1) * (i + 1)); } r = s; }",
         "i:13310"},
        {"extern sqrt(const a1); decl r, g; main() { decl s = 1; g = \"sqrt\"; r = s + g(4); }",
         "error: 'sqrt' undefined function"},
        // Arguments and results that change type between calls.
        {"decl r; h(x) { return x + 1; } main() { decl i, s = 0;"
         " for (i = 0; i < 6; ++i) s = h(i < 3 ? s : s + 0.5); r = s; }",
         "d:7.5"},
        {"decl r; h(x) { return x; } main() { decl a = <1,2>; r = h(1) + h(2.5) + h(a)[1]; }", "d:5.5"},
        // After a return the run goes on with what the callee left: a
        // result and a global whose types change from call to call, beside
        // a local and a slot below the result that the callee cannot reach.
        {"decl g = 1; decl r;"
         " h(const x) { g = x - 2 * int(x / 2) ? 0.5 : 2; return x - 3 * int(x / 3) ? x : x + 0.25; }"
         " main() { decl i, a = 3, s = 0; for (i = 0; i < 12; ++i) s = s + a * h(i) * g - a; r = s; }",
         "d:201.75"},
        {"decl g = 1; decl r; h(const x) { g = x < 4 ? 1 : <2>; return x; }"
         " main() { decl i, s = 0; for (i = 0; i < 8; ++i) s = s + h(i) + g; r = s; }",
         "[40]"},
        {"decl r; h(const x) { return x < 5 ? x : \"s\"; }"
         " main() { decl i, s = 0; for (i = 0; i < 5; ++i) s = s + h(i) * 2; r = {s, h(7)}; }",
         "{i:20,\"s\"}"},
    });
}

TEST(ScalarRuns, OtherOperandsTakeTheInstructionPath)
{
    Check({
        // A variable that held a matrix, a string or nothing before.
        {"decl r; main() { decl x = <1,2>, i; for (i = 0; i < 3; ++i) x = i * 2; r = x; }", "i:4"},
        {"decl r; main() { decl x = \"s\"; x = 1.5 + 1; r = x; }", "d:2.5"},
        {"decl r; main() { decl m = <1,2>; r = m * 2 + 1; }", "[3,5]"},
        {"decl r; main() { decl s = \"a\"; r = s ~ \"b\"; }", "\"ab\""},
        {"decl r; main() { decl u; r = 1; r = u + 1; }", "error: variable has no value"},
        {"decl r; main() { decl u; r = 2; u = r * 3; r = u + r; }", "i:8"},
        {"decl r; main() { decl i, x = 1; for (i = 0; i < 4; ++i) x = i < 2 ? x * 2 : <1>; r = x; }", "[1]"},
    });
}

namespace {

// Random straight-line and looping scalar programs over ints, doubles and
// NaN, for comparing the two ways of running them. With elements, they also
// load and store elements of a 3 x 4 matrix by one and two indices (in range
// or not, int, double or NaN), through a reference argument too, and append
// to a row, a column, a string and an array.
class ProgramMaker {
public:
    explicit ProgramMaker(unsigned seed, bool elements = false)
        : state_(seed * 2654435761u + 1), elements_(elements) { }

    std::string Program()
    {
        std::string body;
        int statements = 2 + Pick(6);
        for (int k = 0; k < statements; ++k)
            body += Statement(2);
        if (!elements_)
            return "decl r, g = " + Constant() +
                ";\n"
                "f(x, y) { x = x * 2 + y; return x; }\n"
                "h(const x) { decl t, u = 1; t = x < 3 ? x + u : x - g; return t * t; }\n"
                "k(n) { return n < 1 ? 0.5 : k(n - 1) + n; }\n"
                "e(x) { decl i; for (i = 0; i < 4; ++i) { if (x > i * 1.5) return i; x = x + 0.25; } return x; }\n"
                "main()\n{\n    decl a = " +
                Constant() + ", b = " + Constant() + ", c = " + Constant() + ", z = 0.0, n, i, j;\n    n = z / z;\n" +
                body + "    r = {a, b, c, g, n};\n}\n";
        return "decl r, g = " + Constant() +
            ";\n"
            "f(x, y) { x = x * 2 + y; return x; }\n"
            "h(const x) { decl t, u = 1; t = x < 3 ? x + u : x - g; return t * t; }\n"
            "k(n) { return n < 1 ? 0.5 : k(n - 1) + n; }\n"
            "e(x) { decl i; for (i = 0; i < 4; ++i) { if (x > i * 1.5) return i; x = x + 0.25; } return x; }\n"
            "p(const q, e) { q[0][e][1] = q[0][e][1] * 0.5 + 1; return q[0][e]; }\n"
            "main()\n{\n    decl a = " +
            Constant() + ", b = " + Constant() + ", c = " + Constant() +
            ", z = 0.0, n, i = 0, j = 1, m = <1, 2, 3, 4; 5, 6, 7, 8; 9, 10, 11, 12>,"
            " v = <>, w = <>, s = \"\", l = {};\n    n = z / z;\n" +
            body + "    r = {a, b, c, g, n, m, v, w, s, l};\n}\n";
    }

private:
    unsigned Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return state_ >> 8;
    }
    int Pick(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }

    std::string Constant()
    {
        static const char *const kConstants[] = {"0",   "1",     "2",     "-3",  "7",  "2147483647",
                                                 "0.5", "-1.25", "1e300", "0.0", "3.0"};
        return kConstants[Pick(11)];
    }
    std::string Variable()
    {
        static const char *const kVariables[] = {"a", "b", "c", "g", "n"};
        return kVariables[Pick(5)];
    }
    std::string Expression(int depth)
    {
        if (depth <= 0 || Pick(3) == 0) {
            if (elements_ && Pick(3) == 0)
                return Element();
            return Pick(2) ? Variable() : Constant();
        }
        static const char *const kBinary[] = {" + ",  " - ",  " * ",  " / ",  " < ",   " <= ", " > ",
                                              " >= ", " == ", " != ", " .< ", " .== ", " .!= "};
        switch (Pick(7)) {
        case 0:
            return "-(" + Expression(depth - 1) + ")";
        case 5: // calls
            switch (Pick(4)) {
            case 0:
                return "f(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
            case 1:
                return "h(" + Expression(depth - 1) + ")";
            case 2:
                return "e(" + Expression(depth - 1) + ")";
            default:
                return "k(" + std::to_string(Pick(4)) + ")";
            }
        case 4: // an assignment inside the expression
            return "(" + Variable() + " = " + Expression(depth - 1) + ")";
        case 1:
            return "!(" + Expression(depth - 1) + ")";
        case 2:
            return "(" + Expression(depth - 1) + " ? " + Expression(depth - 1) + " : " + Expression(depth - 1) + ")";
        default:
            return "(" + Expression(depth - 1) + kBinary[Pick(13)] + Expression(depth - 1) + ")";
        }
    }
    // Mostly in range; now and then past the end, negative, a fraction or NaN.
    std::string Index(int bound)
    {
        switch (Pick(30)) {
        case 0:
            return Variable();
        case 1:
            return std::to_string(bound);
        case 2:
            return "-1";
        case 3:
            return "1.75";
        case 4:
            return "j";
        case 5:
            return "i";
        default:
            return std::to_string(Pick(bound));
        }
    }
    std::string Element()
    {
        switch (Pick(4)) {
        case 0:
            return "m[" + Index(12) + "]";
        case 1:
            return "p(&m, " + Index(3) + ")";
        default:
            return "m[" + Index(3) + "][" + Index(4) + "]";
        }
    }
    std::string ElementStatement()
    {
        switch (Pick(8)) {
        case 0:
            return "    m[" + Index(12) + "] = " + Expression(2) + ";\n";
        case 1:
        case 2:
            return "    m[" + Index(3) + "][" + Index(4) + "] = " + Expression(2) + ";\n";
        case 3:
            return "    v = v ~ " + Expression(1) + ";\n";
        case 4:
            return "    v ~= " + Expression(1) + ";\n";
        case 5: // a number or a row of two, which do not fit under each other
            if (Pick(2))
                return "    w = w | (" + Expression(1) + " ~ " + Expression(1) + ");\n";
            return "    w = w | " + Expression(1) + ";\n";
        case 6:
            return "    s ~= \"" + std::string(1, static_cast<char>('a' + Pick(26))) + "\";\n";
        default:
            return "    l = l ~ {" + Expression(1) + "};\n";
        }
    }
    // Loops only at the outermost level: nested ones would share i and j.
    std::string Statement(int depth)
    {
        if (elements_ && Pick(3) == 0)
            return ElementStatement();
        int choice = depth > 0 ? Pick(7) : Pick(3);
        if ((choice == 4 || choice == 5) && depth < 2)
            choice = 6;
        switch (choice) {
        case 0:
            return "    " + Variable() + " = " + Expression(3) + ";\n";
        case 1:
            return "    " + std::string(Pick(2) ? "++" : "--") + Variable() + ";\n";
        case 2:
            return "    " + Variable() + " = " + Variable() + " = " + Expression(2) + ";\n";
        case 3:
            return "    if (" + Expression(2) + ")\n" + Statement(depth - 1) + "    else\n" + Statement(depth - 1);
        case 4:
            return "    for (i = 0; i < " + std::to_string(1 + Pick(5)) + "; ++i) {\n" + Statement(depth - 1) +
                Statement(depth - 1) + "    }\n";
        case 5:
            return "    j = 0;\n    while (j < 3 && " + Expression(1) + ") {\n" + Statement(depth - 1) +
                "        ++j;\n    }\n";
        default:
            return "    " + Variable() + " = " + Variable() + (Pick(2) ? " + " : " * ") + Expression(1) + ";\n";
        }
    }

    unsigned state_;
    bool elements_;
};

} // namespace

TEST(ScalarRuns, RandomProgramsGiveTheSameResults)
{
    const std::string missed = KindsNotDecoded(
        [] {
            for (unsigned seed = 1; seed <= 300; ++seed) {
                std::string source = ProgramMaker(seed).Program();
                std::string without;
                SourceRun with = RunBothWays(source.c_str(), &without);
                ASSERT_EQ(with.result, without) << "seed " << seed << "\n" << source;
                ASSERT_NE(with.result.rfind("{", 0), std::string::npos) << source << with.result;
            }
        },
        KindsBut(kElementKinds));
    EXPECT_EQ(missed, "") << "kinds of operation that no program reached";
}

// Element loads and stores, in range or leaving the run to report, and
// appends that grow in place give the same values, errors and warnings as
// instruction by instruction.
TEST(ScalarRuns, RandomElementAndAppendProgramsGiveTheSameResults)
{
    int finished = 0, failed = 0;
    const std::string missed = KindsNotDecoded(
        [&] {
            for (unsigned seed = 1; seed <= 400; ++seed) {
                std::string source = ProgramMaker(seed, true).Program();
                std::string without;
                SourceRun with = RunBothWays(source.c_str(), &without);
                ASSERT_EQ(with.result, without) << "seed " << seed << "\n" << source;
                ASSERT_EQ(with.result.rfind("compile error", 0), std::string::npos) << source << with.result;
                finished += with.result.rfind("{", 0) == 0;
                failed += with.result.rfind("error: ", 0) == 0;
            }
        },
        kElementKinds);
    EXPECT_EQ(missed, "") << "kinds of element operation that no program reached";
    // Most programs run to the end; enough end in an index error to compare
    // what the runs report when an access leaves them.
    EXPECT_GT(finished, 200);
    EXPECT_GT(failed, 40);
}

// A step budget ends every endless run, in runs and instruction by
// instruction alike, and leaves a run that fits in it alone.
TEST(ScalarRuns, AStepBudgetEndsEveryEndlessRun)
{
    struct BudgetCase {
        const char *source;
        const char *expected;
    };
    const BudgetCase cases[] = {
        {"main() { for (;;) {} }", "error: user abort"},
        {"main() { decl i = 0; while (1) ++i; }", "error: user abort"},
        {"main() { decl x = 0.5; do x = x + 1; while (x > 0); }", "error: user abort"},
        {"g(x) { return x + 1; } main() { decl i = 0; while (i >= 0) i = g(i) - 1; }", "error: user abort"},
        // Calls without a loop: 2^60 of them, never deeper than 60.
        {"f(n) { if (n > 0) { f(n - 1); f(n - 1); } } main() { f(60); }", "error: user abort"},
        // Operands the runs leave to the instruction path.
        {"main() { decl m = <1, 2>; while (1) m = m + 1; }", "error: user abort"},
        {"decl r; main() { decl i, s = 0; for (i = 0; i < 10; ++i) s = s + i; r = s; }", "i:45"},
    };
    for (bool runs : {true, false}) {
        YvRunUseScalarRuns(runs);
        for (const BudgetCase &c : cases)
            EXPECT_EQ(RunSource(c.source, 1000).result, c.expected) << c.source << (runs ? " with runs" : "");
    }
    YvRunUseScalarRuns(true);
}
