// The restriction compiler's codes and messages, and evaluation of codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/memory_limit.h"
#include "restriction_test_util.h"
#include "stdlib/restriction_internal.h"
#include "temp_dir.h"

using namespace std::string_literals;
using yvtest::PopCapture;

namespace {

// The codes of a parameter compile, freed with the compile.
struct Params {
    // The counts start at -1, which no compile should leave, so a test can tell that the compile
    // wrote them.
    RestrictionCode *codes = nullptr;
    int cPar = 0, cFree = -1, cStart = -1;
    double *start = nullptr;
    Params(const std::string &text, int n) : cPar(n)
    {
        codes = CompileParamRestrictions(&cFree, n, &start, &cStart, text.c_str());
    }
    ~Params()
    {
        // Runs after a failed compile too, when codes and start are null. It must be given the
        // same count as the compile, since that is the length of the array.
        FreeRestrictionsCode(codes, cPar);
        std::free(start);
    }
};

// The same for a compile of tests, whose count is the room for tests and not a number of
// parameters. cUnused receives how many of those places stayed empty.
struct Tests {
    RestrictionCode *codes = nullptr;
    int cMax = 0, cUnused = -1;
    Tests(const std::string &text, int n) : cMax(n) { codes = CompileTestRestrictions(&cUnused, n, text.c_str()); }
    ~Tests() { FreeRestrictionsCode(codes, cMax); }
};

// A code's bytes through its terminator.
std::string Bytes(RestrictionCode code)
{
    // Codes hold a zero byte after each number, so they are copied byte by byte and not as a C
    // string. The loop has no other bound than the terminator: ';' ends a restriction and '=' a
    // test.
    std::string s;
    for (const unsigned char *p = code;; ++p) {
        s += static_cast<char>(*p);
        if (*p == ';' || *p == '=')
            return s;
    }
}

// Some errors carry this hint after their own text, and the line number then appears twice: once
// in the message and once more at the end of the hint.
const char kForm[] = "\nRestrictions must be of the form: &1 = ....; on line ";

TEST(RestrictionCompiler, EveryMessage)
{
    struct Case {
        bool test; // compiled as tests, else as restrictions
        std::string text;
        int count;
        std::string error;
    };
    const Case cases[] = {
        {false, "&0 = $;", 2, "Error: Scan error: $ Unrecognized on line 1"},
        {false, "&0 = 1;", 0, "Error: No parameters to restrict"},
        {false, "&x = 1;", 2, "Error: Missing constant on line 1"s + kForm + "1"},
        {false, "&2 = 0;", 2, "Error: Cannot constrain parameter on line 1"},
        {false, "&0 1;", 2, "Error: Missing = on line 1"s + kForm + "1"},
        {false, "&0 = 1; &0 = 2;", 2, "Error: Constraint on parameter 0 defined twice on line 1"},
        {false, "&0 = &1 / 2; &1 = 3;", 2, "Error: Cannot access higher restricted parameter"},
        {false, "&0 = &0 + 1;", 2, "Error: Cannot access higher restricted parameter"},
        {false, "&0 = &1.5;", 2, "Error: Parameter number must be integer on line 1"},
        {false, "&0 = &1d0;", 2, "Error: Scan error: 1d0 Unrecognized on line 1"},
        {false, "&0 = &5;", 2, "Error: Invalid parameter: &5 on line 1"},
        {false, "&0 = &99999999999;", 2, "Error: Invalid parameter: &2147483647 on line 1"},
        {false, "&0 = & + 1;", 2, "Error: Missing constant on line 1"},
        {false, "&0 = (1;", 2, "Error: Unbalanced () on line 1"},
        {false, "&0 = 1);", 2, "Error: Unbalanced () on line 1"},
        {false, "&0 = 1 = 2;", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = x;", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = 2 3;", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = 2 *;", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = ();", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = ;", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = 1", 2, "Error: Unexpected token on line 1"},
        {false, "&0 = 1; x", 2, "Error: Unexpected character found on line 1"s + kForm + "1"},
        {false, "&0 = 1; start 1;", 2, "Error: Missing = on line 1"},
        {false, "&0 = 1; start = 1, ;", 2, "Error: Missing constant on line 1"},
        {false, "&0 = 1; start = 1", 2, "Error: Missing ; on line 1"},
        {false, "&1 = &0; start = 1;", 3, "Error: Not enough starting values supplied"},
        {false, "\n\n&0 = (1;", 2, "Error: Unbalanced () on line 3"},
        {false, "&0 =\n\n 1 + x;", 2, "Error: Unexpected token on line 3"},
        {false, std::string(1200, '\n') + "&0 = x;", 2, "Error: Unexpected token on line 1201"},
        {true, "&0 = 0; &1 = 0;", 1, "Error: Too many restrictions on line 1"},
        {true, "&0 = 1;", 2, "Error: Expected 0 on line 1"},
        {true, "&0 = 0.5;", 2, "Error: Expected 0 on line 1"},
        {true, "&0 = 1d-9;", 2, "Error: Scan error: 1d Unrecognized on line 1"},
        {true, "&0 = 1.0d-9;", 2, "Error: Expected 0 on line 1"},
        {true, "&0 = ;", 2, "Error: Missing constant on line 1"},
        {true, "&0;", 2, "Error: Missing constant on line 1"},
        {true, "&0 = 0", 2, "Error: Missing ; on line 1"},
        {true, "&0 + &4 = 0;", 2, "Error: Invalid parameter: &4 on line 1"},
        {true, "&0 = 0;\n(&1 = 0;", 2, "Error: Unbalanced () on line 2"},
    };
    for (const Case &c : cases) {
        PopCapture pops;
        if (c.test) {
            Tests t(c.text, c.count);
            EXPECT_EQ(t.codes, nullptr) << c.text;
            // A failed compile must still overwrite the -1 with 0.
            EXPECT_EQ(t.cUnused, 0) << c.text;
        } else {
            Params p(c.text, c.count);
            EXPECT_EQ(p.codes, nullptr) << c.text;
            EXPECT_EQ(p.start, nullptr) << c.text;
            EXPECT_EQ(p.cStart, 0) << c.text;
            // Too few starting values is the one error here that leaves a free count, and it is
            // the full count: 3 in that case, although &1 is restricted.
            bool notEnough = c.error.find("starting") != std::string::npos;
            EXPECT_EQ(p.cFree, notEnough ? c.count : 0) << c.text;
        }
        EXPECT_EQ(GetRestrError(), c.error) << c.text;
    }
}

TEST(RestrictionCompiler, ParameterCodesFreeCountAndStartValues)
{
    Params one("&1 = 2 * &0;", 2);
    ASSERT_NE(one.codes, nullptr);
    EXPECT_STREQ(GetRestrError(), "");
    EXPECT_EQ(one.cFree, 1);
    // A free parameter has no code, so its place in the array is null.
    EXPECT_EQ(one.codes[0], nullptr);
    // The code keeps the order of the source: a start byte, the constant 2 as text with a closing
    // zero, the operator, then the parameter. The literal is split after \x01 because C and 2 are
    // hex digits and would otherwise join the escape. The s suffix keeps the embedded zeros.
    EXPECT_EQ(Bytes(one.codes[1]),
              "\x01"
              "C2\0*@C0\0;"s);
    EXPECT_EQ(one.start, nullptr);
    EXPECT_EQ(one.cStart, 0);

    // Markers inside an expression stay in its code.
    Params lines("&1 = 2\n* &0;", 2);
    ASSERT_NE(lines.codes, nullptr);
    // The marker is the byte 0x7f and three digits for the line, here 002, placed where the line
    // break stood. Its literal is split for the same reason as above.
    EXPECT_EQ(Bytes(lines.codes[1]),
              "\x01"
              "C2\0\x7f"
              "002*@C0\0;"s);

    Params start("&1 = &0; start = 1, -2;", 3);
    ASSERT_NE(start.codes, nullptr);
    // Three parameters less one restricted leave two free, which is just the number of starting
    // values given.
    EXPECT_EQ(start.cFree, 2);
    ASSERT_EQ(start.cStart, 2);
    EXPECT_EQ(start.start[0], 1);
    EXPECT_EQ(start.start[1], -2);

    // More start values than free parameters are kept.
    Params more("start = 1.5d1, -.5, 3;", 2);
    ASSERT_NE(more.codes, nullptr);
    ASSERT_EQ(more.cStart, 3);
    EXPECT_EQ(more.start[0], 15);
    EXPECT_EQ(more.start[1], -0.5);

    // On the left only the integer part of the number counts.
    Params half("&1.5 = 0;", 2);
    // The same number on the right of the = is an error, as "&0 = &1.5;" shows above.
    ASSERT_NE(half.codes, nullptr);
    EXPECT_NE(half.codes[1], nullptr);

    // A restriction may use lower restricted and any free parameters.
    Params chain("&2 = &1 + &3; &1 = 2 * &0;", 4);
    // &1 is restricted only after &2 has used it. What counts is the lower number, not the order
    // in the text.
    ASSERT_NE(chain.codes, nullptr);
    EXPECT_EQ(chain.cFree, 2);

    Params empty("", 3);
    // A text without restrictions is a success, so codes must not be null even though nothing is
    // restricted.
    ASSERT_NE(empty.codes, nullptr);
    EXPECT_EQ(empty.cFree, 3);
}

TEST(RestrictionCompiler, TestCodes)
{
    Tests two("&0 - &1 = 0; &1 = 0.0;", 2);
    ASSERT_NE(two.codes, nullptr);
    EXPECT_EQ(two.cUnused, 0);
    // The 0 on the right is checked but not stored, so a test's code stops at the '='. No split is
    // needed here, as '@' is not a hex digit.
    EXPECT_EQ(Bytes(two.codes[0]), "\x01@C0\0-@C1\0="s);
    EXPECT_EQ(Bytes(two.codes[1]), "\x01@C1\0="s);

    // The tests end at the first token that cannot begin one.
    Tests rest("-&0 = 0; x &1 = 1;", 4);
    ASSERT_NE(rest.codes, nullptr);
    // Four places less the one test read before the x leave three.
    EXPECT_EQ(rest.cUnused, 3);
    EXPECT_NE(rest.codes[0], nullptr);
    EXPECT_EQ(rest.codes[1], nullptr);

    Tests none("", 0);
    // Even with room for no tests the result is not null, as null would mean an error.
    ASSERT_NE(none.codes, nullptr);
    EXPECT_EQ(none.cUnused, 0);
    EXPECT_STREQ(GetRestrError(), "");
}

// Parameter counts come from the program: one past the memory bound is
// refused as exhausted memory, before anything is allocated for it.
TEST(RestrictionCompiler, CountsPastTheMemoryBoundAreRefused)
{
    // The limit is 1 MiB. An array of 2^28 pointers goes far beyond it whatever the size of a
    // pointer.
    YvSetMemoryLimit(size_t{1} << 20);
    {
        Params params("&0 = 1;", 1 << 28);
        EXPECT_EQ(params.codes, nullptr);
        EXPECT_STREQ(GetRestrError(), "Error: Out of heap memory");
        Tests tests("&0 = 0;", 1 << 28);
        EXPECT_EQ(tests.codes, nullptr);
        EXPECT_STREQ(GetRestrError(), "Error: Out of heap memory");
        // 2000 parameters compile; the Jacobian's chain of 2000 x 2000
        // doubles does not fit.
        Params many("&1 = 2 * &0;", 2000);
        ASSERT_NE(many.codes, nullptr);
        std::vector<double> row(2000), vFree(static_cast<size_t>(many.cFree), 1.0), vFull(2000);
        // All rows point at one vector, which is enough because the call must give up before it
        // has results to write. The chain would take 2000 x 2000 x 8 bytes, about 32 MB.
        std::vector<double *> rows(static_cast<size_t>(many.cFree), row.data());
        EXPECT_EQ(FAnalyticalJacobian(many.cFree, vFree.data(), rows.data(), 2000, vFull.data(), many.codes), 0);
    }
    YvSetMemoryLimit(0);
}

TEST(RestrictionCompiler, TokenNames)
{
    EXPECT_STREQ(restriction::sTokenName('@'), "&");
    EXPECT_STREQ(restriction::sTokenName('C'), "constant");
    EXPECT_STREQ(restriction::sTokenName(1), "Start of code");
    // A token without a name of its own is shown as its character.
    EXPECT_STREQ(restriction::sTokenName(';'), ";");
}

// The value of an expression with &0 = 3, &1 = 0.5 (as restriction of &2).
double ValueOf(const std::string &expression)
{
    // &2 is the highest of the three parameters, so the expression may use &0 and &1 freely.
    Params p("&2 = " + expression + ";", 3);
    EXPECT_NE(p.codes, nullptr) << expression << ": " << GetRestrError();
    if (!p.codes)
        return NAN;
    const double par[] = {3, 0.5, 0};
    return restriction::Value(p.codes[2], par, 3);
}

TEST(RestrictionEvaluator, PrecedenceAndAssociativity)
{
    struct Case {
        const char *expression;
        double value;
    };
    // Two results differ from common usage. The sign binds tighter than the power, so -2^2 is
    // (-2)^2 = 4, and powers group from the left, so 2^3^2 is 8^2 = 64 and not 512.
    const Case cases[] = {
        {"-2^2", 4},
        {"2^3^2", 64},
        {"2^-1", 0.5},
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"8/4/2", 1},
        {"10-4-3", 3},
        {"-(1+2)^2", 9},
        {"2*-3", -6},
        {"+3", 3},
        {"- -2", 2},
        {"1.5d1", 15},
        {"2.D-1", 0.2},
        {"1.5E+1", 15},
        {"&0 * &1 + 1", 2.5},
        {"&0 ^ 2 / &1", 18},
        {"1 - &0 - &1", -2.5},
        {"(((&0)))", 3},
        {"2 * (&0 - 1) ^ 2", 8},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ValueOf(c.expression), c.value) << c.expression;
}

TEST(RestrictionEvaluator, NumericTroubleShowsMessagesAndGoesOn)
{
    struct Case {
        const char *expression;
        double value; // NaN: expect NaN
        const char *message;
    };
    // Evaluation still returns the floating-point result after its message, such as infinity for
    // 1/0. The last two cases look doubtful but must stay silent.
    const Case cases[] = {
        {"1/0", INFINITY, "Error: Restriction error: Division by zero"},
        {"0/0", NAN, "Error: Restriction error: Division by zero"},
        {"0^-1", INFINITY, "Error: Restriction error: Power invalid"},
        {"(-8)^(1/3)", NAN, "Error: Restriction error: Power invalid"},
        {"(-2)^3", -8, nullptr},
        {"0^0", 1, nullptr},
    };
    for (const Case &c : cases) {
        PopCapture pops;
        double v = ValueOf(c.expression);
        // NaN equals nothing, itself included, so it needs a check of its own.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.expression;
        else
            EXPECT_EQ(v, c.value) << c.expression;
        // Without a message in the case the list stays empty, and the comparison then proves that
        // nothing was shown.
        std::vector<std::string> expected;
        if (c.message)
            expected.push_back(c.message);
        EXPECT_EQ(pops.messages, expected) << c.expression;
    }
}

TEST(RestrictionEvaluator, DeepNestingNeedsNoDeepStack)
{
    // A parser or evaluator that called itself once per level could run out of stack at this
    // depth.
    const int depth = 200000;
    std::string nested = std::string(depth, '(') + "&0" + std::string(depth, ')');
    EXPECT_EQ(ValueOf(nested), 3);
    std::string signs;
    for (int i = 0; i < depth; ++i)
        signs += "- ";
    // The number of signs is even, so they cancel and the value is again that of &0.
    EXPECT_EQ(ValueOf(signs + "&0"), 3);
}

TEST(RestrictionEvaluator, GradientsFollowTheChainMatrix)
{
    Params p("&2 = &0 * &1 - &0 / &1 + &0 ^ &1;", 3);
    ASSERT_NE(p.codes, nullptr);
    const double a = 3, b = 0.5, par[] = {a, b, 0};
    // Rows of the chain matrix: &0 and &1 depend on two outside variables.
    double r0[] = {1, 2, 0}, r1[] = {0, 1, 0}, r2[] = {0, 0, 1};
    // Row i holds the derivatives of parameter i by the outside variables. An entry of the
    // gradient is the sum, over the parameters, of the expression's own derivative times that
    // row's entry.
    double *R[] = {r0, r1, r2};
    double grad[3];
    double v = restriction::ValueAndGradient(p.codes[2], par, 3, R, grad);
    EXPECT_DOUBLE_EQ(v, a * b - a / b + std::pow(a, b));
    // The derivatives by &0 and &1 worked out by hand, one term for each part of the expression.
    double da = b - 1 / b + b * std::pow(a, b - 1);
    double db = a + a / (b * b) + std::log(a) * std::pow(a, b);
    EXPECT_DOUBLE_EQ(grad[0], da);
    // The second column has 2 in the row of &0 and 1 in that of &1, hence 2 * da + db. The third
    // is nonzero only for &2, which the expression does not use.
    EXPECT_DOUBLE_EQ(grad[1], 2 * da + db);
    EXPECT_EQ(grad[2], 0);
}

} // namespace
