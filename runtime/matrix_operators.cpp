// Arithmetic and matrix operators on operands that are not both scalars:
// element-wise arithmetic with broadcasting, matrix product and division,
// element-wise and matrix powers, remainder, Kronecker and horizontal direct
// products, the fused products and the unary operators on matrices.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/intmath.h"
#include "image/scalar_kernels.h"
#include "runtime/matrix_operands_internal.h"
#include "yvdecomp.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"
#include "yvoperators.h"
#include "yvruntime.h"
#include "yvtokens.h"

// Element-wise power; errors name opText.
static void DotPower(const char *opText, YvValue *left, YvValue *right);
// Matrix product left * right into left; op names the operator in errors.
static void opMatMul(YvValue *left, YvValue *right, int op);

namespace {

const char *OpText(int op) { return SYvTokenName(op); }

// Matrix "at least two rows or at least two columns".
bool IsLarge(const YvValue *v) { return IsMatrix(v) && (v->w1 >= 2 || v->w2 >= 2); }

// Scalar with matrix for a commutative operator: the matrix goes left so
// that the result can reuse its storage.
void MatrixToLeft(YvValue *left, YvValue *right)
{
    // The whole values trade places, ownership flag included, so an owned matrix block stays owned
    // after the move and the scalar ends up in right.
    if (!IsMatrix(left) && IsMatrix(right))
        std::swap(*left, *right);
}

void Combine(int op, const char *text, YvValue *left, YvValue *right)
{
    // The products that reach here (** and *~ of a scalar) multiply.
    const auto combine = [&](auto kernel) {
        // The operator reaches the lambda as a compile-time constant in the type of kernel, so the
        // element loop carries no test of op.
        ElementWise(text, left, right,
                    [](double a, double b) { return DoubleArithmetic(decltype(kernel)::value, a, b); });
    };
    if (!WithArithmeticKernel(op, combine))
        combine(std::integral_constant<int, YVTK_MUL>{});
}

// + - .* ./ and the scalar forms of * / ** *~ after the 1x1 reduction.
void ElementArithmetic(int op, const char *text, YvValue *left, YvValue *right)
{
    // When both operands are matrices, at most one is reduced. For two 1x1 matrices right becomes
    // a double and left stays a matrix, so the result is a 1x1 matrix and not a scalar.
    ReduceOneByOne(left, right);
    if (IsScalar(left) && IsScalar(right)) {
        ScalarArithmetic(op == YVTK_DIV ? YVTK_DOTDIV : op, left, right);
        return;
    }
    // Subtraction and division are left out because swapping would change their value: 2 - x must
    // not become x - 2. For those ElementWise keeps the scalar on its own side.
    if (op == YVTK_PLUS || op == YVTK_DOTMUL || op == YVTK_MUL || op == YVTK_KRON || op == YVTK_G_HDIRPROD)
        MatrixToLeft(left, right);
    Combine(op, text, left, right);
}

// The inverse (c x r) of a matrix with two or more rows or columns, as a new
// cache block: a square matrix through IInvert, falling back to the
// generalised inverse, which a column or non-square matrix takes directly.
double **InverseBlock(const YvValue *m)
{
    // The matrix m itself is not inverted in place: IInvert works on a copy, which becomes the
    // result on code 0. For any other code except lack of memory, the copy is dropped and the
    // generalised inverse is tried.
    int rows = m->w1, cols = m->w2;
    if (rows == cols) {
        double **copy = CMatDup(m->mat, rows, cols);
        if (!copy)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        const int code = IInvert(copy, rows);
        if (code == 0)
            return copy;
        CMatFree(copy, rows, cols);
        if (code == YV_NO_WORK_MEMORY)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    // The inverse has the dimensions exchanged: a 3x2 matrix gives a 2x3 block, with work space
    // for min(3, 2) = 2 doubles. At least one double is requested, because malloc(0) may return
    // null, which would read as a failure.
    double **inverse = NewBlock(cols, rows);
    int k = rows < cols ? rows : cols;
    auto *w = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(k > 0 ? k : 1)));
    if (!w) {
        CMatFree(inverse, cols, rows);
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    double **done = MatGenInvert(m->mat, rows, cols, inverse, w);
    std::free(w);
    // Blocks are released before the error is raised, since YvRunError does not come back here to
    // free them.
    if (!done) {
        CMatFree(inverse, cols, rows);
        YvRunError(YVERR_SVD_FAILED, nullptr);
    }
    return inverse;
}

// Computes left / right as left times the inverse of right when right is large. A scalar or 1x1
// right divides element by element instead. Errors name the division operator on all paths,
// although products do the work.
void Divide(YvValue *left, YvValue *right)
{
    const char *text = OpText(YVTK_DIV);
    if (!IsLarge(right)) {
        ElementArithmetic(YVTK_DIV, text, left, right);
        return;
    }
    int rows = right->w1, cols = right->w2;
    double **inverse = InverseBlock(right);
    // The inverse replaces right's content only after it has been computed, because this call
    // frees the old block when right owned it. From here on right has cols rows and rows columns.
    SetMatrixResult(right, inverse, cols, rows);
    // With left 4x2 and right 3x2, the inverse is 2x3 and the product 4x3. A scalar or 1x1 left
    // does not go through the shape check of the matrix product; it scales the inverse.
    if (IsMatrix(left) && (left->w1 >= 2 || left->w2 > 1)) {
        opMatMul(left, right, YVTK_DIV);
        return;
    }
    ElementArithmetic(YVTK_MUL, text, left, right);
}

void Multiply(YvValue *left, YvValue *right)
{
    // The matrix product needs two large operands. A scalar or 1x1 side scales the other, whatever
    // its shape, and a 0x0 matrix also goes the element-wise way, giving 0x0.
    if (IsLarge(left) && IsLarge(right)) {
        opMatMul(left, right, YVTK_MUL);
        return;
    }
    ElementArithmetic(YVTK_MUL, OpText(YVTK_MUL), left, right);
}

// ---- Powers --------------------------------------------------------------

double **Product(double **a, double **b, int n)
{
    double **r = NewBlock(n, n);
    if (n > 0)
        MatAB(a, n, n, b, n, r);
    return r;
}

// W = W * W.
void Square(double **&w, int n)
{
    // The product goes into a new block while w is still being read twice; only then is the old
    // block freed. w is a reference, so the caller's pointer moves on to the square.
    double **sq = Product(w, w, n);
    CMatFree(w, n, n);
    w = sq;
}

// Returns a new block with a to the power p by repeated squaring; a must be square and is left
// unchanged. The caller takes ownership, which is why even p = 1 returns a copy.
double **MatrixPowerBlock(const YvValue *a, int p)
{
    int n = a->w1;
    if (p == 0) {
        double **r = NewBlock(n, n);
        if (n > 0)
            MatI(r, n);
        return r;
    }
    if (p == 1) {
        double **r = NewBlock(n, n);
        if (n > 0)
            MatCopy(r, a->mat, n, n);
        return r;
    }
    if (p == 2)
        return Product(a->mat, a->mat, n);
    double **w;
    uint32_t bits;
    if (p < 0) {
        w = InverseBlock(a);
        // Negating in unsigned arithmetic keeps the smallest int valid: -2147483648 becomes
        // 2147483648 without signed overflow.
        bits = 0u - static_cast<uint32_t>(p);
    } else {
        w = NewBlock(n, n);
        MatCopy(w, a->mat, n, n);
        bits = static_cast<uint32_t>(p);
    }
    // Ends because p is not 0 here, so some bit is set. For p = 12 (binary 1100) two squarings
    // make w the 4th power and leave bits at 11.
    while (!(bits & 1u)) {
        Square(w, n);
        bits >>= 1;
    }
    double **result = NewBlock(n, n);
    MatCopy(result, w, n, n);
    // Going on with p = 12: result starts as the 4th power, w is squared to the 8th, and the set
    // bit multiplies them into the 12th. The result needs its own copy because w keeps changing.
    for (bits >>= 1; bits; bits >>= 1) {
        Square(w, n);
        if (bits & 1u) {
            double **next = Product(result, w, n);
            CMatFree(result, n, n);
            result = next;
        }
    }
    CMatFree(w, n, n);
    return result;
}

void MatrixPower(YvValue *left, YvValue *right)
{
    const char *text = OpText(YVTK_POW);
    // The exponent must be a scalar here; OprArithmetic has already sent a 1x1 matrix exponent to
    // DotPower.
    if (left->w1 != left->w2 || IsMatrix(right))
        badOp(text, left, right);
    castToDouble(right, 1, 1);
    double x = right->d;
    int p = IDoubleToInt(x);
    // A warning does not stop the operator: the power is still computed with the converted integer
    // p.
    if (std::isnan(x) || static_cast<double>(p) != x)
        YvRunWarning(" ^ ", YV_WARN_NONINTEGER);
    int n = left->w1;
    double **block = MatrixPowerBlock(left, p);
    SetMatrixResult(left, block, n, n);
}

// ---- Remainder -----------------------------------------------------------

int32_t Remainder(int32_t a, int32_t b)
{
    if (b == 0)
        YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
    return IntRemainder(a, b);
}

// Converts a double to an int and leaves matrices alone; their elements are converted one at a
// time in the loop of RemainderOp.
void RoundOperand(YvValue *v)
{
    if (YvValType(v) == YVT_DOUBLE)
        OverwriteWithInt(v, RemainderOperand(v->d));
}

void RemainderOp(YvValue *left, YvValue *right)
{
    const char *text = OpText(YVTK_PERCENT);
    // Both sides are reduced independently, unlike in ElementArithmetic, so two 1x1 matrices give
    // an int scalar.
    if (IsOneByOne(left))
        ReduceToDouble(left);
    if (IsOneByOne(right))
        ReduceToDouble(right);
    RoundOperand(right);
    RoundOperand(left);
    int tl = YvValType(left), tr = YvValType(right);
    if (tl == YVT_INT && tr == YVT_INT) {
        OverwriteWithInt(left, Remainder(left->w1, right->w1));
        return;
    }
    // The int side is spread into a matrix of the other's shape, so that one loop over two equal
    // shapes serves both mixed cases.
    if (tl == YVT_MATRIX && tr == YVT_INT) {
        valMatValloc(right, left->w1, left->w2, right->w1);
    } else if (tl == YVT_INT && tr == YVT_MATRIX) {
        valMatValloc(left, right->w1, right->w2, left->w1);
    } else if (tl != YVT_MATRIX || tr != YVT_MATRIX) {
        badOp(text, left, right);
    }
    // Dimensions of 1 are not repeated here: 3x1 with 3x4 raises, while the element-wise operators
    // would accept it.
    if (left->w1 != right->w1 || left->w2 != right->w2)
        badOp(text, left, right);
    // The loop below overwrites left's elements, so left must first have a block of its own.
    // MatrixData is read after this call because the block may have changed.
    valMatDup(left);
    size_t n = ElementCount(left);
    double *a = MatrixData(left);
    const double *b = MatrixData(right);
    for (size_t k = 0; k < n; ++k)
        a[k] = Remainder(RemainderOperand(a[k]), RemainderOperand(b[k]));
}

// ---- Kronecker and direct products ---------------------------------------

void Kronecker(YvValue *left, YvValue *right)
{
    int rl = left->w1, cl = left->w2, rr = right->w1, cr = right->w2;
    int rows = IntMulWrap(rl, rr), cols = IntMulWrap(cl, cr);
    // The wrapped int product is compared with the 64-bit one to catch overflow: 65536 * 65536
    // wraps to 0, which differs from 4294967296, and the operator raises before allocating.
    if (static_cast<int64_t>(rl) * rr != rows || static_cast<int64_t>(cl) * cr != cols)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    double **block = NewBlock(rows, cols);
    // An empty result has no block to fill; an empty right operand no rows.
    for (int i = 0; block && i < rl; ++i)
        for (int j = 0; j < cl; ++j) {
            double x = left->mat[i][j];
            for (int k = 0; k < rr; ++k) {
                // Element (i, j) of left fills the rr x cr tile whose corner is (i * rr, j * cr).
                // For 2x2 with 3x2, i = 1, j = 1 and k = 2 start at row 5, column 2 of a 6x4
                // result.
                double *out = block[i * rr + k] + static_cast<size_t>(j) * cr;
                const double *b = right->mat[k];
                for (int l = 0; l < cr; ++l)
                    out[l] = x * b[l];
            }
        }
    SetMatrixResult(left, block, rows, cols);
}

// Row i of the result holds each element of left's row i times the whole of right's row i: a row 1
// 2 with 3 4 5 gives 3 4 5 6 8 10. Row counts must agree; a single row is not repeated.
void HorizontalDirect(YvValue *left, YvValue *right)
{
    int rows = left->w1, cl = left->w2, cr = right->w2;
    if (rows != right->w1)
        badOp(OpText(YVTK_G_HDIRPROD), left, right);
    int cols = IntMulWrap(cl, cr);
    if (static_cast<int64_t>(cl) * cr != cols)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    double **block = NewBlock(rows, cols);
    for (int i = 0; block && i < rows; ++i)
        for (int j = 0; j < cl; ++j) {
            double x = left->mat[i][j];
            double *out = block[i] + static_cast<size_t>(j) * cr;
            const double *b = right->mat[i];
            for (int k = 0; k < cr; ++k)
                out[k] = x * b[k];
        }
    SetMatrixResult(left, block, rows, cols);
}

// ---- Transposition and fused products ------------------------------------

// A new cols x rows block holding the transpose of m.
double **TransposedBlock(const YvValue *m)
{
    int rows = m->w1, cols = m->w2;
    double **block = NewBlock(cols, rows);
    if (!ElementCount(m))
        return block;
    // A vector's elements have the same order in row-major storage before and after transposition,
    // so a flat copy is enough.
    if (rows == 1 || cols == 1)
        std::memcpy(block[0], m->mat[0], ElementCount(m) * sizeof(double));
    else
        MatCopyTranspose(block, m->mat, rows, cols);
    return block;
}

void Transpose(YvValue *v)
{
    int rows = v->w1, cols = v->w2;
    // Working in place requires ownership, since a block that is not owned belongs to some other
    // value, and equal dimensions, since the row layout stays. An owned 1x1 is already its own
    // transpose.
    if ((v->type & YVF_OWNED) && rows == cols) {
        if (rows > 1)
            MatTranspose(v->mat, rows);
        return;
    }
    SetMatrixResult(v, TransposedBlock(v), cols, rows);
}

// X * Y' with Y the right operand.
void FusedXYt(YvValue *left, YvValue *right)
{
    const char *text = OpText(YVTK_XYT);
    if (!IsMatrix(right)) {
        if (!IsNumeric(left))
            badOp(text, left, right);
        Multiply(left, right);
        return;
    }
    // Scaling happens in the freshly transposed block, so right's elements are not touched. A 1x1
    // right gets no such treatment below: 3x2 with a 1x1 right raises because 2 and 1 columns
    // differ, where the plain product would scale.
    if (IsScalar(left) || IsOneByOne(left)) {
        if (IsMatrix(left))
            ReduceToDouble(left);
        double s = ScalarValue(left);
        double **block = TransposedBlock(right);
        size_t n = ElementCount(right);
        double *out = n ? block[0] : nullptr;
        for (size_t k = 0; k < n; ++k)
            out[k] *= s;
        SetMatrixResult(left, block, right->w2, right->w1);
        return;
    }
    // Column counts must agree because right is used transposed: 2x3 with 4x3 gives 2x4.
    if (!IsMatrix(left) || left->w2 != right->w2)
        badOp(text, left, right);
    int rows = left->w1, cols = right->w1;
    double **block = NewBlock(rows, cols);
    if (rows > 0 && cols > 0)
        MatABt(left->mat, rows, left->w2, right->mat, cols, block);
    SetMatrixResult(left, block, rows, cols);
}

} // namespace

static void opMatMul(YvValue *left, YvValue *right, int op)
{
    int rows = left->w1, inner = left->w2, cols = right->w2;
    if (inner != right->w1)
        badOp(OpText(op), left, right);
    double **block = NewBlock(rows, cols);
    // With no inner dimension each element is a sum of no terms, so 2x0 times 0x3 must be filled
    // with zeros to give a 2x3 matrix.
    if (rows > 0 && cols > 0) {
        if (inner > 0)
            MatAB(left->mat, rows, inner, right->mat, cols, block);
        else
            MatZero(block, rows, cols);
    }
    SetMatrixResult(left, block, rows, cols);
}

static void DotPower(const char *opText, YvValue *left, YvValue *right)
{
    // Repeats the check of OprArithmetic because YvRunDotPower comes here directly.
    if (!IsNumeric(left) || !IsNumeric(right))
        badOp(opText, left, right);
    ReduceOneByOne(left, right);
    if (IsScalar(left) && IsScalar(right)) {
        ScalarArithmetic(YVTK_DOTPOW, left, right);
        return;
    }
    if (IsMatrix(left) && !IsMatrix(right)) {
        double p = ScalarValue(right);
        // An empty matrix is its own result, and returning now keeps block[0] below from being
        // read without a row.
        if (IsEmptyMatrix(left))
            return;
        // The square as x * x: one rounding of the exact product, where the
        // C library's pow may be off by one unit in the last place. Each
        // element depends on its own alone, so the vector loops may take
        // them in any order.
        if (p == 2.0) {
            ApplyInPlace(left, [](double x) { return x * x; });
            return;
        }
        double **block = matRealloc(left, left->w1, left->w2);
        const double *a = MatrixData(left);
        double *out = block[0];
        // From the last element to the first, as one block.
        if (p == 1.0) {
            // When left owns its block, out and a may be the same memory; the elements are then
            // already in place, and memcpy must not be given overlapping ranges.
            if (out != a)
                std::memcpy(out, a, ElementCount(left) * sizeof(double));
        } else {
            for (size_t k = ElementCount(left); k-- > 0;)
                out[k] = DoublePower(a[k], p);
        }
        SetMatrixResult(left, block, left->w1, left->w2);
        return;
    }
    ElementWise(opText, left, right, [](double a, double b) { return DoublePower(a, b); });
}

extern "C" void YvRunDotPower(YvValue *left, YvValue *right) { DotPower(SYvTokenName(YVTK_DOTPOW), left, right); }

void OprArithmetic(int op, YvValue *left, YvValue *right)
{
    const char *text = OpText(op);
    // Two string cases are accepted: string + string concatenates, and a string left of .* is
    // converted to a number. A string on the right of .* raises.
    if (YvValType(left) == YVT_STRING || YvValType(right) == YVT_STRING) {
        if (op == YVTK_PLUS && YvValType(left) == YVT_STRING && YvValType(right) == YVT_STRING) {
            opCat(YVTK_TILDE, left, right);
            return;
        }
        if (op == YVTK_DOTMUL && YvValType(left) == YVT_STRING && IsNumeric(right)) {
            castToDouble(left, 1, 0);
            // Even a scalar right becomes a matrix, so the result of this case is a matrix too.
            castToMatrix(right, 1);
            ElementArithmetic(op, text, left, right);
            return;
        }
        badOp(text, left, right);
    }
    if (!IsNumeric(left) || !IsNumeric(right))
        badOp(text, left, right);
    switch (op) {
    case YVTK_MUL:
        Multiply(left, right);
        return;
    case YVTK_DIV:
        Divide(left, right);
        return;
    case YVTK_POW:
        // A 1x1 matrix on either side selects element-wise powers, so a 2x2 matrix raised to a
        // scalar 2 is a matrix product, but raised to a 1x1 matrix holding 2 it squares the
        // elements. A scalar base with a matrix exponent is element-wise as well.
        if (IsMatrix(left) && !IsOneByOne(left) && !IsOneByOne(right))
            MatrixPower(left, right);
        else
            DotPower(text, left, right);
        return;
    case YVTK_DOTPOW:
        DotPower(text, left, right);
        return;
    case YVTK_PERCENT:
        RemainderOp(left, right);
        return;
    case YVTK_KRON:
        if (IsMatrix(left) && IsMatrix(right))
            Kronecker(left, right);
        else
            ElementArithmetic(op, text, left, right);
        return;
    case YVTK_G_HDIRPROD:
        if (IsMatrix(left) && IsMatrix(right))
            HorizontalDirect(left, right);
        else
            ElementArithmetic(op, text, left, right);
        return;
    case YVTK_XYT:
        FusedXYt(left, right);
        return;
    default: // + - .* ./
        ElementArithmetic(op, text, left, right);
        return;
    }
}

void OprArithmeticUnary(int op, YvValue *v)
{
    switch (op) {
    case YVTK_UMINUS:
        ApplyInPlace(v, [](double x) { return DoubleUnary<YVTK_UMINUS>(x); });
        return;
    case YVTK_INC:
        ApplyInPlace(v, [](double x) { return DoubleUnary<YVTK_INC>(x); });
        return;
    case YVTK_DEC:
        ApplyInPlace(v, [](double x) { return DoubleUnary<YVTK_DEC>(x); });
        return;
    case YVTK_XTX: {
        int rows = v->w1, cols = v->w2;
        double **block = NewBlock(cols, cols);
        // A matrix without rows still gives a cols x cols result, filled with zeros: 0x3 gives
        // 3x3.
        if (cols > 0) {
            if (rows > 0)
                MatBtB(v->mat, rows, cols, block);
            else
                MatZero(block, cols, cols);
        }
        SetMatrixResult(v, block, cols, cols);
        return;
    }
    default: // transposes
        Transpose(v);
        return;
    }
}
