/* What the language core calls in the standard library of built-in
 * functions: registration of the packages, and printing of values for the
 * debugger and the GAUSS print statement. */
#ifndef YVSTDSVC_H
#define YVSTDSVC_H

#include "yvexport.h"
#include "yvvalue.h"

YV_EXTERN_C_BEGIN

/* Register each package of built-ins. */
YV_EXPORT void YvAddLibStd(void);
YV_EXPORT void YvAddLibStdIO(void);
YV_EXPORT void YvAddLibArma(void);
YV_EXPORT void YvAddLibProb(void);
YV_EXPORT void YvAddLibGaussStd(void);
YV_EXPORT void YvAddLibGaussStdIO(void);

/* Frees the print buffer of the printing built-ins. */
YV_EXPORT void YvStdClosePrintBuffer(void);
/* Prints one value on the program-output sink with the default formats;
 * flag is passed on to the value printer.  0 when the sink cannot be set up. */
YV_EXPORT int YvStdPrintVal(YvValue *value, int flag);
/* Prints one value with the current GAUSS print format; flag 1 ends the line. */
YV_EXPORT void FnGaussPrintInline(YvValue *value, int flag);

YV_EXTERN_C_END

#endif
