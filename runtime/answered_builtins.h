// The built-ins that the interpreter loop answers itself where a call of
// one of them is made, without the general built-in call (its argument
// settling, result record and frees). The standard package registers these
// very functions, so a call knows one by its function pointer: a function
// of the same name defined by a program, or registered by an extension, is
// another value and is called as any other.
#ifndef YV_RUNTIME_ANSWERED_BUILTINS_H
#define YV_RUNTIME_ANSWERED_BUILTINS_H

#include "yvvalue.h"

// isint(x): 1 when x is an int, else 0.
void YvRunIsInt(YvValue *rtn, YvValue *args, int count);

#endif
