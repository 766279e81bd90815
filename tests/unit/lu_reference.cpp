// The Crout L U decomposition as it was before it worked by panels, column
// by column: a frozen copy kept only as the reference that the bit-identity
// tests compare the current kernel with. Not used by the library. The solves
// and the log-determinant are the library's own.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lu_reference.h"
#include "numerics/matmul_internal.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace lu_reference {

namespace {

inline double croutSum(double **m, double **mWork, int i, int c, int j)
{
    if (mWork)
        return vecXtY(m[i], mWork[c], j);
    double s = 0.0;
    for (int k = 0; k < j; ++k)
        s += m[i][k] * m[k][c];
    return s;
}

int croutDecompose(double **m, int n, int *piPiv, double **mWork, double *v)
{
    const double eps = DGetInvertEps();
    for (int j = 0; j < n; ++j) {
        int p = j;
        double vmax = -1.0;
        for (int i = j; i < n; ++i) {
            v[i] = m[i][j] - croutSum(m, mWork, i, j, j);
            if (piPiv && std::fabs(v[i]) > vmax) {
                vmax = std::fabs(v[i]);
                p = i;
            }
        }
        if (piPiv) {
            if (p != j) {
                std::swap_ranges(m[j], m[j] + n, m[p]);
                std::swap(v[j], v[p]);
            }
            piPiv[j] = p;
        }
        if (!(std::fabs(v[j]) > eps)) {
            for (int k = j; k < n; ++k) {
                if (piPiv)
                    piPiv[k] = k;
                m[k][k] = 0.0;
                if (mWork)
                    mWork[k][k] = 0.0;
            }
            return n + 1;
        }
        m[j][j] = v[j];
        for (int i = j + 1; i < n; ++i)
            m[i][j] = v[i] / v[j];
        for (int c = j + 1; c < n; ++c)
            m[j][c] -= croutSum(m, mWork, j, c, j);
        if (mWork)
            for (int c = j; c < n; ++c)
                mWork[c][j] = m[j][c];
    }
    return 0;
}

} // namespace

int ILUPdec(double **m, int n, int *piPiv, double *pLogDet, int *pSign, double **mWork)
{
    if (pLogDet)
        *pLogDet = 1.0;
    if (pSign)
        *pSign = 0;
    if (n < 1 || !m || !piPiv)
        return 0;
    const double tol = DGetInvertEpsNorm(m, n);
    std::vector<double> v(static_cast<size_t>(n));
    const int code = croutDecompose(m, n, piPiv, mWork, v.data());
    if (code != 0)
        return code;
    if (pLogDet || pSign) {
        double logDet = 1.0;
        const int sign = ILUPlogdet(m, n, piPiv, tol, &logDet);
        if (pLogDet)
            *pLogDet = logDet;
        if (pSign)
            *pSign = sign;
    }
    return 0;
}

int ILUPdecNoPiv(double **m, int n)
{
    if (n < 1 || !m)
        return 0;
    std::vector<double> v(static_cast<size_t>(n));
    return croutDecompose(m, n, nullptr, nullptr, v.data());
}

int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign)
{
    if (!m || n < 1)
        return 1;
    std::vector<int> piv(static_cast<size_t>(n));
    double **lu = MatAllocBlock(n, n);
    MatCopy(lu, m, n, n);
    const int code = ILUPdec(lu, n, piv.data(), pLogDet, pSign, m);
    int result = 1;
    if (code == 0)
        result = LUPsolveInv(lu, lu, piv.data(), m, n);
    MatFreeBlock(lu);
    return result;
}

} // namespace lu_reference
