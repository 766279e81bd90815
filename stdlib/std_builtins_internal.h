// Built-ins of the standard package (the YvLibFunction calling form), the
// package's process-wide settings, and helpers that other built-ins share.
#ifndef YV_STDLIB_STD_BUILTINS_INTERNAL_H
#define YV_STDLIB_STD_BUILTINS_INTERNAL_H

#include "yvvalue.h"

// ---- Settings ------------------------------------------------------------

// The fuzziness of the fuzzy comparisons (always positive; 1e-13 at load).
double DGetFuzziness();
// Puts the fuzziness back to its start value (tests).
void YvStdResetSettings();
// Fuzzy truncation toward zero: floor (ceiling for negative x) of
// x * (1 + fuzziness).
double dTruncf(double x);
// Equality of args[0] and args[1] within tolerance e; raises argument
// errors for types that cannot be compared.
int doIsfeq(YvValue *args, double e);

// ---- Queries, type tests and fuzzy comparison ----------------------------

void fnRows(YvValue *rtn, YvValue *args, int count);
void fnColumns(YvValue *rtn, YvValue *args, int count);
void fnSizer(YvValue *rtn, YvValue *args, int count);
void fnSizec(YvValue *rtn, YvValue *args, int count);
void fnSizerc(YvValue *rtn, YvValue *args, int count);
void fnIsint(YvValue *rtn, YvValue *args, int count);
void fnIsdouble(YvValue *rtn, YvValue *args, int count);
void fnIsmatrix(YvValue *rtn, YvValue *args, int count);
void fnIsstring(YvValue *rtn, YvValue *args, int count);
void fnIsarray(YvValue *rtn, YvValue *args, int count);
void fnIsfile(YvValue *rtn, YvValue *args, int count);
void fnIsfunction(YvValue *rtn, YvValue *args, int count);
void fnIsaddress(YvValue *rtn, YvValue *args, int count);
void fnIsstatic(YvValue *rtn, YvValue *args, int count);
void fnIsclass(YvValue *rtn, YvValue *args, int count);
void fnAny(YvValue *rtn, YvValue *args, int count);
void fnIsnan(YvValue *rtn, YvValue *args, int count);
void fnIsmissing(YvValue *rtn, YvValue *args, int count);
void fnIsdotnan(YvValue *rtn, YvValue *args, int count);
void fnIsdotinf(YvValue *rtn, YvValue *args, int count);
void fnIsdotmissing(YvValue *rtn, YvValue *args, int count);
void fnIsfeq(YvValue *rtn, YvValue *args, int count);
void fnIseq(YvValue *rtn, YvValue *args, int count);
void fnIsdotfeq(YvValue *rtn, YvValue *args, int count);
void fnFuzziness(YvValue *rtn, YvValue *args, int count);
void fnInverteps(YvValue *rtn, YvValue *args, int count);
void fnStrlwr(YvValue *rtn, YvValue *args, int count);
void fnStrupr(YvValue *rtn, YvValue *args, int count);
void fnTruncf(YvValue *rtn, YvValue *args, int count);

// ---- Construction and reshaping ------------------------------------------

void fnZeros(YvValue *rtn, YvValue *args, int count);
void fnOnes(YvValue *rtn, YvValue *args, int count);
void fnConstant(YvValue *rtn, YvValue *args, int count);
void fnUnit(YvValue *rtn, YvValue *args, int count);
void fnRange(YvValue *rtn, YvValue *args, int count);
void fnFabs(YvValue *rtn, YvValue *args, int count);
void fnDiag(YvValue *rtn, YvValue *args, int count);
void fnToeplitz(YvValue *rtn, YvValue *args, int count);
void fnDiagcat(YvValue *rtn, YvValue *args, int count);
void fnDiagonalize(YvValue *rtn, YvValue *args, int count);
void fnDiagonal(YvValue *rtn, YvValue *args, int count);
void fnOuter(YvValue *rtn, YvValue *args, int count);
void fnSetdiagonal(YvValue *rtn, YvValue *args, int count);
void fnSetupper(YvValue *rtn, YvValue *args, int count);
void fnSetlower(YvValue *rtn, YvValue *args, int count);
void fnUpper(YvValue *rtn, YvValue *args, int count);
void fnLower(YvValue *rtn, YvValue *args, int count);
void fnSetbounds(YvValue *rtn, YvValue *args, int count);
void fnVec(YvValue *rtn, YvValue *args, int count);
void fnVecr(YvValue *rtn, YvValue *args, int count);
void fnVech(YvValue *rtn, YvValue *args, int count);
void fnUnvech(YvValue *rtn, YvValue *args, int count);
void fnShape(YvValue *rtn, YvValue *args, int count);
void fnReshape(YvValue *rtn, YvValue *args, int count);
void fnThinr(YvValue *rtn, YvValue *args, int count);
void fnThinc(YvValue *rtn, YvValue *args, int count);
void fnAggregatec(YvValue *rtn, YvValue *args, int count);
void fnAggregater(YvValue *rtn, YvValue *args, int count);

// ---- Control and environment ---------------------------------------------

void fnExit(YvValue *rtn, YvValue *args, int count);
void fnYvversion(YvValue *rtn, YvValue *args, int count);
void fnYvfilename(YvValue *rtn, YvValue *args, int count);
void fnYvwarning(YvValue *rtn, YvValue *args, int count);
void fnYvrunerror(YvValue *rtn, YvValue *args, int count);
void fnSystemcall(YvValue *rtn, YvValue *args, int count);
void fnGetenv(YvValue *rtn, YvValue *args, int count);
void fnVaArglist(YvValue *rtn, YvValue *args, int count);

#endif
