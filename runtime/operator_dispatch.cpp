// The operand pairings of DoOpr that are not two scalars: dispatch to the
// matrix, comparison and concatenation operators, and the operand helpers
// they share.
#include "runtime/indexing_internal.h"
#include "runtime/matrix_operands_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"
#include "yvtokens.h"

void MaterialiseOperand(YvValue *v)
{
    if (YvValType(v) == YVT_VECTOR)
        YvRunDoIndexVector(v, nullptr);
}

void ReduceToDouble(YvValue *m)
{
    double x = m->mat[0][0];
    ReplaceWithDouble(m, x);
}

void ReduceOneByOne(YvValue *left, YvValue *right)
{
    if (!IsMatrix(left) || !IsMatrix(right))
        return;
    if (IsOneByOne(right))
        ReduceToDouble(right);
    else if (IsOneByOne(left))
        ReduceToDouble(left);
}

void SetMatrixResult(YvValue *left, double **block, int rows, int cols) { matReassign(left, block, rows, cols); }

void OprBinaryOther(int op, YvValue *left, YvValue *right)
{
    if (IsBinaryArithmetic(op))
        OprArithmetic(op, left, right);
    else if (IsElementRelational(op))
        OprElementRelational(op, left, right);
    else if (IsMatrixRelational(op))
        OprMatrixRelational(op, left, right);
    else if (IsElementLogical(op))
        OprElementLogical(op, left, right);
    else if (op == YVTK_TILDE || op == YVTK_BAR)
        opCat(op, left, right);
    else
        badOpToken(op, left, right);
}

void OprUnaryOther(int op, YvValue *value)
{
    if (IsMatrix(value)) {
        if (op == YVTK_NOT)
            OprNot(value);
        else
            OprArithmeticUnary(op, value);
        return;
    }
    // Transposition and X'X name their operand first, the others last.
    if (op == YVTK_TRANSPOSE || op == YVTK_DOTTRANSPOSE || op == YVTK_XTX)
        badOpToken(op, value, nullptr);
    badOpToken(op, nullptr, value);
}

void OprConditionalOther(YvValue *cond, YvValue *a, YvValue *b) { OprConditional(cond, a, b); }
