/* Special values of doubles and the number text of one double.
 *
 * NaN is the missing value of the whole engine; it and the infinities are
 * made and recognised by their bits, so that the tests hold whatever the
 * floating-point settings. */
#ifndef YVNAN_H
#define YVNAN_H

#include <stdint.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Stores the missing value (bytes 00 00 00 00 00 00 F8 7F) at p; returns p. */
YV_EXPORT double *SetNaN(double *p);
YV_EXPORT double DNaN(void);
/* Stores plus infinity (bytes 00 00 00 00 00 00 F0 7F) at p; returns p. */
YV_EXPORT double *SetInf(double *p);
YV_EXPORT double DInf(void);

/* Bit tests; the sign is ignored. */
YV_EXPORT int FIsNaN(double x);
YV_EXPORT int FIsInf(double x);
YV_EXPORT int FIsInfOrNaN(double x);
/* A 32-bit float given as its bit pattern. */
YV_EXPORT int FIsNaNfloat(uint32_t bits);

/* 1 when both are NaN, 0 when one is, else a == b (0.0 equals -0.0). */
YV_EXPORT int DoubleIsEqual(double a, double b);

/* Formats x into a field of `width` characters with `prec` significant
 * digits: ".NaN", "+.Inf", "-.Inf", an integer, a %g form shortened to fit
 * the width, or "####" when the field is too narrow.  fCompact drops the '+'
 * of exponents and allows one more digit, fLeadZero keeps the 0 of "0.5",
 * cMinDecimals (not 0) switches to the alternate %g form and keeps that many
 * decimals when trailing zeros are removed.
 *
 * Buffer contract: the text never has more than max(prec, 5) + 7 characters
 * (precisions above YV_PRINTDOUBLE_MAXPREC count as that), so buf must hold
 * max(prec, 5) + 8 bytes; 40 bytes always suffice for prec <= 32. */
#define YV_PRINTDOUBLE_MAXPREC 1000
YV_EXPORT char *StrPrintDouble(char *buf, double x, int width, int prec, int fCompact, int fLeadZero, int cMinDecimals);
/* The same text, made in a 40-character temporary: precisions above 32 count
 * as 32, so the text has at most 39 characters and dst must hold 40 bytes. */
YV_EXPORT char *TcsPrintDouble(char *dst, double x, int width, int prec, int fCompact, int fLeadZero, int cMinDecimals);

YV_EXTERN_C_END

#endif
