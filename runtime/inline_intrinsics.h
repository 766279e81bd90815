// Inline intrinsic functions: the elementary functions of one argument that
// the compiler emits as FNI with an inline code instead of a built-in call.
// DoFni itself is declared with the interpreter's entry points.
#ifndef YV_RUNTIME_INLINE_INTRINSICS_H
#define YV_RUNTIME_INLINE_INTRINSICS_H

#include "yvvalue.h"

// Inline codes of the language's and the GAUSS dialect's inline tables.
enum InlineCode {
    kFniCeil = 141,
    kFniColumns = 142,
    kFniCos = 143,
    kFniDensn = 144,
    kFniExp = 145,
    kFniFabs = 146,
    kFniFloor = 147,
    kFniLog = 148,
    kFniProbn = 149,
    kFniQuann = 150,
    kFniRound = 151,
    kFniRows = 152,
    kFniSin = 153,
    kFniSizeof = 154,
    kFniSqr = 155,
    kFniSqrt = 156,
    kFniTailn = 157,
    kFniTan = 158,
    kFniTrunc = 159,
    kFniGamma = 160,
    kFniSizec = 161,
    kFniSizer = 162,
    kFniLog10 = 171,
    kFniGaussPrint = 213,
    kFniGaussPrintLine = 214,
    kFniScalarCheck = 215,
    kFniStringToDouble = 216,
};

// Raises run-time error 14 "wrong type" with "name(type)" or
// "name(type,type)" when second is given. Does not return.
[[noreturn]] void badInline(const char *name, const YvValue *first, const YvValue *second);

#endif
