// Matrix product and arithmetic helpers built on the MatMul slot and the
// shared dot product.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "numerics/matmul_internal.h"
#include "yvkernels.h"
#include "yvmatrix.h"

namespace {

// Matrix helpers that work on arrays of row pointers, except that VecTranspose takes one flat
// row-major block. Symmetric results are computed in the lower triangle only and completed by
// matMirrorLower as the last step, so that triangle must be full before the call. Sums over data
// rows run through crossProductRows, while products of rows with rows use vecXtY. The caller
// supplies the result matrix.
constexpr int kBSBtBlockRows = 16;

void zeroLower(double **m, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m[i][j] = 0.0;
}

// Adds x x' into the lower triangle of R, x centred by vMean when given.
void addOuterLower(double **mR, const double *x, const double *vMean, int c)
{
    for (int i = 0; i < c; ++i) {
        const double xi = vMean ? x[i] - vMean[i] : x[i];
        double *r = mR[i];
        for (int j = 0; j <= i; ++j)
            r[j] += xi * (vMean ? x[j] - vMean[j] : x[j]);
    }
}

// Rows i1 and i2 are both included: i1 = 2, i2 = 4 adds three outer products, and i2 < i1 leaves a
// zero matrix. mR is cleared before mX is read, so the two must not share storage.
double **crossProductRows(double **mX, int i1, int i2, int c, const double *vMean, double **mR)
{
    zeroLower(mR, c);
    for (int k = i1; k <= i2; ++k)
        addOuterLower(mR, mX[k], vMean, c);
    matMirrorLower(mR, c);
    return mR;
}

// S1[i][k] of the symmetric matrix held in the upper triangle of mS.
inline double upperSym(double **mS, int i, int k) { return k >= i ? mS[i][k] : mS[k][i]; }

} // namespace

// Each element is stored only after its own inputs are read, so mR may be mA or mB.
double **MatAdd(double **mA, int r, int c, double **mB, double alpha, double **mR)
{
    for (int i = 0; i < r; ++i) {
        const double *a = mA[i];
        const double *b = mB[i];
        double *res = mR[i];
        if (alpha == 1.0)
            for (int j = 0; j < c; ++j)
                res[j] = a[j] + b[j];
        else
            for (int j = 0; j < c; ++j)
                res[j] = a[j] + alpha * b[j];
    }
    return mR;
}

void MatTranspose(double **m, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            std::swap(m[i][j], m[j][i]);
}

// mDest needs c rows of r elements and its own storage: in a shared matrix, storing [1][0] would
// destroy an element still to be read.
double **MatCopyTranspose(double **mDest, double **mSrc, int r, int c)
{
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            mDest[j][i] = mSrc[i][j];
    return mDest;
}

// The bound i + j < n - 1 visits each pair once; going further would swap pairs back. For n = 3
// the swaps are (0,0) with (2,2), (0,1) with (1,2) and (1,0) with (2,1).
void MatReflect(double **m, int n)
{
    // (i, j) pairs with (n-1-j, n-1-i); the anti-diagonal stays put.
    for (int i = 0; i < n; ++i)
        for (int j = 0; i + j < n - 1; ++j)
            std::swap(m[i][j], m[n - 1 - j][n - 1 - i]);
}

double *VecTranspose(double *v, int r, int c)
{
    // A single row or column has the same flat layout either way round.
    if (r < 2 || c < 2)
        return v;
    if (r == c) {
        for (int i = 1; i < r; ++i)
            for (int j = 0; j < i; ++j)
                std::swap(v[size_t(i) * c + j], v[size_t(j) * c + i]);
        return v;
    }
    // A non-square block changes its row length, so it goes through a copy: 2 by 3 data 1 2 3 4 5
    // 6 becomes 1 4 2 5 3 6. If the allocation fails, v is still unchanged.
    const size_t count = size_t(r) * size_t(c);
    double *tmp = static_cast<double *>(std::malloc(count * sizeof(double)));
    if (!tmp)
        return nullptr;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            tmp[size_t(j) * r + i] = v[size_t(i) * c + j];
    std::memcpy(v, tmp, count * sizeof(double));
    std::free(tmp);
    return v;
}

double DTrace(double **m, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += m[i][i];
    return s;
}

// Sums only the diagonal of A B, with A r by c and B c by r, so the product itself is never
// formed.
double DTraceAB(double **mA, double **mB, int r, int c)
{
    double s = 0.0;
    for (int i = 0; i < r; ++i)
        for (int k = 0; k < c; ++k)
            s += mA[i][k] * mB[k][i];
    return s;
}

double DVecsum(const double *v, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += v[i];
    return s;
}

double DVecXtY(const double *x, const double *y, int n) { return vecXtY(x, y, n); }

double **MatXXt(double **mX, int i1, int i2, int c, double **mR)
{
    return crossProductRows(mX, i1, i2, c, nullptr, mR);
}

double **MatXXtVec(double **mX, int i1, int i2, int c, const double *vMean, double **mR)
{
    return crossProductRows(mX, i1, i2, c, vMean, mR);
}

// Works on the rows of mX over columns j1 to j2 inclusive, giving an r by r result.
double **MatXtXtt(double **mX, int r, int j1, int j2, double **mR)
{
    const int len = j2 - j1 + 1;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j <= i; ++j)
            mR[i][j] = vecXtY(mX[i] + j1, mX[j] + j1, len);
    matMirrorLower(mR, r);
    return mR;
}

double **MatXtZtt(double **mX, int r, int j1, int j2, double **mZ, int rZ, double **mR)
{
    const int len = j2 - j1 + 1;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < rZ; ++j)
            mR[i][j] = vecXtY(mX[i] + j1, mZ[j] + j1, len);
    return mR;
}

// The result overwrites the lower triangle of mS while the upper one still supplies S1. mT must be
// a separate matrix, since its rows are read in full throughout. Mirroring gives the true product
// only where that product is symmetric.
double **MatS1S2(double **mS, double **mT, int n)
{
    for (int i = 0; i < n; ++i) {
        // Off-diagonal elements first: the diagonal S1[i][i] is still needed.
        for (int j = 0; j < i; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k)
                s += upperSym(mS, i, k) * mT[j][k];
            mS[i][j] = s;
        }
        double s = 0.0;
        for (int k = 0; k < n; ++k)
            s += upperSym(mS, i, k) * mT[i][k];
        mS[i][i] = s;
    }
    matMirrorLower(mS, n);
    return mS;
}

double **MatBSBt(double **mB, int rB, double **mS, int cB, double **mR)
{
    if (!mR || mR == mB || mR == mS || rB == 0 || cB == 0)
        return nullptr;
    // A null mS stands for the identity.
    if (!mS)
        return MatBBt(mB, rB, cB, mR);
    // Fewer than 16 rows never fill a block, but the loop for leftover rows still needs row 0 of
    // mT.
    const int tRows = std::min(rB, kBSBtBlockRows);
    double **mT = CMatAlloc(tRows, cB);
    if (!mT)
        return nullptr;
    int b0 = 0;
    // With rB = 35 the blocks start at rows 0 and 16, and rows 32 to 34 are left for the loop
    // below. Each block stops at column b0 + 15, enough to cover its part of the lower triangle.
    for (; b0 + kBSBtBlockRows <= rB; b0 += kBSBtBlockRows) {
        MatABt(mB + b0, kBSBtBlockRows, cB, mS, cB, mT);
        matABtAdd(mT, kBSBtBlockRows, cB, mB, b0 + kBSBtBlockRows, mR + b0, 1, 0, kBSBtBlockRows, 0, 0);
    }
    for (int i = b0; i < rB; ++i) {
        // The dot product with row l of S stands in for column l, so S must be symmetric with both
        // triangles filled.
        for (int l = 0; l < cB; ++l)
            mT[0][l] = vecXtY(mB[i], mS[l], cB);
        for (int j = 0; j <= i; ++j)
            mR[i][j] = vecXtY(mT[0], mB[j], cB);
    }
    CMatFree(mT, tRows, cB);
    matMirrorLower(mR, rB);
    return mR;
}

// Reads all of mS but computes only the lower triangle of the result, so mS must be symmetric for
// the mirrored half to be right.
double **MatBtSB(double **mB, int rB, double **mS, int cB, double **mR)
{
    if (!mR || mR == mB || mR == mS)
        return nullptr;
    if (!mS)
        return MatBtB(mB, rB, cB, mR);
    for (int i = 0; i < cB; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int k = 0; k < rB; ++k)
                for (int l = 0; l < rB; ++l)
                    s += mB[k][i] * mS[k][l] * mB[l][j];
            mR[i][j] = s;
        }
    matMirrorLower(mR, cB);
    return mR;
}

double **MatBtBVec(double **mX, int r, int c, const double *vMean, double **mR)
{
    if (!mR || mR == mX)
        return nullptr;
    // The fast path stores the centred data transposed, so that B'B becomes a product of rows. A
    // failed allocation is not an error: the row-by-row sum below gives the result instead.
    if (FUsingFastMath() && r >= 1 && c >= 1) {
        double **mT = CMatAlloc(c, r);
        if (mT) {
            for (int i = 0; i < r; ++i)
                for (int j = 0; j < c; ++j)
                    mT[j][i] = vMean ? mX[i][j] - vMean[j] : mX[i][j];
            MatBBt(mT, c, r, mR);
            CMatFree(mT, c, r);
            return mR;
        }
    }
    return MatXXtVec(mX, 0, r - 1, c, vMean, mR);
}

// Quadratic form of row i, reading only the diagonal and upper triangle of mS; each off-diagonal
// term counts twice. For x = (1, 2) and S with diagonal 2, 3 and off-diagonal 1, the steps add 6
// and 12, giving 18.
double DDiagXSXt(int i, double **mX, double **mS, int n)
{
    const double *x = mX[i];
    double s = 0.0;
    if (!mS) {
        for (int j = 0; j < n; ++j)
            s += x[j] * x[j];
        return s;
    }
    for (int j = 0; j < n; ++j) {
        // A zero element contributes nothing, so its whole inner sum is saved; sparse rows gain
        // most.
        if (x[j] == 0.0)
            continue;
        double t = 0.0;
        for (int k = j + 1; k < n; ++k)
            t += mS[j][k] * x[k];
        s += x[j] * (mS[j][j] * x[j] + 2 * t);
    }
    return s;
}

// The same form for column j of mX, again without reading below the diagonal of mS.
double DDiagXtSXtt(int j, double **mX, double **mS, int n)
{
    double s = 0.0;
    if (!mS) {
        for (int i = 0; i < n; ++i)
            s += mX[i][j] * mX[i][j];
        return s;
    }
    for (int a = 0; a < n; ++a) {
        const double xa = mX[a][j];
        double t = 0.0;
        for (int k = a + 1; k < n; ++k)
            t += mS[a][k] * mX[k][j];
        s += xa * (mS[a][a] * xa + 2 * t);
    }
    return s;
}

double **MatSumOuter(double **mR, double **mX, int r, int c) { return crossProductRows(mX, 0, r - 1, c, nullptr, mR); }
