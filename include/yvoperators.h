/* Operator kernels of the run time that built-ins and the compiler's
 * constant folding call directly. */
#ifndef YVOPERATORS_H
#define YVOPERATORS_H

#include "yvexport.h"
#include "yvvalue.h"

YV_EXTERN_C_BEGIN

/* Element-wise power of two values (ints, doubles and matrices, with the
 * integer-power and broadcasting rules of the ".^" operator); the result
 * goes into left, the caller frees right. Bad operands raise "bad operand". */
YV_EXPORT void YvRunDotPower(YvValue *left, YvValue *right);

YV_EXTERN_C_END

#endif
