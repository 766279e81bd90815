/* Matrix storage and the matrix cache.
 *
 * A RowPtrMatrix of r x c doubles is an array of r + 1 pointer words and one
 * contiguous data block of r * c doubles in row-major order.  The handle is
 * the address of the word of row 0, so m[i][j] is element (i, j) and m[-1]
 * is the data block.  Dimensions are not stored: every operation takes the
 * true row and column counts.  r = 0 is the null handle; r > 0 with c = 0
 * has no data block (all r + 1 words are null).  A size that cannot exist
 * (negative, or too big for memory) fails as exhausted memory does: null.
 *
 * The matrix cache holds matrices freed with CMatFree and hands them back,
 * unchanged, to the next CMatAlloc of exactly the same shape.  Only matrices
 * made by MatAllocBlock (or CMatAlloc) may be given to CMatFree. */
#ifndef YVMATRIX_H
#define YVMATRIX_H

#include <stddef.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

YV_EXPORT double **MatAllocBlock(int r, int c);
YV_EXPORT void MatFreeBlock(double **m);
YV_EXPORT double **MatDup(double **m, int r, int c);
YV_EXPORT double **MatCpy(double **dst, double **src, int r, int c);
YV_EXPORT double **MatCopy(double **dst, double **src, int r, int c);
YV_EXPORT double *VecDup(const double *v, int n);
/* Fill a matrix from a vector read row by row (Vecr) or column by column
 * (Vecc), and the reverse. */
YV_EXPORT void MatCopyVecr(double **m, const double *v, int r, int c);
YV_EXPORT void MatCopyVecc(double **m, const double *v, int r, int c);
YV_EXPORT void VecrCopyMat(double *v, double **m, int r, int c);
YV_EXPORT void VeccCopyMat(double *v, double **m, int r, int c);
YV_EXPORT void MatSetAt(double **m, double x, int i, int j);
YV_EXPORT double MatGetAt(double **m, int i, int j);
YV_EXPORT double **MatI(double **m, int n);
YV_EXPORT double **MatZero(double **m, int r, int c);
YV_EXPORT double **MatNaN(double **m, int r, int c);

/* Plain tables: n pointers, each to its own block of size * c bytes, without
 * the hidden word.  String tables are plain tables. */
YV_EXPORT void **TabAllocPlain(int n, int c, int size);
YV_EXPORT void TabFreePlain(void **t, int n, int c);
YV_EXPORT double **MatAllocPlain(int r, int c);
YV_EXPORT void MatFreePlain(double **m, int r, int c);

/* Matrix cache.  Sizes set here take effect at the next MatCacheInit; either
 * argument 0 switches the cache off, and entries beyond 1024 are 1024. */
YV_EXPORT void SetMatCacheSize(int entries, int limit);
YV_EXPORT void MatCacheInit(void);
YV_EXPORT double **CMatAlloc(int r, int c);
YV_EXPORT double **CMatDup(double **m, int r, int c);
YV_EXPORT void CMatFree(double **m, int r, int c);
YV_EXPORT void MatCacheFlush(void);
YV_EXPORT void MatCacheExit(void);
/* Writes the cache report line to standard output. */
YV_EXPORT void MatCacheStatus(void);

YV_EXTERN_C_END

#endif
