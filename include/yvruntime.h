/* The run time's interface: the registry of built-in functions and the
 * linker, run control, run-time errors and warnings, call-backs into running
 * code and data members of objects.
 *
 * Run-time errors never return: YvRunError (yvhost.h) prints the message
 * with a call trace and unwinds to the innermost jump mark, which is the
 * running program's entry or the innermost call-back into running code. */
#ifndef YVRUNTIME_H
#define YVRUNTIME_H

#include <stddef.h>
#include <stdint.h>

#include "yvexport.h"
#include "yvvalue.h"

/* Capacity of the registry of built-in functions. */
#define YV_LIB_FUNCTION_MAX 512
/* Default stack size in slots. */
#define YV_STACK_SIZE_DEFAULT 1000
/* Number of functions that may be registered to run after main. */
#define YV_MAIN_EXIT_CALL_MAX 10

/* Warning classes of YvRunWarning. */
#define YV_WARN_DECOMPOSITION    0
#define YV_WARN_ITERATIONS       1
#define YV_WARN_CONCATENATION    2
#define YV_WARN_NONINTEGER       3
#define YV_WARN_MATRIX_AS_VECTOR 4
#define YV_WARN_TEXT             5

typedef void (*YvMainExitFunction)(void);

YV_EXTERN_C_BEGIN

/* ---- Registry of built-ins and the linker ------------------------------- */

/* Registers a built-in: "cc$name" (one "c" or blank per fixed argument, "$",
 * the name); with fVarArgs more arguments are allowed. 1 on success, 0 after
 * a link error. A name registered again replaces the entry. */
YV_EXPORT int FYvLibAddFunction(const char *sRegistration, YvLibFunction fn, int fVarArgs);
YV_EXPORT int FYvLibIsIntFunction(const char *name);
/* Binds a symbol to the built-in of its name; 0 when there is none. */
YV_EXPORT int FYvLinkIntFunction(YvSymbol *symbol);
YV_EXPORT void YvLibFreeFunctions(void);
/* Number of registered built-ins. */
YV_EXPORT int IYvLibFunctionCount(void);
/* The name of the built-in being called. */
YV_EXPORT const char *SYvIntFunc(void);

/* Links the program; returns the link error count (0 = success). */
YV_EXPORT int IYvLink(PcodeInstr *pcode, int count, int iMainCall);

/* ---- Run control -------------------------------------------------------- */

YV_EXPORT int IYvRunInit(void);
YV_EXPORT int IYvRunStart(void);
YV_EXPORT int FYvRun(int index, const char *name);
YV_EXPORT int FYvRunInitMainFunc(int index, const char *name);
YV_EXPORT int FYvRunMainFunc(int index, const char *name);
YV_EXPORT void YvRunExit(void);
YV_EXPORT void YvRunFinish(void);
YV_EXPORT int YvRunMainExitCall(YvMainExitFunction fn);
YV_EXPORT void YvRunMainDoExitCall(void);
/* The unwind installed as the run-time jump (yvhost.h). */
YV_EXPORT void YvRuntimeJump(const char *text);
YV_EXPORT YvValue *YvRunFreeStackTop(YvValue *mark);

YV_EXPORT void YvSetStackSize(int n);
YV_EXPORT void YvRunNumbering(int flag);
YV_EXPORT void YvRunCodeTrace(int flag);
YV_EXPORT void YvRunTrace(int flag);
YV_EXPORT void YvRunSetAbort(void);
YV_EXPORT void YvRunSetWarning(int word);
YV_EXPORT int YvRunGetWarning(void);
YV_EXPORT void YvRunSetDebug(YvValue *pvBreakAP, YvValue *pvBreakAPout, int fStep);
YV_EXPORT int YvRunDebugGo(void);
YV_EXPORT void YvRunGetCallInfo(int *cDeclArgs, int *iNameBase, int *cNames, int *iFileNameLit);
YV_EXPORT void YvRunSetCallInfo(int cDeclArgs, int iNameBase, int cNames, int iFileNameLit);
YV_EXPORT void YvRunGetStackInfo(YvValue **ppvStack, YvValue **ppvSP, YvValue **ppvAP, YvValue **ppvBP);
YV_EXPORT void YvRunSetStackInfo(YvValue *pvStackNew, YvValue *pvSPNew, YvValue *pvAPNew, YvValue *pvBPNew);
YV_EXPORT int YvRunGetPcodeAddress(void);
YV_EXPORT void YvRunSetPcodeAddress(int index);
YV_EXPORT YvValue *YvRunGetStackTop(void);
YV_EXPORT const char *YvRunGetFileName(void);
YV_EXPORT const char *SYvRunIntFunc(void);
YV_EXPORT void YvRunSetLocalNames(int cDeclArgs, const char *const *names, int count);
YV_EXPORT int YvRunGetFileNameLit(void);
YV_EXPORT YvValue *YvRunActiveFunc(void);
YV_EXPORT int IYvRunArgCount(void);
YV_EXPORT YvValue *YvRunArgFromLast(int i);

/* ---- Debugger and interactive mode -------------------------------------- */

/* The "(yv)" and "(debug)" loops over the input pipe; 0 when main cannot be
 * prepared or a run-time error is pending at the end, else 1. */
YV_EXPORT int YvInteractive(int index, const char *name);
YV_EXPORT int YvDebug(int index, const char *name);
/* Sets (fSet) or clears the breakpoint of a source line (file null or empty:
 * the running file); the line where it landed, or -1. */
YV_EXPORT int yvDebugBreak(int fSet, const char *file, int line, int *wasSet, int fEdit);
/* Lists (fList) or clears all breakpoints. */
YV_EXPORT void yvDebugAllBreaks(int fList, int fEdit);
/* Compiles (fLink 0) or links as an import (fLink 1) a file into the running
 * program. */
YV_EXPORT void yvInteractiveInclude(const char *file, int fLink);
/* Diagnostics: the whole p-code, symbols and literals; one traced
 * instruction with the registers. */
YV_EXPORT void YvDumpCode(void);
YV_EXPORT void YvDumpTrace(int index, int cp);

/* ---- Errors, positions and warnings ------------------------------------- */

/* Text of run-time error code, null outside 0-61. */
YV_EXPORT const char *SYvRunErrorText(int code);
YV_EXPORT void YvRunPrintErrorMsg(int code, const char *text);
YV_EXPORT int YvRunGetPcodeLine(int index);
YV_EXPORT char *YvRunPrintLineNo(char *buffer, int index);
YV_EXPORT void YvRunPrintFilePos(int index, int iFileNameLit, const char *text);
YV_EXPORT void YvRunPrintCallStack(void);
YV_EXPORT void YvRunWarning(const char *text, int iClass);
YV_EXPORT void YvRunUserWarning(const char *name, const char *text);

/* ---- Call-backs into running code and objects --------------------------- */

YV_EXPORT int FYvRunCallBack(YvValue *function, YvValue *result, YvValue *args, int count, int fReport);
YV_EXPORT int FYvCallBack(YvValue *function, YvValue *result, YvValue *args, int count);
YV_EXPORT int FYvRunNewObject(const char *className, YvValue *object, YvValue *args, int count);
YV_EXPORT int FYvCreateObject(const char *className, YvValue *object, YvValue *args, int count);
YV_EXPORT int FYvRunCallBackMember(YvValue *object, const char *name, YvValue *result, YvValue *args, int count);
YV_EXPORT int FYvCallBackMember(YvValue *object, const char *name, YvValue *result, YvValue *args, int count);
YV_EXPORT void YvRunDeleteObject(YvValue *object);
YV_EXPORT void YvDeleteObject(YvValue *object);
YV_EXPORT YvValue *GetDataMember(YvValue *object, const char *name);
YV_EXPORT int FYvGetDataMember(YvValue *object, const char *name, YvValue *out);
YV_EXPORT int FYvSetDataMember(YvValue *object, const char *name, YvValue *value);

YV_EXTERN_C_END

#endif
