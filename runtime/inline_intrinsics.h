// Inline intrinsic functions: the elementary functions of one argument that
// the compiler emits as FNI with an inline code instead of a built-in call.
// DoFni itself is declared with the interpreter's entry points.
#ifndef YV_RUNTIME_INLINE_INTRINSICS_H
#define YV_RUNTIME_INLINE_INTRINSICS_H

#include "yvtokens.h"
#include "yvvalue.h"

// Inline codes of the language's and the GAUSS dialect's inline tables, by
// the names of include/yvtokens.h.
enum InlineCode {
    kFniCeil = YVFN_CEIL,
    kFniColumns = YVFN_COLUMNS,
    kFniCos = YVFN_COS,
    kFniDensn = YVFN_DENSN,
    kFniExp = YVFN_EXP,
    kFniFabs = YVFN_FABS,
    kFniFloor = YVFN_FLOOR,
    kFniLog = YVFN_LOG,
    kFniProbn = YVFN_PROBN,
    kFniQuann = YVFN_QUANN,
    kFniRound = YVFN_ROUND,
    kFniRows = YVFN_ROWS,
    kFniSin = YVFN_SIN,
    kFniSizeof = YVFN_SIZEOF,
    kFniSqr = YVFN_SQR,
    kFniSqrt = YVFN_SQRT,
    kFniTailn = YVFN_TAILN,
    kFniTan = YVFN_TAN,
    kFniTrunc = YVFN_TRUNC,
    kFniGamma = YVFN_GAMMA,
    kFniSizec = YVFN_SIZEC,
    kFniSizer = YVFN_SIZER,
    kFniLog10 = YVFN_LOG10,
    kFniGaussPrint = YVFN_GAUSS_PRINT,
    kFniGaussPrintLine = YVFN_GAUSS_PRINT_LINE,
    kFniScalarCheck = YVFN_SCALAR_CHECK,
    kFniStringToDouble = YVFN_STRING_TO_DOUBLE,
};

// Raises YVERR_WRONG_TYPE with "name(type)" or
// "name(type,type)" when second is given. Does not return.
[[noreturn]] void badInline(const char *name, const YvValue *first, const YvValue *second);

#endif
