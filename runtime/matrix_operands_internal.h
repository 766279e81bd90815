// Operands of the matrix, comparison and concatenation operators: the 1x1
// reduction, the element-wise combination with broadcasting and the shared
// entry points of the operator files.
//
// A matrix's elements lie in one row-major block starting at row 0, so the
// element-wise loops run over that block as one flat array.
#ifndef YV_RUNTIME_MATRIX_OPERANDS_INTERNAL_H
#define YV_RUNTIME_MATRIX_OPERANDS_INTERNAL_H

#include <cstddef>

#include "numerics/element_runs.h"
#include "runtime/operators_internal.h"
#include "runtime/values_internal.h"

// ---- Entry points of the operator files ---------------------------------

// + - .* ./ * / ^ .^ % ** *~ XY' with at least one operand not a scalar.
void OprArithmetic(int op, YvValue *left, YvValue *right);
// Unary -, ++, --, transposes and X'X on a non-scalar.
void OprArithmeticUnary(int op, YvValue *value);

// Relational and logical operators with a non-scalar operand; "!" on one.
void OprElementRelational(int op, YvValue *left, YvValue *right);
void OprMatrixRelational(int op, YvValue *left, YvValue *right);
void OprElementLogical(int op, YvValue *left, YvValue *right);
void OprNot(YvValue *value);

// Concatenation "~" or "|" into left.
void opCat(int op, YvValue *left, YvValue *right);
// The GAUSS dialect's "$~" into left: the rows of two arrays side by side.
void opStrArrayCat(YvValue *left, YvValue *right);
// The element of an array literal on top appended to the array below it,
// when the code builds the literal; the array, or null when it does not
// apply (the instruction then runs as a cast).
YvValue *AppendLiteralElement(YvValue *top);

// c .? a .: b with a matrix condition.
void OprConditional(YvValue *cond, YvValue *a, YvValue *b);

// ---- Operand helpers ----------------------------------------------------

inline bool IsMatrix(const YvValue *v) { return YvValType(v) == YVT_MATRIX; }
inline bool IsNumeric(const YvValue *v) { return IsScalar(v) || IsMatrix(v); }
inline double ScalarValue(const YvValue *v) { return YvValType(v) == YVT_INT ? static_cast<double>(v->w1) : v->d; }
inline size_t ElementCount(const YvValue *m)
{
    return m->w1 > 0 && m->w2 > 0 ? static_cast<size_t>(m->w1) * static_cast<size_t>(m->w2) : 0;
}
inline bool IsOneByOne(const YvValue *m) { return IsMatrix(m) && m->w1 == 1 && m->w2 == 1; }
inline bool IsEmptyMatrix(const YvValue *m) { return ElementCount(m) == 0; }
// First element of a matrix's block, null when it has none.
inline double *MatrixData(const YvValue *m) { return ElementCount(m) && m->mat ? m->mat[0] : nullptr; }

// A lazy index view becomes the value it selects; other values stay.
void MaterialiseOperand(YvValue *v);
// A matrix operand becomes the double of its only element (freed when owned).
void ReduceToDouble(YvValue *m);
// When both are matrices: a 1x1 right becomes a double, else a 1x1 left.
void ReduceOneByOne(YvValue *left, YvValue *right);
// Makes left the owned r x c matrix holding block (left's old owned content is
// freed unless it is that block).
void SetMatrixResult(YvValue *left, double **block, int rows, int cols);
// "z = x + y": the variable z that the plain store right after the running
// binary operator assigns, when left is the operator's left operand slot
// and z owns a rows x cols matrix that no stack slot below the operands
// reads (else null). An element-wise result of that shape may then be
// written into z's own block, each element after the operands' elements at
// its place are read (so that z may be either operand, or both), instead
// of into a new block while z's old one is still held: a block of the
// result's size less goes through the caches at each such statement.
// StoredResultDone(left, z) then does what the store would: the slot holds
// z's value, not owned, and the store is passed over. Nothing may fail in
// between: z keeps its value when the operator raises before.
YvValue *StoredResultVariable(const YvValue *left, int rows, int cols);
void StoredResultDone(YvValue *left, const YvValue *var);
// Each element x of the matrix v becomes f(x), written into the block
// matRealloc gives for v (its own when it owns one).
template <class F>
void ApplyInPlace(YvValue *v, F f)
{
    double **block = matRealloc(v, v->w1, v->w2);
    size_t n = ElementCount(v);
    const double *a = MatrixData(v);
    if (n)
        UnaryElements(block[0], a, n, f);
    SetMatrixResult(v, block, v->w1, v->w2);
}

// Combines two operands element by element with f(a, b) and leaves the
// matrix result in left. At least one operand is a matrix, the other a
// matrix, int or double. Equal shapes and a scalar side write into an owned
// operand's block; equal shapes of two operands that own nothing into the
// block of the variable stored into next, where StoredResultVariable allows
// it (the store is then done); an empty operand beside another shape gives
// 0 x 0;
// otherwise a dimension of 1 is repeated against the other side's, and any
// other pair of shapes raises "bad operand" naming opText.
template <class F>
void ElementWise(const char *opText, YvValue *left, YvValue *right, F f)
{
    if (!IsMatrix(left)) {
        // Scalar with matrix: the scalar keeps its side; an owned right
        // block takes the result.
        double s = ScalarValue(left);
        int rows = right->w1, cols = right->w2;
        size_t n = ElementCount(right);
        double **block;
        if ((right->type & YVF_OWNED) && right->mat) {
            block = right->mat;
            right->type &= ~YVF_OWNED;
        } else {
            block = NewBlock(rows, cols);
        }
        if (n)
            UnaryElements(block[0], MatrixData(right), n, [s, f](double b) { return f(s, b); });
        SetMatrixResult(left, block, rows, cols);
        return;
    }
    int rows = left->w1, cols = left->w2;
    if (!IsMatrix(right)) {
        double s = ScalarValue(right);
        size_t n = ElementCount(left);
        double **block = matRealloc(left, rows, cols);
        if (n)
            UnaryElements(block[0], MatrixData(left), n, [s, f](double a) { return f(a, s); });
        SetMatrixResult(left, block, rows, cols);
        return;
    }
    int rowsR = right->w1, colsR = right->w2;
    if (rows == rowsR && cols == colsR) {
        size_t n = ElementCount(left);
        double **block;
        if (!(left->type & YVF_OWNED) && (right->type & YVF_OWNED) && right->mat) {
            block = right->mat;
            right->type &= ~YVF_OWNED;
        } else if (YvValue *var = n && !(left->type & YVF_OWNED) ? StoredResultVariable(left, rows, cols) : nullptr) {
            BinaryElements(var->mat[0], MatrixData(left), MatrixData(right), n, f);
            StoredResultDone(left, var);
            return;
        } else {
            block = matRealloc(left, rows, cols);
        }
        if (n)
            BinaryElements(block[0], MatrixData(left), MatrixData(right), n, f);
        SetMatrixResult(left, block, rows, cols);
        return;
    }
    if (IsEmptyMatrix(left) || IsEmptyMatrix(right)) {
        SetMatrixResult(left, nullptr, 0, 0);
        return;
    }
    bool rowsFit = rows == rowsR || rows == 1 || rowsR == 1;
    bool colsFit = cols == colsR || cols == 1 || colsR == 1;
    if (!rowsFit || !colsFit)
        badOp(opText, left, right);
    int outRows = rows > rowsR ? rows : rowsR;
    int outCols = cols > colsR ? cols : colsR;
    double **block = NewBlock(outRows, outCols);
    for (int i = 0; i < outRows; ++i) {
        const double *a = left->mat[rows == 1 ? 0 : i];
        const double *b = right->mat[rowsR == 1 ? 0 : i];
        double *out = block[i];
        int stepA = cols == 1 ? 0 : 1, stepB = colsR == 1 ? 0 : 1;
        for (int j = 0; j < outCols; ++j)
            out[j] = f(a[j * stepA], b[j * stepB]);
    }
    SetMatrixResult(left, block, outRows, outCols);
}

#endif
