// The operator evaluator: DoOpr and its parts.
//
// DoOpr (operators.cpp) dispatches on the operator's token code. Operands
// that are both int or double go to the scalar kernels (scalar_operators.cpp);
// every other operand pairing goes to OprBinaryOther / OprUnaryOther, which
// is where the matrix, string and array operators plug in.
#ifndef YV_RUNTIME_OPERATORS_INTERNAL_H
#define YV_RUNTIME_OPERATORS_INTERNAL_H

#include "image/operator_classes.h"
#include "yvvalue.h"

// Applies operator op to the top one or two slots; returns the new top.
YvValue *DoOpr(YvValue *top, int op);

// Raises 10 "bad operand" naming the operand types and the operator text.
[[noreturn]] void badOp(const char *opText, const YvValue *left, const YvValue *right);
// badOp with the operator's token text.
[[noreturn]] void badOpToken(int op, const YvValue *left, const YvValue *right);

// Operator families of DoOpr.

inline bool IsScalar(const YvValue *v)
{
    int t = YvValType(v);
    return t == YVT_INT || t == YVT_DOUBLE;
}

// The scalar operators (their rules are the kernels of
// image/scalar_kernels.h): both operands int or double; the result goes into
// left.
void ScalarArithmetic(int op, YvValue *left, const YvValue *right);
void ScalarRelational(int op, YvValue *left, const YvValue *right);
void ScalarLogical(int op, YvValue *left, const YvValue *right);
// Unary operators (Unary -, ++, --, !, transposes, X'X) on an int or double.
void ScalarUnary(int op, YvValue *value);

// The operand pairings that are not two scalars. Each leaves the result in
// the left slot (the right slot is freed by DoOpr) or raises.
void OprBinaryOther(int op, YvValue *left, YvValue *right);
void OprUnaryOther(int op, YvValue *value);
// c .? a .: b with a condition that is not a scalar; the result into cond.
void OprConditionalOther(YvValue *cond, YvValue *a, YvValue *b);

// Object operators "delete" and "destruct"; return the new top.
YvValue *DoDelete(YvValue *top);
YvValue *DoDestruct(YvValue *top);

#endif
