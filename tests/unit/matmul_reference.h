// The reference copy of the matrix-product kernel (matmul_reference.cpp).
#ifndef YV_TESTS_MATMUL_REFERENCE_H
#define YV_TESTS_MATMUL_REFERENCE_H

namespace matmul_reference {

double vecXtY(const double *x, const double *y, int n);
void defaultMatMul(double **mR, double **mA, int rA, int cA, double **mB, int rB, int cB, int fTransA, int fTransB);
void matABtAdd(double *const *mA, int nRows, int k, double *const *mB, int nB, double *const *mR, int fSet, int iFrom,
               int iTo, int kOff, int fLower);

} // namespace matmul_reference

#endif
