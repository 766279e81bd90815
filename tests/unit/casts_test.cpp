// Casts between value types.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_capture.h"
#include "runtime/values_internal.h"
#include "test_values.h"
#include "yvnan.h"

namespace {

using yvtest::Dbl;
using yvtest::Int;
using yvtest::Range;

// A string of n bytes (may hold zero bytes), owned.
YvValue String(const char *s, int n)
{
    YvValue v{};
    // The length in w1, not a terminator, says how long the string is, so a zero byte inside it
    // does not end it.
    v.type = YVT_STRING | YVF_OWNED;
    v.w1 = n;
    // One byte more than n is allocated, so that even an empty string has room for its terminator.
    v.str = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
    std::memcpy(v.str, s, static_cast<size_t>(n));
    v.str[n] = '\0';
    return v;
}

YvValue Matrix(int r, int c, double x)
{
    YvValue v{};
    valMatValloc(&v, r, c, x);
    return v;
}

// Runs a reporting cast that must fail; returns the run-time error code.
template <class Fn>
int FailureCode(Fn fn)
{
    // The capture must be in place before the cast runs, because it is what turns the end of the
    // process into a FatalExit that the test can expect.
    yvtest::HostCapture cap(yvtest::HostCapture::kNoPipes);
    EXPECT_THROW(fn(), yvtest::FatalExit);
    // With no exit recorded the result is -1, which matches none of the codes the tests expect, so
    // a cast that fails to report shows up as a mismatch.
    return cap.exitCodes.empty() ? -1 : cap.exitCodes.front();
}

} // namespace

TEST(Casts, ToInt)
{
    // Strings give their first byte, or 0 when empty. Doubles are cut toward zero, so -2.7 gives
    // -2, and NaN or a number beyond the int range gives INT_MIN. A matrix follows the rule for
    // doubles with its element, so 3.9 gives 3.
    struct {
        YvValue in;
        int strict;
        int expected;
    } cases[] = {
        {String("A", 1), 1, 65},
        {String("", 0), 1, 0},
        {String("\xC8x", 2), 1, -56}, // first byte taken as signed
        {Dbl(-2.7), 1, -2},
        {Dbl(2.9), 1, 2},
        {Dbl(DNaN()), 1, INT_MIN},
        {Dbl(1e10), 1, INT_MIN},
        {Matrix(1, 1, 3.9), 1, 3},
        {Matrix(2, 2, -4.5), 0, -4}, // element [0][0] without the strict flag
        {Int(-9), 1, -9},
    };
    for (auto &c : cases) {
        ASSERT_EQ(castToInt(&c.in, 1, c.strict), 1);
        // The whole type word is compared, so a flag left over from the source value, such as the
        // owned bit of a string, fails the test too.
        EXPECT_EQ(c.in.type, static_cast<uint32_t>(YVT_INT));
        EXPECT_EQ(c.in.w1, c.expected);
    }
}

TEST(Casts, ToDouble)
{
    // A string is not parsed as a number: its bytes become the first bytes of the double and the
    // rest are zero. The test therefore compares memory and not a numeric value.
    YvValue ab = String("AB", 2);
    ASSERT_TRUE(castToDouble(&ab, 1, 1));
    unsigned char bytes[8];
    std::memcpy(bytes, &ab.d, 8);
    const unsigned char expected[8] = {0x41, 0x42, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);

    YvValue nine = String("ABCDEFGHI", 9); // only the first 8 bytes count
    ASSERT_TRUE(castToDouble(&nine, 1, 1));
    std::memcpy(bytes, &nine.d, 8);
    EXPECT_EQ(std::memcmp(bytes, "ABCDEFGH", 8), 0);

    // Numbers, unlike strings, keep their value: the int -7 becomes -7.0 and a 1 by 1 matrix gives
    // its only element.
    YvValue i = Int(-7), m = Matrix(1, 1, 0.25);
    ASSERT_TRUE(castToDouble(&i, 1, 1));
    ASSERT_TRUE(castToDouble(&m, 1, 1));
    EXPECT_EQ(i.type, static_cast<uint32_t>(YVT_DOUBLE));
    EXPECT_EQ(i.d, -7.0);
    EXPECT_EQ(m.type, static_cast<uint32_t>(YVT_DOUBLE));
    EXPECT_EQ(m.d, 0.25);
}

TEST(Casts, ToMatrix)
{
    // Each value becomes one row. A range is expanded with both ends included, so 2 to 4 gives 2,
    // 3, 4, while a range whose start lies above its end gives a row of no columns.
    struct {
        YvValue in;
        int cols;
        std::vector<double> row;
    } cases[] = {
        {Range(3, 1), 0, {}}, {Range(2, 4), 3, {2, 3, 4}}, {Range(2, -1), 0, {}},     {Range(-2, 0), 3, {-2, -1, 0}},
        {Int(5), 1, {5}},     {Dbl(-0.5), 1, {-0.5}},      {String("A", 1), 1, {65}}, {String("", 0), 1, {0}},
    };
    for (auto &c : cases) {
        ASSERT_EQ(castToMatrix(&c.in, 1), 1);
        EXPECT_EQ(c.in.type, 0x803u);
        EXPECT_EQ(c.in.w1, 1);
        // This has to stop the test on a mismatch, since the loop below reads as many columns as
        // the case expects.
        ASSERT_EQ(c.in.w2, c.cols);
        for (int j = 0; j < c.cols; ++j)
            EXPECT_EQ(c.in.mat[0][j], c.row[static_cast<size_t>(j)]);
        YvRunFreeByValue(&c.in);
    }
}

TEST(Casts, ToString)
{
    // An int gives its bytes from the lowest up, without the zero bytes at the top: 0x00420041 is
    // 41 00 42 00 in memory and yields three bytes. A double keeps all eight, zeros included, and
    // the 1 by 2 matrix yields the eight bytes of one element, not sixteen.
    struct {
        YvValue in;
        int length;
        const char *bytes;
    } cases[] = {
        {Int(0), 0, ""},
        {Int(65), 1, "A"},
        {Int(0x00420041), 3, "A\0B"},
        {Dbl(1.0), 8, "\0\0\0\0\0\0\xF0\x3F"},
        {Matrix(1, 2, 1.0), 8, "\0\0\0\0\0\0\xF0\x3F"},
    };
    for (auto &c : cases) {
        ASSERT_EQ(castToString(&c.in, 1), 1);
        EXPECT_EQ(c.in.type, 0x804u);
        ASSERT_EQ(c.in.w1, c.length);
        // The inner zero bytes rule out a string comparison, which would stop at the first of
        // them.
        EXPECT_EQ(std::memcmp(c.in.str, c.bytes, static_cast<size_t>(c.length)), 0);
        // The terminator stands after the counted bytes and is not part of the length.
        EXPECT_EQ(c.in.str[c.length], '\0');
        YvRunFreeByValue(&c.in);
    }
}

TEST(Casts, ToArrayWrapsAnOwningCopy)
{
    // The text lives on the stack and the value is marked constant, so an array that merely took
    // over the pointer would later have memory to free that never came from the heap.
    char text[] = "lit";
    YvValue literal{};
    literal.type = YVT_STRING | YVF_CONST;
    literal.w1 = 3;
    literal.str = text;
    YvValue v = literal;
    castToArray(&v);
    EXPECT_EQ(v.type, 0x805u);
    ASSERT_EQ(v.w1, 1);
    EXPECT_EQ(v.arr[0].type, 0x804u);
    EXPECT_NE(v.arr[0].str, text);
    EXPECT_STREQ(v.arr[0].str, "lit");
    YvRunFreeByValue(&v);
}

TEST(Casts, ReportingFailuresRaiseTheirCodes)
{
    YvValue nul = Int(0);
    nul.type |= YVF_NULL;
    YvValue empty{};
    YvRunValMatAlloc(&empty, 1, 0);
    struct {
        YvValue value;
        // A plain function pointer fits the whole table because lambdas without captures convert
        // to it; they supply the second argument that castToString needs.
        int (*cast)(YvValue *);
        int code;
    } cases[] = {
        {Matrix(2, 2, 1), YvRunCastToInt, 45},
        {Matrix(2, 1, 1), YvRunCastToDouble, 46},
        {empty, YvRunCastToDouble, 46},
        {nul, YvRunCastToMatrix, 47},
        {Range(1, 2), [](YvValue *v) { return castToString(v, 1); }, 30},
        {empty, [](YvValue *v) { return castToString(v, 1); }, 30},
    };
    for (auto &c : cases) {
        EXPECT_EQ(FailureCode([&] { c.cast(&c.value); }), c.code);
        // Two rows share the matrix of empty, so it is skipped here and released once after the
        // loop; freeing it per row would free it twice.
        if (c.value.mat != empty.mat)
            YvRunFreeByValue(&c.value);
    }
    YvRunFreeByValue(&empty);
}

TEST(Casts, SilentFailuresLeaveTheValue)
{
    yvtest::HostCapture cap(yvtest::HostCapture::kNoPipes);
    YvValue m = Matrix(2, 2, 1);
    // With 0 as the second argument a cast that cannot be done returns 0 and leaves the type as it
    // was, instead of ending the process.
    EXPECT_EQ(castToInt(&m, 0, 1), 0);
    EXPECT_EQ(castToDouble(&m, 0, 1), 0);
    EXPECT_EQ(m.type, 0x803u);
    YvValue f{};
    f.type = YVT_FILE;
    EXPECT_EQ(castToMatrix(&f, 0), 0);
    EXPECT_TRUE(cap.messages.empty());
    EXPECT_TRUE(cap.exitCodes.empty());
    YvRunFreeByValue(&m);
}

TEST(Casts, NonNullToForArgumentChecks)
{
    yvtest::HostCapture cap(yvtest::HostCapture::kNoPipes);
    YvValue nul = Int(0);
    nul.type |= YVF_NULL;
    YvValue emptyM{};
    YvRunValMatAlloc(&emptyM, 3, 0);
    YvValue emptyArray{};
    emptyArray.type = YVT_ARRAY;
    YvValue closed{};
    closed.type = YVT_FILE;
    YvValue open = closed;
    open.file = stdout;
    YvValue fn{};
    fn.type = YVT_FUNCTION;
    YvValue lib{};
    lib.type = YVT_LIBFUNCTION;
    YvValue two = Matrix(2, 2, 1);
    // A null value, a matrix without columns, an array without elements and a file without a
    // stream all fail even for their own type. The two function types stand in for each other, and
    // a 2 by 2 matrix does not pass as a scalar.
    struct {
        YvValue *value;
        int type;
        int expected;
    } cases[] = {
        {&nul, YVT_INT, 0},    {&emptyM, YVT_MATRIX, 0},  {&emptyArray, YVT_ARRAY, 0}, {&closed, YVT_FILE, 0},
        {&open, YVT_FILE, 1},  {&fn, YVT_LIBFUNCTION, 1}, {&lib, YVT_FUNCTION, 1},     {&two, YVT_INT, 0},
        {&two, YVT_DOUBLE, 0}, {&fn, YVT_MATRIX, 0},      {&open, YVT_RANGE, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(YvRunCastNonNullTo(c.value, c.type), c.expected) << c.type;
    EXPECT_EQ(two.type, 0x803u);
    EXPECT_TRUE(cap.exitCodes.empty());

    // A check that succeeds may also convert the value in place: 65 becomes the string "A" and 3 a
    // matrix, both of which then have to be freed.
    YvValue i = Int(65);
    EXPECT_EQ(YvRunCastNonNullTo(&i, YVT_STRING), 1);
    EXPECT_STREQ(i.str, "A");
    YvValue d = Int(3);
    EXPECT_EQ(YvRunCastNonNullTo(&d, YVT_MATRIX), 1);
    EXPECT_EQ(d.mat[0][0], 3);
    YvRunFreeByValue(&i);
    YvRunFreeByValue(&d);
    YvRunFreeByValue(&two);
    YvRunFreeByValue(&emptyM);
}
