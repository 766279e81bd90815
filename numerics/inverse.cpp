// General inverse through the L U decomposition.
#include "numerics/decomp_work.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

// Factors a copy of m, then solves from the factors and pivots into m itself; null m, n below 1 or
// a failed factorisation returns 1.
int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign)
{
    if (!m || n < 1)
        return 1;
    DecompWork<int> piv(n);
    DecompBlock lu(n, n);
    if (!piv || !lu)
        return NoWorkMemory(m, n, n);
    // Factoring a copy keeps m's entries available for ILUPdec's last argument.
    MatCopy(lu.get(), m, n, n);
    const int code = ILUPdec(lu.get(), n, piv.get(), pLogDet, pSign, m);
    if (code == YV_NO_WORK_MEMORY)
        return NoWorkMemory(m, n, n);
    if (code != 0)
        return 1;
    return LUPsolveInv(lu.get(), lu.get(), piv.get(), m, n);
}
