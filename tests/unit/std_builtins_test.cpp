// Built-ins of the standard package, looked up in the registry and called in
// their calling form with hand-made arguments: queries, construction and
// reshaping, control.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builtin_values.h"
#include "compiler/compiler_internal.h"
#include "stdlib/std_builtins_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvnan.h"
#include "yvruntime.h"

using namespace yvbuiltins;

namespace {

using Rows = std::vector<std::vector<double>>;
// NaN compares unequal to itself, so a Rows comparison cannot confirm one; tests that expect a NaN
// in a result check the element with std::isnan.
const double NaN = std::nan("");
const double Inf = HUGE_VAL;

// A wrong result type is only a non-fatal failure, so the caller still receives whatever w1 holds
// and may report a second mismatch.
int IntOf(YvLibFunction fn, Args &a)
{
    Result r;
    fn(&r, &a, a.count());
    EXPECT_EQ(YvValType(&r.v), YVT_INT);
    return r.v.w1;
}

// Compares the whole type word, not just the base type: a scalar result, or a matrix without the
// ownership flag, fails here. Built-ins that answer with an int, even when given a matrix, go
// through IntOf instead.
Rows MatrixOf(YvLibFunction fn, Args &a)
{
    Result r;
    fn(&r, &a, a.count());
    EXPECT_EQ(r.v.type, YVT_MATRIX | YVF_OWNED);
    return r.Matrix();
}

// The tolerances live outside the fixture and outlast a test. ToleranceSettings leaves the
// fuzziness at 0.5, which would make later equality and truncation tests pass or fail wrongly if
// TearDown did not reset it.
class StdBuiltins : public ::testing::Test {
protected:
    void TearDown() override { YvStdResetSettings(); }
};

} // namespace

// The two families disagree on purpose: a double has 0 rows and columns but size 1 by 1, while
// "abc" reports its length 3 for rows and columns yet counts as a single row in sizer.
TEST_F(StdBuiltins, SizeQueries)
{
    struct Case {
        YvValue v;
        int rows, columns, sizer, sizec, sizerc;
    };
    Args a{Dbl(2), Mat({{1, 2, 3}, {4, 5, 6}}), Str("abc")};
    Case cases[] = {{a[0], 0, 0, 1, 1, 1}, {a[1], 2, 3, 2, 3, 6}, {a[2], 3, 3, 1, 3, 3}};
    for (Case &c : cases) {
        Args one{c.v};
        // The table holds plain copies of the records in a, so with the flag left on, two argument
        // lists would claim the same block.
        one[0].type &= ~YVF_OWNED; // shares a's content
        EXPECT_EQ(IntOf(Builtin("rows"), one), c.rows);
        EXPECT_EQ(IntOf(Builtin("columns"), one), c.columns);
        EXPECT_EQ(IntOf(Builtin("sizer"), one), c.sizer);
        EXPECT_EQ(IntOf(Builtin("sizec"), one), c.sizec);
        EXPECT_EQ(IntOf(Builtin("sizerc"), one), c.sizerc);
    }
}

TEST_F(StdBuiltins, CountsBeyondTheIntRange)
{
    // A record of 2^32 elements with no block behind it: every count is
    // taken in 64 bits before anything would be read or allocated.
    YvValue huge{};
    huge.type = YVT_MATRIX;
    huge.w1 = 65536;
    // 65536 * 65536 is 2^32, which would wrap to 0 in 32-bit arithmetic. The expected double shows
    // that the product is formed in a wider type.
    huge.w2 = 65536;
    Result r;
    Builtin("sizerc")(&r.v, &huge, 1);
    ASSERT_EQ(YvValType(&r.v), YVT_DOUBLE);
    EXPECT_EQ(r.v.d, 4294967296.0);
    huge.w2 = 32768; // 2^31, one more than INT_MAX
    Builtin("sizerc")(&r.v, &huge, 1);
    ASSERT_EQ(YvValType(&r.v), YVT_DOUBLE);
    EXPECT_EQ(r.v.d, 2147483648.0);
    YvValue largest = huge;
    largest.w1 = 1;
    // 1 x INT_MAX is the largest count that still comes back as an int; one element more, as just
    // above, switches the result to a double.
    largest.w2 = INT_MAX;
    Builtin("sizerc")(&r.v, &largest, 1);
    ASSERT_EQ(YvValType(&r.v), YVT_INT);
    EXPECT_EQ(r.v.w1, INT_MAX);

    // Int counts of the extension interface are refused, not wrapped.
    EXPECT_EQ(ExpectRunError("sizerc", [&] { YvValSizerc(&huge); }).code, YVERR_OVERFLOW);
    // At this point huge is 65536 x 32768, so its count of 2^31 is the smallest that an int cannot
    // hold.
    EXPECT_EQ(ExpectRunError("sizerc", [&] { YvValGetMatrc(&huge); }).code, YVERR_OVERFLOW);
    // A column of every element cannot have that many rows.
    for (const char *name : {"vec", "vecr"})
        EXPECT_EQ(ExpectRunError(name, [&] { Builtin(name)(&r.v, &huge, 1); }).code, YVERR_OUT_OF_MEMORY) << name;
}

TEST_F(StdBuiltins, TypeAndFlagTests)
{
    YvValue address{};
    // Flags add to the base type and do not replace it: this value answers to both isarray and
    // isaddress, and the static int below to both isint and isstatic.
    address.type = YVT_ARRAY | YVF_ADDRESS;
    YvValue stat = Int(1);
    stat.type |= YVF_STATIC;
    YvValue libfn{};
    libfn.type = YVT_LIBFUNCTION;
    Args a{Int(1), Dbl(1), Mat(0, 0), Str(""), address, stat, libfn};
    struct Case {
        YvLibFunction fn;
        std::vector<int> expected;
    } cases[] = {
        {Builtin("isint"), {1, 0, 0, 0, 0, 1, 0}},    {Builtin("isdouble"), {0, 1, 0, 0, 0, 0, 0}},
        {Builtin("ismatrix"), {0, 0, 1, 0, 0, 0, 0}}, {Builtin("isstring"), {0, 0, 0, 1, 0, 0, 0}},
        {Builtin("isarray"), {0, 0, 0, 0, 1, 0, 0}},  {Builtin("isaddress"), {0, 0, 0, 0, 1, 0, 0}},
        {Builtin("isstatic"), {0, 0, 0, 0, 0, 1, 0}}, {Builtin("isfunction"), {0, 0, 0, 0, 0, 0, 1}},
        {Builtin("isfile"), {0, 0, 0, 0, 0, 0, 0}},   {Builtin("isclass"), {0, 0, 0, 0, 0, 0, 0}},
    };
    // The position in expected is the position in a, so a new sample value needs one more entry in
    // every row of the table.
    for (const Case &c : cases)
        for (int k = 0; k < a.count(); ++k) {
            Result r;
            c.fn(&r, &a[k], 1);
            EXPECT_EQ(r.v.w1, c.expected[k]) << "value " << k;
        }
}

// A NaN counts as non-zero for any, even when the other elements are 0. Infinity is missing but
// not NaN, so isnan and ismissing differ on the same matrix. The dot forms answer element by
// element with a matrix, but with an int for a scalar.
TEST_F(StdBuiltins, ContentTests)
{
    Args zeroNaN{Mat({{0, NaN}, {0, 0}})};
    Args empty{Mat(0, 0)};
    Args inf{Mat({{1, -Inf}})};
    Args nanDouble{Dbl(NaN)};
    EXPECT_EQ(IntOf(Builtin("any"), zeroNaN), 1);
    EXPECT_EQ(IntOf(Builtin("any"), empty), 0);
    EXPECT_EQ(IntOf(Builtin("any"), nanDouble), 1);
    EXPECT_EQ(IntOf(Builtin("isnan"), zeroNaN), 1);
    EXPECT_EQ(IntOf(Builtin("isnan"), inf), 0);
    EXPECT_EQ(IntOf(Builtin("ismissing"), inf), 1);

    EXPECT_EQ(MatrixOf(Builtin("isdotnan"), zeroNaN), (Rows{{0, 1}, {0, 0}}));
    EXPECT_EQ(MatrixOf(Builtin("isdotinf"), inf), (Rows{{0, 1}}));
    EXPECT_EQ(MatrixOf(Builtin("isdotmissing"), inf), (Rows{{0, 1}}));
    EXPECT_EQ(IntOf(Builtin("isdotnan"), nanDouble), 1);
}

// The fuzzy test ignores case in strings and accepts 1 against 1 + 1e-14; the exact one rejects
// both. A 1 x 1 matrix is compared with each element of the other operand, so {{1}} equals a 2 x 2
// matrix of ones. An empty matrix equals {{5}}, and a NaN on either side makes the result 0.
TEST_F(StdBuiltins, FuzzyAndExactEquality)
{
    struct Case {
        YvValue a, b;
        int feq, eq;
    } cases[] = {
        {Str("Abc"), Str("aBC"), 1, 0},
        {Str("abc"), Str("abcd"), 0, 0},
        {Int(1), Dbl(1 + 1e-14), 1, 0},
        {Int(3), Int(3), 1, 1},
        {Dbl(NaN), Dbl(NaN), 0, 0},
        {Mat({{1, 1}, {1, 1}}), Mat({{1}}), 1, 1},
        {Dbl(2), Mat({{2, 2.1}}), 0, 0},
        {Mat({{1, NaN}}), Mat({{1, 2}}), 0, 0},
        {Mat({{NaN}}), Mat({{1, NaN}}), 0, 0},
        {Mat(0, 0), Mat({{5}}), 1, 1},
    };
    for (Case &c : cases) {
        Args a{c.a, c.b};
        // Both built-ins get the same argument list, so the second check also relies on the first
        // call leaving its arguments unchanged. The number in a failure message is the index of
        // the case.
        EXPECT_EQ(IntOf(Builtin("isfeq"), a), c.feq) << &c - cases;
        EXPECT_EQ(IntOf(Builtin("iseq"), a), c.eq) << &c - cases;
    }
}

// A shape clash is reported against argument 2, with the shape of argument 1 as the expected one.
// When a string meets a number, the string is blamed, whichever place it stands in.
TEST_F(StdBuiltins, EqualityArgumentErrors)
{
    Result r;
    struct Case {
        YvValue a, b;
        const char *message;
    } cases[] = {
        {Mat({{1, 2}, {3, 4}}), Mat(3, 3), "isfeq(): found matrix[3][3] but expected matrix[2][2] in argument 2"},
        {Str("a"), Int(1), "isfeq(): error in argument 1"},
        {Int(1), Str("a"), "isfeq(): error in argument 2"},
    };
    for (Case &c : cases) {
        Args a{c.a, c.b};
        RaisedError e = ExpectRunError("isfeq", [&] { Builtin("isfeq")(&r, &a, 2); });
        EXPECT_EQ(e.message, c.message);
    }
}

// The int 2 is compared with every element, and the NaN element gives 0. With two scalars the
// result is an int and not a 1 x 1 matrix.
TEST_F(StdBuiltins, DotFeq)
{
    Args a{Mat({{1, 2}, {3, NaN}}), Int(2)};
    EXPECT_EQ(MatrixOf(Builtin("isdotfeq"), a), (Rows{{0, 1}, {0, 0}}));
    Args b{Dbl(2), Dbl(2)};
    EXPECT_EQ(IntOf(Builtin("isdotfeq"), b), 1);
}

TEST_F(StdBuiltins, ToleranceSettings)
{
    Result r;
    // The result is the tolerance in force after the call, and an argument of 0 yields 1e-13 here.
    // With 0.5 set below, 1 and 1.4 count as equal because they differ by only 0.4.
    Args zero{Dbl(0)};
    Builtin("fuzziness")(&r, &zero, 1);
    EXPECT_EQ(r.v.d, 1e-13);
    Args big{Dbl(0.5)};
    Builtin("fuzziness")(&r, &big, 1);
    EXPECT_EQ(r.v.d, 0.5);
    Args near{Int(1), Dbl(1.4)};
    EXPECT_EQ(IntOf(Builtin("isfeq"), near), 1);

    double saved = DGetInvertEps();
    Args keep{Int(0)};
    Builtin("inverteps")(&r, &keep, 1);
    EXPECT_EQ(r.v.d, saved);
    Args set{Dbl(1e-10)};
    Builtin("inverteps")(&r, &set, 1);
    EXPECT_EQ(r.v.d, 1e-10);
    // This test changes the inversion tolerance too, so it puts back the value read before the
    // change.
    SetInvertEps(saved);
}

// A value within the tolerance of an integer goes to that integer, so 2.9999999999999 gives 3, not
// 2. Other values are cut towards zero: -2.5 gives -2.
TEST_F(StdBuiltins, FuzzyTruncation)
{
    for (auto [x, expected] :
         {std::pair{2.9999999999999, 3.0}, {-2.9999999999999, -3.0}, {-3.0, -3.0}, {2.5, 2.0}, {-2.5, -2.0}}) {
        Args a{Dbl(x)};
        Result r;
        Builtin("truncf")(&r, &a, 1);
        EXPECT_EQ(r.v.type, static_cast<uint32_t>(YVT_DOUBLE)) << x;
        EXPECT_EQ(r.v.d, expected) << x;
    }
    Args a{Mat({{2.9999999999999996, -3}})};
    EXPECT_EQ(MatrixOf(Builtin("truncf"), a), (Rows{{3, -3}}));
}

// Only ASCII letters change case; the byte 0xe9 passes through. The hex escape ends at z because z
// is no hex digit; a letter from a to f in its place would be read as part of the escape.
TEST_F(StdBuiltins, CaseConversion)
{
    Args a{Str("aB\xe9z")};
    Result r;
    Builtin("strupr")(&r, &a, 1);
    EXPECT_STREQ(r.v.str, "AB\xe9Z");
    Builtin("strlwr")(&r, &a, 1);
    EXPECT_STREQ(r.v.str, "ab\xe9z");
    Args empty{Str("")};
    Builtin("strlwr")(&r, &empty, 1);
    EXPECT_EQ(r.v.type, 0x804u);
    // An empty string result carries a null pointer, so code that reads str has to check it first.
    EXPECT_EQ(r.v.str, nullptr);
}

// A lone scalar is taken as a 1 x 1 shape, so zeros(3) is one element and not 3 x 3. A lone matrix
// lends its dimensions, and two arguments are rows and columns, where a double such as 2.0 will
// do. constant takes the fill value before the dimensions.
TEST_F(StdBuiltins, FilledMatrices)
{
    Args three{Int(3)};
    EXPECT_EQ(MatrixOf(Builtin("zeros"), three), (Rows{{0}}));
    Args shaped{Mat(2, 5)};
    Result r;
    Builtin("ones")(&r, &shaped, 1);
    EXPECT_EQ(r.v.w1, 2);
    EXPECT_EQ(r.v.w2, 5);
    EXPECT_EQ(r.v.mat[1][4], 1.0);
    Args rc{Int(1), Dbl(2)};
    EXPECT_EQ(MatrixOf(Builtin("ones"), rc), (Rows{{1, 1}}));
    Args c{Dbl(7), Int(2), Int(1)};
    EXPECT_EQ(MatrixOf(Builtin("constant"), c), (Rows{{7}, {7}}));
    Args u{Int(2), Int(3)};
    EXPECT_EQ(MatrixOf(Builtin("unit"), u), (Rows{{1, 0, 0}, {0, 1, 0}}));
    Args negative{Int(-1), Int(2)};
    EXPECT_EQ(ExpectRunError("zeros", [&] { Builtin("zeros")(&r, &negative, 2); }).code, 39);
}

// Without a step the direction follows the bounds, so 5 to 1 counts down. An explicit step that is
// zero or points the wrong way gives an empty result, not an error. The last case runs INT32_MIN,
// -1, 2147483646; one more step, or the span between the bounds, no longer fits in 32 bits.
TEST_F(StdBuiltins, Ranges)
{
    struct Case {
        std::vector<YvValue> args;
        size_t count;
        double first, last;
    } cases[] = {
        {{Int(1), Int(5)}, 5, 1, 5},
        {{Int(5), Int(1)}, 5, 5, 1},
        {{Int(1), Int(5), Int(-1)}, 0, 0, 0},
        {{Int(1), Int(5), Int(0)}, 0, 0, 0},
        {{Int(0), Int(10), Int(3)}, 4, 0, 9},
        {{Dbl(0), Dbl(1), Dbl(0.1)}, 11, 0, 0.1 * 10},
        {{Dbl(0), Dbl(NaN)}, 0, 0, 0},
        {{Int(INT32_MIN), Int(INT32_MAX), Int(INT32_MAX)},
         3,
         INT32_MIN,
         static_cast<double>(INT32_MIN) + 2.0 * INT32_MAX},
    };
    for (Case &c : cases) {
        Args a{};
        a.v = c.args;
        Result r;
        Builtin("range")(&r, &a, a.count());
        ASSERT_EQ(YvValType(&r.v), YVT_MATRIX);
        // An empty result has no first row to read, so the count becomes 0 and the element checks
        // are skipped.
        size_t n = r.v.w1 ? static_cast<size_t>(r.v.w2) : 0;
        ASSERT_EQ(n, c.count) << &c - cases;
        if (n) {
            EXPECT_EQ(r.v.mat[0][0], c.first);
            EXPECT_NEAR(r.v.mat[0][n - 1], c.last, 1e-12);
        }
    }
}

TEST_F(StdBuiltins, AbsoluteValue)
{
    Args m{Mat({{-1, 2}, {-0.0, -Inf}})};
    Rows abs = MatrixOf(Builtin("fabs"), m);
    // -0.0 == 0 holds, so this comparison does not show whether the sign of the zero was removed.
    EXPECT_EQ(abs, (Rows{{1, 2}, {0, Inf}}));
    Args i{Int(-4)};
    EXPECT_EQ(IntOf(Builtin("fabs"), i), 4);
    Args s{Str("x")};
    Result r;
    EXPECT_EQ(ExpectRunError("fabs", [&] { Builtin("fabs")(&r, &s, 1); }).code, 11);
}

TEST_F(StdBuiltins, DiagonalMatrices)
{
    Args v{Mat({{1}, {2}})};
    EXPECT_EQ(MatrixOf(Builtin("diag"), v), (Rows{{1, 0}, {0, 2}}));
    Args s{Int(4)};
    EXPECT_EQ(MatrixOf(Builtin("diag"), s), (Rows{{4}}));
    Args sq{Mat({{1, 2}, {3, 4}})};
    Result r;
    RaisedError e = ExpectRunError("diag", [&] { Builtin("diag")(&r, &sq, 1); });
    EXPECT_EQ(e.message, "diag(): expected row or column vector");
    EXPECT_EQ(e.code, 37);

    // Element (i, j) is entry |i - j| of the vector. The requested order 4 exceeds the 3 entries,
    // so the corners at distance 3 are filled with 0.
    Args t{Mat({{1, 2, 3}}), Int(4)};
    EXPECT_EQ(MatrixOf(Builtin("toeplitz"), t), (Rows{{1, 2, 3, 0}, {2, 1, 2, 3}, {3, 2, 1, 2}, {0, 3, 2, 1}}));
    RaisedError te = ExpectRunError("toeplitz", [&] { Builtin("toeplitz")(&r, &sq, 1); });
    EXPECT_EQ(te.message, "toeplitz(): expected row or column vector");

    Args cat{Mat({{1}}), Mat({{2, 3}})};
    EXPECT_EQ(MatrixOf(Builtin("diagcat"), cat), (Rows{{1, 0, 0}, {0, 2, 3}}));
    // diagonalize keeps the shape and clears everything off the diagonal, whereas diagonal
    // collects the diagonal elements into a row.
    EXPECT_EQ(MatrixOf(Builtin("diagonalize"), sq), (Rows{{1, 0}, {0, 4}}));
    EXPECT_EQ(MatrixOf(Builtin("diagonal"), sq), (Rows{{1, 4}}));
}

TEST_F(StdBuiltins, BandExtraction)
{
    // 3 x 3 with element (i, j) = 10 i + j.
    Args a{Mat({{0, 1, 2}, {10, 11, 12}, {20, 21, 22}}), Int(1), Int(-1)};
    // Each result row is one diagonal, from the highest to the lowest, and each element keeps its
    // source column. So 12, from place (1, 2), lands in column 2 of the first row, and places
    // without a source element are 0.
    EXPECT_EQ(MatrixOf(Builtin("diagonal"), a), (Rows{{0, 1, 12}, {0, 11, 22}, {10, 21, 0}}));
    Args below{Mat({{0, 1, 2}, {10, 11, 12}, {20, 21, 22}}), Int(-2)};
    EXPECT_EQ(MatrixOf(Builtin("diagonal"), below), (Rows{{0, 11, 22}, {10, 21, 0}, {20, 0, 0}}));
    // Wide: 2 x 4 gives u + r - 1 columns.
    Args wide{Mat({{0, 1, 2, 3}, {10, 11, 12, 13}}), Int(1)};
    // Column 3 is dropped because no element of the band lies in it: the last one is 12, in column
    // 2.
    EXPECT_EQ(MatrixOf(Builtin("diagonal"), wide), (Rows{{0, 1, 12}, {0, 11, 0}}));
}

// An empty second argument stands for no weighting: X X' gives 1*1 + 2*2 = 5 in the corner. Mode
// 'd' returns only the diagonal of X S X' as a row, here 1*2*1 + 2*1*2 = 6 and 9*2 + 16*1 = 34.
// Mode 'O' sums the outer products of the rows, so its first element is 1 + 9 = 10.
TEST_F(StdBuiltins, OuterProducts)
{
    Args plain{Mat({{1, 2}, {3, 4}}), Mat(0, 0)};
    EXPECT_EQ(MatrixOf(Builtin("outer"), plain), (Rows{{5, 11}, {11, 25}}));
    Args weighted{Mat({{1, 2}, {3, 4}}), Mat({{2, 0}, {0, 1}}), Int('d')};
    EXPECT_EQ(MatrixOf(Builtin("outer"), weighted), (Rows{{6, 34}}));
    Args sum{Mat({{1, 2}, {3, 4}}), Mat(0, 0), Int('O')};
    EXPECT_EQ(MatrixOf(Builtin("outer"), sum), (Rows{{10, 14}, {14, 20}}));
}

TEST_F(StdBuiltins, TrianglesDiagonalsAndBounds)
{
    // Builds a new matrix on each call, so no two argument lists share one block.
    auto m = [] { return Mat({{1, 2, 3}, {4, 5, 6}}); };
    Args d{m(), Mat({{7, 8}})};
    EXPECT_EQ(MatrixOf(Builtin("setdiagonal"), d), (Rows{{7, 2, 3}, {4, 8, 6}}));
    Args full{m(), Mat({{9, 9, 9}, {9, 0, 9}})};
    // From a source of the same shape only the diagonal is used; its other nines must not appear
    // in the result.
    EXPECT_EQ(MatrixOf(Builtin("setdiagonal"), full), (Rows{{9, 2, 3}, {4, 0, 6}}));
    // The second argument fills the places strictly above the diagonal and the optional third
    // fills the diagonal itself. Without a third, as in the setlower call below, the diagonal
    // stays as it was.
    Args up{m(), Dbl(0), Int(-1)};
    EXPECT_EQ(MatrixOf(Builtin("setupper"), up), (Rows{{-1, 0, 0}, {4, -1, 0}}));
    Args low{m(), Mat({{0, 0, 0}, {-4, 0, 0}})};
    EXPECT_EQ(MatrixOf(Builtin("setlower"), low), (Rows{{1, 2, 3}, {-4, 5, 6}}));
    Args one{m()};
    EXPECT_EQ(MatrixOf(Builtin("upper"), one), (Rows{{1, 2, 3}, {0, 5, 6}}));
    EXPECT_EQ(MatrixOf(Builtin("lower"), one), (Rows{{1, 0, 0}, {4, 5, 0}}));
    Args b{Mat({{NaN, -5, 5, 0.5}}), Int(0), Dbl(1)};
    // The NaN must come through unclamped, so the elements are checked one at a time.
    Rows bounded = MatrixOf(Builtin("setbounds"), b);
    EXPECT_TRUE(std::isnan(bounded[0][0]));
    EXPECT_EQ(bounded[0][1], 0.0);
    EXPECT_EQ(bounded[0][2], 1.0);
    EXPECT_EQ(bounded[0][3], 0.5);
}

TEST_F(StdBuiltins, Vectorising)
{
    Args m{Mat({{1, 2}, {3, 4}, {5, 6}})};
    EXPECT_EQ(MatrixOf(Builtin("vec"), m), (Rows{{1}, {3}, {5}, {2}, {4}, {6}}));
    EXPECT_EQ(MatrixOf(Builtin("vecr"), m), (Rows{{1}, {2}, {3}, {4}, {5}, {6}}));
    // Takes the columns of the lower triangle from the diagonal down: 1, 3, 5 and then 4, 6,
    // leaving out the 2 above the diagonal.
    EXPECT_EQ(MatrixOf(Builtin("vech"), m), (Rows{{1}, {3}, {5}, {4}, {6}}));
    Args v{Mat({{1, 2, 3}})};
    EXPECT_EQ(MatrixOf(Builtin("unvech"), v), (Rows{{1, 2}, {2, 3}}));
    // Two elements are more than order 1 needs and fewer than the three of order 2. The order is
    // rounded up, and the place left without a source becomes NaN.
    Args odd{Mat({{1, 2}})};
    Rows partial = MatrixOf(Builtin("unvech"), odd);
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[1][0], 2.0);
    EXPECT_TRUE(std::isnan(partial[1][1])) << "no source element for the last place";
}

TEST_F(StdBuiltins, Reshaping)
{
    // shape reads and fills by columns: 1, 3, 2, 4 runs down the first column into the second, and
    // zeros pad the rest. reshape below works by rows and starts again at the first element when
    // the source runs out.
    Args sh{Mat({{1, 2}, {3, 4}}), Int(3), Int(2)};
    EXPECT_EQ(MatrixOf(Builtin("shape"), sh), (Rows{{1, 4}, {3, 0}, {2, 0}}));
    Args re{Mat({{1, 2}}), Int(2), Int(2)};
    EXPECT_EQ(MatrixOf(Builtin("reshape"), re), (Rows{{1, 2}, {1, 2}}));
    Args bad{Mat({{1, 2}}), Int(0), Int(2)};
    EXPECT_EQ(IntOf(Builtin("reshape"), bad), 0);

    Result r;
    Args tall{Mat(10, 1), Int(4)};
    for (int i = 0; i < 10; ++i)
        tall[0].mat[i][0] = i;
    // The rows kept are evenly spaced and include both ends: 4 out of 10 gives steps of 3. A
    // request for a single one keeps the first.
    EXPECT_EQ(MatrixOf(Builtin("thinr"), tall), (Rows{{0}, {3}, {6}, {9}}));
    Args wide{Mat({{0, 1, 2, 3, 4}}), Int(1)};
    EXPECT_EQ(MatrixOf(Builtin("thinc"), wide), (Rows{{0}}));

    Args agg{Mat({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}), Int(2)};
    // Sums groups of two rows within each column; the fifth row has no partner and forms a group
    // of its own. A step of 0, as below, returns the matrix unchanged.
    EXPECT_EQ(MatrixOf(Builtin("aggregatec"), agg), (Rows{{3, 30}, {7, 70}, {5, 50}}));
    Args aggr{Mat({{1, 2, 3}}), Int(0)};
    EXPECT_EQ(MatrixOf(Builtin("aggregater"), aggr), (Rows{{1, 2, 3}}));
    Args none{Mat(0, 0), Int(2)};
    EXPECT_EQ(IntOf(Builtin("aggregatec"), none), 0);
}

TEST_F(StdBuiltins, EnvironmentAndVersion)
{
    Args none{Int(0)};
    EXPECT_EQ(IntOf(Builtin("yvversion"), none), 410);
    Args unset{Str("YV_TEST_SURELY_UNSET_VARIABLE")};
    Result r;
    Builtin("getenv")(&r, &unset, 1);
    EXPECT_EQ(YvValType(&r.v), YVT_STRING);
    EXPECT_EQ(r.v.w1, 0);
    setenv("YV_TEST_VARIABLE", "value", 1);
    Args set{Str("YV_TEST_VARIABLE")};
    Builtin("getenv")(&r, &set, 1);
    EXPECT_STREQ(r.v.str, "value");
    unsetenv("YV_TEST_VARIABLE");
    Args cmd{Str("exit 3")};
    // Only a non-zero result is required, since the way a command's exit status is encoded differs
    // between platforms.
    EXPECT_NE(IntOf(Builtin("systemcall"), cmd), 0);
}

TEST_F(StdBuiltins, WarningFlags)
{
    int before = YvRunGetWarning();
    Args off{Int(0)};
    EXPECT_EQ(IntOf(Builtin("yvwarning"), off), before);
    // The call returns the flags that were set before it, so this second 0 proves that the first
    // call took effect.
    EXPECT_EQ(IntOf(Builtin("yvwarning"), off), 0);
    YvRunSetWarning(before);
}

TEST_F(StdBuiltins, IsclassFollowsBaseClasses)
{
    YvOpenCode();
    // A class is identified by its index in the symbol table. The count before the first append is
    // therefore the index of Base, and base + 1 that of Derived.
    int base = YvGetSymTabCount();
    YvSymbol *b = YvSymAppendGlobal("Base", YVT_CLASS | YVF_GLOBAL);
    // w2 holds the index of the base class and w3 the class's own; -1 ends the chain. A lookup of
    // "Other" walks from Derived to Base, stops there and gives 0.
    b->val.w2 = -1;
    b->val.w3 = base;
    YvSymbol *d = YvSymAppendGlobal("Derived", YVT_CLASS | YVF_GLOBAL);
    d->val.w2 = base;
    d->val.w3 = base + 1;
    YvValue object{};
    object.type = YVT_CLASS;
    object.w2 = base;
    object.w3 = base + 1;
    for (auto [name, expected] : {std::pair{"Derived", 1}, {"Base", 1}, {"Other", 0}}) {
        Args a{object, Str(name)};
        EXPECT_EQ(IntOf(Builtin("isclass"), a), expected) << name;
    }
    Args notString{object, Int(1), Int(2)};
    EXPECT_EQ(IntOf(Builtin("isclass"), notString), 0) << "three arguments";
    YvCloseCode();
}

TEST_F(StdBuiltins, RunErrorUnwindsAfterItsMessage)
{
    HostCapture capture;
    int savedMark = s_fRunJumpMark;
    // Pretends that a run with a recovery point is active, so the error unwinds by an exception
    // that the test can catch. The old mark is put back straight after the throw.
    s_fRunJumpMark = 1;
    YvSetRuntimeJump(YvRuntimeJump);
    YvSetPrintlevel(-1);
    Args a{Str("stopped here"), Int(2)};
    Result r;
    EXPECT_THROW(Builtin("yvrunerror")(&r, &a, 2), YvRunUnwind);
    s_fRunJumpMark = savedMark;
    // The level was -1 before the call, so the built-in itself must have raised it for its message
    // to be printed.
    EXPECT_EQ(YvGetPrintlevel(), 1);
    ASSERT_EQ(capture.runMessages.size(), 1u) << "mode 2 prints neither position nor trace";
    EXPECT_EQ(capture.runMessages[0], "stopped here");
    EXPECT_EQ(capture.exitCodes, std::vector<int>{0});
    YvSetRuntimeError(0);
}

TEST_F(StdBuiltins, ExitWithoutRecoveryPointEndsTheProcess)
{
    Args a{Int(7)};
    Result r;
    // The death test runs the call in a child process, so the exit does not take the test runner
    // with it.
    EXPECT_EXIT(Builtin("exit")(&r, &a, 1), ::testing::ExitedWithCode(7), "");
}

TEST_F(StdBuiltins, PartsOfTheRunningFileName)
{
    YvOpenCode();
    int saved = s_iFileNameLit;
    s_iFileNameLit = iPushLiteral(kLitString, "/home/u/prog.yv", 0);
    struct Case {
        int mode;
        const char *part;
    } cases[] = {{0, "/home/u/prog.yv"}, {1, "/home/u/"}, {2, "prog"}, {3, ".yv"}, {4, ""}};
    // Parts 1 to 3 join up to the full name: the directory keeps its trailing slash and the
    // extension its dot. A mode outside 0 to 3 gives an empty string.
    for (const Case &c : cases) {
        Args a{Int(c.mode)};
        Result r;
        Builtin("yvfilename")(&r, &a, 1);
        ASSERT_EQ(YvValType(&r.v), YVT_STRING);
        EXPECT_EQ(std::string(r.v.str ? r.v.str : ""), c.part) << c.mode;
    }
    s_iFileNameLit = -1;
    Args whole{Int(0)};
    Result r;
    Builtin("yvfilename")(&r, &whole, 1);
    EXPECT_EQ(r.v.w1, 0) << "no file name known";
    // The static holds an index into the literal table, so it is restored before the literals are
    // freed and does not go on naming the test's entry.
    s_iFileNameLit = saved;
    YvFreeLiteralValues();
    YvCloseCode();
}
