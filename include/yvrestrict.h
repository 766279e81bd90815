/* Parameter restrictions of the Yv engine: the scanner of the small
 * expression language they are written in, the compiler of restrictions and
 * tests into token codes, the mappings between free and full parameter
 * vectors with their Jacobians, and the registrar of the restriction
 * built-ins.
 *
 * Token byte string of a scanned text (one byte per token, some followed by
 * text):
 *   1 start of code (first byte)            2 end of code (last token)
 *   127 line marker, then the number of the line that the newline begins in
 *       decimal ASCII digits, at least three (zero-padded, "%03d"); readers
 *       take every digit that follows, so any line number fits
 *   'I' identifier, 'C' number as written, '"' string: each followed by its
 *       text and a NUL
 *   '@' &    '&' &&    '|' ||    'N' !=    'L' <=    'E' ==    'G' >=
 *   the character itself for , { } ( ) = ! < > ; ? : [ ] ^ * / + -
 *   'F' FALSE  'T' TRUE  'f' FREQUENCY  'M' MISSING  'P' PI  '#' NOBS
 * No token byte is a digit.
 *
 * Parameters are numbered from 0 and written &0, &1, ...; a restriction
 * "&k = expression;" ties parameter k to free parameters and to restricted
 * parameters of lower number; a test is "expression = 0;". */
#ifndef YVRESTRICT_H
#define YVRESTRICT_H

#include <stdio.h>

#include "yvexport.h"

/* ---- Scanner -------------------------------------------------------------- */

/* Owned storage that a context may carry; VecLanClose frees the first field
 * of every entry from the base up to the top. */
typedef struct VecLanStackEntry {
    void *owned;
    int info;
} VecLanStackEntry;

/* The scanned source: the token string and the capacity of its buffer (not
 * the length of the string, which ends at its end token). */
typedef struct VecLanSource {
    unsigned char *code;
    void *extra; /* cleared with the code */
    int capacity;
} VecLanSource;

typedef struct VecLanContext {
    VecLanSource source;
    char *error; /* 512 bytes; a failed scan leaves its message here */
    int baseLine;
    VecLanStackEntry *stackBase, *stackTop;
    char *buffers[3];
} VecLanContext;

#define VECLAN_ERROR_SIZE 512

/* ---- Restriction codes ---------------------------------------------------- */

/* One compiled restriction or test: byte 1, the tokens of its expression,
 * the token that ended it (";" or "="), then zero padding. */
typedef unsigned char *RestrictionCode;

YV_EXTERN_C_BEGIN

/* Zeroes the context and allocates its error text; the error text, or NULL
 * when memory is missing. */
YV_EXPORT char *VecLanOpen(VecLanContext *context);
/* Scans text (up to its NUL) when given, else the stream to its end. 1 with
 * the code in the context; 0 with the message "Scan error: ..." in the
 * error text (also shown as a pop-up error) and no code. */
YV_EXPORT int VecLanScanSource(VecLanContext *context, const char *text, FILE *stream);
/* Frees everything the context owns and zeroes it. */
YV_EXPORT void VecLanClose(VecLanContext *context);
/* Frees the code and zeroes the scanned source. */
YV_EXPORT void VecLanCloseScannedSource(VecLanSource *scanned);
/* Stores the base line; returns the context. */
YV_EXPORT VecLanContext *VlSetCodeBaseLine(VecLanContext *context, int line);

/* Compiles "&k = ...;" restrictions for cPar parameters, with an optional
 * "start = v1, v2, ...;" clause: an array of cPar codes (NULL for a free
 * parameter), or NULL on failure with the message in GetRestrError. The free
 * count and the start values (an owned array, NULL and 0 without a start
 * clause) come back through the pointers. */
YV_EXPORT RestrictionCode *CompileParamRestrictions(int *pcFree, int cPar, double **pvStart, int *pcStart,
                                                    const char *text);
/* Compiles "expression = 0;" tests into cMax slots, the tests first: the
 * array, or NULL on failure; *pcUnused receives the number of empty slots. */
YV_EXPORT RestrictionCode *CompileTestRestrictions(int *pcUnused, int cMax, const char *text);
/* The messages of the last compile, "Error: ..." lines; empty after success. */
YV_EXPORT const char *GetRestrError(void);
/* Frees the count codes and the array; NULL is ignored. */
YV_EXPORT void FreeRestrictionsCode(RestrictionCode *codes, int count);

/* ---- Mappings and Jacobians (vectors are plain arrays, matrices row
 * pointers; lengths and code arrays are trusted) ---------------------------- */

/* Free to full: free parameters take vFree in order, restricted ones the
 * value of their code. Returns the number of free values used. */
YV_EXPORT int IMapToUnConstrained(double *vFull, int cPar, const double *vFree, int cFree, RestrictionCode *codes);
/* Full to free: the values of the free parameters in order; their count. */
YV_EXPORT int IMapToConstrained(const double *vFull, int cPar, double *vFree, int cFree, RestrictionCode *codes);
/* vOut[k] = value of code k at vPar for every slot k below cPar (and cOut)
 * with a code; the number of codes evaluated. */
YV_EXPORT int IMapRestrictions(double *vOut, int cOut, const double *vPar, int cPar, RestrictionCode *codes);
/* Expands a cFree x cFree matrix to cPar x cPar with zero rows and columns
 * for restricted parameters; mFull may share the storage of mFree. */
YV_EXPORT void MapMatToUnConstrained(double **mFull, int cPar, double **mFree, int cFree, RestrictionCode *codes);
/* The cFree x cPar Jacobian of the full vector with respect to the free one
 * (and the full vector when vFull is given); 1, or 0 on failure. */
YV_EXPORT int FAnalyticalJacobian(int cFree, const double *vFree, double **mJacobian, int cPar, double *vFull,
                                  RestrictionCode *codes);
/* The cTests x cPar Jacobian of the tests at vPar (and their values when
 * vValues is given); 1, or 0 on failure. */
YV_EXPORT int FTestAnalyticalJacobian(int cTests, double *vValues, double **mJacobian, int cPar, const double *vPar,
                                      RestrictionCode *codes);
/* With J the Jacobian at vFree: vScoreFree = vScoreFull J' and
 * mHessFree = J mHessFull J' (each when both of its pair are given);
 * 1, or 0 when J cannot be formed. */
YV_EXPORT int FAnalyticalDerivatives(int cFree, const double *vFree, double *vScoreFree, double **mHessFree, int cPar,
                                     double *vFull, const double *vScoreFull, double **mHessFull,
                                     RestrictionCode *codes);

/* Registers the restriction built-ins. */
YV_EXPORT void YvAddLibRestr(void);

YV_EXTERN_C_END

#endif
