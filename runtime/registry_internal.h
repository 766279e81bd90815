// Internal view of the registry of built-ins and the linker.
#ifndef YV_RUNTIME_REGISTRY_INTERNAL_H
#define YV_RUNTIME_REGISTRY_INTERNAL_H

#include "yvvalue.h"

#include "host/messages.h"
#include "yvhost.h"

// The registered built-in of that name: its function, signed argument count
// and registration text. False when none is registered.
bool YvLibFindFunction(const char *name, YvLibFunction *fn, int *cArgs, const char **sReg);
// Entry i of the registry in name order: its registration text and signed
// argument count. False unless 0 <= i < IYvLibFunctionCount().
bool YvLibFunctionAt(int i, const char **sReg, int *cArgs);

// Frees the signature texts of bound extension functions (with the
// registry: the symbols that use them must be gone by then).
void YvLinkFreeExternSignatures();

#endif
