// Internal view of the registry of built-ins and the linker.
#ifndef YV_RUNTIME_REGISTRY_INTERNAL_H
#define YV_RUNTIME_REGISTRY_INTERNAL_H

#include "yvvalue.h"

// Link message codes.
enum : int {
    kLinkSymbolsFull = 0,
    kLinkOutOfMemory = 1,
    kLinkUnexpectedEof = 2,
    kLinkWritingFile = 3,
    kLinkFileError = 4,
    kLinkIncompatibleTypes = 5,
    kLinkFunctionRedefined = 6,
    kLinkClassRedefined = 7,
    kLinkDuplicate = 8,
    kLinkUndefinedBase = 9,
    kLinkUndefinedFunction = 10,
    kLinkUndefinedReference = 11,
    kLinkNoDynamicLinking = 12,
    kLinkTooManyFunctions = 13,
    kLinkNoDllFunctionName = 14,
    kLinkCannotLoadDll = 15,
    kLinkCannotLoadDllFunction = 16,
    kLinkNeedMainIP = 17,
    kLinkNoArgumentsAllowed = 18,
    kLinkArgBeforeEllipsis = 19,
    kLinkDollarExpected = 20,
    kLinkNotObjectFile = 21,
    kLinkRecompile = 22,
    kLinkNotInitialized = 23,
};
#define YV_LINK_MESSAGE_COUNT 24

// The registered built-in of that name: its function, signed argument count
// and registration text. False when none is registered.
bool YvLibFindFunction(const char *name, YvLibFunction *fn, int *cArgs, const char **sReg);
// Entry i of the registry in name order: its registration text and signed
// argument count. False unless 0 <= i < IYvLibFunctionCount().
bool YvLibFunctionAt(int i, const char **sReg, int *cArgs);
// Makes a symbol a bound built-in (type 9, declared-only flag removed).
void YvLibBindSymbol(YvSymbol *symbol, YvLibFunction fn, int cArgs, const char *sig);

// Frees the signature texts of bound extension functions (with the
// registry: the symbols that use them must be gone by then).
void YvLinkFreeExternSignatures();
// Resets the link error count and the libraries loaded for extension
// functions (tests).
void YvLinkResetState();

#endif
