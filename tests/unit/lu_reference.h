// The reference copy of the L U decomposition (lu_reference.cpp).
#ifndef YV_TESTS_LU_REFERENCE_H
#define YV_TESTS_LU_REFERENCE_H

namespace lu_reference {

// Declares the factoring, solving and inverting calls: ILUPdec overwrites m with both factors and
// fills piPiv, and the LUP solves take those factors, passed as both mL and mU, with the same
// piPiv.
int ILUPdec(double **m, int n, int *piPiv, double *pLogDet, int *pSign, double **mWork);
int ILUPdecNoPiv(double **m, int n);
int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign);
int LUsolveEx(double **mL, double **mU, double **mB, int n, int m, int fDiagL, int fLowerRHS);
int LUPsolveEx(double **mL, double **mU, const int *piPiv, double **mB, int n, int m, int fDiagL);
int LUPsolveInv(double **mL, double **mU, const int *piPiv, double **mInv, int n);

} // namespace lu_reference

#endif
