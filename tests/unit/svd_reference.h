// The reference copy of the singular value decomposition (svd_reference.cpp).
#ifndef YV_TESTS_SVD_REFERENCE_H
#define YV_TESTS_SVD_REFERENCE_H

namespace svd_reference {

int ISVDdec(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV, double *vWork, int fSort);

} // namespace svd_reference

#endif
