/* Missing values and the in-place sorts of vectors and matrices.
 *
 * Every sort orders doubles ascending with one comb sort, missing values
 * (NaN) kept apart: at the front, or dropped to the end.  Companion vectors
 * or whole rows follow the key's exchanges. */
#ifndef YVSORT_H
#define YVSORT_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* The missing value (the NaN of yvnan.h). */
YV_EXPORT double DMisNaN(void);
/* 1 when x is missing (any NaN), else 0. */
YV_EXPORT int IsDbMissing(double x);

/* Checks observations tFirst..tLast of variables iFirst..iLast of vars
 * ([variable][observation]) after loading: counts values with abs(x) > 1e30
 * (reported when fWarn is set) and, with fMissing set, turns -9999.99 into
 * the missing value; warnings go to the text window. */
YV_EXPORT void CheckData(double **vars, int iFirst, int iLast, int tFirst, int tLast, int fMissing, int fWarn);

/* Missing values to the front, the rest ascending; returns n, or 0 when
 * n < 1 or every element is missing. */
YV_EXPORT int SortVec(double *v, int n);
/* Missing values to the end, the rest ascending; w (may be null) follows
 * every move of v.  Returns the number of non-missing values. */
YV_EXPORT int SortVecDropNaN(double *v, int n, double *w);
/* Sorts column j of the r rows of m in place, missing values to the front;
 * returns r, or 0 when r < 1 or the whole column is missing. */
YV_EXPORT int SortMatCol(double **m, int j, int r);
/* Sorts key (n elements, missing values to the front) and applies every
 * exchange to each of the cRows vectors rows[k] (the key itself and null
 * entries are skipped); returns n, or 0 when n < 1 or every key is missing. */
YV_EXPORT int SortmXtByVec(int n, double *key, double **rows, int cRows);
YV_EXPORT int SortVecByVec(int n, double *key, double *w);
/* Sorts the r rows of the r x c matrix m by the cCols key columns cols (a
 * missing value is below every number); rows are exchanged element by
 * element.  Does nothing when a key column lies outside 0..c-1. */
YV_EXPORT void SortmXByColumns(const int *cols, int cCols, double **m, int r, int c);
/* SortmXByColumns by column j; returns r, or 0 (nothing done) when j is not
 * a column of m. */
YV_EXPORT int SortmXByCol(int j, double **m, int r, int c);

YV_EXTERN_C_END

#endif
