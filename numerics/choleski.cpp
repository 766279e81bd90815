// Choleski decomposition A = L L', unblocked and blocked by 64 x 64 blocks.
#include <algorithm>
#include <cmath>

#include "numerics/matmul_internal.h"
#include "numerics/simd_rows.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace {

constexpr int kCholBlock = 64;

// Solves x L' = w for each of the rows of W (nRows x n) against the lower
// triangular n x n factor held in L; a zero diagonal gives a zero component.
// The rows are independent: they are solved together, one SIMD lane per row,
// in the transposed block T (each component's sum keeps its order: the
// terms q = 0, 1, ... subtracted one after the other). Without T, one row at
// a time.
void solveRowsAgainstLower(double **mW, int nRows, double **mL, int n, double **mT)
{
    if (mT) {
        MatCopyTranspose(mT, mW, nRows, n);
        for (int t = 0; t < n; ++t) {
            double *wt = mT[t];
            for (int q = 0; q < t; ++q) // w_t - L[t][q] w_q, as w_t + w_q (-L[t][q])
                rowAddScaled(wt, mT[q], -mL[t][q], nRows);
            const double d = mL[t][t];
            for (int r = 0; r < nRows; ++r)
                wt[r] = d != 0.0 ? wt[r] / d : 0.0;
        }
        MatCopyTranspose(mW, mT, n, nRows);
        return;
    }
    for (int r = 0; r < nRows; ++r) {
        double *w = mW[r];
        for (int t = 0; t < n; ++t) {
            double s = w[t];
            for (int q = 0; q < t; ++q)
                s -= mL[t][q] * w[q];
            w[t] = mL[t][t] != 0.0 ? s / mL[t][t] : 0.0;
        }
    }
}

void zeroStrictUpper(double **m, int n)
{
    for (int i = 0; i < n; ++i)
        std::fill(m[i] + i + 1, m[i] + n, 0.0);
}

} // namespace

int iCholeski(double **m, int n)
{
    if (!m)
        return 1;
    const double eps = DGetInvertEps();
    for (int i = 0; i < n; ++i) {
        double *row = m[i];
        double s = 0.0;
        for (int j = 0; j < i; ++j) {
            const double l = (row[j] - vecXtY(row, m[j], j)) * m[j][j];
            row[j] = l;
            s += l * l;
        }
        const double d = row[i] - s;
        if (d <= eps)
            return 1;
        row[i] = 1.0 / std::sqrt(d);
    }
    for (int i = 0; i < n; ++i)
        m[i][i] = 1.0 / m[i][i];
    zeroStrictUpper(m, n);
    return 0;
}

int iDefaultCholeski(double **m, int n)
{
    if (n == 0)
        return 0;
    if (n < kCholBlock + 1)
        return iCholeski(m, n);
    double **w1 = CMatAlloc(kCholBlock, kCholBlock);
    double **w2 = CMatAlloc(kCholBlock, kCholBlock);
    // A third block for the transposed solves; without it they run row by row.
    double **w3 = CMatAlloc(kCholBlock, kCholBlock);
    if (!w1 || !w2) {
        CMatFree(w1, kCholBlock, kCholBlock);
        CMatFree(w2, kCholBlock, kCholBlock);
        CMatFree(w3, kCholBlock, kCholBlock);
        return iCholeski(m, n);
    }
    int result = 0;
    for (int i0 = 0; i0 < n && result == 0; i0 += kCholBlock) {
        const int ni = std::min(kCholBlock, n - i0);
        for (int j0 = 0; j0 <= i0; j0 += kCholBlock) {
            const int nj = std::min(kCholBlock, n - j0);
            for (int ii = 0; ii < ni; ++ii)
                std::copy(m[i0 + ii] + j0, m[i0 + ii] + j0 + nj, w2[ii]);
            if (j0 > 0) {
                MatABt(m + i0, ni, j0, m + j0, nj, w1);
                MatAdd(w2, ni, nj, w1, -1.0, w2);
            }
            if (j0 == i0) {
                if (iCholeski(w2, ni) != 0) {
                    result = 1;
                    break;
                }
                for (int ii = 0; ii < ni; ++ii)
                    std::copy(w2[ii], w2[ii] + ii + 1, m[i0 + ii] + i0);
            } else {
                for (int jj = 0; jj < nj; ++jj)
                    std::copy(m[j0 + jj] + j0, m[j0 + jj] + j0 + jj + 1, w1[jj]);
                solveRowsAgainstLower(w2, ni, w1, nj, w3);
                for (int ii = 0; ii < ni; ++ii)
                    std::copy(w2[ii], w2[ii] + nj, m[i0 + ii] + j0);
            }
        }
    }
    if (result == 0)
        zeroStrictUpper(m, n);
    CMatFree(w1, kCholBlock, kCholBlock);
    CMatFree(w2, kCholBlock, kCholBlock);
    CMatFree(w3, kCholBlock, kCholBlock);
    return result;
}
