// The reference copy of the Choleski decomposition (choleski_reference.cpp).
#ifndef YV_TESTS_CHOLESKI_REFERENCE_H
#define YV_TESTS_CHOLESKI_REFERENCE_H

namespace choleski_reference {

int iCholeski(double **m, int n);
int iDefaultCholeski(double **m, int n);

} // namespace choleski_reference

#endif
