// Inner kernels of the matrix products, shared with the decompositions.
#ifndef YV_NUMERICS_MATMUL_INTERNAL_H
#define YV_NUMERICS_MATMUL_INTERNAL_H

// Dot product of n elements: lengths 1 to 4 summed in order; longer ones in
// four partial sums p0..p3 over the terms 4m..4m+3, the remaining terms added
// into p0, combined by fourSums (product_tile.h). 0 when n < 1.
double vecXtY(const double *x, const double *y, int n);

// R[r][j] (= or +=) dot(row iFrom + r of A from column kOff, row j of B) over
// k elements, for r < nRows with iFrom + r < iTo, and j from 0 to nB - 1
// (to r when fLower). Sums as vecXtY.
void matABtAdd(double *const *mA, int nRows, int k, double *const *mB, int nB, double *const *mR, int fSet, int iFrom,
               int iTo, int kOff, int fLower);

// Blocking rule of the products.
bool useBlockSize(int r, int k, int c, int fSym, int fBig);
void getBlockSize(int r, int k, int c, int fSym, int fBig, int *pbR, int *pbK, int *pbC);

// Copies the lower triangle of the n x n matrix into the upper.
void matMirrorLower(double **m, int n);

#endif
