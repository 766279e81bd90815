// General inverse through the L U decomposition.
#include <cstdlib>

#include "yvlinalg.h"
#include "yvmatrix.h"

int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign)
{
    if (!m || n < 1)
        return 1;
    int *piv = static_cast<int *>(std::malloc(sizeof(int) * size_t(n)));
    double **lu = MatDup(m, n, n);
    int result = 1;
    if (piv && lu && ILUPdec(lu, n, piv, pLogDet, pSign, m) == 0) {
        LUPsolveInv(lu, lu, piv, m, n);
        result = 0;
    }
    std::free(piv);
    MatFreeBlock(lu);
    return result;
}
