// The inline intrinsic functions (FNI) on every operand type.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "operand_values.h"
#include "runtime/inline_intrinsics.h"
#include "runtime/interpreter_internal.h"

using namespace yvtest;

namespace {

const double kNaN = std::nan("");

std::string EvalFni(int code, YvValue v)
{
    std::vector<YvValue> slots{v};
    return Evaluate(slots, [&]() { DoFni(&slots[0], code); }).result;
}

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
    RunTable({
        {"fabs keeps an int", kFniFabs, Int(-3), "i:3"},
        {"fabs of the most negative int", kFniFabs, Int(INT_MIN), "i:-2147483648"},
        {"fabs of a double", kFniFabs, Dbl(-2.5), "d:2.5"},
        {"fabs of NaN", kFniFabs, Dbl(kNaN), "d:.NaN"},
        {"floor makes a double", kFniFloor, Int(3), "d:3"},
        {"floor", kFniFloor, Dbl(-0.5), "d:-1"},
        {"ceil", kFniCeil, Dbl(1.2), "d:2"},
        {"sqr small int stays int", kFniSqr, Int(200), "i:40000"},
        {"sqr at the int limit", kFniSqr, Int(-32767), "i:1073676289"},
        {"sqr past the limit", kFniSqr, Int(32768), "d:1073741824"},
        {"sqr of a large int", kFniSqr, Int(40000), "d:1600000000"},
        {"sqr of INT_MIN", kFniSqr, Int(INT_MIN), "d:4.61168601842739e+18"},
        {"sqr of a double", kFniSqr, Dbl(-1.5), "d:2.25"},
        {"round half down", kFniRound, Dbl(-2.5), "d:-2"},
        {"round half up", kFniRound, Dbl(2.5), "d:3"},
        {"round of NaN", kFniRound, Dbl(kNaN), "d:.NaN"},
        {"trunc negative", kFniTrunc, Dbl(-2.7), "d:-2"},
        {"trunc positive", kFniTrunc, Dbl(2.7), "d:2"},
        {"trunc of an int", kFniTrunc, Int(-4), "d:-4"},
        {"trunc of NaN", kFniTrunc, Dbl(kNaN), "d:.NaN"},
        {"trunc of -Inf", kFniTrunc, Dbl(-INFINITY), "d:-.Inf"},
        {"log outside its domain", kFniLog, Dbl(-1), "d:.NaN"},
        {"log of 0", kFniLog, Int(0), "d:-.Inf"},
        {"log10", kFniLog10, Int(1000), "d:3"},
        {"exp", kFniExp, Int(0), "d:1"},
        {"sqrt", kFniSqrt, Int(16), "d:4"},
        {"sin", kFniSin, Int(0), "d:0"},
        {"cos", kFniCos, Int(0), "d:1"},
        {"tan", kFniTan, Dbl(0), "d:0"},
        {"densn", kFniDensn, Int(0), "d:0.398942280401433"},
        {"probn", kFniProbn, Int(0), "d:0.5"},
        {"tailn", kFniTailn, Dbl(0), "d:0.5"},
        {"quann", kFniQuann, Dbl(0.5), "d:0"},
        {"quann at 1", kFniQuann, Int(1), "d:+.Inf"},
        {"gamma of an int", kFniGamma, Int(4), "d:6"},
        {"gamma at a pole", kFniGamma, Int(-2), "d:+.Inf"},
    });
}

TEST(InlineIntrinsics, MatricesElementByElement)
{
    RunTable({
        {"floor", kFniFloor, Mat("1.5,-1.5;nan,2"), "[1,-2;.NaN,2]"},
        {"fabs", kFniFabs, Mat("-1,2"), "[1,2]"},
        {"sqr", kFniSqr, Mat("3;-4"), "[9;16]"},
        {"trunc", kFniTrunc, Mat("-2.7,2.7"), "[-2,2]"},
        {"empty", kFniExp, Mat(0, 3), "[0x3]"},
    });

    // An owned matrix is transformed in place.
    YvValue owned = Mat("1,4");
    double **block = owned.mat;
    std::vector<YvValue> slots{owned};
    Evaluation e = Evaluate(slots, [&]() {
        DoFni(&slots[0], kFniSqrt);
        EXPECT_EQ(slots[0].mat, block);
    });
    EXPECT_EQ(e.result, "[1,2]");

    // A shared matrix stays as it is; the slot gets a new owned one.
    YvValue variable = Mat("1,4");
    EXPECT_EQ(EvalFni(kFniSqrt, Shared(variable)), "[1,2]");
    EXPECT_EQ(Show(variable), "[1,4]");
    YvRunFreeByValue(&variable);
}

TEST(InlineIntrinsics, SizesOfEveryType)
{
    RunTable({
        {"rows of a string", kFniRows, Str("abc"), "i:3"},
        {"columns of a matrix", kFniColumns, Mat(2, 5), "i:5"},
        {"rows of a matrix", kFniRows, Mat(2, 5), "i:2"},
        {"sizeof an array", kFniSizeof, Arr({Int(1), Str("a")}), "i:2"},
        {"sizer of a string", kFniSizer, Str("abc"), "i:1"},
        {"sizec of a string", kFniSizec, Str("abc"), "i:3"},
        {"sizer of a matrix", kFniSizer, Mat(2, 5), "i:2"},
        {"sizec of an int", kFniSizec, Int(7), "i:1"},
        {"rows of an int", kFniRows, Int(7), "i:0"},
        {"columns of a range", kFniColumns, Range(1, 4), "i:0"},
    });

    // A shared value is not freed.
    YvValue s = Str("abcd");
    EXPECT_EQ(EvalFni(kFniColumns, Shared(s)), "i:4");
    EXPECT_EQ(Show(s), "\"abcd\"");
    YvRunFreeByValue(&s);
}

TEST(InlineIntrinsics, WrongTypesRaiseError14)
{
    RunTable({
        {"log of a string", kFniLog, Str("abc"), "error: Runtime error: \'log(string[3])\' wrong type"},
        {"sqr of an array", kFniSqr, Arr({Int(1)}), "error: Runtime error: \'SQR(array[1])\' wrong type"},
        {"round of a range", kFniRound, Range(0, 2), "error: Runtime error: \'ROUND(range)\' wrong type"},
        {"probn of a string", kFniProbn, Str(""), "error: Runtime error: \'DProbNormal(string[0])\' wrong type"},
        {"trunc", kFniTrunc, Str("x"), "error: Runtime error: \'DTRUNC(string[1])\' wrong type"},
    });
}

TEST(InlineIntrinsics, GaussCodes)
{
    RunTable({
        {"scalar check passes an int", kFniScalarCheck, Int(2), "i:2"},
        {"scalar check passes a double", kFniScalarCheck, Dbl(2.5), "d:2.5"},
        {"scalar check passes 1x1", kFniScalarCheck, Mat("4"), "[4]"},
        {"scalar check fails 1x2", kFniScalarCheck, Mat("4,5"), "error: Runtime error: scalar expected"},
        {"scalar check fails a string", kFniScalarCheck, Str("a"), "error: Runtime error: scalar expected"},
        {"string to double leaves an int", kFniStringToDouble, Int(3), "i:3"},
        {"factorial: round, then gamma of 3 + 1", kFniRound, Dbl(2.6), "d:3"},
        {"factorial of 3", kFniGamma, Dbl(4), "d:6"},
    });

    // The string's first bytes, zero-filled, become the double's bytes.
    double expected = 0;
    std::memcpy(&expected, "abc", 3);
    std::vector<YvValue> slots{Str("abc")};
    Evaluation e = Evaluate(slots, [&]() {
        DoFni(&slots[0], kFniStringToDouble);
        ASSERT_EQ(YvValType(&slots[0]), YVT_DOUBLE);
        EXPECT_EQ(std::memcmp(&slots[0].d, &expected, sizeof expected), 0);
    });
    EXPECT_EQ(e.result.rfind("d:", 0), 0u);
}

TEST(InlineIntrinsics, CodesWithoutAFunctionLeaveTheValue)
{
    for (int code : {163, 170, 172, 200, 212})
        EXPECT_EQ(EvalFni(code, Mat("1,2")), "[1,2]") << code;
    EXPECT_EQ(EvalFni(kFniGaussPrint, Int(5)), "i:5");
}
