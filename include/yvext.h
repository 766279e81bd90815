/* The interface that built-ins and extension functions are written against.
 *
 * A built-in has the calling form YvLibFunction (yvvalue.h): it receives the
 * result record preset to the int 0, the first of its consecutive argument
 * records and the argument count. It may cast its arguments in place (the
 * checks below do so) but never frees one; it makes the result own what it
 * returns, through the constructors below.
 *
 * Positions given to the checks are 0-based indexes into the argument
 * records; messages count arguments from 1. A failed check prints its
 * message through the run-time message channel and raises a run-time error,
 * which unwinds: a check that returns has passed. */
#ifndef YVEXT_H
#define YVEXT_H

#include <stddef.h>
#include <stdint.h>

#include "yvexport.h"
#include "yvvalue.h"

/* Scalar kernels applied element by element by the vectorisers. */
typedef double (*YvDoubleFn)(double x);
typedef double (*YvDouble2Fn)(double x, double a);
typedef double (*YvDouble3Fn)(double x, double a, double b);
typedef double (*YvDouble4Fn)(double x, double a, double b, double c);
typedef double (*YvDoubleIntFn)(double x, int k);

YV_EXTERN_C_BEGIN

/* ---- Argument checks ------------------------------------------------------ */

/* Arguments first..last must have the type (int, double, matrix, string,
 * array; 5 accepts an address) or are cast to it in place; otherwise
 * "name(): type error in argument n; expected: T, found: D" and YVERR_ARGUMENT. */
YV_EXPORT void YvLibCheckType(int type, YvValue *args, int first, int last);
/* Arguments first..last must be (castable to) matrices of rows x columns;
 * when rows or columns is 0 any empty matrix passes. YVERR_SHAPE otherwise. */
YV_EXPORT void YvLibCheckMatrixSize(YvValue *args, int first, int last, int rows, int columns);
/* Arguments first..last must be (castable to) square matrices; YVERR_SHAPE. */
YV_EXPORT void YvLibCheckSquareMatrix(YvValue *args, int first, int last);
/* With a non-null block: YVERR_SAME_ARGUMENTS when an address argument first..last refers
 * to a matrix that uses that very block. */
YV_EXPORT void YvLibCheckArrayMatrix(YvValue *args, int first, int last, double **block);
/* Message naming the running built-in, then YVERR_ARGUMENT. A negative expected
 * type leaves out the expected part. */
YV_EXPORT void YvLibArgTypeError(int argument, int expectedType, int foundType) __attribute__((noreturn));
YV_EXPORT void YvLibArgError(int argument) __attribute__((noreturn));

/* ---- Value constructors (each frees what the record owned) ---------------- */

/* An owned rows x columns matrix, contents not cleared; YVERR_NEGATIVE_DIMENSION when a size
 * is negative, YVERR_OUT_OF_MEMORY when memory runs out. */
YV_EXPORT void YvLibValMatMalloc(YvValue *value, int rows, int columns);
/* As YvLibValMatMalloc, then a copy of the rows x columns of block. */
YV_EXPORT void YvLibValMatDup(YvValue *value, double **block, int rows, int columns);
/* An owned string of length characters followed by a NUL; no block for 0. */
YV_EXPORT void YvLibValStrMalloc(YvValue *value, int length);
/* An owned array of count null elements; no block for 0. */
YV_EXPORT void YvLibValArrayCalloc(YvValue *value, int count);

/* ---- Element-wise vectorisers --------------------------------------------- */

YV_EXPORT void YvFnDouble(YvValue *result, YvValue *arg, YvDoubleFn f);
YV_EXPORT void YvFnDouble2(YvValue *result, YvValue *args, YvDouble2Fn f);
YV_EXPORT void YvFnDouble3(YvValue *result, YvValue *args, YvDouble3Fn f);
YV_EXPORT void YvFnDouble4(YvValue *result, YvValue *args, YvDouble4Fn f);
YV_EXPORT void YvFnDoubleInt(YvValue *result, YvValue *args, YvDoubleIntFn f);

/* ---- Accessors (a null record gives 0 or is ignored) ---------------------- */

/* Cast in place; 1 with the value in *out, or 0 when the cast fails. */
YV_EXPORT int YvValGetInt(YvValue *value, int *out);
YV_EXPORT int YvValGetDouble(YvValue *value, double *out);
/* Cast to a matrix in place, then its block, rows, columns, or element count;
 * 0 when the cast fails. */
YV_EXPORT double **YvValGetMat(YvValue *value);
YV_EXPORT int YvValGetMatr(YvValue *value);
YV_EXPORT int YvValGetMatc(YvValue *value);
YV_EXPORT int YvValGetMatrc(YvValue *value);
/* Characters and length of a string (no cast); 0 for other types. */
YV_EXPORT char *YvValGetString(const YvValue *value);
YV_EXPORT int YvValGetStringLen(const YvValue *value);
/* Copies at most size - 1 characters and a NUL; 1, or 0 for a non-string. */
YV_EXPORT int YvValGetStringCopy(const YvValue *value, char *buffer, int size);
/* Elements and count of an array (no cast); 0 for other types. */
YV_EXPORT YvValue *YvValGetArray(const YvValue *value);
YV_EXPORT int YvValGetArrayLen(const YvValue *value);
/* Element i of an array, null when i is not below the count. */
YV_EXPORT YvValue *YvValGetArrayVal(const YvValue *value, int i);
/* Record i of a run of consecutive records (no check). */
YV_EXPORT YvValue *YvValGetVal(YvValue *values, int i);
YV_EXPORT void YvValSetInt(YvValue *value, int i);
YV_EXPORT void YvValSetDouble(YvValue *value, double x);
/* An owned copy of text; a null text gives an empty string without a block. */
YV_EXPORT void YvValSetString(YvValue *value, const char *text);
/* The null int / the int 0, nothing freed. */
YV_EXPORT void YvValSetNull(YvValue *value);
YV_EXPORT void YvValSetZero(YvValue *value);
/* YvValType (the type code) is defined in yvvalue.h. */
YV_EXPORT int YvValHasType(const YvValue *value, int type);
YV_EXPORT int YvValHasFlag(const YvValue *value, uint32_t flags);
/* Sizes as the size built-ins report them (value must not be null). */
YV_EXPORT int YvValRows(const YvValue *value);
YV_EXPORT int YvValColumns(const YvValue *value);
YV_EXPORT int YvValSizer(const YvValue *value);
YV_EXPORT int YvValSizec(const YvValue *value);
YV_EXPORT int YvValSizerc(const YvValue *value);

/* ---- Objects and the run -------------------------------------------------- */

/* The symbol of an object's class: its name is the class name, its value the
 * class with the values of the static members. Null for other values and for
 * an object deleted (through this or another reference). */
YV_EXPORT YvSymbol *YvValGetClass(const YvValue *object);
/* The symbol of the base class of a class symbol, null when it has none. */
YV_EXPORT YvSymbol *YvClassGetBase(const YvSymbol *cls);
/* 1 while a running program can unwind to its recovery point (a run-time
 * error then ends the run, not the process), else 0. */
YV_EXPORT int YvRunHasJumpMark(void);

YV_EXTERN_C_END

#endif
