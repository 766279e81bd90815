/* Program output of the standard library, as the interpreter, the debugger
 * and the driver use it.
 *
 * Values print on the sink of program output: the host's output pipe,
 * standard output, or only the log file when the print level silences
 * program output. */
#ifndef YVPRINT_H
#define YVPRINT_H

#include "yvexport.h"
#include "yvvalue.h"

YV_EXTERN_C_BEGIN

/* Prints one value with the default formats; objects show only their static
 * members when staticOnly is set. Returns 1 when the output ended with a
 * line break, else 0; prints nothing and returns 0 when program output is
 * silenced and no log file is open. */
YV_EXPORT int YvStdPrintVal(const YvValue *value, int staticOnly);

/* Whether the last console output ended with a line break. */
YV_EXPORT void YvSetDidNewline(int flag);
YV_EXPORT int YvDidNewline(void);

/* Frees the string buffer of the printing built-ins; the next print that
 * needs it makes a new one. */
YV_EXPORT void YvStdClosePrintBuffer(void);

/* Registrars of the input and output built-ins. */
YV_EXPORT void YvAddLibStdIO(void);
YV_EXPORT void YvAddLibGaussStdIO(void);

YV_EXTERN_C_END

#endif
