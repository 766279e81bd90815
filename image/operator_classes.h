// The classes of the binary operators of OPR, by token: what the run time's
// operator routine dispatches on and what the p-code verifier accepts.
#ifndef YV_IMAGE_OPERATOR_CLASSES_H
#define YV_IMAGE_OPERATOR_CLASSES_H

#include "yvtokens.h"

// The operands of OPR that are not operator tokens: the one that makes a
// value an array of one (an element of "{...}") and the cast of a scalar to
// a 1 x 1 matrix.
constexpr int kOpWrapArray = 103;
constexpr int kOpScalarToMatrix = 173;

// + - .* ./ * / ^ .^ % ** *~ XY'
inline bool IsBinaryArithmetic(int op)
{
    switch (op) {
    case YVTK_PLUS:
    case YVTK_MINUS:
    case YVTK_DOTMUL:
    case YVTK_DOTDIV:
    case YVTK_MUL:
    case YVTK_DIV:
    case YVTK_POW:
    case YVTK_DOTPOW:
    case YVTK_PERCENT:
    case YVTK_KRON:
    case YVTK_G_HDIRPROD:
    case YVTK_XYT:
        return true;
    default:
        return false;
    }
}

// .== .!= .< .<= .> .>=
inline bool IsElementRelational(int op)
{
    switch (op) {
    case YVTK_DOTEQ:
    case YVTK_DOTNE:
    case YVTK_DOTLT:
    case YVTK_DOTLE:
    case YVTK_DOTGT:
    case YVTK_DOTGE:
        return true;
    default:
        return false;
    }
}

// == != < <= > >=
inline bool IsMatrixRelational(int op)
{
    switch (op) {
    case YVTK_EQ:
    case YVTK_NE:
    case YVTK_LT:
    case YVTK_LE:
    case YVTK_GT:
    case YVTK_GE:
        return true;
    default:
        return false;
    }
}

// .&& .||
inline bool IsElementLogical(int op) { return op == YVTK_DOTANDAND || op == YVTK_DOTOROR; }

// Every operator that takes two operands: the classes above, the
// concatenations ~ | and the range :, and the GAUSS dialect's $+ (which
// joins two strings and adds any other operands) and $~ (the rows of two
// arrays side by side).
inline bool IsBinaryOperator(int op)
{
    return IsBinaryArithmetic(op) || IsElementRelational(op) || IsMatrixRelational(op) || IsElementLogical(op) ||
        op == YVTK_TILDE || op == YVTK_BAR || op == YVTK_COLON || op == YVTK_G_STRPLUS || op == YVTK_G_STRTILDE;
}

#endif
