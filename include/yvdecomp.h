/* Orthogonal decompositions and what is built on them: the pivoted
 * Householder QR of transposed data, least squares, Givens rotations, the
 * singular value decomposition with rank, norms, null space and generalised
 * inverses, and column-wise descriptive statistics.
 *
 * Matrices are row-pointer matrices (double **, see yvmatrix.h) whose row and
 * column counts travel as separate arguments; vectors are arrays of doubles.
 *
 * Orientation: the QR and least-squares routines take the data TRANSPOSED, a
 * T x k data matrix X as Xt with k rows of T elements.  Singular vectors are
 * the COLUMNS of U and V.
 *
 * Rank code of the QR routines: 1 full rank; 2 full rank but ill-conditioned;
 * -1 or -2 the same with rank deficiency; 0 failure (out of memory).
 * The QR kernel reports 1 for success; the SVD kernel 0. */
#ifndef YVDECOMP_H
#define YVDECOMP_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- QR decomposition of transposed data ---- */

/* The built-in QR kernel: X P = Q R in place in mXt (k x T).  Row j of Xt
 * ends up holding R's column j in elements 0..j and the free elements of the
 * reflection vector v_j after it; vTau[j] = -2 / (v_j' v_j).  piPiv (k ints)
 * records the pivoting; NULL decomposes without pivoting.
 * Returns 1, or 0 when work memory cannot be had. */
YV_EXPORT int iDefaultDecQRtEx(double **mXt, int k, int T, int *piPiv, double *vTau);
/* Rank and conditioning of a decomposed Xt: rank code, *pRank the rank. */
YV_EXPORT int IDecQRtRank(double **mXt, int k, int T, int *pRank);
/* Decomposition through the QR slot followed by IDecQRtRank; 0 when k or T
 * is 0 or memory runs out. */
YV_EXPORT int IDecQRt(double **mXt, int k, int T, int *piPiv, int *pRank);
/* Apply the k reflections stored as rows of mV (T elements each, the
 * reflection I - 2 v v' / v'v) to the n rows (Mult) or n columns (Mul) of
 * mY; the first zero reflection ends.  rV is not consulted. */
YV_EXPORT void DecQRtMult(double **mV, double *rV, int T, double **mY, int n, int k);
YV_EXPORT void DecQRtMul(double **mV, double *rV, int T, double **mY, int n, int k);

/* ---- Least squares ---- */

/* Y = X B by pivoted QR: mXt k x T, mYt n x T (both overwritten), mB n x k;
 * optional (X'X)^-1 and X'X (k x k).  Returns the rank code; coefficients
 * of dropped directions are 0. */
YV_EXPORT int IOlsQR(double **mXt, int k, int T, double **mYt, int n, double **mB, double **mXtXinv, double **mXtX);
/* The accumulation step of IOlsQR after a pivoted decomposition. */
YV_EXPORT void OlsQRacc(double **mXt, int k, int T, int *piPiv, int rank, double *vTau, double **mYt, int n,
                        double **mB, double **mXtXinv, double **mXtX);
/* Least squares by the normal equations and the Choleski slot.  With
 * fTransposed mX is k x T and mY n x T, otherwise mX is T x k and mY T x n.
 * Returns 0 (no memory or mB NULL), 1, 2 (ill-conditioned X'X), or minus
 * that when X'X is not positive definite (mXtXinv and mB then zeroed). */
YV_EXPORT int IOlsNorm(double **mX, int k, int T, double **mY, int n, double **mB, double **mXtXinv, double **mXtX,
                       int fTransposed);
/* Modified Gram-Schmidt on the r rows of mX over columns c1..c2, so that
 * X = R Q with R (r x r, optional) lower triangular.
 * Returns 0 ok; 2 a row's remaining norm below the invert epsilon; 3 mX NULL
 * or c1 > c2. */
YV_EXPORT int IOrthMGS(double **mX, int r, int c1, int c2, double **mR);

/* Quicksort of vKey[lo..hi] into decreasing order; every swap of two keys
 * swaps the companion values and the two rows of mRows (n elements each). */
YV_EXPORT void QSortVecMat(double *vKey, double *vCompanion, double **mRows, int n, int lo, int hi);

/* ---- Givens rotations ---- */

/* The rotation (c, s) that maps (a, b) to (r, 0) by (x, y) -> (x c - y s,
 * x s + y c). */
YV_EXPORT void DGivens(double a, double b, double *pC, double *pS);
/* Apply a rotation to rows i and j over columns c0..c1, or to columns i and
 * j over rows r0..r1.  Return m. */
YV_EXPORT double **GivensApplyRow(double **m, int i, int j, int c0, int c1, double c, double s);
YV_EXPORT double **GivensApplyCol(double **m, int i, int j, int r0, int r1, double c, double s);
/* Sweeps that restore triangular form of mA (r x c) after an update, the
 * rotations accumulated into mQ (columns, nQ rows) or mZ (rows, nZ columns)
 * when given.  k1 and k2 bound the band of columns, rows or diagonals. */
YV_EXPORT void GivensSweepQRCol(double **mA, int r, int c, double **mQ, int nQ, int k1, int k2);
YV_EXPORT void GivensSweepQRDiag(double **mA, int r, int c, double **mQ, int nQ, int k1, int k2);
YV_EXPORT void GivensSweepLZRow(double **mA, int r, int c, double **mZ, int nZ, int k1, int k2);
YV_EXPORT void GivensSweepLZDiag(double **mA, int r, int c, double **mZ, int nZ, int k1, int k2);

/* ---- Singular value decomposition ---- */

/* The built-in SVD kernel: A (m x n, m >= n) = U diag(vW) V'.
 * Returns ISVDdec's code, or -1 when the work vector cannot be had. */
YV_EXPORT int iDefaultDecSVD(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV,
                             int fSort);
/* The decomposition itself: mU receives A and holds U when fU is 1; mV
 * receives V when fV is 1; vWork holds n doubles.  fSort orders vW
 * decreasing with the columns of U and V alike.
 * Returns 0 ok; n for bad arguments; 1 when a NaN is met; k+1 when singular
 * value k does not converge. */
YV_EXPORT int ISVDdec(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV, double *vWork,
                      int fSort);
/* sqrt(a^2 + b^2) without overflow; 0 when both are 0. */
YV_EXPORT double pythag(double a, double b);
/* The min(r, c) singular values, decreasing.
 * Returns 0 ok; -1 no memory or vW NULL; -2 no convergence. */
YV_EXPORT int ISVDdecVals(double **mA, int r, int c, double *vW);
/* Number of singular values above tol times the scale (1 when fAbsolute,
 * else the largest absolute row sum).  0 for an empty matrix; -1 no memory;
 * -2 no convergence. */
YV_EXPORT int IMatRank(double **mA, int r, int c, double tol, int fAbsolute);
/* Matrix norms (r, c >= 2): -1 smallest and 0 largest absolute row sum, 1
 * largest absolute column sum, 2 largest singular value, 'F' or 'f'
 * Frobenius.  Vector norms: -1 smallest and 0 largest absolute value, 1 sum
 * of absolute values, 2 / 'F' / 'f' Euclidean, p > 2 the p-norm.  0 for
 * other types and failures. */
YV_EXPORT double DMatNorm(double **mA, int r, int c, int type);
/* Null space of A' (r >= c; mA must have room for r columns), written into
 * mA; fComplement also keeps the columns c..r-1 of U.  Returns the nullity,
 * or -1 when r < c, memory runs out or the SVD fails. */
YV_EXPORT int INullSpace(double **mA, int r, int c, int fComplement);
/* mR (c x r) = the Moore-Penrose inverse of A (r x c); vW receives the
 * min(r, c) singular values.  Returns mR; NULL on empty input, out of memory
 * or when the SVD fails. */
YV_EXPORT double **MatGenInvert(double **mA, int r, int c, double **mR, double *vW);
/* mR (n x n) = U diag(w+) U' from the SVD of the symmetric A; mR may be mA.
 * Returns mR, or NULL as MatGenInvert. */
YV_EXPORT double **MatGenInvertSym(double **mA, int n, double **mR, double *vW);

/* ---- Descriptive statistics of data columns (observations in rows) ---- */

/* out (k x k) = the moment matrix about the column means with divisor n, or
 * with fCorr the correlation matrix (a column with variance below 1e-20 gets
 * a zero row and column).  NULL when out is NULL or memory runs out. */
YV_EXPORT double **MatVariance(double **out, double **X, int n, int k, int fCorr);
/* out (n x k) = the columns centred and divided by their standard deviation
 * (divisor n; 0 factor for a variance below 1e-20).  out may be X.
 * NULL when out is NULL or memory runs out. */
YV_EXPORT double **MatStandardize(double **out, double **X, int n, int k);
/* Per column into out (maxOrder + 1 rows of k): the count used, the mean and
 * the central moments 2..maxOrder (divisor the count); fSkipNaNInf leaves out
 * NaN and infinite values; fStandardize turns them into the standard
 * deviation, skewness, kurtosis and m_j / m_2^(j/2). */
YV_EXPORT void Moments(double **X, int n, int k, int fSkipNaNInf, int fStandardize, int maxOrder, double **out);
/* Bins the n values of x onto m (at least 2) equally spaced points from
 * min(a, b) to max(a, b) (the data range when that is empty): counts of the
 * nearest point, or with fLinear linear-binning weights.  The grid goes into
 * grid when given.  counts must hold max(m, 2) doubles.  Returns counts. */
YV_EXPORT double *VecDiscretize(const double *x, int n, double a, double b, double *counts, int m, double *grid,
                                int fLinear);

YV_EXTERN_C_END

#endif
