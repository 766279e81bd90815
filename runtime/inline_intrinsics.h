// Inline intrinsic functions: the elementary functions of one argument that
// the compiler emits as FNI with an inline code instead of a built-in call.
// DoFni itself is declared with the interpreter's entry points.
#ifndef YV_RUNTIME_INLINE_INTRINSICS_H
#define YV_RUNTIME_INLINE_INTRINSICS_H

#include "yvtokens.h"
#include "yvvalue.h"

#endif
