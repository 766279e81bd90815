// Householder QR with column pivoting on transposed data (k rows of T
// elements), its rank test, and the application of stored reflections.
#include <cmath>
#include <utility>

#include "numerics/decomp_work.h"
#include "yvdecomp.h"
#include "yvkernels.h"

namespace {

// Factorises data whose k variables are rows of T elements, by one Householder reflection per row.
// Afterwards row j holds its part of the triangular factor up to the diagonal and the tail of its
// reflection vector beyond it, the leading 1 being implied and the factor kept in vTau. IDecQRt
// runs the factorisation and then IDecQRtRank, which reads only the triangular part. The two
// multiply routines apply reflections given as complete vectors.
double rowSumSq(const double *x, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += x[i] * x[i];
    return s;
}

double dotFrom(const double *v, const double *x, int from, int to)
{
    return from < to ? DVecXtY(v + from, x + from, to - from) : 0.0;
}

// First index of the largest norm among [from, k).
int largestNorm(const double *norms, int from, int k)
{
    int best = from;
    for (int i = from + 1; i < k; ++i)
        if (norms[i] > norms[best])
            best = i;
    return best;
}

// Exchanges the contents, not the row pointers, so the caller's pointers keep their order.
void swapRows(double **m, int a, int b, int c)
{
    for (int j = 0; j < c; ++j)
        std::swap(m[a][j], m[b][j]);
}

// Reflection y += scale (v'y) v over the T elements.
void reflect(const double *v, double *y, int T, double scale)
{
    double s = 0.0;
    for (int i = 0; i < T; ++i)
        s += v[i] * y[i];
    s *= scale;
    for (int i = 0; i < T; ++i)
        y[i] += s * v[i];
}

} // namespace

extern "C" int iDefaultDecQRtEx(double **mXt, int k, int T, int *piPiv, double *vTau)
{
    DecompWork<double> norms(k), v(T);
    if (!norms || !v)
        return 0;
    if (k < 1)
        return 1;

    const bool pivot = piPiv != nullptr;
    for (int i = 0; i < k; ++i)
        norms[i] = rowSumSq(mXt[i], 0, T);
    int cand = pivot ? largestNorm(norms.get(), 0, k) : 0;

    int j = 0;
    for (;;) {
        // With pivoting cand has the largest remaining norm, so zero here means no remaining row
        // has anything left to reduce.
        if (norms[cand] == 0.0)
            break;
        if (pivot) {
            if (cand != j) {
                swapRows(mXt, j, cand, T);
                std::swap(norms[j], norms[cand]);
            }
            // Records the interchange made at step j, not a finished permutation: the swaps must
            // be replayed in order.
            piPiv[j] = cand;
        }

        // The reflection from x = Xt[j][j..T-1]; v[j] is the leading 1.
        double *x = mXt[j];
        const double a = x[j];
        const double sigma = rowSumSq(x, j + 1, T);
        double tau = -2.0;
        v[j] = 1.0;
        if (sigma != 0.0) {
            const double root = std::sqrt(a * a + sigma);
            // Taking the root with the sign of a avoids cancellation. For x = (3, 4), sigma = 16,
            // root = 5 and d = 8, so v = (1, 0.5), tau = -2 / 1.25 = -1.6 and the new diagonal is
            // 3 - 1.6 * 5 = -5.
            const double d = a >= 0.0 ? a + root : a - root;
            for (int i = j + 1; i < T; ++i)
                v[i] = x[i] / d;
            tau = -2.0 / (1.0 + sigma / (d * d));
        } else {
            for (int i = j + 1; i < T; ++i)
                v[i] = 0.0;
        }
        for (int r = j + 1; r < k; ++r) {
            double *y = mXt[r];
            const double s = tau * dotFrom(v.get(), y, j, T);
            for (int i = j; i < T; ++i)
                y[i] += s * v[i];
        }
        // The diagonal must be updated first, as its dot product needs the old tail of x, which
        // the loop below replaces by v.
        x[j] += tau * dotFrom(v.get(), x, j, T);
        for (int i = j + 1; i < T; ++i)
            x[i] = v[i];
        vTau[j] = tau;

        // Downdate the remaining norms by the new element j of each row.
        for (int r = j + 1; r < k; ++r) {
            norms[r] -= mXt[r][j] * mXt[r][j];
            // Rounding in the repeated subtraction can push a norm below zero; it is then summed
            // afresh from the elements still to be reduced.
            if (norms[r] < 0.0)
                norms[r] = rowSumSq(mXt[r], j + 1, T);
        }
        // Leaving here keeps the search below from reading past the last norm.
        if (j + 1 == k)
            return 1;
        cand = pivot ? largestNorm(norms.get(), j + 1, k) : j + 1;
        ++j;
        // With more rows than elements nothing is left to reflect: k = 3, T = 2 stops after two
        // steps.
        if (j == T)
            break;
    }

    // Stopped early: identity pivots and zero diagonal for the rest.
    if (pivot)
        for (int t = j; t < k; ++t)
            piPiv[t] = t;
    // An exact zero on the diagonal makes the rank count stop here.
    for (int t = j; t < k && t < T; ++t)
        mXt[t][t] = 0.0;
    return 1;
}

extern "C" int IDecQRtRank(double **mXt, int k, int T, int *pRank)
{
    const int kk = k < T ? k : T;
    if (kk < 1) {
        *pRank = 0;
        return -1;
    }
    double smax = 0.0, smin = 0.0;
    for (int j = 0; j < kk; ++j) {
        // The squared length of row j in the triangular factor, which the reflections leave equal
        // to that of the data row.
        const double s = rowSumSq(mXt[j], 0, j + 1);
        if (j == 0 || s > smax)
            smax = s;
        if (j == 0 || s < smin)
            smin = s;
    }
    // An all-zero factor is answered here, before the ratio below would divide zero by zero.
    if (smax == 0.0) {
        *pRank = 0;
        return -1;
    }
    const double eps = DGetInvertEps();
    const int code = smin / smax <= eps ? 2 : 1;
    const double tol = std::sqrt(smax) * eps;
    int rank = 0;
    // Counts leading diagonal elements only: 5, 2, 0 gives rank 2 and a negative return code.
    while (rank < kk && std::fabs(mXt[rank][rank]) > tol)
        ++rank;
    *pRank = rank;
    return rank < kk ? -code : code;
}

// Returns 0 when there is no data or a step fails, with the rank left at 0; otherwise the code is
// 1 or 2, negative for deficient rank.
extern "C" int IDecQRt(double **mXt, int k, int T, int *piPiv, int *pRank)
{
    int rankLocal = 0;
    if (pRank == nullptr)
        pRank = &rankLocal;
    *pRank = 0;
    if (k < 1 || T < 1)
        return 0;
    DecompWork<double> tau(k);
    if (!tau)
        return 0;
    if (IDecQRtEx(mXt, k, T, piPiv, tau.get()) == 0)
        return 0;
    return IDecQRtRank(mXt, k, T, pRank);
}

// Each row of mY is one vector, reflected by mV[0] first. The scale comes from the full length of
// v, so leading elements must be stored explicitly; a zero vector ends the whole sequence.
extern "C" void DecQRtMult(double **mV, double *, int T, double **mY, int n, int k)
{
    for (int j = 0; j < k; ++j) {
        const double *v = mV[j];
        const double s = rowSumSq(v, 0, T);
        if (s == 0.0)
            return;
        for (int r = 0; r < n; ++r)
            reflect(v, mY[r], T, -2.0 / s);
    }
}

// Same reflections in the same order, but the vectors are the columns of mY.
extern "C" void DecQRtMul(double **mV, double *, int T, double **mY, int n, int k)
{
    for (int j = 0; j < k; ++j) {
        const double *v = mV[j];
        const double s = rowSumSq(v, 0, T);
        if (s == 0.0)
            return;
        for (int c = 0; c < n; ++c) {
            double d = 0.0;
            for (int i = 0; i < T; ++i)
                d += v[i] * mY[i][c];
            d *= -2.0 / s;
            for (int i = 0; i < T; ++i)
                mY[i][c] += d * v[i];
        }
    }
}
