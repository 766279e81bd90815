// The operand pairings of DoOpr that are not two scalars: dispatch to the
// matrix, comparison and concatenation operators, and the operand helpers
// they share.
#include "image/operator_classes.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/matrix_operands_internal.h"
#include "yvcode.h"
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

YvValue *StoredResultVariable(const YvValue *left, int rows, int cols)
{
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    const int pc = s_iPcode;
    // The operator's own instruction (not a built-in that runs the
    // operator's routine), with its operands on top, and a store after it.
    if (!code || pc < 0 || pc + 1 >= count || code[pc].op != YVOP_OPR || !IsBinaryOperator(code[pc].arg) ||
        left != pvSP - 1 || left < pvStack)
        return nullptr;
    YvValue *var = YvRunStoreTarget(code[pc + 1]);
    if (!var || var->type != (YVT_MATRIX | YVF_OWNED) || var->w1 != rows || var->w2 != cols || !var->mat ||
        (var >= left && var <= pvSP))
        return nullptr;
    // The slots below the operands that may hold a copy of the variable's
    // value (an operand of a caller waiting for this call, a const
    // argument, a chain of appends): those above a variable that lives on
    // the stack, every slot for any other, as when its storage goes
    // (shared_values.cpp). The operands themselves may: each element is
    // read before its own place is written.
    const YvValue *first = var >= pvStack && var < left ? var + 1 : pvStack;
    return YvRunSlotsRead(var->mat, first, left - 1) ? nullptr : var;
}

void StoredResultDone(YvValue *left, const YvValue *var)
{
    *left = *var;
    left->type &= ~YVF_OWNED;
    ++s_iPcode;
}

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
