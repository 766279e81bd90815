// The interface built-ins are written against: argument checks with their
// messages, constructors, element-wise vectorisers, accessors, the class of
// an object and the run state.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "builtin_values.h"
#include "yvcode.h"
#include "yvext.h"
#include "yvnan.h"

using namespace yvbuiltins;

namespace {

using Rows = std::vector<std::vector<double>>;

double Add2(double x, double a) { return x + a; }
// The weights 10 and 100 keep the parameters apart in the result: x = 1, a = 1, b = 2 gives 211,
// while swapped parameters would give 121.
double Add3(double x, double a, double b) { return x + 10 * a + 100 * b; }
double Add4(double x, double a, double b, double c) { return x + a + b + c; }
double AddInt(double x, int k) { return x + k; }
double Twice(double x) { return 2 * x; }

} // namespace

// The two numbers after the arguments are the first and last index to check, counted from zero and
// both included. A value that can be cast is converted inside the argument array itself, so the
// int 3 becomes the double 3.0 in a[0].
TEST(ArgumentChecks, CastInPlaceOrRaiseTypeError)
{
    Args a{Int(3), Mat({{1, 2}, {3, 4}})};
    YvLibCheckType(YVT_DOUBLE, &a, 0, 0);
    EXPECT_EQ(YvValType(&a[0]), YVT_DOUBLE);
    EXPECT_EQ(a[0].d, 3.0);

    // The range covers both arguments. a[0], by now a double, passes the int check, so the error
    // names the matrix, as argument 2 because messages count from one. The function name in the
    // message is the one given to ExpectRunError.
    RaisedError e = ExpectRunError("f", [&] { YvLibCheckType(YVT_INT, &a, 0, 1); });
    EXPECT_EQ(e.message, "f(): type error in argument 2; expected: int, found: matrix[2][2]");
    EXPECT_EQ(e.code, 37);
    EXPECT_EQ(YvValType(&a[1]), YVT_MATRIX) << "a failed cast leaves the argument alone";
}

// A null is refused whatever type is asked for, and the message shows (null) in place of a type
// name.
TEST(ArgumentChecks, NullValueFailsEveryType)
{
    YvValue null{};
    YvValSetNull(&null);
    Args a{null};
    RaisedError e = ExpectRunError("g", [&] { YvLibCheckType(YVT_INT, &a, 0, 0); });
    EXPECT_EQ(e.message, "g(): type error in argument 1; expected: int, found: (null)");
}

// An expected size of 0 x 0 means "empty", not "unchecked": a 0 x 5 matrix passes although its
// column count differs, and a 1 x 1 matrix is refused. The last two numbers are the expected rows
// and columns.
TEST(ArgumentChecks, MatrixSizeWithEmptyExpectation)
{
    Args a{Mat(0, 5), Mat({{1}})};
    YvLibCheckMatrixSize(&a, 0, 0, 0, 0);
    RaisedError e = ExpectRunError("h", [&] { YvLibCheckMatrixSize(&a, 0, 1, 0, 0); });
    EXPECT_EQ(e.message, "h(): found matrix[1][1] but expected matrix[0][0] in argument 2");
    EXPECT_EQ(e.code, 40);
}

// A double passes a 1 x 1 check by becoming a 1 x 1 matrix in place, so a function may index mat
// right after the check.
TEST(ArgumentChecks, MatrixSizeCastsScalars)
{
    Args a{Dbl(2.5)};
    YvLibCheckMatrixSize(&a, 0, 0, 1, 1);
    ASSERT_EQ(YvValType(&a[0]), YVT_MATRIX);
    EXPECT_EQ(a[0].mat[0][0], 2.5);
}

TEST(ArgumentChecks, SquareMatrix)
{
    // The 2 x 2 matrix passes on its own first, so the failure over the range 0 to 1 can come from
    // the 1 x 3 matrix alone.
    Args a{Mat({{1, 2}, {3, 4}}), Mat({{1, 2, 3}})};
    YvLibCheckSquareMatrix(&a, 0, 0);
    RaisedError e = ExpectRunError("sq", [&] { YvLibCheckSquareMatrix(&a, 0, 1); });
    EXPECT_EQ(e.message, "sq(): found matrix[1][3] but expected square matrix in argument 2");
    EXPECT_EQ(e.code, 40);
}

TEST(ArgumentChecks, OutputAddressMayNotBeTheInputMatrix)
{
    // Both matrices hold the same numbers on purpose: the check compares the pointers to the
    // blocks, not their contents, so other.mat passes and target.mat raises error 34.
    YvValue target = Mat({{1, 2}});
    YvValue other = Mat({{1, 2}});
    // An address argument built by hand: an array record with the address flag whose ref points at
    // the variable to be written. The plain int beside it in args is accepted by the check.
    YvValue address{};
    address.type = YVT_ARRAY | YVF_ADDRESS;
    address.w1 = 1;
    address.ref = &target;
    YvValue args[2] = {Int(0), address};

    YvLibCheckArrayMatrix(args, 0, 1, other.mat);
    // Without an input matrix there is nothing the output could overwrite, so a null pointer
    // passes.
    YvLibCheckArrayMatrix(args, 0, 1, nullptr);
    RaisedError e = ExpectRunError("dec", [&] { YvLibCheckArrayMatrix(args, 0, 1, target.mat); });
    EXPECT_EQ(e.code, 34);
    YvFreeByValue(&target);
    YvFreeByValue(&other);
}

// The raising functions print the argument number as given, so callers count from one here, unlike
// the zero-based indices of the check functions. An expected type of -1 leaves the "expected" part
// out of the message.
TEST(ArgumentChecks, ErrorMessages)
{
    struct Case {
        int expected;
        const char *message;
    } cases[] = {
        {YVT_MATRIX, "fn(): type error in argument 3; expected: matrix, found: string"},
        {-1, "fn(): type error in argument 3; found: string"},
    };
    for (const Case &c : cases) {
        RaisedError e = ExpectRunError("fn", [&] { YvLibArgTypeError(3, c.expected, YVT_STRING); });
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.code, 37);
    }
    RaisedError e = ExpectRunError("fn", [] { YvLibArgError(2); });
    EXPECT_EQ(e.message, "fn(): error in argument 2");
    EXPECT_EQ(e.code, 37);
}

TEST(ValueConstructors, NegativeSizesRaise39)
{
    Result r;
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // a type of its own and the braced list has no common element type to loop over; for the same
    // reason the lambdas capture nothing.
    for (auto call :
         {+[](YvValue *v) { YvLibValMatMalloc(v, -1, 2); }, +[](YvValue *v) { YvLibValMatDup(v, nullptr, 2, -1); },
          +[](YvValue *v) { YvLibValStrMalloc(v, -1); }, +[](YvValue *v) { YvLibValArrayCalloc(v, -3); }}) {
        RaisedError e = ExpectRunError("c", [&] { call(&r); });
        EXPECT_EQ(e.code, 39);
    }
}

TEST(ValueConstructors, OwnedContent)
{
    Result r;
    // A string of length 4 has its terminator at index 4, beyond the length kept in w1. Length 0
    // gives a null pointer instead of a block holding just a terminator, so str has to be tested
    // before it is read.
    YvLibValStrMalloc(&r, 4);
    EXPECT_EQ(r.v.type, 0x804u);
    EXPECT_EQ(r.v.w1, 4);
    EXPECT_EQ(r.v.str[4], '\0');
    YvLibValStrMalloc(&r, 0);
    EXPECT_EQ(r.v.str, nullptr);

    YvLibValArrayCalloc(&r, 3);
    EXPECT_EQ(r.v.type, 0x805u);
    ASSERT_EQ(YvValGetArrayLen(&r.v), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(YvValGetArrayVal(&r.v, i)->type, 0x10u);
    // An index outside 0 to 2 returns null instead of an address beyond the elements.
    EXPECT_EQ(YvValGetArrayVal(&r.v, 3), nullptr);
    EXPECT_EQ(YvValGetArrayVal(&r.v, -1), nullptr);
}

TEST(ValueConstructors, EmptyMatricesHaveNoBlockWhateverTheirOtherDimension)
{
    // INT_MAX x 0 would take 16 GB of null row pointers: it takes nothing.
    struct Shape {
        int rows, columns;
    } shapes[] = {{INT_MAX, 0}, {0, INT_MAX}, {3, 0}, {0, 0}};
    Result r;
    for (const Shape &s : shapes) {
        YvLibValMatMalloc(&r, s.rows, s.columns);
        EXPECT_EQ(r.v.type, YVT_MATRIX | YVF_OWNED);
        // The record keeps the dimensions asked for even though mat is null. Code that loops over
        // rows must therefore look at both dimensions before it touches mat: 3 x 0 still says
        // three rows.
        EXPECT_EQ(r.v.w1, s.rows);
        EXPECT_EQ(r.v.w2, s.columns);
        EXPECT_EQ(r.v.mat, nullptr) << s.rows << " x " << s.columns;
        YvLibValMatDup(&r, nullptr, s.rows, s.columns);
        EXPECT_EQ(r.v.w1, s.rows);
        EXPECT_EQ(r.v.mat, nullptr);
    }
}

TEST(ValueConstructors, MatDupMayCopyTheRecordsOwnMatrix)
{
    Result r;
    // Emptying the record first leaves it without a block, so the plain assignment on the next
    // line loses nothing.
    YvLibValMatDup(&r, nullptr, 0, 0);
    r.v = Mat({{1, 2}, {3, 4}});
    // The source is the block the record itself holds, so the copy has to be taken before that
    // block is given up. Asking for 1 x 2 out of 2 x 2 keeps the top left part, {1, 2}.
    YvLibValMatDup(&r, r.v.mat, 1, 2);
    EXPECT_EQ(r.Matrix(), (Rows{{1, 2}}));
    EXPECT_EQ(r.v.type, YVT_MATRIX | YVF_OWNED);
}

TEST(Vectorisers, OneArgument)
{
    Result r;
    Args a{Int(4), Mat({{1, -2}}), Str("x")};
    // An int argument is computed and returned as a double: 4 gives 8.0.
    YvFnDouble(&r, &a[0], Twice);
    EXPECT_EQ(YvValType(&r.v), YVT_DOUBLE);
    EXPECT_EQ(r.v.d, 8.0);
    YvFnDouble(&r, &a[1], Twice);
    EXPECT_EQ(r.Matrix(), (Rows{{2, -4}}));
    YvValue arr{};
    YvLibValArrayCalloc(&arr, 1);
    RaisedError e = ExpectRunError("sqrt", [&] { YvFnDouble(&r, &arr, Twice); });
    EXPECT_EQ(e.message, "sqrt(): type error in argument 1; expected: double, found: array[1]");
    YvFreeByValue(&arr);
}

TEST(Vectorisers, TwoArgumentsBroadcastAndPair)
{
    Result r;
    {
        // A 1 x 1 matrix counts as a scalar and is paired with every element: 1 + 10 = 11 up to 6
        // + 10 = 16.
        Args a{Mat({{1, 2, 3}, {4, 5, 6}}), Mat({{10}})};
        YvFnDouble2(&r, &a, Add2);
        EXPECT_EQ(r.Matrix(), (Rows{{11, 12, 13}, {14, 15, 16}}));
    }
    {
        Args a{Int(1), Mat({{1, 2}})};
        YvFnDouble2(&r, &a, Add2);
        EXPECT_EQ(r.Matrix(), (Rows{{2, 3}}));
    }
    {
        Args a{Mat({{1, 2}}), Mat({{3, 4}})};
        YvFnDouble2(&r, &a, Add2);
        EXPECT_EQ(r.Matrix(), (Rows{{4, 6}}));
    }
    {
        Args a{Dbl(1.5), Int(2)};
        YvFnDouble2(&r, &a, Add2);
        EXPECT_EQ(r.v.d, 3.5);
    }
    {
        // Both matrices hold six elements, yet 2 x 3 and 3 x 2 do not pair: the shapes must agree,
        // not the counts. The first argument sets the expected shape, so the error falls on the
        // second.
        Args a{Mat({{1, 2, 3}, {4, 5, 6}}), Mat({{1, 2}, {3, 4}, {5, 6}})};
        RaisedError e = ExpectRunError("pow", [&] { YvFnDouble2(&r, &a, Add2); });
        EXPECT_EQ(e.message, "pow(): found matrix[3][2] but expected matrix[2][3] in argument 2");
    }
    {
        YvValue arr{};
        YvLibValArrayCalloc(&arr, 1);
        // The copy in args shares its block with arr, so the block is freed once, through arr. The
        // error code here is 11, not the 37 of the argument checks.
        YvValue args[2] = {arr, Int(1)};
        RaisedError e = ExpectRunError("pow", [&] { YvFnDouble2(&r, args, Add2); });
        EXPECT_EQ(e.code, 11);
        YvFreeByValue(&arr);
    }
}

TEST(Vectorisers, IntSecondArgumentIsTruncated)
{
    Result r;
    // Truncation goes towards zero: 2.9 becomes 2 and -2.9 becomes -2, giving 1 + 2 = 3 and 1 - 2
    // = -1. Rounding down would give -2 for the second element.
    Args a{Mat({{1, 1}}), Mat({{2.9, -2.9}})};
    YvFnDoubleInt(&r, &a, AddInt);
    EXPECT_EQ(r.Matrix(), (Rows{{3, -1}}));
    Args b{Dbl(0.5), Dbl(3.7)};
    YvFnDoubleInt(&r, &b, AddInt);
    EXPECT_EQ(r.v.d, 3.5);
}

TEST(Vectorisers, ThreeAndFourArguments)
{
    Result r;
    {
        // Two scalar parameters apply to every element of the first argument: each gets 10 * 1 +
        // 100 * 2 = 210 added.
        Args a{Mat({{1, 2}, {3, 4}}), Dbl(1), Int(2)};
        YvFnDouble3(&r, &a, Add3);
        EXPECT_EQ(r.Matrix(), (Rows{{211, 212}, {213, 214}}));
    }
    {
        // Once one parameter is a 2 x 2 matrix the other must have that shape too. The scalar is
        // not spread out and is reported as matrix[1][1].
        Args a{Mat({{1, 2}, {3, 4}}), Mat({{1, 2}, {3, 4}}), Dbl(1)};
        RaisedError e = ExpectRunError("densf", [&] { YvFnDouble3(&r, &a, Add3); });
        EXPECT_EQ(e.message, "densf(): found matrix[1][1] but expected matrix[2][2] in argument 3");
    }
    {
        // A scalar first argument takes the parameters' shape; a 1 x 1
        // parameter is a scalar.
        Args a{Dbl(1), Mat({{1, 2}}), Mat({{3, 4}})};
        // The single x = 1 is used with each pair of parameters: 1 + 10 + 300 = 311 and 1 + 20 +
        // 400 = 421.
        YvFnDouble3(&r, &a, Add3);
        EXPECT_EQ(r.Matrix(), (Rows{{311, 421}}));
        Args b{Dbl(1), Mat({{1}}), Mat({{2}})};
        YvFnDouble3(&r, &b, Add3);
        EXPECT_EQ(YvValType(&r.v), YVT_DOUBLE);
        EXPECT_EQ(r.v.d, 211.0);
    }
    {
        // The parameters agree with each other at 1 x 2, so their shape is the expected one and
        // the error names argument 1.
        Args a{Mat({{1, 2, 3}}), Mat({{1, 2}}), Mat({{3, 4}})};
        RaisedError e = ExpectRunError("densf", [&] { YvFnDouble3(&r, &a, Add3); });
        EXPECT_EQ(e.message, "densf(): found matrix[1][3] but expected matrix[1][2] in argument 1");
    }
    {
        Args a{Mat({{1, 2}}), Mat({{1, 1}}), Mat({{2, 2}}), Mat({{3, 3}})};
        YvFnDouble4(&r, &a, Add4);
        EXPECT_EQ(r.Matrix(), (Rows{{7, 8}}));
    }
}

TEST(Accessors, ReadAndCast)
{
    Args a{Dbl(-2.7), Int(5), Mat({{1, 2, 3}}), Str("abcdefghij")};
    int i = 0;
    double d = 0;
    // The cast to int cuts the fraction off towards zero, so -2.7 reads as -2, not -3.
    EXPECT_EQ(YvValGetInt(&a[0], &i), 1);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(YvValGetDouble(&a[1], &d), 1);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(YvValGetInt(&a[2], &i), 0) << "a 1 x 3 matrix is no int";
    EXPECT_EQ(YvValGetMatrc(&a[2]), 3);
    EXPECT_EQ(YvValGetMat(&a[1])[0][0], 5.0);
    EXPECT_EQ(YvValGetInt(nullptr, &i), 0);
    // There is no cast from matrix to string: the accessor returns null.
    EXPECT_EQ(YvValGetString(&a[2]), nullptr);

    char buffer[5];
    // The size counts the terminator, so five bytes take four characters. A shortened copy still
    // returns 1; 0 means the value is no string, as for the matrix below.
    EXPECT_EQ(YvValGetStringCopy(&a[3], buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(YvValGetStringCopy(&a[2], buffer, sizeof buffer), 0);
    EXPECT_EQ(YvValGetVal(&a, 3), &a[3]);
}

TEST(Accessors, SetValues)
{
    Result r;
    YvValSetString(&r, "text");
    EXPECT_EQ(r.v.type, 0x804u);
    EXPECT_STREQ(YvValGetString(&r.v), "text");
    // A null text makes an empty string, not a null value: the type word stays that of a string,
    // with length 0 and no block.
    YvValSetString(&r, nullptr);
    EXPECT_EQ(r.v.type, 0x804u);
    EXPECT_EQ(r.v.w1, 0);
    EXPECT_EQ(r.v.str, nullptr);
    YvValSetDouble(&r, 1.5);
    EXPECT_TRUE(YvValHasType(&r.v, YVT_DOUBLE));
    YvValSetNull(&r);
    EXPECT_EQ(r.v.type, 0x11u);
    EXPECT_TRUE(YvValHasFlag(&r.v, YVF_NULL | YVF_OWNED));
    // The type must be exactly int afterwards, so the null flag left by the call before has to be
    // cleared and not just the value set.
    YvValSetZero(&r);
    EXPECT_EQ(r.v.type, static_cast<uint32_t>(YVT_INT));
    EXPECT_FALSE(YvValHasFlag(&r.v, YVF_NULL));
    // Setting through a null record must do nothing and return; the test passes by not crashing.
    YvValSetInt(nullptr, 1);
}

TEST(Accessors, Sizes)
{
    YvValue null{};
    YvValSetNull(&null);
    int32_t dims[2] = {4, 3};
    YvValue file{};
    file.type = YVT_FILE;
    file.dims = dims;
    YvValue arr{};
    YvLibValArrayCalloc(&arr, 2);
    Args a{Int(7), Dbl(1), Mat({{1, 2, 3}, {4, 5, 6}}), Str("abcde"), arr, file, null};
    // Rows and columns give 0 for a scalar, while sizer, sizec and sizerc count it as 1 x 1. A
    // string or array of length n has n rows and n columns but counts as 1 x n, so "abcde" gives
    // 5, 5 and then 1, 5, 5.
    struct Row {
        int rows, columns, sizer, sizec, sizerc;
    } expected[] = {
        {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1},  {2, 3, 2, 3, 6}, {5, 5, 1, 5, 5},
        {2, 2, 1, 2, 2}, {4, 3, 4, 3, 12}, {0, 0, 0, 0, 0},
    };
    for (int k = 0; k < a.count(); ++k) {
        const YvValue *v = &a[k];
        const Row &e = expected[k];
        EXPECT_EQ(YvValRows(v), e.rows) << k;
        EXPECT_EQ(YvValColumns(v), e.columns) << k;
        EXPECT_EQ(YvValSizer(v), e.sizer) << k;
        EXPECT_EQ(YvValSizec(v), e.sizec) << k;
        EXPECT_EQ(YvValSizerc(v), e.sizerc) << k;
    }
    a[5] = Int(0); // the file record's dimensions live on this stack frame
}

TEST(Accessors, ClassAndBaseClassOfAnObject)
{
    YvOpenCode();
    // The symbol count before appending is the index the next symbol gets, so Base sits at base
    // and Derived at base + 1. A class symbol keeps the index of its base class in w2, with -1 for
    // none, and an object keeps its class index in w3.
    int base = YvGetSymTabCount();
    YvSymbol *b = YvSymAppendGlobal("Base", YVT_CLASS | YVF_GLOBAL);
    b->val.w2 = -1;
    YvSymbol *d = YvSymAppendGlobal("Derived", YVT_CLASS | YVF_GLOBAL);
    d->val.w2 = base;
    YvValue object{};
    object.type = YVT_CLASS;
    object.w3 = base + 1;
    EXPECT_EQ(YvValGetClass(&object), d);
    EXPECT_EQ(YvClassGetBase(d), b);
    EXPECT_EQ(YvClassGetBase(b), nullptr);
    EXPECT_EQ(YvClassGetBase(nullptr), nullptr);
    // An int holding a valid class index is still no object: the type decides, not the number.
    YvValue notObject = Int(base + 1);
    EXPECT_EQ(YvValGetClass(&notObject), nullptr);
    EXPECT_EQ(YvValGetClass(nullptr), nullptr);
    object.w3 = YvGetSymTabCount();
    EXPECT_EQ(YvValGetClass(&object), nullptr) << "a class index past the symbols";
    YvCloseCode();
}

TEST(RunState, JumpMarkOnlyWhileARunCanUnwind)
{
    // The mark is a global that other tests share, so it is put back at the end. EXPECT rather
    // than ASSERT lets a failed check go on to that line.
    int saved = s_fRunJumpMark;
    s_fRunJumpMark = 0;
    EXPECT_EQ(YvRunHasJumpMark(), 0);
    s_fRunJumpMark = 1;
    EXPECT_EQ(YvRunHasJumpMark(), 1);
    s_fRunJumpMark = saved;
}

TEST(ExtensionHeader, CompilesAsC)
{
    if (std::system("command -v cc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C compiler (cc) on this machine";
    std::string include = std::string(YV_TEST_DATA_DIR) + "/../../include";
    // The option -x c makes the compiler read the .h file as a C source, and -Werror turns a mere
    // warning into a failed test.
    std::string cmd = "cc -std=c11 -Wall -Wextra -Werror -fsyntax-only -x c -I" + include + " " + include + "/yvext.h";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}
