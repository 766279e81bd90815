// Givens rotations and the sweeps that restore triangular form after an
// update.  A rotation (c, s) maps each pair (x, y) to (x c - y s, x s + y c);
// applying the same rotation to the columns of Q (or the rows of Z) keeps
// the product of the factors unchanged.
#include <algorithm>
#include <cmath>

#include "yvdecomp.h"

extern "C" void DGivens(double a, double b, double *pC, double *pS)
{
    if (b == 0.0) {
        *pC = 1.0;
        *pS = 0.0;
    } else if (std::fabs(b) > std::fabs(a)) {
        const double t = -a / b;
        *pS = 1.0 / std::sqrt(1.0 + t * t);
        *pC = t * *pS;
    } else {
        const double t = -b / a;
        *pC = 1.0 / std::sqrt(1.0 + t * t);
        *pS = t * *pC;
    }
}

extern "C" double **GivensApplyRow(double **m, int i, int j, int c0, int c1, double c, double s)
{
    double *x = m[i], *y = m[j];
    for (int t = c0; t <= c1; ++t) {
        const double xt = x[t], yt = y[t];
        x[t] = xt * c - yt * s;
        y[t] = xt * s + yt * c;
    }
    return m;
}

extern "C" double **GivensApplyCol(double **m, int i, int j, int r0, int r1, double c, double s)
{
    for (int t = r0; t <= r1; ++t) {
        const double xt = m[t][i], yt = m[t][j];
        m[t][i] = xt * c - yt * s;
        m[t][j] = xt * s + yt * c;
    }
    return m;
}

namespace {

// Zeroes A[i][j] against A[i-1][j] by rotating rows i-1 and i.
void zeroByRows(double **mA, int c, double **mQ, int nQ, int i, int j)
{
    if (mA[i][j] == 0.0)
        return;
    double cs, sn;
    DGivens(mA[i - 1][j], mA[i][j], &cs, &sn);
    GivensApplyRow(mA, i - 1, i, j, c - 1, cs, sn);
    mA[i][j] = 0.0;
    if (mQ)
        GivensApplyCol(mQ, i - 1, i, 0, nQ - 1, cs, sn);
}

// Zeroes A[i][j] against A[i][j-1] by rotating columns j-1 and j.
void zeroByCols(double **mA, int r, double **mZ, int nZ, int i, int j)
{
    if (mA[i][j] == 0.0)
        return;
    double cs, sn;
    DGivens(mA[i][j - 1], mA[i][j], &cs, &sn);
    GivensApplyCol(mA, j - 1, j, i, r - 1, cs, sn);
    mA[i][j] = 0.0;
    if (mZ)
        GivensApplyRow(mZ, j - 1, j, 0, nZ - 1, cs, sn);
}

} // namespace

extern "C" void GivensSweepQRCol(double **mA, int r, int c, double **mQ, int nQ, int k1, int k2)
{
    const int lo = std::max(std::min(k1, k2), 0);
    const int hi = std::min(std::max(k1, k2), c - 1);
    for (int j = lo; j <= hi; ++j)
        for (int i = r - 1; i > j; --i)
            zeroByRows(mA, c, mQ, nQ, i, j);
}

extern "C" void GivensSweepQRDiag(double **mA, int r, int c, double **mQ, int nQ, int k1, int k2)
{
    const int lo = std::max(std::min(k1, k2), 1);
    const int hi = std::min(std::max(k1, k2), r - 1);
    for (int d = hi; d >= lo; --d)
        for (int j = 0; d + j < r && j < c; ++j)
            zeroByRows(mA, c, mQ, nQ, d + j, j);
}

extern "C" void GivensSweepLZRow(double **mA, int r, int c, double **mZ, int nZ, int k1, int k2)
{
    const int lo = std::max(std::min(k1, k2), 0);
    const int hi = std::min(std::max(k1, k2), r - 1);
    for (int i = lo; i <= hi; ++i)
        for (int j = c - 1; j > i; --j)
            zeroByCols(mA, r, mZ, nZ, i, j);
}

extern "C" void GivensSweepLZDiag(double **mA, int r, int c, double **mZ, int nZ, int k1, int k2)
{
    const int lo = std::max(std::min(k1, k2), 1);
    const int hi = std::min(std::max(k1, k2), c - 1);
    for (int d = hi; d >= lo; --d)
        for (int i = 0; i < r && i + d < c; ++i)
            zeroByCols(mA, r, mZ, nZ, i, i + d);
}
