// DoOpr: the dispatch of every operator of the OPR instruction, the "bad
// operand" report, casts, ranges and the memory operators.
#include <string>

#include "image/scalar_kernels.h"
#include "runtime/interpreter_internal.h"
#include "runtime/matrix_operands_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvtokens.h"

namespace {

// DoOpr returns the top unchanged for a code outside 32 to 200, but tests this only after the two
// string operators and its first switch, so the cases that return there are not bound by the
// range.
constexpr int kOpFirst = 32;
constexpr int kOpLast = 200;

// Changes only a YVT_VECTOR value, so callers may run it on any operand before they test the type.
void Materialise(YvValue *v)
{
    if (YvValType(v) == YVT_VECTOR)
        MaterialiseVector(v);
}

bool IsUnary(int op)
{
    switch (op) {
    case YVTK_UMINUS:
    case YVTK_INC:
    case YVTK_DEC:
    case YVTK_NOT:
    case YVTK_TRANSPOSE:
    case YVTK_DOTTRANSPOSE:
    case YVTK_XTX:
        return true;
    default:
        return false;
    }
}

bool IsCast(int op)
{
    switch (op) {
    case YVTK_ARRAY:
    case YVTK_DOUBLE:
    case YVTK_INT:
    case YVTK_MATRIX:
    case YVTK_STRING:
    case kOpWrapArray:
    case YVTK_INT2DBL:
    case kOpScalarToMatrix:
        return true;
    default:
        return false;
    }
}

void DoCast(int op, YvValue *v)
{
    Materialise(v);
    switch (op) {
    case YVTK_DOUBLE:
        castToDouble(v, 1, 0);
        return;
    case YVTK_INT:
        castToInt(v, 1, 0);
        return;
    case YVTK_MATRIX:
        castToMatrix(v, 1);
        return;
    case YVTK_STRING:
        castToString(v, 1);
        return;
    // An array stays as it is here, while kOpWrapArray below calls castToArray even on an array.
    case YVTK_ARRAY:
        if (YvValType(v) != YVT_ARRAY)
            castToArray(v);
        return;
    case kOpWrapArray:
        castToArray(v);
        return;
    // Only an int or a string is converted; a matrix or any other type passes through without an
    // error.
    case YVTK_INT2DBL:
        if (YvValType(v) == YVT_INT || YvValType(v) == YVT_STRING)
            castToDouble(v, 0, 0);
        return;
    // Of the codes IsCast admits, only kOpScalarToMatrix gets here.
    default: // scalar to 1 x 1 matrix
        if (IsScalar(v))
            castToMatrix(v, 1);
        return;
    }
}

// left : right, both cast to int.
void MakeRange(YvValue *left, YvValue *right)
{
    castToInt(left, 1, 0);
    castToInt(right, 1, 0);
    // Both bounds are read before the left slot is cleared, since the range is built in that slot.
    // 2:5 gives w1 = 2 and w2 = 5, and 5:2 is stored as it stands, with no check of the order.
    int32_t first = left->w1, last = right->w1;
    *left = YvValue{};
    left->type = YVT_RANGE;
    left->w1 = first;
    left->w2 = last;
}

// Writes the slot above the top without freeing what was there, so the stack needs room for one
// more value and DoOpr returns a top one slot higher.
YvValue *PushFullRange(YvValue *top)
{
    ++top;
    *top = YvValue{};
    top->type = YVT_RANGE;
    top->w1 = 0;
    top->w2 = YV_RANGE_TO_END;
    return top;
}

} // namespace

void badOp(const char *opText, const YvValue *left, const YvValue *right)
{
    // One buffer serves both operands because the left text is already appended to the string when
    // the right one is formatted.
    char buffer[YV_TYPESIZE_BUFFER];
    std::string text;
    if (left) {
        text += SYvGetTypeSize(buffer, left);
        text += ' ';
    }
    text += opText ? opText : "";
    if (right) {
        text += ' ';
        text += SYvGetTypeSize(buffer, right);
    }
    YvRunError(YVERR_BAD_OPERAND, text.c_str());
}

void badOpToken(int op, const YvValue *left, const YvValue *right) { badOp(SYvTokenName(op), left, right); }

// The right operand is at top and the left at top - 1. A binary operator leaves its result in the
// left slot, so for 2 + 3 the returned top - 1 holds 5. The caller must go on from the returned
// pointer.
YvValue *DoOpr(YvValue *top, int op)
{
    // $+ is the concatenation of two strings and the addition of anything
    // else, and runs as that operator (an append in place included).
    if (op == YVTK_G_STRPLUS)
        op = YvValType(top - 1) == YVT_STRING && YvValType(top) == YVT_STRING ? YVTK_TILDE : YVTK_PLUS;
    if (op == YVTK_G_STRTILDE) {
        opStrArrayCat(top - 1, top);
        // This path returns before the common end of the function, so it frees the right operand
        // itself.
        YvRunFreeByValue(top);
        return top - 1;
    }
    // The loop's common case first: two scalars, which own nothing; then
    // the object operators.
    switch (op) {
    case YVTK_AMP:
        return DoAdr(top);
    case YVTK_NEW:
        return top; // an object owns nothing: the slot stays as it is
    case YVTK_DELETE:
        return DoDelete(top);
    case YVTK_DESTRUCT:
        return DoDestruct(top);
    case YVTK_PLUS:
    case YVTK_MINUS:
    case YVTK_MUL:
    case YVTK_DOTMUL:
        if (IsScalar(top) && IsScalar(top - 1)) {
            ScalarArithmetic(op, top - 1, top);
            return top - 1;
        }
        break;
    case YVTK_EQ:
    case YVTK_NE:
    case YVTK_LT:
    case YVTK_LE:
    case YVTK_GT:
    case YVTK_GE:
        if (IsScalar(top) && IsScalar(top - 1)) {
            ScalarRelational(op, top - 1, top);
            return top - 1;
        }
        break;
    default:
        break;
    }
    if (op < kOpFirst || op > kOpLast)
        return top;
    if (IsUnary(op)) {
        // Comes before the scalar test, because the value may have another type once materialised.
        Materialise(top);
        if (IsScalar(top))
            ScalarUnary(op, top);
        else
            OprUnaryOther(op, top);
        return top;
    }
    // A null result means nothing was appended, and the operator goes on to DoCast as an ordinary
    // wrap.
    if (op == kOpWrapArray) {
        if (YvValue *array = AppendLiteralElement(top))
            return array;
    }
    if (IsCast(op)) {
        DoCast(op, top);
        return top;
    }
    switch (op) {
    case YVTK_BRACKETS:
        return PushFullRange(top);
    case YVTK_DOTQUEST: {
        // The element-wise conditional with a scalar condition.
        YvValue *cond = top - 2;
        Materialise(cond);
        if (!IsScalar(cond)) {
            OprConditionalOther(cond, top - 1, top);
        } else {
            // An int condition is held in w1 and a double in d, so the type decides which field is
            // tested.
            bool pick = YvValType(cond) == YVT_INT ? IntTruth(cond->w1) : DoubleTruth(cond->d);
            YvRunDoAssignment(cond, pick ? top - 1 : top);
        }
        // Both alternatives are freed only after the chosen one has been assigned to the
        // condition's slot, which becomes the new top two slots down.
        YvRunFreeByValue(top);
        YvRunFreeByValue(top - 1);
        return top - 2;
    }
    default:
        break;
    }
    // A code of no known family pops nothing: both operands stay on the stack.
    if (!IsBinaryOperator(op))
        return top;
    YvValue *left = top - 1;
    Materialise(left);
    Materialise(top);
    if (op == YVTK_COLON) {
        MakeRange(left, top);
    } else if (IsScalar(left) && IsScalar(top)) {
        // The arithmetic and comparison operators of the first switch can still arrive here, when
        // an operand turned scalar only by being materialised. Whatever matches no earlier test is
        // taken as a comparison.
        if (IsBinaryArithmetic(op))
            ScalarArithmetic(op, left, top);
        else if (IsElementLogical(op))
            ScalarLogical(op, left, top);
        else if (op == YVTK_TILDE || op == YVTK_BAR)
            OprBinaryOther(op, left, top);
        else
            ScalarRelational(op, left, top);
    } else {
        OprBinaryOther(op, left, top);
    }
    YvRunFreeByValue(top);
    return left;
}
