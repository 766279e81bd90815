// Least squares by pivoted QR and by the normal equations, and modified
// Gram-Schmidt.  The QR route takes the data transposed (variables by
// observations).
#include <cmath>
#include <utility>

#include "numerics/decomp_work.h"
#include "yvdecomp.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace {

// Undoes the column pivoting of a decomposition on a k x k matrix: for j
// from the last pivot down, rows j and piPiv[j] are swapped, then elements
// j and piPiv[j] of every row.
void unPivotRowCol(double **m, int k, const int *piPiv)
{
    if (!piPiv)
        return;
    for (int j = k - 1; j >= 0; --j) {
        const int p = piPiv[j];
        if (p == j)
            continue;
        for (int c = 0; c < k; ++c)
            std::swap(m[j][c], m[p][c]);
        for (int r = 0; r < k; ++r)
            std::swap(m[r][j], m[r][p]);
    }
}

} // namespace

extern "C" void OlsQRacc(double **mXt, int k, int T, int *piPiv, int rank, double *vTau, double **mYt, int n,
                         double **mB, double **mXtXinv, double **mXtX)
{
    // Q'y in each row of Yt; the diagonal of Xt stands in for v_j's leading 1.
    for (int j = 0; j < rank; ++j) {
        double *v = mXt[j];
        const double diag = v[j];
        v[j] = 1.0;
        for (int r = 0; r < n; ++r) {
            double *y = mYt[r];
            double s = 0.0;
            for (int i = j; i < T; ++i)
                s += v[i] * y[i];
            s *= vTau[j];
            for (int i = j; i < T; ++i)
                y[i] += s * v[i];
        }
        v[j] = diag;
    }
    if (!mB && !mXtXinv && !mXtX)
        return;

    // Mirror R' (below the diagonal) into R above it over the rank block.
    for (int i = 0; i < rank; ++i)
        for (int j = i + 1; j < rank; ++j)
            mXt[i][j] = mXt[j][i];

    if (mB) {
        for (int s = 0; s < n; ++s) {
            double *b = mB[s];
            const double *qy = mYt[s];
            for (int j = 0; j < k; ++j)
                b[j] = 0.0;
            for (int i = rank - 1; i >= 0; --i) {
                double sum = qy[i];
                for (int t = i + 1; t < rank; ++t)
                    sum -= mXt[i][t] * b[t];
                b[i] = sum / mXt[i][i];
            }
            if (piPiv)
                for (int i = rank - 1; i >= 0; --i)
                    std::swap(b[i], b[piPiv[i]]);
        }
    }

    if (mXtX) {
        // R'R from R's columns, held in the lower part of Xt's rows.
        const int kk = k < T ? k : T;
        for (int a = 0; a < k; ++a)
            for (int b = 0; b <= a; ++b) {
                double s = 0.0;
                const int top = b < kk ? b : kk - 1;
                for (int i = 0; i <= top; ++i)
                    s += mXt[a][i] * mXt[b][i];
                mXtX[a][b] = mXtX[b][a] = s;
            }
        unPivotRowCol(mXtX, k, piPiv);
    }

    if (mXtXinv) {
        // R'R = L D L' with L = R' diag(1/R_jj) and D = diag(R_jj^2), in the
        // form that LDLsolveInv reads: reciprocal pivots on the diagonal.
        for (int j = 0; j < rank; ++j) {
            const double d = mXt[j][j];
            for (int t = j + 1; t < rank; ++t) {
                mXt[j][t] /= d;
                mXt[t][j] /= d;
            }
            mXt[j][j] = 1.0 / (d * d);
        }
        MatZero(mXtXinv, k, k);
        if (rank > 0)
            LDLsolveInv(mXt, mXtXinv, rank);
        unPivotRowCol(mXtXinv, k, piPiv);
    }
}

extern "C" int IOlsQR(double **mXt, int k, int T, double **mYt, int n, double **mB, double **mXtXinv, double **mXtX)
{
    if (k < 1 || T < 1)
        return 0;
    DecompWork<int> piv(k);
    DecompWork<double> tau(k);
    if (!piv || !tau)
        return 0;
    if (IDecQRtEx(mXt, k, T, piv.get(), tau.get()) == 0)
        return 0;
    int rank = 0;
    const int code = IDecQRtRank(mXt, k, T, &rank);
    OlsQRacc(mXt, k, T, piv.get(), rank, tau.get(), mYt, n, mB, mXtXinv, mXtX);
    return code;
}

extern "C" int IOlsNorm(double **mX, int k, int T, double **mY, int n, double **mB, double **mXtXinv, double **mXtX,
                        int fTransposed)
{
    if (!mB || k < 1 || T < 1)
        return 0;
    double **S = CMatAlloc(k, k);
    if (!S)
        return 0;
    if (fTransposed) {
        MatBBt(mX, k, T, S);
        MatABt(mY, n, T, mX, k, mB);
    } else {
        MatBtB(mX, T, k, S);
        MatAtB(mY, T, n, mX, k, mB);
    }
    double dmin = S[0][0], dmax = S[0][0];
    for (int i = 1; i < k; ++i) {
        if (S[i][i] < dmin)
            dmin = S[i][i];
        if (S[i][i] > dmax)
            dmax = S[i][i];
    }
    int code = dmax > 0.0 && dmin / dmax <= DGetInvertEps() ? 2 : 1;
    if (mXtX)
        MatCopy(mXtX, S, k, k);

    double **Bt = n > 0 ? CMatAlloc(k, n) : nullptr;
    if (n > 0 && !Bt) {
        CMatFree(S, k, k);
        return 0;
    }
    if (!FPPtDec(S, k)) {
        // Not positive definite: no estimates.
        code = -code;
        if (mXtXinv)
            MatZero(mXtXinv, k, k);
        MatZero(mB, n, k);
    } else {
        // L in the lower triangle, L' mirrored above it: solve L L' b = X'y.
        for (int i = 0; i < k; ++i)
            for (int j = i + 1; j < k; ++j)
                S[i][j] = S[j][i];
        if (n > 0) {
            MatCopyTranspose(Bt, mB, n, k);
            if (LUPsolveEx(S, S, nullptr, Bt, k, n, 1) != 0)
                code = 0;
            MatCopyTranspose(mB, Bt, k, n);
        }
        if (mXtXinv) {
            MatI(mXtXinv, k);
            if (LUPsolveEx(S, S, nullptr, mXtXinv, k, k, 1) != 0)
                code = 0;
        }
    }
    if (Bt)
        CMatFree(Bt, k, n);
    CMatFree(S, k, k);
    return code;
}

extern "C" int IOrthMGS(double **mX, int r, int c1, int c2, double **mR)
{
    if (!mX || c1 > c2)
        return 3;
    if (mR)
        MatZero(mR, r, r);
    const double eps = DGetInvertEps();
    for (int i = 0; i < r; ++i) {
        double *x = mX[i];
        double ss = 0.0;
        for (int t = c1; t <= c2; ++t)
            ss += x[t] * x[t];
        const double nrm = std::sqrt(ss);
        if (mR)
            mR[i][i] = nrm;
        if (nrm < eps)
            return 2;
        for (int t = c1; t <= c2; ++t)
            x[t] /= nrm;
        for (int j = i + 1; j < r; ++j) {
            double *y = mX[j];
            double d = 0.0;
            for (int t = c1; t <= c2; ++t)
                d += x[t] * y[t];
            for (int t = c1; t <= c2; ++t)
                y[t] -= d * x[t];
            if (mR)
                mR[j][i] = d;
        }
    }
    return 0;
}
