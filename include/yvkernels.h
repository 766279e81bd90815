/* Replaceable numerical kernels, the shared numerical settings, and the
 * matrix product helpers.
 *
 * Matrices are row-pointer matrices (double **, see yvmatrix.h) whose row and
 * column counts travel as separate arguments; vectors are arrays of doubles. */
#ifndef YVKERNELS_H
#define YVKERNELS_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Calling forms of the nine kernel slots. */
typedef int (*YvKnlCholeskiFn)(double **m, int n);
typedef int (*YvKnlInvertsymFn)(double **m, int n, double *pLogDet);
typedef int (*YvKnlInvertFn)(double **m, int n, double *pLogDet, int *pSign);
typedef int (*YvKnlEigensymFn)(double **m, int n, double *vEval, int fVectors);
typedef int (*YvKnlEigenFn)(double **m, int n, double *vRe, double *vIm, double **mEvec);
typedef int (*YvKnlDecqrFn)(double **mXt, int k, int T, int *piPiv, double *vTau);
typedef int (*YvKnlDecsvdFn)(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV,
                             int fSort);
typedef int (*YvKnlFFT1dFn)(double **out, double **in, int n, int fForward, int fComplexIn);
typedef void (*YvKnlMatMulFn)(double **mR, double **mA, int rA, int cA, double **mB, int rB, int cB, int fTransA,
                              int fTransB);

/* Each setter installs pf (NULL installs the built-in default) and returns
 * the kernel that is now installed. */
YV_EXPORT YvKnlCholeskiFn SetKnlCholeski(YvKnlCholeskiFn pf);
YV_EXPORT YvKnlInvertsymFn SetKnlInvertsym(YvKnlInvertsymFn pf);
YV_EXPORT YvKnlInvertFn SetKnlInvert(YvKnlInvertFn pf);
YV_EXPORT YvKnlEigensymFn SetKnlEigensym(YvKnlEigensymFn pf);
YV_EXPORT YvKnlEigenFn SetKnlEigen(YvKnlEigenFn pf);
YV_EXPORT YvKnlDecqrFn SetKnlDecqr(YvKnlDecqrFn pf);
YV_EXPORT YvKnlDecsvdFn SetKnlDecsvd(YvKnlDecsvdFn pf);
YV_EXPORT YvKnlFFT1dFn SetKnlFFT1d(YvKnlFFT1dFn pf);
YV_EXPORT YvKnlMatMulFn SetKnlMatMul(YvKnlMatMulFn pf);

/* Front functions: call the installed kernel with the arguments unchanged. */
YV_EXPORT int IEigenSym(double **m, int n, double *vEval, int fVectors);
YV_EXPORT int IEigen(double **m, int n, double *vRe, double *vIm, double **mEvec);
YV_EXPORT int IDecQRtEx(double **mXt, int k, int T, int *piPiv, double *vTau);
YV_EXPORT int IDecSVD(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV, int fSort);

/* Numerical settings. */
YV_EXPORT void SetInvertEps(double eps);
YV_EXPORT double DGetInvertEps(void);
YV_EXPORT void SetFastMath(int f);
YV_EXPORT int FUsingFastMath(void);

/* The built-in matrix multiplication kernel. */
YV_EXPORT void defaultMatMul(double **mR, double **mA, int rA, int cA, double **mB, int rB, int cB, int fTransA,
                             int fTransB);

/* Matrix products through the MatMul slot; each returns mR. */
YV_EXPORT double **MatAB(double **mA, int rA, int cA, double **mB, int cB, double **mR);
YV_EXPORT double **MatABt(double **mA, int rA, int cA, double **mB, int rB, double **mR);
YV_EXPORT double **MatAtB(double **mA, int rA, int cA, double **mB, int cB, double **mR);
YV_EXPORT double **MatBtB(double **mB, int rB, int cB, double **mR);
YV_EXPORT double **MatBBt(double **mB, int rB, int cB, double **mR);

/* Other product and arithmetic helpers. */
YV_EXPORT double **MatAdd(double **mA, int r, int c, double **mB, double alpha, double **mR);
YV_EXPORT void MatTranspose(double **m, int n);
YV_EXPORT double **MatCopyTranspose(double **mDest, double **mSrc, int r, int c);
YV_EXPORT void MatReflect(double **m, int n);
YV_EXPORT double *VecTranspose(double *v, int r, int c);
YV_EXPORT double DTrace(double **m, int n);
YV_EXPORT double DTraceAB(double **mA, double **mB, int r, int c);
YV_EXPORT double DVecsum(const double *v, int n);
YV_EXPORT double DVecXtY(const double *x, const double *y, int n);
YV_EXPORT double **MatXXt(double **mX, int i1, int i2, int c, double **mR);
YV_EXPORT double **MatXXtVec(double **mX, int i1, int i2, int c, const double *vMean, double **mR);
YV_EXPORT double **MatXtXtt(double **mX, int r, int j1, int j2, double **mR);
YV_EXPORT double **MatXtZtt(double **mX, int r, int j1, int j2, double **mZ, int rZ, double **mR);
YV_EXPORT double **MatS1S2(double **mS, double **mT, int n);
YV_EXPORT double **MatBSBt(double **mB, int rB, double **mS, int cB, double **mR);
YV_EXPORT double **MatBtSB(double **mB, int rB, double **mS, int cB, double **mR);
YV_EXPORT double **MatBtBVec(double **mX, int r, int c, const double *vMean, double **mR);
YV_EXPORT double DDiagXSXt(int i, double **mX, double **mS, int n);
YV_EXPORT double DDiagXtSXtt(int j, double **mX, double **mS, int n);
YV_EXPORT double **MatSumOuter(double **mR, double **mX, int r, int c);

YV_EXTERN_C_END

#endif
