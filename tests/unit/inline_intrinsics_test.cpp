// The inline intrinsic functions (FNI) on every operand type.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "image/code_internal.h"
#include "operand_values.h"
#include "pcode_program.h"
#include "runtime/inline_intrinsics.h"
#include "runtime/interpreter_internal.h"

using namespace yvtest;

namespace {

const double kNaN = std::nan("");

std::string EvalFni(int code, YvValue v)
{
    // DoFni replaces the operand in its slot, so a single slot serves as both argument and result.
    std::vector<YvValue> slots{v};
    return Evaluate(slots, [&]() { DoFni(&slots[0], code); }).result;
}

// The expected text also fixes the result type: "i:" is an int, "d:" a double and brackets a
// matrix, so "i:3" and "d:3" are different results.
struct FniCase {
    const char *what;
    int code;
    YvValue value;
    const char *expected;
};

void RunTable(std::vector<FniCase> cases)
{
    for (auto &c : cases)
        EXPECT_EQ(EvalFni(c.code, c.value), c.expected) << c.what;
}

} // namespace

TEST(InlineIntrinsics, ScalarFunctions)
{
    // An int squares to an int only up to a magnitude of 32767; 32768 already gives a double,
    // although 1073741824 would fit an int. INT_MIN has no positive counterpart and stays negative
    // under fabs. Rounding sends a half upward, so -2.5 becomes -2 and 2.5 becomes 3.
    RunTable({
        {"fabs keeps an int", YVFN_FABS, Int(-3), "i:3"},
        {"fabs of the most negative int", YVFN_FABS, Int(INT_MIN), "i:-2147483648"},
        {"fabs of a double", YVFN_FABS, Dbl(-2.5), "d:2.5"},
        {"fabs of NaN", YVFN_FABS, Dbl(kNaN), "d:.NaN"},
        {"floor makes a double", YVFN_FLOOR, Int(3), "d:3"},
        {"floor", YVFN_FLOOR, Dbl(-0.5), "d:-1"},
        {"ceil", YVFN_CEIL, Dbl(1.2), "d:2"},
        {"sqr small int stays int", YVFN_SQR, Int(200), "i:40000"},
        {"sqr at the int limit", YVFN_SQR, Int(-32767), "i:1073676289"},
        {"sqr past the limit", YVFN_SQR, Int(32768), "d:1073741824"},
        {"sqr of a large int", YVFN_SQR, Int(40000), "d:1600000000"},
        {"sqr of INT_MIN", YVFN_SQR, Int(INT_MIN), "d:4.61168601842739e+18"},
        {"sqr of a double", YVFN_SQR, Dbl(-1.5), "d:2.25"},
        {"round half down", YVFN_ROUND, Dbl(-2.5), "d:-2"},
        {"round half up", YVFN_ROUND, Dbl(2.5), "d:3"},
        {"round of NaN", YVFN_ROUND, Dbl(kNaN), "d:.NaN"},
        {"trunc negative", YVFN_TRUNC, Dbl(-2.7), "d:-2"},
        {"trunc positive", YVFN_TRUNC, Dbl(2.7), "d:2"},
        {"trunc of an int", YVFN_TRUNC, Int(-4), "d:-4"},
        {"trunc of NaN", YVFN_TRUNC, Dbl(kNaN), "d:.NaN"},
        {"trunc of -Inf", YVFN_TRUNC, Dbl(-INFINITY), "d:-.Inf"},
        {"log outside its domain", YVFN_LOG, Dbl(-1), "d:.NaN"},
        {"log of 0", YVFN_LOG, Int(0), "d:-.Inf"},
        {"log10", YVFN_LOG10, Int(1000), "d:3"},
        {"exp", YVFN_EXP, Int(0), "d:1"},
        {"sqrt", YVFN_SQRT, Int(16), "d:4"},
        {"sin", YVFN_SIN, Int(0), "d:0"},
        {"cos", YVFN_COS, Int(0), "d:1"},
        {"tan", YVFN_TAN, Dbl(0), "d:0"},
        {"densn", YVFN_DENSN, Int(0), "d:0.398942280401433"},
        {"probn", YVFN_PROBN, Int(0), "d:0.5"},
        {"tailn", YVFN_TAILN, Dbl(0), "d:0.5"},
        {"quann", YVFN_QUANN, Dbl(0.5), "d:0"},
        {"quann at 1", YVFN_QUANN, Int(1), "d:+.Inf"},
        {"gamma of an int", YVFN_GAMMA, Int(4), "d:6"},
        {"gamma at a pole", YVFN_GAMMA, Int(-2), "d:+.Inf"},
    });
}

TEST(InlineIntrinsics, MatricesElementByElement)
{
    // A NaN element passes through without touching its neighbours, and an empty matrix keeps its
    // shape.
    RunTable({
        {"floor", YVFN_FLOOR, Mat("1.5,-1.5;nan,2"), "[1,-2;.NaN,2]"},
        {"fabs", YVFN_FABS, Mat("-1,2"), "[1,2]"},
        {"sqr", YVFN_SQR, Mat("3;-4"), "[9;16]"},
        {"trunc", YVFN_TRUNC, Mat("-2.7,2.7"), "[-2,2]"},
        {"empty", YVFN_EXP, Mat(0, 3), "[0x3]"},
    });

    // An owned matrix is transformed in place.
    YvValue owned = Mat("1,4");
    // Remembers the row block, so the check after the call can tell a change in place from a new
    // matrix with equal values.
    double **block = owned.mat;
    // The slot takes over the owned matrix, which is why it is not freed here, unlike the variable
    // further down that is only lent through Shared.
    std::vector<YvValue> slots{owned};
    Evaluation e = Evaluate(slots, [&]() {
        DoFni(&slots[0], YVFN_SQRT);
        EXPECT_EQ(slots[0].mat, block);
    });
    EXPECT_EQ(e.result, "[1,2]");

    // A shared matrix stays as it is; the slot gets a new owned one.
    YvValue variable = Mat("1,4");
    EXPECT_EQ(EvalFni(YVFN_SQRT, Shared(variable)), "[1,2]");
    EXPECT_EQ(Show(variable), "[1,4]");
    YvRunFreeByValue(&variable);
}

TEST(InlineIntrinsics, SizesOfEveryType)
{
    // For a string, rows and columns both give the length, while sizer and sizec see one row of
    // characters. A number has size 1 for sizec but 0 for rows.
    RunTable({
        {"rows of a string", YVFN_ROWS, Str("abc"), "i:3"},
        {"columns of a matrix", YVFN_COLUMNS, Mat(2, 5), "i:5"},
        {"rows of a matrix", YVFN_ROWS, Mat(2, 5), "i:2"},
        {"sizeof an array", YVFN_SIZEOF, Arr({Int(1), Str("a")}), "i:2"},
        {"sizer of a string", YVFN_SIZER, Str("abc"), "i:1"},
        {"sizec of a string", YVFN_SIZEC, Str("abc"), "i:3"},
        {"sizer of a matrix", YVFN_SIZER, Mat(2, 5), "i:2"},
        {"sizec of an int", YVFN_SIZEC, Int(7), "i:1"},
        {"rows of an int", YVFN_ROWS, Int(7), "i:0"},
        {"columns of a range", YVFN_COLUMNS, Range(1, 4), "i:0"},
    });

    // A shared value is not freed.
    YvValue s = Str("abcd");
    EXPECT_EQ(EvalFni(YVFN_COLUMNS, Shared(s)), "i:4");
    EXPECT_EQ(Show(s), "\"abcd\"");
    YvRunFreeByValue(&s);
}

TEST(InlineIntrinsics, WrongTypesRaiseError14)
{
    // The message names the function, in a spelling that differs from one to the next, and the
    // operand with its size; a range has none.
    RunTable({
        {"log of a string", YVFN_LOG, Str("abc"), "error: Runtime error: \'log(string[3])\' wrong type"},
        {"sqr of an array", YVFN_SQR, Arr({Int(1)}), "error: Runtime error: \'SQR(array[1])\' wrong type"},
        {"round of a range", YVFN_ROUND, Range(0, 2), "error: Runtime error: \'ROUND(range)\' wrong type"},
        {"probn of a string", YVFN_PROBN, Str(""), "error: Runtime error: \'DProbNormal(string[0])\' wrong type"},
        {"trunc", YVFN_TRUNC, Str("x"), "error: Runtime error: \'DTRUNC(string[1])\' wrong type"},
    });
}

TEST(InlineIntrinsics, GaussCodes)
{
    // The scalar check only tests: a 1x1 matrix passes and stays a matrix. The two factorial rows
    // cover the steps around the addition, so 4 is given by hand as 3 + 1.
    RunTable({
        {"scalar check passes an int", YVFN_SCALAR_CHECK, Int(2), "i:2"},
        {"scalar check passes a double", YVFN_SCALAR_CHECK, Dbl(2.5), "d:2.5"},
        {"scalar check passes 1x1", YVFN_SCALAR_CHECK, Mat("4"), "[4]"},
        {"scalar check fails 1x2", YVFN_SCALAR_CHECK, Mat("4,5"), "error: Runtime error: scalar expected"},
        {"scalar check fails a string", YVFN_SCALAR_CHECK, Str("a"), "error: Runtime error: scalar expected"},
        {"string to double leaves an int", YVFN_STRING_TO_DOUBLE, Int(3), "i:3"},
        {"factorial: round, then gamma of 3 + 1", YVFN_ROUND, Dbl(2.6), "d:3"},
        {"factorial of 3", YVFN_GAMMA, Dbl(4), "d:6"},
    });

    // The string's first bytes, zero-filled, become the double's bytes.
    double expected = 0;
    // Copies three bytes over a zero double, which leaves the other bytes 0 as the conversion
    // must.
    std::memcpy(&expected, "abc", 3);
    std::vector<YvValue> slots{Str("abc")};
    Evaluation e = Evaluate(slots, [&]() {
        DoFni(&slots[0], YVFN_STRING_TO_DOUBLE);
        // Guards the read of d below; a failure here leaves only the lambda, and the test goes on
        // after Evaluate.
        ASSERT_EQ(YvValType(&slots[0]), YVT_DOUBLE);
        // Compares bytes, since the shown text is rounded and could hide a difference.
        EXPECT_EQ(std::memcmp(&slots[0].d, &expected, sizeof expected), 0);
    });
    // Only the prefix is checked, because the digits depend on the byte order of the machine.
    EXPECT_EQ(e.result.rfind("d:", 0), 0u);
}

TEST(InlineIntrinsics, CodesWithoutAFunctionLeaveTheValue)
{
    // These codes must neither raise an error nor alter the operand.
    for (int code : {163, 170, 172, 200, 212})
        EXPECT_EQ(EvalFni(code, Mat("1,2")), "[1,2]") << code;
    EXPECT_EQ(EvalFni(YVFN_GAUSS_PRINT, Int(5)), "i:5");
}

// The GAUSS front end compiles x! as round, + 1, gamma: 3! is 6.0 and 2.6! is
// gamma(4) = 6.0.
TEST(InlineIntrinsics, PostfixFactorialSequence)
{
    // For 2.6 the steps are round to 3, add 1 to get 4, and gamma(4) = 6. Without the rounding,
    // gamma(3.6) would give another value.
    for (double x : {3.0, 2.6}) {
        yvtest::PcodeProgram p;
        int result = p.Global("result");
        YvValue literal{};
        literal.type = YVT_DOUBLE;
        literal.d = x;
        // The literal goes into a table, and the LIT instruction names it by the index returned
        // here.
        int lit = iPushLiteralValue(&literal);
        p.BeginFunction("main", 0);
        // PSH 0 opens the stack slot that LIT then fills; PSH 1 adds the second operand, which the
        // addition folds back, so one POP after the store leaves the stack level.
        p.Emit(YVOP_PSH, 0);
        p.Emit(YVOP_LIT, lit);
        p.Emit(YVOP_FNI, YVFN_ROUND);
        p.Emit(YVOP_PSH, 1);
        p.Emit(YVOP_OPR, YVTK_PLUS);
        p.Emit(YVOP_FNI, YVFN_GAMMA);
        p.Emit(YVOP_STO, result);
        p.Emit(YVOP_POP);
        p.Emit(YVOP_RET, 0);
        // Stops on a failed run and prints its run-time messages, as the result would mean
        // nothing.
        ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
        // The type comes first, since d holds the result only when the value is a double.
        ASSERT_EQ(YvValType(&p.Value(result)), YVT_DOUBLE) << x;
        EXPECT_EQ(p.Value(result).d, 6.0) << x;
    }
}
