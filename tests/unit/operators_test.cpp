// Operators on matrices, strings and arrays through DoOpr.
#include <gtest/gtest.h>

#include <cmath>

#include "operand_values.h"
#include "yvmatrix.h"
#include "yvoperators.h"
#include "yvtokens.h"

using namespace yvtest;

namespace {

// A table row holds its operands by value, and copying a YvValue copies the matrix pointer, not
// the block. EvalBinary frees what it is given, so an owned operand may stand in one row only and
// must not be used again after its row has run.
struct BinaryCase {
    const char *what;
    YvValue left;
    int op;
    YvValue right;
    const char *expected;
};

// Runs each row through EvalBinary and compares the shown text, so a row checks the type of a
// result as well as its value: "i:1" and "d:1" differ. A failing row is reported under its label
// and the rows after it still run.
void RunTable(std::vector<BinaryCase> cases)
{
    for (auto &c : cases)
        EXPECT_EQ(EvalBinary(c.left, c.op, c.right), c.expected) << c.what;
}

const double kNaN = std::nan("");

} // namespace

// Shapes combine when they are equal or when a side of length 1 can be repeated. For a 1 x 3 row
// plus a 3 x 1 column, element [i][j] is row[j] + column[i], so [1][2] is 3 + 20 = 23. A 2 x 3
// beside a 3 x 2 has no such side and is an error.
TEST(Operators, ElementWiseArithmetic)
{
    // Operators that are not commutative guard the operand order: 10 - <1,2> must give [9,8], and
    // would give [-9,-8] if the scalar were swapped to the right without allowing for it. An empty
    // matrix beside another shape gives 0 x 0, while two empties of one shape keep that shape.
    RunTable({
        {"int wraps", Int(2147483647), YVTK_PLUS, Int(1), "i:-2147483648"},
        {"int ./ int is double", Int(7), YVTK_DOTDIV, Int(2), "d:3.5"},
        {"int with matrix", Int(1), YVTK_PLUS, Mat("1,2"), "[2,3]"},
        {"scalar keeps its side", Int(10), YVTK_MINUS, Mat("1,2"), "[9,8]"},
        {"scalar divides", Dbl(1), YVTK_DOTDIV, Mat("2,4"), "[0.5,0.25]"},
        {"matrix with double", Mat("1,2;3,4"), YVTK_DOTMUL, Dbl(0.5), "[0.5,1;1.5,2]"},
        {"equal shapes", Mat("1,2;3,4"), YVTK_MINUS, Mat("4,3;2,1"), "[-3,-1;1,3]"},
        {"1x1 reduces", Mat("2"), YVTK_DOTMUL, Mat("1,2;3,4"), "[2,4;6,8]"},
        {"1x1 both", Mat("2"), YVTK_PLUS, Mat("3"), "[5]"},
        {"row plus column", Mat("1,2,3"), YVTK_PLUS, Mat("10;20;30"), "[11,12,13;21,22,23;31,32,33]"},
        {"rows broadcast", Mat("1,2;3,4;5,6"), YVTK_MINUS, Mat("1,1"), "[0,1;2,3;4,5]"},
        {"columns broadcast", Mat("1,2;3,4"), YVTK_DOTMUL, Mat("2;3"), "[2,4;9,12]"},
        {"shape mismatch", Mat(2, 3), YVTK_PLUS, Mat(3, 2),
         "error: Runtime error: 'matrix[2][3] + matrix[3][2]' bad operand"},
        {"empty beside another shape", Mat(0, 3), YVTK_PLUS, Mat("1,2"), "[0x0]"},
        {"two empties of one shape", Mat(0, 3), YVTK_PLUS, Mat(0, 3), "[0x3]"},
        {"division by zero is IEEE", Mat("1,-1,0"), YVTK_DOTDIV, Int(0), "[+.Inf,-.Inf,.NaN]"},
        {"strings add", Str("ab"), YVTK_PLUS, Str("cd"), "\"abcd\""},
        {"strings do not subtract", Str("ab"), YVTK_MINUS, Str("cd"),
         "error: Runtime error: 'string[2] - string[2]' bad operand"},
        {"string with int", Str("ab"), YVTK_PLUS, Int(1), "error: Runtime error: 'string[2] + int' bad operand"},
        {"string .* number takes its bytes", Str(""), YVTK_DOTMUL, Int(3), "[0]"},
        {"array operand", Arr({Int(1)}), YVTK_PLUS, Int(1), "error: Runtime error: 'array[1] + int' bad operand"},
        {"range operand", Mat("1"), YVTK_MINUS, Range(1, 2),
         "error: Runtime error: 'matrix[1][1] - range' bad operand"},
    });
}

// An int power of an int may come back as int or double, and the rows fix which: 200 ^ 2 stays
// int, while 200 ^ 3 and 2 ^ 30 are double although both values would fit an int. A square matrix
// to an int power is a repeated matrix product, not an element-wise one.
TEST(Operators, PowersAndRemainder)
{
    // Negative matrix powers go through the inverse: <2,1;1,1> has the inverse [1,-1;-1,2], whose
    // square is [2,-3;-3,5]. The remainder takes the sign of the left operand, and doubles are
    // rounded first: 5.6 % 4 is 6 % 4 = 2, where truncation would give 1.
    RunTable({
        {"2^15 int", Int(2), YVTK_POW, Int(15), "i:32768"},
        {"2^16 int", Int(2), YVTK_POW, Int(16), "i:65536"},
        {"2^30 double", Int(2), YVTK_POW, Int(30), "d:1073741824"},
        {"200^2 int", Int(200), YVTK_POW, Int(2), "i:40000"},
        {"200^3 double", Int(200), YVTK_POW, Int(3), "d:8000000"},
        {"0^0", Int(0), YVTK_POW, Int(0), "i:1"},
        {"0^-1", Int(0), YVTK_POW, Int(-1), "error: Runtime error: negative power of zero"},
        {"matrix .^ 2", Mat("1,-2,3"), YVTK_DOTPOW, Int(2), "[1,4,9]"},
        {"matrix .^ 1", Mat("1,-2,3"), YVTK_DOTPOW, Dbl(1), "[1,-2,3]"},
        {"matrix .^ 0.5", Mat("4,9"), YVTK_DOTPOW, Dbl(0.5), "[2,3]"},
        {"scalar .^ matrix", Int(2), YVTK_DOTPOW, Mat("1,2,3"), "[2,4,8]"},
        {"matrix .^ matrix broadcast", Mat("2;3"), YVTK_DOTPOW, Mat("1,2"), "[2,4;3,9]"},
        {"empty .^ scalar", Mat(0, 2), YVTK_DOTPOW, Int(3), "[0x2]"},
        {"1x1 ^ matrix is element-wise", Mat("2"), YVTK_POW, Mat("1,2;3,4"), "[2,4;8,16]"},
        {"matrix ^ 0", Mat("1,2;3,4"), YVTK_POW, Int(0), "[1,0;0,1]"},
        {"matrix ^ 1", Mat("1,2;3,4"), YVTK_POW, Int(1), "[1,2;3,4]"},
        {"matrix ^ 2", Mat("1,2;3,4"), YVTK_POW, Int(2), "[7,10;15,22]"},
        {"matrix ^ 3", Mat("1,2;3,4"), YVTK_POW, Int(3), "[37,54;81,118]"},
        {"matrix ^ 4", Mat("1,1;0,1"), YVTK_POW, Int(4), "[1,4;0,1]"},
        {"matrix ^ 6", Mat("1,1;0,1"), YVTK_POW, Int(6), "[1,6;0,1]"},
        {"matrix ^ -1", Mat("2,1;1,1"), YVTK_POW, Int(-1), "[1,-1;-1,2]"},
        {"matrix ^ -2", Mat("2,1;1,1"), YVTK_POW, Int(-2), "[2,-3;-3,5]"},
        {"non-square ^", Mat(2, 3), YVTK_POW, Int(2), "error: Runtime error: 'matrix[2][3] ^ int' bad operand"},
        {"matrix ^ matrix", Mat("1,2;3,4"), YVTK_POW, Mat("1,2"),
         "error: Runtime error: 'matrix[2][2] ^ matrix[1][2]' bad operand"},
        {"7 % -2", Int(7), YVTK_PERCENT, Int(-2), "i:1"},
        {"-7 % 2", Int(-7), YVTK_PERCENT, Int(2), "i:-1"},
        {"% by zero", Int(1), YVTK_PERCENT, Int(0), "error: Runtime error: divide by zero"},
        {"doubles round", Dbl(7.4), YVTK_PERCENT, Dbl(2.6), "i:1"},
        {"1x1 operands", Mat("9"), YVTK_PERCENT, Mat("4"), "i:1"},
        {"matrix % int", Mat("5,6,7"), YVTK_PERCENT, Int(3), "[2,0,1]"},
        {"int % matrix", Int(7), YVTK_PERCENT, Mat("2,4"), "[1,3]"},
        {"matrix % matrix", Mat("5.6,-7"), YVTK_PERCENT, Mat("4,2.2"), "[2,-1]"},
        {"% shapes differ", Mat("1,2"), YVTK_PERCENT, Mat("1;2"),
         "error: Runtime error: 'matrix[1][2] % matrix[2][1]' bad operand"},
    });
}

// The exponent 2.5 is cut to 2, so the result is the plain square. Rounding up to 3 would give
// [37,54;81,118] instead.
TEST(Operators, NonIntegerMatrixPowerWarnsAndTruncates)
{
    Evaluation e = EvalBinaryFull(Mat("1,2;3,4"), YVTK_POW, Dbl(2.5));
    EXPECT_EQ(e.result, "[7,10;15,22]");
    // The count must hold before warnings[0] is read, hence ASSERT and not EXPECT: with an empty
    // vector the next line would read past its end.
    ASSERT_EQ(e.warnings.size(), 1u);
    EXPECT_EQ(e.warnings[0], "Warning:  ^ : non-integer value converted to integer");
}

// Dividing by a matrix B finds x with x * B equal to the left side. 1 / <3;4> gives [0.12,0.16],
// since 0.12 * 3 + 0.16 * 4 = 1. With the singular <1,1;1,1> any x whose elements sum to 1 would
// do, and [0.5,0.5] is the one of least length.
TEST(Operators, MatrixProductsAndDivision)
{
    // A 1 x 1 matrix acts as a scalar on either side, so the check of inner sizes does not apply
    // to it. Two ints stay ints and wrap: 65536 * 65536 is 2^32, which leaves 0. A 2 x 0 times a 0
    // x 2 is a full 2 x 2 of zeros, because each element is an empty sum.
    RunTable({
        {"product", Mat("1,2;3,4"), YVTK_MUL, Mat("1;1"), "[3;7]"},
        {"1x1 left is scalar", Mat("2"), YVTK_MUL, Mat("1,2;3,4"), "[2,4;6,8]"},
        {"1x1 right is scalar", Mat("1,2;3,4"), YVTK_MUL, Mat("3"), "[3,6;9,12]"},
        {"scalar times matrix", Int(2), YVTK_MUL, Mat("1,2"), "[2,4]"},
        {"ints multiply as ints", Int(65536), YVTK_MUL, Int(65536), "i:0"},
        {"inner sizes differ", Mat(2, 3), YVTK_MUL, Mat(2, 3),
         "error: Runtime error: 'matrix[2][3] * matrix[2][3]' bad operand"},
        {"empty rows", Mat(0, 2), YVTK_MUL, Mat("1,2;3,4"), "[0x2]"},
        {"empty inner", Mat(2, 0), YVTK_MUL, Mat(0, 2), "[0,0;0,0]"},
        {"divide by matrix", Mat("2,4"), YVTK_DIV, Mat("2,0;0,4"), "[1,1]"},
        {"divide by singular", Mat("1,1"), YVTK_DIV, Mat("1,1;1,1"), "[0.5,0.5]"},
        {"divide by column", Int(1), YVTK_DIV, Mat("3;4"), "[0.12,0.16]"},
        {"divide names /", Mat(2, 3), YVTK_DIV, Mat("1,0;0,1"),
         "error: Runtime error: 'matrix[2][3] / matrix[2][2]' bad operand"},
        {"divide by 1x1", Mat("2,4"), YVTK_DIV, Mat("2"), "[1,2]"},
        {"int / int", Int(3), YVTK_DIV, Int(2), "d:1.5"},
        {"kronecker", Mat("1,2"), YVTK_KRON, Mat("1;1"), "[1,2;1,2]"},
        {"kronecker 2x2", Mat("1,2;3,4"), YVTK_KRON, Mat("0,1"), "[0,1,0,2;0,3,0,4]"},
        {"kronecker with 1x1", Mat("2"), YVTK_KRON, Mat("1,2"), "[2,4]"},
        {"kronecker with scalar", Dbl(3), YVTK_KRON, Mat("1,2"), "[3,6]"},
        {"horizontal direct", Mat("1,2"), YVTK_G_HDIRPROD, Mat("3,4"), "[3,4,6,8]"},
        {"horizontal direct rows", Mat("1;2"), YVTK_G_HDIRPROD, Mat("1,2"),
         "error: Runtime error: 'matrix[2][1] *~ matrix[1][2]' bad operand"},
        {"XY' scalar", Int(2), YVTK_XYT, Mat("1,2;3,4"), "[2,6;4,8]"},
        {"XY' matrices", Mat("1,2;3,4"), YVTK_XYT, Mat("1,1"), "[3;7]"},
        {"XY' columns differ", Mat("1,2;3,4"), YVTK_XYT, Mat("1,1,1"),
         "error: Runtime error: 'matrix[2][2] XY' matrix[1][3]' bad operand"},
        {"XY' scalar right", Mat("1,2"), YVTK_XYT, Int(3), "[3,6]"},
    });
}

// Negating 0 gives IEEE minus zero, which Show prints as "-0". NaN counts as true, so its logical
// not is 0. The error text puts the operator where the program would have it: before the operand
// for minus, after it for the transpose.
TEST(Operators, UnaryOperatorsOnMatrices)
{
    struct {
        int op;
        YvValue v;
        const char *expected;
    } cases[] = {
        {YVTK_UMINUS, Mat("1,-2,0"), "[-1,2,-0]"},
        {YVTK_INC, Mat("1;2"), "[2;3]"},
        {YVTK_DEC, Mat("1;2"), "[0;1]"},
        {YVTK_NOT, Mat("0,2,nan"), "[1,0,0]"},
        {YVTK_TRANSPOSE, Mat("1,2;3,4"), "[1,3;2,4]"},
        {YVTK_DOTTRANSPOSE, Mat("1,2,3;4,5,6"), "[1,4;2,5;3,6]"},
        {YVTK_TRANSPOSE, Mat("1,2,3"), "[1;2;3]"},
        {YVTK_TRANSPOSE, Mat(0, 3), "[3x0]"},
        {YVTK_XTX, Mat("1,2;3,4"), "[10,14;14,20]"},
        {YVTK_UMINUS, Str("a"), "error: Runtime error: 'Unary - string[1]' bad operand"},
        {YVTK_TRANSPOSE, Str("a"), "error: Runtime error: 'string[1] '' bad operand"},
    };
    // The token name labels a failure, since these rows carry no text of their own; rows with the
    // same operator are told apart by the expected value.
    for (auto &c : cases)
        EXPECT_EQ(EvalUnary(c.op, c.v), c.expected) << SYvTokenName(c.op);
}

// A shared operand is never changed: the result goes into a new block.
TEST(Operators, SharedOperandsStayUnchanged)
{
    // m stays the owner throughout. Evaluate frees its slots after each call, so the operands are
    // passed through Shared, which keeps m's block alive for the next line.
    YvValue m = Mat("1,2;3,4");
    EXPECT_EQ(EvalBinary(Shared(m), YVTK_PLUS, Int(1)), "[2,3;4,5]");
    EXPECT_EQ(EvalBinary(Int(1), YVTK_PLUS, Shared(m)), "[2,3;4,5]");
    // A square matrix could be transposed within its own block, so this shape shows whether a
    // shared operand is kept out of such a shortcut.
    EXPECT_EQ(EvalUnary(YVTK_TRANSPOSE, Shared(m)), "[1,3;2,4]");
    EXPECT_EQ(EvalBinary(Shared(m), YVTK_DOTPOW, Int(2)), "[1,4;9,16]");
    // Both operands read the same block here, so writing the product into either one would spoil
    // elements that are still to be read.
    EXPECT_EQ(EvalBinary(Shared(m), YVTK_MUL, Shared(m)), "[7,10;15,22]");
    EXPECT_EQ(Show(m), "[1,2;3,4]");
    YvRunFreeByValue(&m);
}

// The reuse is seen by comparing block addresses, which the shown text of a result can't reveal.
// DoOpr is therefore called directly on slots the test keeps, with its own capture and its own
// free in place of Evaluate's.
TEST(Operators, OwnedLeftOperandIsReused)
{
    yvtest::HostCapture cap(yvtest::HostCapture::kNoPipes);
    // The left operand lies in the lower slot and DoOpr is given the address of the upper one; the
    // result replaces the left operand in slot 0.
    YvValue slots[2] = {Mat("1,2"), Dbl(1)};
    double **block = slots[0].mat;
    DoOpr(&slots[1], YVTK_PLUS);
    EXPECT_EQ(slots[0].mat, block);
    // A scalar on the left trades places with the owned matrix.
    slots[1] = slots[0];
    // Putting an int over slot 0 leaves slot 1 as the one holder of the block. Without this both
    // slots would claim the same matrix.
    slots[0] = Int(3);
    DoOpr(&slots[1], YVTK_DOTMUL);
    EXPECT_EQ(slots[0].mat, block);
    // The block has been through both operators: <1,2> + 1 is [2,3], and 3 .* [2,3] is [6,9].
    EXPECT_EQ(Show(slots[0]), "[6,9]");
    YvRunFreeByValue(&slots[0]);
}

TEST(Operators, DotPowerEntryPoint)
{
    HostCapture cap(HostCapture::kNoPipes);
    YvValue l = Mat("1,2;3,4"), r = Mat("2");
    // Unlike DoOpr, this takes the two operands by separate pointers, so they need not be
    // neighbours on a stack. The result replaces the left one; the right one remains the caller's
    // to free.
    YvRunDotPower(&l, &r);
    EXPECT_EQ(Show(l), "[1,4;9,16]");
    YvRunFreeByValue(&l);
    YvRunFreeByValue(&r);
}

// Element-wise comparisons give an element for each pair, while the plain ones give a single int
// that is 1 only if every pair satisfies the operator. So == and != are not opposites: <1,2,3> and
// <1,5,6> are neither equal nor unequal, because their first elements match and the others differ.
TEST(Operators, Comparisons)
{
    // NaN is equal to NaN here, unlike in IEEE comparisons, so <= and >= hold for such a pair and
    // < does not. Empty operands have rules of their own: two empties are equal even when 0 x 2
    // meets 3 x 0. String bytes compare as unsigned, so 0xE9 (233) is above 'z' (122).
    RunTable({
        {"NaN .== NaN", Dbl(kNaN), YVTK_DOTEQ, Dbl(kNaN), "d:1"},
        {"NaN .!= NaN", Dbl(kNaN), YVTK_DOTNE, Dbl(kNaN), "d:0"},
        {"NaN .< 1", Dbl(kNaN), YVTK_DOTLT, Int(1), "d:0"},
        {"1 .< NaN", Int(1), YVTK_DOTLT, Dbl(kNaN), "d:0"},
        {"NaN <= NaN", Dbl(kNaN), YVTK_LE, Dbl(kNaN), "i:1"},
        {"matrix NaN pairs", Mat("nan,1,nan"), YVTK_DOTEQ, Mat("nan,nan,2"), "[1,0,0]"},
        {"matrix NaN >=", Mat("nan,1"), YVTK_DOTGE, Mat("nan,nan"), "[1,0]"},
        {"int .== int", Int(2), YVTK_DOTEQ, Int(2), "i:1"},
        {"scalar keeps its side", Int(2), YVTK_DOTLT, Mat("1,2,3"), "[0,0,1]"},
        {"row .== column", Mat("1,2"), YVTK_DOTEQ, Mat("1;2"), "[1,0;0,1]"},
        {"element shapes differ", Mat(2, 3), YVTK_DOTEQ, Mat(3, 2),
         "error: Runtime error: 'matrix[2][3] .== matrix[3][2]' bad operand"},
        {"empty element-wise", Mat(0, 0), YVTK_DOTLT, Mat("1,2"), "[0x0]"},
        {"whole equal", Mat("1,2,3"), YVTK_EQ, Mat("1,2,3"), "i:1"},
        {"whole unequal", Mat("1,2,3"), YVTK_EQ, Mat("1,2,4"), "i:0"},
        {"!= needs every pair", Mat("1,2,3"), YVTK_NE, Mat("1,5,6"), "i:0"},
        {"whole row repeated", Mat("1,2;1,2;1,2"), YVTK_EQ, Mat("1,2"), "i:1"},
        {"whole column repeated", Mat("1;2"), YVTK_LT, Mat("2,3;3,4"), "i:1"},
        {"whole shapes differ", Mat(3, 2), YVTK_EQ, Mat(2, 3),
         "error: Runtime error: 'matrix[3][2] == matrix[2][3]' bad operand"},
        {"whole 1x1", Mat("1,1"), YVTK_EQ, Mat("1"), "i:1"},
        {"scalar with every element", Int(0), YVTK_LT, Mat("1,2;3,4"), "i:1"},
        {"scalar == empty", Int(0), YVTK_EQ, Mat(0, 2), "i:0"},
        {"scalar != empty", Int(0), YVTK_NE, Mat(0, 2), "i:1"},
        {"empty == empty", Mat(0, 2), YVTK_EQ, Mat(3, 0), "i:1"},
        {"empty == full", Mat(0, 2), YVTK_EQ, Mat("1,2"), "i:0"},
        {"whole NaN", Mat("nan,1"), YVTK_EQ, Mat("nan,1"), "i:1"},
        {"strings <", Str("abc"), YVTK_LT, Str("abd"), "i:1"},
        {"empty < a", Str(""), YVTK_LT, Str("a"), "i:1"},
        {"a > empty", Str("a"), YVTK_GT, Str(""), "i:1"},
        {"empty == empty string", Str(""), YVTK_EQ, Str(""), "i:1"},
        {"string .== string", Str("ab"), YVTK_DOTEQ, Str("ab"), "i:1"},
        {"high bytes are above ASCII", Str("\xE9"), YVTK_GT, Str("z"), "i:1"},
        {"string with number", Str("a"), YVTK_EQ, Int(97), "error: Runtime error: 'string[1] == int' bad operand"},
        {"string .< matrix", Str("a"), YVTK_DOTLT, Mat("1"),
         "error: Runtime error: 'string[1] .< matrix[1][1]' bad operand"},
        {".&& truth", Mat("0,1,nan"), YVTK_DOTANDAND, Int(1), "[0,1,1]"},
        {".|| broadcast", Mat("0;1"), YVTK_DOTOROR, Mat("0,0"), "[0,0;1,1]"},
        {".&& with string", Str("a"), YVTK_DOTANDAND, Mat("1"),
         "error: Runtime error: 'string[1] .&& matrix[1][1]' bad operand"},
    });
}

// A scalar is repeated to the length of the matrix beside it, and a range becomes a row first.
// Beside a string an int supplies its low byte, so 65 + 256 = 321 gives 'A', and a double is
// refused. Beside an array a value becomes one element, except for a string on the left, which is
// an error.
TEST(Operators, Concatenation)
{
    RunTable({
        {"1 ~ 2", Int(1), YVTK_TILDE, Int(2), "[1,2]"},
        {"1 | 2", Int(1), YVTK_BAR, Dbl(2.5), "[1;2.5]"},
        {"scalar ~ column", Int(0), YVTK_TILDE, Mat("1;2"), "[0,1;0,2]"},
        {"row | scalar", Mat("1,2,3"), YVTK_BAR, Int(9), "[1,2,3;9,9,9]"},
        {"scalar ~ empty", Int(7), YVTK_TILDE, Mat(0, 0), "[7]"},
        {"matrices ~", Mat("1;2"), YVTK_TILDE, Mat("3,4;5,6"), "[1,3,4;2,5,6]"},
        {"matrices |", Mat("1,2"), YVTK_BAR, Mat("3,4;5,6"), "[1,2;3,4;5,6]"},
        {"empty ~ matrix", Mat(0, 0), YVTK_TILDE, Mat("1;2"), "[1;2]"},
        {"range ~ scalar", Range(2, 4), YVTK_TILDE, Int(9), "[2,3,4,9]"},
        {"strings", Str("ab"), YVTK_TILDE, Str("cd"), "\"abcd\""},
        {"string ~ int", Str("ab"), YVTK_TILDE, Int(65 + 256), "\"abA\""},
        {"int | string", Int(0), YVTK_BAR, Str("x"), "\"\\x00x\""},
        {"string ~ double", Str("ab"), YVTK_TILDE, Dbl(1), "error: Runtime error: 'string[2] ~ double' bad operand"},
        {"matrix ~ string", Mat("1"), YVTK_TILDE, Str("a"),
         "error: Runtime error: 'matrix[1][1] ~ string[1]' bad operand"},
        {"arrays", Arr({Int(1)}), YVTK_TILDE, Arr({Str("a"), Dbl(2)}), "{i:1,\"a\",d:2}"},
        {"array ~ string", Arr({Int(1)}), YVTK_BAR, Str("a"), "{i:1,\"a\"}"},
        {"array ~ empty array", Arr({Int(1)}), YVTK_TILDE, Arr({}), "{i:1}"},
        {"value ~ array", Mat("1,2"), YVTK_TILDE, Arr({Int(3)}), "{[1,2],i:3}"},
        {"empty array | element", Arr({}), YVTK_BAR, Arr({Str("x")}), "{\"x\"}"},
        {"string ~ array", Str("a"), YVTK_TILDE, Arr({Int(1)}),
         "error: Runtime error: 'string[1] ~ array[1]' bad operand"},
    });
}

// A 1 x 2 beside a 2 x 1 needs two rows, so the left part gets a row of zeros: [1,2,3;0,0,4].
TEST(Operators, ConcatenationPadsWithWarning)
{
    Evaluation e = EvalBinaryFull(Mat("1,2"), YVTK_TILDE, Mat("3;4"));
    EXPECT_EQ(e.result, "[1,2,3;0,0,4]");
    ASSERT_EQ(e.warnings.size(), 1u);
    EXPECT_EQ(e.warnings[0], "Warning: concatenation dimensions don't match, padded with zeros");
    // A 1 x 1 matrix is padded like any other matrix and not repeated as a scalar would be: the
    // new row is 3,0, whereas an int 3 would give 3,3.
    e = EvalBinaryFull(Mat("1,2"), YVTK_BAR, Mat("3"));
    EXPECT_EQ(e.result, "[1,2;3,0]");
    EXPECT_EQ(e.warnings.size(), 1u);
    // An empty operand is passed over without a warning, although its 0 columns don't match the
    // other's 2.
    e = EvalBinaryFull(Mat(0, 0), YVTK_BAR, Mat("3,4"));
    EXPECT_EQ(e.result, "[3,4]");
    EXPECT_TRUE(e.warnings.empty());
}

// Elements of a shared array are copied; those of an owned one are moved.
TEST(Operators, ArrayConcatenationOwnership)
{
    YvValue shared = Arr({Str("keep")});
    // Both operands are the same array, and Evaluate frees the result. Had the string been moved
    // into the result, it would be gone from the original when the next line shows it.
    EXPECT_EQ(EvalBinary(Shared(shared), YVTK_TILDE, Shared(shared)), "{\"keep\",\"keep\"}");
    EXPECT_EQ(Show(shared), "{\"keep\"}");
    YvRunFreeByValue(&shared);
}

// Any nonzero condition element, NaN included, selects from the second operand and 0 selects from
// the third. Matrices are not repeated here: with <1,1,0> and the 1 x 1 operands 9 and 8 only
// [0][0] lies inside them, which gives [9,0,0].
TEST(Operators, ElementWiseConditional)
{
    struct {
        YvValue cond, a, b;
        const char *expected;
    } cases[] = {
        {Mat("0,1,nan"), Int(5), Int(7), "[7,5,5]"},
        {Mat("1,0;0,1"), Mat("1,2;3,4"), Dbl(-1), "[1,-1;-1,4]"},
        {Mat("1,1,0"), Mat("9"), Mat("8"), "[9,0,0]"}, // beyond a matrix's shape: 0
        {Mat("1,0"), Str("a"), Int(1), "error: Runtime error: 'string[1] .? int' bad operand"},
        {Str("a"), Int(1), Int(2), "error: Runtime error: '.? string[1]' bad operand"},
    };
    for (auto &c : cases) {
        // The order on the stack is condition, value if true, value if false. DoOpr gets the
        // address of the last slot and leaves the result in slot 0, where Evaluate looks for it.
        std::vector<YvValue> slots{c.cond, c.a, c.b};
        EXPECT_EQ(Evaluate(slots, [&]() { DoOpr(&slots[2], YVTK_DOTQUEST); }).result, c.expected);
    }
}
