// Symmetric eigenproblems: Householder tridiagonalisation and the implicit
// QL iteration with shifts (the tred2 and tql2 procedures of the Handbook
// for Automatic Computation, Wilkinson and Reinsch 1971, as in EISPACK), and
// the generalised symmetric problem through the Choleski factor.
//
// The reduction works from the first row down on the elements right of the
// diagonal (the upper triangle), so that every inner loop runs along a row;
// the QL iteration then deflates from the last index down, which is tql2 on
// the matrix reflected about its anti-diagonal. Eigenvectors are rows.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/decomp_work.h"
#include "numerics/matmul_internal.h"
#include "numerics/simd_rows.h"
#include "yvdecomp.h"
#include "yveigen.h"
#include "yvkernels.h"
#include "yvlinalg.h"

namespace {

// The smallest normal double divided by 2^-52.
constexpr double kTol = 1.0020841800044864e-292;
constexpr int kMaxIter = 50;

// Dot product in the order of the products' own (vecXtY), so that the
// reduction's sums have the bits a product of the same rows has.
inline double dot4(const double *x, const double *y, int n) { return vecXtY(x, y, n); }

int symmetricEigen(double **m, double *vEval, int n, bool vectors)
{
    if (!m || !vEval || n < 0)
        return 2;
    if (n == 0)
        return 0;
    DecompWork<double> e(n);
    if (!e)
        return 2;
    HHsym(m, vEval, e.get(), n, kTol, vectors ? 1 : 0);
    const int it = IQLsym(vectors ? m : nullptr, vEval, e.get(), n, kMaxIter);
    QSortVecMat(vEval, nullptr, vectors ? m : nullptr, n, 0, n - 1);
    return it < 0 ? 1 : 0;
}

} // namespace

extern "C" {

void HHsym(double **a, double *d, double *e, int n, double tol, int fVectors)
{
    if (!a || !d || !e || n < 1)
        return;
    // Reflection k is I - v v' / h with v in row k right of the diagonal;
    // 1/h is kept below the diagonal at (k+1, k), p in e[k+1..].
    for (int k = 0; k + 2 < n; ++k) {
        double *v = a[k] + k + 1;
        const int len = n - k - 1;
        double sigma = 0.0;
        for (int j = 0; j < len; ++j)
            sigma += v[j] * v[j];
        d[k] = a[k][k];
        if (sigma <= tol) {
            e[k] = v[0];
            a[k + 1][k] = 0.0;
            continue;
        }
        const double f = v[0];
        const double g = f >= 0 ? -std::sqrt(sigma) : std::sqrt(sigma);
        const double h = sigma - f * g;
        e[k] = g;
        v[0] = f - g;
        const double beta = 1.0 / h;
        a[k + 1][k] = beta;
        // p = A22 v / h from the upper triangle of A22, row by row.
        double *p = e + k + 1;
        for (int i = 0; i < len; ++i)
            p[i] = 0.0;
        for (int i = 0; i < len; ++i) {
            const double *ai = a[k + 1 + i] + k + 1;
            const double vi = v[i];
            rowAddScaled(p + i + 1, ai + i + 1, vi, len - i - 1);
            p[i] += ai[i] * vi + dot4(ai + i + 1, v + i + 1, len - i - 1);
        }
        double vp = 0.0;
        for (int i = 0; i < len; ++i) {
            p[i] *= beta;
            vp += v[i] * p[i];
        }
        const double kk = beta * vp / 2;
        for (int i = 0; i < len; ++i)
            p[i] -= kk * v[i];
        // A22 -= v q' + q v' on the upper triangle.
        for (int i = 0; i < len; ++i) {
            double *ai = a[k + 1 + i] + k + 1;
            rowSubTwoScaled(ai + i, p + i, v[i], v + i, p[i], len - i);
        }
    }
    if (n >= 2) {
        d[n - 2] = a[n - 2][n - 2];
        e[n - 2] = a[n - 2][n - 1];
    }
    d[n - 1] = a[n - 1][n - 1];
    e[n - 1] = 0.0;
    if (!fVectors)
        return;
    // W = H_(n-3) ... H_0, built from the last reflection on by
    // right-multiplication over the trailing block; its rows are the basis.
    for (int i = n - 2 < 0 ? 0 : n - 2; i < n; ++i)
        for (int j = n - 2 < 0 ? 0 : n - 2; j < n; ++j)
            a[i][j] = i == j ? 1.0 : 0.0;
    for (int k = n - 3; k >= 0; --k) {
        const int b = k + 1, len = n - b;
        // Row and column b of the block are those of the identity.
        for (int j = b; j < n; ++j) {
            a[b][j] = j == b ? 1.0 : 0.0;
            a[j][b] = j == b ? 1.0 : 0.0;
        }
        const double beta = a[b][k];
        if (beta == 0.0)
            continue;
        const double *v = a[k] + b;
        for (int r = b; r < n; ++r) {
            double *w = a[r] + b;
            // w - s v, as w + v (-s): the same bits.
            rowAddScaled(w, v, -(beta * dot4(w, v, len)), len);
        }
    }
    for (int j = 0; j < n; ++j) {
        a[0][j] = j == 0 ? 1.0 : 0.0;
        a[j][0] = j == 0 ? 1.0 : 0.0;
    }
}

int IQLsym(double **mZ, double *d, double *e, int n, int maxIter)
{
    if (!d || !e || n < 1)
        return 0;
    // e[i] becomes the coupling of i-1 and i.
    for (int i = n - 1; i > 0; --i)
        e[i] = e[i - 1];
    e[0] = 0.0;
    // tql2 in reflected indices: D(i) = d[n-1-i], E(i) = e[n-1-i] (the
    // coupling of i and i+1), Z(i) = mZ[n-1-i].
    auto D = [&](int i) -> double & { return d[n - 1 - i]; };
    auto E = [&](int i) -> double & { return e[n - 1 - i]; };
    // The rotations of Z go through a queue (they never feed back into the
    // iteration); rotating Z(i) and Z(i+1) by (c, s) is the row rotation of
    // the pair (Z(i+1), Z(i)), the same products and sums in the other order.
    RowRotationQueue rotations(mZ, n);
    int total = 0;
    for (int l = 0; l < n; ++l) {
        int iter = 0, m;
        do {
            for (m = l; m < n - 1; ++m) {
                const double dd = std::fabs(D(m)) + std::fabs(D(m + 1));
                if (std::fabs(E(m)) <= kEps * dd)
                    break;
            }
            if (m == l)
                break;
            if (iter == maxIter)
                return -1;
            ++iter;
            ++total;
            double g = (D(l + 1) - D(l)) / (2.0 * E(l));
            double r = pythag(g, 1.0);
            g = D(m) - D(l) + E(l) / (g + (g >= 0 ? std::fabs(r) : -std::fabs(r)));
            double s = 1.0, c = 1.0, p = 0.0;
            int i;
            bool underflow = false;
            for (i = m - 1; i >= l; --i) {
                double f = s * E(i);
                const double b = c * E(i);
                r = pythag(f, g);
                E(i + 1) = r;
                if (r == 0.0) {
                    D(i + 1) -= p;
                    E(m) = 0.0;
                    underflow = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = D(i + 1) - p;
                r = (D(i) - g) * s + 2.0 * c * b;
                p = s * r;
                D(i + 1) = g + p;
                g = c * r - b;
                if (mZ) // Z(i+1) <- s Z(i) + c Z(i+1); Z(i) <- c Z(i) - s Z(i+1).
                    rotations.add(n - 2 - i, n - 1 - i, c, s);
            }
            if (underflow)
                continue;
            D(l) -= p;
            E(l) = g;
            E(m) = 0.0;
        } while (m != l);
    }
    return total;
}

int IEigValSym(double **m, double *vEval, int n) { return symmetricEigen(m, vEval, n, false); }

int IEigVecSym(double **m, double *vEval, int n) { return symmetricEigen(m, vEval, n, true); }

int iDefaultEigensym(double **m, int n, double *vEval, int fVectors)
{
    return fVectors ? IEigVecSym(m, vEval, n) : IEigValSym(m, vEval, n);
}

int IGenEigVecSym(double **mA, double **mB, double *vEval, double *vWork, int n)
{
    if (!mA || !mB || !vEval || !vWork || n < 0)
        return 2;
    if (n == 0)
        return 0;
    DecompBlock w(n, n);
    if (!w)
        return 2;
    double **W = w.get();
    if (!FPPtDec(mB, n))
        return -1;
    // W = L^-1, lower triangular.
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j)
            W[i][j] = 0.0;
        W[i][i] = 1.0 / mB[i][i];
        for (int j = 0; j < i; ++j) {
            double s = 0.0;
            for (int k = j; k < i; ++k)
                s += mB[i][k] * W[k][j];
            W[i][j] = -s / mB[i][i];
        }
    }
    if (!MatBSBt(W, n, mA, n, mB))
        return 2;
    if (IEigenSym(mB, n, vEval, 1) != 0)
        return 1;
    // x_j = L^-T y_j: the rows of Y W.
    MatAB(mB, n, n, W, n, mA);
    for (int i = 0; i < n; ++i)
        vWork[i] = i;
    QSortVecMat(vEval, vWork, mA, n, 0, n - 1);
    return 0;
}

} // extern "C"
