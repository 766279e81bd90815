/* Linear systems, decompositions and inverses: Choleski, L D L' (dense and
 * band), Crout L U with partial pivoting, inverses, symmetric Toeplitz
 * solves; and the complex arithmetic helpers.
 *
 * All routines work in place on row-pointer matrices (double **) with the
 * counts passed separately, report by small integer codes and never print.
 * One code means the same everywhere: YV_NO_WORK_MEMORY, when the work
 * memory a routine needs cannot be had.  A solve or inverse that returns it
 * leaves its output all missing, never a matrix that looks like a result. */
#ifndef YVLINALG_H
#define YVLINALG_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

#define YV_NO_WORK_MEMORY (-1)

/* Tolerance: the invert epsilon times the infinity norm of the n x n matrix. */
YV_EXPORT double DGetInvertEpsNorm(double **m, int n);

/* Front functions of the Choleski, Invertsym and Invert kernel slots. */
YV_EXPORT int FPPtDec(double **m, int n);
YV_EXPORT int ISymInvDet(double **m, int n, double *pLogDet);
YV_EXPORT int ISymInv(double **m, int n);
YV_EXPORT int IInvDet(double **m, int n, double *pLogDet, int *pSign);
YV_EXPORT int IInvert(double **m, int n);

/* Choleski A = L L', in place. */
YV_EXPORT int iDefaultCholeski(double **m, int n);
YV_EXPORT int iCholeski(double **m, int n);

/* L D L'. vD receives the reciprocal pivots. */
YV_EXPORT int ILDLdec(double **m, double *vD, int n);
YV_EXPORT void LDLsolve(double **m, const double *vD, double *x, const double *b, int n);
YV_EXPORT void LDLsolveInv(double **mLDL, double **mInv, int n);
YV_EXPORT int iDefaultInvertsym(double **m, int n, double *pLogDet);

/* Band L D L' with p diagonals held as p rows of n doubles. */
YV_EXPORT int ILDLbandDec(double **mBand, double *vD, int p, int n);
YV_EXPORT void LDLbandSolve(double **mBand, const double *vD, double *x, const double *b, int p, int n);

/* Crout L U with partial pivoting. */
YV_EXPORT int ILUPdec(double **m, int n, int *piPiv, double *pLogDet, int *pSign, double **mWork);
YV_EXPORT int ILUPdecNoPiv(double **m, int n);
YV_EXPORT int ILUPlogdet(double **mLU, int n, const int *piPiv, double tol, double *pLogDet);
YV_EXPORT void LUPsolve(double **mL, double **mU, const int *piPiv, double *vB, int n);
/* The solves and the inverse from the factors: 0, or YV_NO_WORK_MEMORY. */
YV_EXPORT int LUPsolveEx(double **mL, double **mU, const int *piPiv, double **mB, int n, int m, int fDiagL);
YV_EXPORT int LUsolveEx(double **mL, double **mU, double **mB, int n, int m, int fDiagL, int fLowerRHS);
YV_EXPORT int LUPsolveInv(double **mL, double **mU, const int *piPiv, double **mInv, int n);
/* 0, 1 when singular, or YV_NO_WORK_MEMORY. */
YV_EXPORT int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign);

/* Levinson solve of the symmetric Toeplitz system T X = B (B n x k, in place). */
YV_EXPORT int ToeplitzSolve(const double *vR, int m, int n, double **mB, int k, double *vWork);

/* Complex arithmetic: a complex number is (real, imaginary). */
YV_EXPORT int c_div(double a, double b, double c, double d, double *pRe, double *pIm);
YV_EXPORT void c_mul(double a, double b, double c, double d, double *pRe, double *pIm);
YV_EXPORT double c_abs(double a, double b);
YV_EXPORT void c_sqrt(double a, double b, double *pRe, double *pIm);
YV_EXPORT void c_exp(double a, double b, double *pRe, double *pIm);
YV_EXPORT void c_log(double a, double b, double *pRe, double *pIm);

YV_EXTERN_C_END

#endif
