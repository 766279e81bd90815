// The Crout L U decomposition as it was before it worked by panels, column
// by column: a frozen copy kept only as the reference that the bit-identity
// tests compare the current kernel with. Not used by the library. The solves
// and the log-determinant are the library's own.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/decomp_work.h"

#include "lu_reference.h"
#include "numerics/matmul_internal.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace lu_reference {

namespace {

// Factors a square matrix in place into a unit lower L and an upper U that share one array, then
// solves with those factors or forms the inverse. ILUPdec and ILUPdecNoPiv both run
// croutDecompose; given mWork, it keeps U transposed there, so that croutSum can multiply along
// two rows instead of striding down a column. The row swaps recorded in piPiv are successive
// exchanges, which LUPsolveEx replays on the right-hand sides and LUPsolveInv applies to the
// columns of the inverse. Systems of more than 64 rows are solved in blocks through MatAB if
// workspace can be had.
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
            // Takes off what the j finished columns of L and rows of U already account for. For
            // [[1, 2], [3, 4]] step 0 gives v = (1, 3), so row 1 becomes the pivot row; step 1
            // then gives 2 - (1/3) * 4 = 2/3.
            v[i] = m[i][j] - croutSum(m, mWork, i, j, j);
            if (piPiv && std::fabs(v[i]) > vmax) {
                vmax = std::fabs(v[i]);
                p = i;
            }
        }
        if (piPiv) {
            if (p != j) {
                // Whole rows move, so the multipliers left of column j travel with their row.
                // mWork needs no swap, as it holds only finished rows of U.
                std::swap_ranges(m[j], m[j] + n, m[p]);
                std::swap(v[j], v[p]);
            }
            piPiv[j] = p;
        }
        // Negated so that a NaN pivot ends here too. The zeroed diagonals make later solves yield
        // 0 for these unknowns through divOrZero.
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
        // Must follow the swap: row j of U depends on the multipliers of the row that has landed
        // at j.
        for (int c = j + 1; c < n; ++c)
            m[j][c] -= croutSum(m, mWork, j, c, j);
        if (mWork)
            for (int c = j; c < n; ++c)
                mWork[c][j] = m[j][c];
    }
    return 0;
}

constexpr int kSolveBlock = 64;

inline double divOrZero(double s, double d) { return d != 0.0 ? s / d : 0.0; }

// Solves with the factors for m right-hand sides stored as rows of n.
void luSolvet(double **mL, double **mU, double **mX, int n, int m, int fDiagL)
{
    for (int r = 0; r < m; ++r) {
        double *x = mX[r];
        if (mL)
            for (int i = 0; i < n; ++i) {
                // Entries before i are already solved, so this works in place. Without fDiagL the
                // diagonal of L counts as 1, since in a shared array that place holds the pivot of
                // U.
                const double s = x[i] - vecXtY(mL[i], x, i);
                x[i] = fDiagL ? divOrZero(s, mL[i][i]) : s;
            }
        if (mU)
            for (int i = n - 1; i >= 0; --i)
                x[i] = divOrZero(x[i] - vecXtY(mU[i] + i + 1, x + i + 1, n - i - 1), mU[i][i]);
    }
}

// The same for right-hand sides stored as the columns of B (n x m).
void luSolve(double **mL, double **mU, double **mB, int n, int m, int fDiagL, double *work)
{
    double *rows[1] = {work};
    for (int c = 0; c < m; ++c) {
        for (int i = 0; i < n; ++i)
            work[i] = mB[i][c];
        luSolvet(mL, mU, rows, n, 1, fDiagL);
        for (int i = 0; i < n; ++i)
            mB[i][c] = work[i];
    }
}

// Rows i0..i1 of B: forward solve with the diagonal block of L over the
// first cols columns.
void solveLowerBlock(double **mL, double **mB, int i0, int i1, int cols, int fDiagL)
{
    for (int i = i0; i <= i1; ++i) {
        double *bi = mB[i];
        // Starts at i0 because the caller has already subtracted the contribution of the rows
        // above the block.
        for (int k = i0; k < i; ++k) {
            const double l = mL[i][k];
            const double *bk = mB[k];
            for (int c = 0; c < cols; ++c)
                bi[c] -= l * bk[c];
        }
        if (fDiagL)
            for (int c = 0; c < cols; ++c)
                bi[c] = divOrZero(bi[c], mL[i][i]);
    }
}

void solveUpperBlock(double **mU, double **mB, int i0, int i1, int cols)
{
    for (int i = i1; i >= i0; --i) {
        double *bi = mB[i];
        for (int k = i + 1; k <= i1; ++k) {
            const double u = mU[i][k];
            const double *bk = mB[k];
            for (int c = 0; c < cols; ++c)
                bi[c] -= u * bk[c];
        }
        for (int c = 0; c < cols; ++c)
            bi[c] = divOrZero(bi[c], mU[i][i]);
    }
}

void luSolveBlocked(double **mL, double **mU, double **mB, int n, int m, int fDiagL, int fLowerRHS, double **mW)
{
    std::vector<double *> view(kSolveBlock);
    if (mL)
        for (int i0 = 0; i0 < n; i0 += kSolveBlock) {
            const int ni = std::min(kSolveBlock, n - i0);
            const int i1 = i0 + ni - 1;
            // For a lower triangular right-hand side, row i of the solution is zero past column i,
            // so no column past i1 is needed. The fill below writes those zeros out, because later
            // blocks and the backward pass read them.
            const int cols = fLowerRHS ? i1 + 1 : m;
            if (i0 > 0) {
                MatAB(mL + i0, ni, i0, mB, cols, mW);
                MatAdd(mB + i0, ni, cols, mW, -1.0, mB + i0);
            }
            solveLowerBlock(mL, mB, i0, i1, cols, fDiagL);
            if (fLowerRHS)
                for (int i = i0; i <= i1; ++i)
                    std::fill(mB[i] + i + 1, mB[i] + m, 0.0);
        }
    if (mU) {
        // Rounds up: 150 rows give 213 / 64 = 3 blocks, the last one starting at 128 with 22 rows.
        const int nBlocks = (n + kSolveBlock - 1) / kSolveBlock;
        for (int b = nBlocks - 1; b >= 0; --b) {
            const int i0 = b * kSolveBlock;
            const int ni = std::min(kSolveBlock, n - i0);
            const int i1 = i0 + ni - 1;
            if (i1 + 1 < n) {
                for (int ii = 0; ii < ni; ++ii)
                    view[ii] = mU[i0 + ii] + i1 + 1;
                MatAB(view.data(), ni, n - i1 - 1, mB + i1 + 1, m, mW);
                MatAdd(mB + i0, ni, m, mW, -1.0, mB + i0);
            }
            solveUpperBlock(mU, mB, i0, i1, m);
        }
    }
}

} // namespace

int LUsolveEx(double **mL, double **mU, double **mB, int n, int m, int fDiagL, int fLowerRHS)
{
    if (n < 1 || m < 1 || !mB)
        return 0;
    double stackWork[4];
    double *work = stackWork;
    if (n > 4) {
        work = static_cast<double *>(DecompAlloc(n, sizeof(double)));
        if (!work)
            return NoWorkMemory(mB, n, m);
    }
    double **mW = nullptr;
    const int wCols = std::max(m, kSolveBlock);
    if (n > kSolveBlock)
        mW = CMatAlloc(kSolveBlock, wCols);
    // A failed CMatAlloc is not an error: the column by column solve needs only work.
    if (mW) {
        luSolveBlocked(mL, mU, mB, n, m, fDiagL, fLowerRHS && m == n, mW);
        CMatFree(mW, kSolveBlock, wCols);
    } else {
        luSolve(mL, mU, mB, n, m, fDiagL, work);
    }
    if (work != stackWork)
        std::free(work);
    return 0;
}

int LUPsolveEx(double **mL, double **mU, const int *piPiv, double **mB, int n, int m, int fDiagL)
{
    // The swaps go in ascending order, as a later one may move a row that an earlier one has
    // placed.
    if (mL && piPiv && mB && n >= 1)
        for (int j = 0; j < n; ++j)
            if (piPiv[j] != j)
                std::swap_ranges(mB[j], mB[j] + m, mB[piPiv[j]]);
    return lu_reference::LUsolveEx(mL, mU, mB, n, m, fDiagL, 0);
}

int LUPsolveInv(double **mL, double **mU, const int *piPiv, double **mInv, int n)
{
    if (n < 1 || !mInv)
        return 0;
    MatI(mInv, n);
    if (n > kSolveBlock) {
        const int code = lu_reference::LUsolveEx(mL, mU, mInv, n, n, 0, 1);
        if (code != 0)
            return code;
        // The inverse is that of L U times the row swaps, so they act on its columns, last swap
        // first.
        if (piPiv)
            for (int j = n - 1; j >= 0; --j)
                if (piPiv[j] != j)
                    for (int i = 0; i < n; ++i)
                        std::swap(mInv[i][j], mInv[i][piPiv[j]]);
        return 0;
    }
    // Row j of mInv holds column j of the inverse of L U until the final transpose. Entries of y
    // before j are zero, so the sums start at j. The factors of [[1, 2], [3, 4]] give rows (1,
    // -1/2) and (-2, 3/2), which are swapped and transposed into [[-2, 1], [3/2, -1/2]].
    for (int j = 0; j < n; ++j) {
        double *y = mInv[j];
        for (int i = j + 1; i < n; ++i)
            y[i] = -vecXtY(mL[i] + j, y + j, i - j);
        for (int i = n - 1; i >= 0; --i)
            y[i] = divOrZero(y[i] - vecXtY(mU[i] + i + 1, y + i + 1, n - i - 1), mU[i][i]);
    }
    if (piPiv)
        for (int j = n - 1; j >= 0; --j)
            if (piPiv[j] != j)
                std::swap_ranges(mInv[j], mInv[j] + n, mInv[piPiv[j]]);
    MatTranspose(mInv, n);
    return 0;
}

int ILUPdec(double **m, int n, int *piPiv, double *pLogDet, int *pSign, double **mWork)
{
    // Preset so that an empty matrix or a failed decomposition leaves 1 and sign 0 in the outputs.
    if (pLogDet)
        *pLogDet = 1.0;
    if (pSign)
        *pSign = 0;
    if (n < 1 || !m || !piPiv)
        return 0;
    // Taken before croutDecompose overwrites m.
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
    // Without a pivot array no rows move, so a tiny diagonal value fails even when a larger one
    // lies below it.
    return croutDecompose(m, n, nullptr, nullptr, v.data());
}

int iDefaultInvert(double **m, int n, double *pLogDet, int *pSign)
{
    if (!m || n < 1)
        return 1;
    std::vector<int> piv(static_cast<size_t>(n));
    double **lu = MatAllocBlock(n, n);
    MatCopy(lu, m, n, n);
    // Once copied, m serves as scratch for the transposed U and then receives the inverse, so a
    // failure does not leave the original matrix in it.
    const int code = ILUPdec(lu, n, piv.data(), pLogDet, pSign, m);
    int result = 1;
    if (code == 0)
        result = lu_reference::LUPsolveInv(lu, lu, piv.data(), m, n);
    MatFreeBlock(lu);
    return result;
}

} // namespace lu_reference
