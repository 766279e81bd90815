// L D L' decompositions (dense and band), their solves, and the symmetric
// inverse built on them.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "numerics/decomp_work.h"
#include "numerics/matmul_internal.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

// Factors symmetric positive definite matrices as L D L' with unit L, storing reciprocal pivots so
// that the solves multiply by them. The dense form reads and overwrites the lower triangle, the
// band form its stored diagonals. LDLsolve and LDLbandSolve need the output of their own
// decomposition, finished with code 0. The symmetric inverse runs the dense decomposition, inverts
// L in place and multiplies the factors back together.
int ILDLdec(double **m, double *vD, int n)
{
    if (!m || !vD)
        return 3;
    const double eps = DGetInvertEps();
    int result = 0;
    for (int i = 0; i < n; ++i) {
        double *row = m[i];
        // Row i first holds c_ij = l_ij d_j, scaled once d_i is known.
        for (int j = 0; j < i; ++j)
            row[j] -= vecXtY(row, m[j], j);
        double s = 0.0;
        for (int j = 0; j < i; ++j) {
            const double l = row[j] * vD[j];
            s += row[j] * l;
            row[j] = l;
        }
        const double d = row[i] - s;
        // A failed pivot does not end the loop: later rows go on with DBL_MAX as its reciprocal,
        // and the result is 1.
        if (d <= eps) {
            vD[i] = DBL_MAX;
            result = 1;
        } else {
            vD[i] = 1.0 / d;
        }
    }
    return result;
}

void LDLsolve(double **m, const double *vD, double *x, const double *b, int n)
{
    if (!m || !vD || !x || !b || n < 1)
        return;
    x[0] = b[0];
    // x may be b itself, since b[i] is read before x[i] is written.
    for (int i = 1; i < n; ++i)
        x[i] = b[i] - vecXtY(m[i], x, i);
    x[n - 1] *= vD[n - 1];
    for (int i = n - 2; i >= 0; --i) {
        double s = x[i] * vD[i];
        for (int k = i + 1; k < n; ++k)
            s -= m[k][i] * x[k];
        x[i] = s;
    }
}

// Needs reciprocal pivots on the diagonal of mLDL and L both below it and mirrored above it: the
// forward pass reads the lower part, the backward pass the upper. Row j is solved from element j
// on; symmetry gives the rest.
void LDLsolveInv(double **mLDL, double **mInv, int n)
{
    for (int j = 0; j < n; ++j) {
        double *y = mInv[j];
        y[j] = 1.0;
        for (int i = j + 1; i < n; ++i)
            y[i] = -vecXtY(mLDL[i] + j, y + j, i - j);
        y[n - 1] *= mLDL[n - 1][n - 1];
        for (int i = n - 2; i >= j; --i)
            y[i] = y[i] * mLDL[i][i] - vecXtY(mLDL[i] + i + 1, y + i + 1, n - i - 1);
    }
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            mInv[i][j] = mInv[j][i];
}

int iDefaultInvertsym(double **m, int n, double *pLogDet)
{
    if (!m)
        return 3;
    if (n < 1)
        return 0;
    // The reciprocal pivots go into row 0, whose upper part the
    // decomposition never reads.
    const int code = ILDLdec(m, m[0], n);
    if (code != 0)
        return code;
    // The sum is over reciprocals, hence the minus: [4 2; 2 3] has pivots 4 and 2, giving -(log
    // 0.25 + log 0.5) = log 8.
    if (pLogDet) {
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += std::log(m[0][i]);
        *pLogDet = -s;
    }
    double **work = CMatAlloc(1, n);
    if (!work)
        return NoWorkMemory(m, n, n);
    double *d = work[0];
    // L^-1 is about to overwrite row 0, where the reciprocal pivots are.
    std::copy(m[0], m[0] + n, d);

    // L^-1 into the upper triangle: m[j][i] holds element (i, j).
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            m[j][i] = -m[i][j] - vecXtY(m[i] + j + 1, m[j] + j + 1, i - j - 1);

    // L^-T D^-1 L^-1, row by row.
    for (int j = 0; j < n; ++j) {
        double *row = m[j];
        double diag = d[j];
        for (int t = j + 1; t < n; ++t) {
            const double scaled = row[t] * d[t];
            diag += row[t] * scaled;
            row[t] = scaled;
        }
        row[j] = diag;
        // c must ascend: row[c] needs the elements to its right scaled but not yet summed, and
        // rows below j still hold plain L^-1.
        for (int c = j + 1; c < n; ++c)
            row[c] += vecXtY(row + c + 1, m[c] + c + 1, n - c - 1);
    }
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            m[i][j] = m[j][i];
    CMatFree(work, 1, n);
    return 0;
}

namespace {

// Element (i, j), i - p < j <= i, of the band held as p rows of n doubles.
inline double &bandAt(double **mBand, int p, int i, int j) { return mBand[p - 1 - (i - j)][i]; }

} // namespace

int ILDLbandDec(double **mBand, double *vD, int p, int n)
{
    if (!mBand || !vD || p < 1)
        return 3;
    const double eps = DGetInvertEps();
    for (int i = 0; i < n; ++i) {
        // p counts the diagonal, so with p = 2 row 5 starts at column 4.
        const int j0 = std::max(i - p + 1, 0);
        for (int j = j0; j < i; ++j) {
            double c = bandAt(mBand, p, i, j);
            for (int t = j0; t < j; ++t)
                c -= bandAt(mBand, p, i, t) * bandAt(mBand, p, j, t);
            bandAt(mBand, p, i, j) = c;
        }
        double s = 0.0;
        for (int j = j0; j < i; ++j) {
            double &c = bandAt(mBand, p, i, j);
            const double l = c * vD[j];
            s += c * l;
            c = l;
        }
        const double d = bandAt(mBand, p, i, i) - s;
        // Unlike the dense form, this stops at the first bad pivot: code 1 if not positive, 2 if
        // positive but below eps.
        if (d <= 0) {
            vD[i] = -DBL_MAX;
            return 1;
        }
        if (d < eps) {
            vD[i] = DBL_MAX;
            return 2;
        }
        vD[i] = 1.0 / d;
    }
    std::fill(mBand[p - 1], mBand[p - 1] + n, 1.0);
    return 0;
}

void LDLbandSolve(double **mBand, const double *vD, double *x, const double *b, int p, int n)
{
    if (!mBand || !x || !b || p < 1)
        return;
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int j = std::max(i - p + 1, 0); j < i; ++j)
            s -= bandAt(mBand, p, i, j) * x[j];
        x[i] = s;
    }
    // Without vD the result is the forward half alone, L^-1 b.
    if (!vD)
        return;
    for (int i = n - 1; i >= 0; --i) {
        double s = x[i] * vD[i];
        const int kEnd = std::min(i + p - 1, n - 1);
        for (int k = i + 1; k <= kEnd; ++k)
            s -= bandAt(mBand, p, k, i) * x[k];
        x[i] = s;
    }
}
