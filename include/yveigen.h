/* Eigenvalues and eigenvectors of symmetric and general real matrices, the
 * generalised symmetric problem, roots of polynomials, and real and
 * generalised Schur forms through LAPACK.
 *
 * Matrices are row-pointer matrices (double **, see yvmatrix.h), square
 * n x n, with the count passed separately.  Eigenvectors are returned in
 * ROWS: row j belongs to eigenvalue j.  A complex conjugate pair (vIm[j] > 0
 * followed by vIm[j+1] < 0) is held in two rows: row j the real parts and
 * row j+1 the imaginary parts of the vector of eigenvalue j.  Symmetric
 * eigenvalues come back in decreasing order.
 *
 * Codes: 0 success; 1 no convergence (or a LAPACK failure); 2 a bad argument
 * or no memory.  A failed run leaves the matrices partly transformed. */
#ifndef YVEIGEN_H
#define YVEIGEN_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- Symmetric problem ---- */

/* The built-in kernel of the Eigensym slot. */
YV_EXPORT int iDefaultEigensym(double **m, int n, double *vEval, int fVectors);
/* Eigenvalues (and with IEigVecSym the eigenvectors into the rows of m). */
YV_EXPORT int IEigValSym(double **m, double *vEval, int n);
YV_EXPORT int IEigVecSym(double **m, double *vEval, int n);
/* A x = lambda B x for B positive definite: eigenvectors into the rows of
 * mA, mB overwritten, vWork (n doubles) the original indices of the sorted
 * eigenvalues.  -1 when B is not positive definite. */
YV_EXPORT int IGenEigVecSym(double **mA, double **mB, double *vEval, double *vWork, int n);
/* Householder reduction to tridiagonal form: the diagonal into d, the
 * coupling of elements i and i+1 into e[i] (e holds n doubles); rows whose
 * remaining sum of squares is at most tol are left as they are.  With
 * fVectors m receives the transformation, its rows the basis vectors. */
YV_EXPORT void HHsym(double **m, double *d, double *e, int n, double tol, int fVectors);
/* Implicit QL with shifts on the tridiagonal (d, e) from HHsym; the
 * rotations are applied to the rows of mZ when it is given.  Returns the
 * number of iterations, or -1 when one eigenvalue needs maxIter of them. */
YV_EXPORT int IQLsym(double **mZ, double *d, double *e, int n, int maxIter);

/* ---- General problem ---- */

/* The built-in kernel of the Eigen slot: vectors into mEvec (not
 * normalised) when it is given. */
YV_EXPORT int iDefaultEigen(double **m, int n, double *vRe, double *vIm, double **mEvec);
YV_EXPORT int IEigValReal(double **m, double *vRe, double *vIm, int n);
/* Eigenvalues and normalised eigenvectors, which replace m. */
YV_EXPORT int IEigVecReal(double **m, double *vRe, double *vIm, int n);
/* Roots of x^n + c0 x^(n-1) + ... + c(n-1). */
YV_EXPORT int IEigValPoly(const double *vCoef, double *vRe, double *vIm, int n);
/* Balancing by powers of 2 in place; with pLow and pHigh rows and columns
 * that isolate an eigenvalue are permuted to the ends first.  vScale
 * receives the permutation indices and scale factors. */
YV_EXPORT void Balance(double **m, double *vScale, int n, int *pLow, int *pHigh);
/* Undoes the balancing on the m eigenvector rows of mZ. */
YV_EXPORT void DeBalance(double **mZ, const double *vScale, int n, int low, int high, int m);
/* Householder reduction to upper Hessenberg form over rows low..high, the
 * reflections kept in vOrt and below the subdiagonal; HHrealTrans
 * accumulates them into the rows of mZ, HHrealBak applies them to the rows
 * of mZ; either one uses up vOrt. */
YV_EXPORT void HHreal(double **m, double *vOrt, int n, int low, int high);
YV_EXPORT void HHrealTrans(double **m, double **mZ, double *vOrt, int n, int low, int high);
YV_EXPORT void HHrealBak(double **m, double **mZ, double *vOrt, int n);
/* Shifted double-step QR on the Hessenberg mH: eigenvalues into (vRe, vIm)
 * and, with mZ, the Schur vectors accumulated in its rows.  Returns *pErr:
 * 0, or minus the index of the eigenvalue that needed maxIter iterations. */
YV_EXPORT int QLreal(double **mH, double **mZ, double *vRe, double *vIm, int n, int low, int high, int maxIter,
                     int *pErr);
/* Eigenvectors from the quasi-triangular mH into the rows of mZ. */
YV_EXPORT void QLrealBak(double **mH, double **mZ, const double *vRe, const double *vIm, int n, int low, int high);
/* Divides each eigenvector row (or complex pair of rows) by its element of
 * largest modulus. */
YV_EXPORT void EigVecDiv(double **mZ, const double *vRe, const double *vIm, int n);

/* ---- LAPACK ---- */

/* dgeev: right eigenvectors (A v = lambda v) into the rows of mEvec. */
YV_EXPORT int IEigen_lapack(double **m, int n, double *vRe, double *vIm, double **mEvec);
/* dsyev: eigenvalues decreasing, eigenvectors into the rows of m. */
YV_EXPORT int IEigenSym_lapack(double **m, int n, double *vEval, int fVectors);
/* Real Schur form A = V T V' (T into m, V into mVecs).  With dMax >= dMin
 * the eigenvalues of modulus in [dMin, dMax] are moved to the top left.
 * Also -1 when reordering failed, -2 when rounding changed the selection. */
YV_EXPORT int ISchur_lapack(double **m, int n, double *vRe, double *vIm, double **mVecs, double dMin, double dMax);
/* Generalised Schur form A = Q S Z', B = Q T Z' (S into mA, T into mB, Q
 * into mVSL, Z into mVSR), selecting by the modulus of alpha / beta. */
YV_EXPORT int ISchurGen_lapack(double **mA, int n, double **mB, double *vAlphaR, double *vAlphaI, double *vBeta,
                               double **mVSL, double **mVSR, double dMin, double dMax);

YV_EXTERN_C_END

#endif
