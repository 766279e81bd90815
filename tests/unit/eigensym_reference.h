// The reference copy of the symmetric eigen kernel (eigensym_reference.cpp).
#ifndef YV_TESTS_EIGENSYM_REFERENCE_H
#define YV_TESTS_EIGENSYM_REFERENCE_H

namespace eigensym_reference {

// Eigenvalues (sorted) and, with fVectors, eigenvectors in the rows of m.
int eigenSym(double **m, double *vEval, int n, int fVectors);

} // namespace eigensym_reference

#endif
