// What is built on the singular value decomposition: rank, matrix and vector
// norms, the null space and generalised inverses.
#include <cmath>

#include "numerics/decomp_work.h"
#include "yvdecomp.h"
#include "yvkernels.h"
#include "yvmatrix.h"

namespace {

// The largest absolute row sum, or the smallest with fSmallest.
double extremeAbsRowSum(double **m, int r, int c, bool fSmallest)
{
    double best = 0.0;
    for (int i = 0; i < r; ++i) {
        double s = 0.0;
        for (int j = 0; j < c; ++j)
            s += std::fabs(m[i][j]);
        // The first row seeds best whatever its sum. Starting from 0 alone, the smallest row sum
        // could never rise above 0.
        if (i == 0 || (fSmallest ? s < best : s > best))
            best = s;
    }
    return best;
}

double largestAbsColSum(double **m, int r, int c)
{
    double best = 0.0;
    for (int j = 0; j < c; ++j) {
        double s = 0.0;
        for (int i = 0; i < r; ++i)
            s += std::fabs(m[i][j]);
        if (j == 0 || s > best)
            best = s;
    }
    return best;
}

// Scale of the zero tolerance: the largest absolute row sum, 1 when 0.
double toleranceScale(double **m, int r, int c)
{
    const double s = extremeAbsRowSum(m, r, c, false);
    return s == 0.0 ? 1.0 : s;
}

// Singular values at or below this count as zero. Callers take the scale from the matrix before it
// is decomposed, and its floor of 1 keeps the tolerance from collapsing to 0 for a zero matrix.
double zeroTolerance(double scale) { return 10.0 * scale * DGetInvertEps(); }

constexpr int kFrobeniusUpper = 'F';
constexpr int kFrobeniusLower = 'f';

// Type -1 gives the smallest absolute element, 0 the largest, 1 the sum, 2 or either Frobenius
// code the Euclidean length, and above 2 the general power norm; other types give 0. n must be at
// least 1, since element 0 is read before the loop.
double vectorNorm(const double *x, int stride, double **m, int n, int type)
{
    // Elements are x[i * stride] when x is given, else m[i][0].
    auto at = [&](int i) { return std::fabs(x ? x[i * stride] : m[i][0]); };
    if (type == -1 || type == 0) {
        double best = at(0);
        for (int i = 1; i < n; ++i) {
            const double a = at(i);
            if (type == -1 ? a < best : a > best)
                best = a;
        }
        return best;
    }
    if (type == 1) {
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += at(i);
        return s;
    }
    // The Frobenius codes are character values well above 2, so they must be caught here, before
    // the test below takes them for powers.
    if (type == 2 || type == kFrobeniusUpper || type == kFrobeniusLower) {
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += at(i) * at(i);
        return std::sqrt(s);
    }
    if (type > 2) {
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += std::pow(at(i), static_cast<double>(type));
        // For elements 3 and -4 with type 3 this is the cube root of 27 + 64 = 91, about 4.5.
        return std::pow(s, 1.0 / type);
    }
    return 0.0;
}

} // namespace

extern "C" int IMatRank(double **mA, int r, int c, double tol, int fAbsolute)
{
    const int K = r < c ? r : c;
    if (K < 1)
        return 0;
    // No floor of 1 is needed for a zero matrix: the limit becomes 0, and the strict comparison
    // below still leaves out singular values of 0.
    const double scale = fAbsolute ? 1.0 : extremeAbsRowSum(mA, r, c, false);
    DecompWork<double> w(K);
    if (!w)
        return -1;
    const int code = ISVDdecVals(mA, r, c, w.get());
    if (code != 0)
        return code;
    const double limit = tol * scale;
    int rank = 0;
    for (int i = 0; i < K; ++i)
        if (w[i] > limit)
            ++rank;
    return rank;
}

extern "C" double DMatNorm(double **mA, int r, int c, int type)
{
    if (r < 1)
        return 0.0;
    // A single row or column is treated as a vector instead, which changes the meaning of the
    // type: for the row (3, -4), type 0 gives 4, not the row sum 7.
    if (r >= 2 && c >= 2) {
        switch (type) {
        case -1:
            return extremeAbsRowSum(mA, r, c, true);
        case 0:
            return extremeAbsRowSum(mA, r, c, false);
        case 1:
            return largestAbsColSum(mA, r, c);
        case 2: {
            const int K = r < c ? r : c;
            DecompWork<double> w(K);
            if (!w || ISVDdecVals(mA, r, c, w.get()) != 0)
                return 0.0;
            // Relies on the singular values coming largest first.
            return w[0];
        }
        case kFrobeniusUpper:
        case kFrobeniusLower: {
            double s = 0.0;
            for (int i = 0; i < r; ++i)
                for (int j = 0; j < c; ++j)
                    s += mA[i][j] * mA[i][j];
            return std::sqrt(s);
        }
        default:
            return 0.0;
        }
    }
    if (c < 1)
        return 0.0;
    if (r == 1)
        return vectorNorm(mA[0], 1, nullptr, c, type);
    return vectorNorm(nullptr, 0, mA, r, type);
}

// Finds the directions orthogonal to the columns of mA and returns their number, r minus the rank,
// or -1 on failure. The result overwrites mA, whose rows must have room for r columns, not just c.
extern "C" int INullSpace(double **mA, int r, int c, int fComplement)
{
    if (r < c)
        return -1;
    if (r < 1)
        return 0;
    const double scale = toleranceScale(mA, r, c);
    // Padding with zero columns to r by r adds nothing to the rank but makes U square, so that it
    // also holds the directions the columns of mA do not reach.
    for (int i = 0; i < r; ++i)
        for (int j = c; j < r; ++j)
            mA[i][j] = 0.0;

    DecompBlock u(r, r);
    DecompWork<double> w(r);
    if (!u || !w)
        return -1;
    if (IDecSVD(mA, r, r, w.get(), 1, u.get(), 0, nullptr, 1) != 0)
        return -1;
    const double tol = zeroTolerance(scale);
    int rank = 0;
    for (int i = 0; i < r; ++i)
        if (w[i] > tol)
            ++rank;

    double **U = u.get();
    if (fComplement) {
        for (int i = 0; i < r; ++i)
            for (int j = c; j < r; ++j)
                mA[i][j] = U[i][j];
    } else {
        // Columns of U from rank on belong to zero singular values and are moved to the front:
        // with r = 4 and rank 2, columns 2 and 3 land in 0 and 1.
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r - rank; ++j)
                mA[i][j] = U[i][rank + j];
    }
    return r - rank;
}

// With mA = U W V', the result is V W^-1 U', which is c by r. The work is done on a copy in U, and
// mR is written only once the decomposition has succeeded.
extern "C" double **MatGenInvert(double **mA, int r, int c, double **mR, double *vW)
{
    if (r < 1 || c < 1 || !mA || !mR)
        return nullptr;
    const int M = r > c ? r : c, K = r > c ? c : r;
    DecompBlock ub(M, K), vb(M, K);
    DecompWork<double> w(M);
    if (!ub || !vb || !w)
        return nullptr;
    double **U = ub.get(), **V = vb.get();
    // A wide matrix is transposed so that the decomposition has at least as many rows as columns;
    // the final product then swaps U and V to undo this.
    if (r >= c)
        MatCopy(U, mA, r, c);
    else
        MatCopyTranspose(U, mA, r, c);
    const double scale = toleranceScale(U, M, K);
    if (IDecSVD(U, M, K, w.get(), 1, U, 1, V, 0) != 0)
        return nullptr;
    if (vW)
        for (int j = 0; j < K; ++j)
            vW[j] = w[j];

    const double tol = zeroTolerance(scale);
    for (int j = 0; j < K; ++j) {
        // Negligible singular values get the factor 0 instead of a huge reciprocal: 4 and 0 become
        // 0.25 and 0.
        const double f = w[j] > tol ? 1.0 / w[j] : 0.0;
        for (int i = 0; i < K; ++i)
            V[i][j] *= f;
    }
    if (r >= c)
        MatABt(V, K, K, U, M, mR);
    else
        MatABt(U, M, K, V, K, mR);
    return mR;
}

// Needs only U, because for a symmetric positive semidefinite matrix the left and right singular
// vectors agree and the inverse is U W^-1 U'.
extern "C" double **MatGenInvertSym(double **mA, int n, double **mR, double *vW)
{
    if (n < 1 || !mA || !mR)
        return nullptr;
    DecompBlock ub(n, n);
    DecompWork<double> w(n);
    if (!ub || !w)
        return nullptr;
    double **U = ub.get();
    MatCopy(U, mA, n, n);
    const double scale = toleranceScale(U, n, n);
    if (IDecSVD(U, n, n, w.get(), 1, U, 0, nullptr, 0) != 0)
        return nullptr;
    if (vW)
        for (int j = 0; j < n; ++j)
            vW[j] = w[j];

    const double tol = zeroTolerance(scale);
    for (int j = 0; j < n; ++j) {
        // The square root splits each reciprocal over the two copies of U in the product: for w =
        // 4 the factor is 0.5, and 0.5 * 0.5 = 1/4.
        const double f = w[j] > tol ? 1.0 / std::sqrt(w[j]) : 0.0;
        for (int i = 0; i < n; ++i)
            U[i][j] *= f;
    }
    return MatBSBt(U, n, nullptr, n, mR);
}
