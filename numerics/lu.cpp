// Crout L U decomposition with partial pivoting, its log-determinant, and the
// solves built on the compact factor.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numerics/decomp_work.h"
#include "numerics/lu_panels.h"
#include "numerics/matmul_internal.h"
#include "numerics/product_tile.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"
#include "yvnan.h"

namespace {

constexpr int kSolveBlock = 64;

// Sum over k < j of L[i][k] U[k][c]: along column c of the factor, or as a
// contiguous dot product when the transposed factor is kept in mWork.
inline double croutSum(double **m, double **mWork, int i, int c, int j)
{
    if (mWork)
        return vecXtY(m[i], mWork[c], j);
    double s = 0.0;
    for (int k = 0; k < j; ++k)
        s += m[i][k] * m[k][c];
    return s;
}

// The end of a decomposition whose column j is singular: from j on no
// interchanges and zero diagonals (in the work matrix too). The code n + 1.
int singularFrom(int j, double **m, int n, int *piPiv, double **mWork)
{
    for (int k = j; k < n; ++k) {
        if (piPiv)
            piPiv[k] = k;
        m[k][k] = 0.0;
        if (mWork)
            mWork[k][k] = 0.0;
    }
    return n + 1;
}

// Crout steps shared by the pivoting and non-pivoting forms, one column at a
// time. Result 0 or the singular code n + 1.
int croutColumns(double **m, int n, int *piPiv, double **mWork, double *v)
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
        if (!(std::fabs(v[j]) > eps))
            return singularFrom(j, m, n, piPiv, mWork);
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

// ---- Blocked Crout -------------------------------------------------------
//
// Element (i, c) of the factor is A[i][c] minus the sum over k < min(i, c)
// of L[i][k] U[k][c], summed as croutSum sums: one running sum from 0.0
// without mWork, the four partial sums of vecXtY with it. Both are running
// sums in increasing k, so for j0 a multiple of 4 the sums over k < j0 are
// exact beginnings of every element's own sum. The blocked form works by
// panels of kPanel columns [j0, j1): the beginnings of the panel's columns
// (rows j0 on) and of its rows (columns j1 on) come from a product-shaped
// kernel (luPrefixSums); the column steps then run within the panel from
// there, choosing the same pivots, and the panel's rows of U are finished
// from their beginnings (for a group of panels at once beyond the last one's
// columns, from their beginnings before the group). Each element ends with
// the same bits as in croutColumns; only the order in which elements are
// computed differs.

constexpr int kPanel = 32; // a multiple of 4
// The panels' rows of U go kRowColumns columns at a time, one block of the
// prefix sums' columns: their beginnings then stay in the second-level cache
// until the rows are finished.
constexpr int kRowColumns = kLuPackColumns;
// Panels go in groups whose rows of U, beyond the group's last columns, are
// finished together: the prefix sums then read U's rows above the group (and
// pack them) once for all its rows of L, where each panel's rows finished for
// the next panel's columns cost more the longer the group. Two panels a group
// below n = 900, four below 1400, kGroup from there: measured in one program
// with the groups in turn, four against two 3-7 % off the time at n = 2000,
// 2-5 % at 1500, none at 1000 and 1-2 % more at 500 and 750; eight with the
// rows of a panel at a time (finishPanelRows) 2-7 % off four's at 1500 and
// 2000, four so 1-2 % off two's at 1000.
constexpr int kGroup = 8;
std::atomic<int> forcedGroup{0};

int groupFor(int n)
{
    const int forced = forcedGroup.load(std::memory_order_relaxed);
    return forced ? forced : n >= 1400 ? kGroup : n >= 900 ? 4 : 2;
}

struct Panels {
    int n, np;       // np: 1 (one running sum) or 4 (four partial sums)
    int group;       // panels in a group (groupFor)
    double *cols;    // np planes of n rows by kPanel: beginnings of the panel's columns
    double *rows;    // RowsDoubles: beginnings of a group's rows, np planes by kRowColumns columns
    double *held;    // the panel by columns: kPanel columns of n (rows j0 on)
    double *heldPre; // the column beginnings the same way: np planes of kPanel by n
    double *pack;    // luPrefixSums's work memory
    size_t colPlane() const { return static_cast<size_t>(n) * kPanel; }
    // luPrefixSums has fewer than n terms and columns.
    static int64_t Doubles(int n, int np, int group)
    {
        return (2 * int64_t{np} + 1) * n * kPanel + RowsDoubles(n, np, group) + luPackDoubles(n, n) + kLuPackAlign / 8;
    }
    // Never less than 2 np n kPanel: at the sizes that choose groups the
    // work block keeps the size it had with pairs of panels (a smaller one
    // changed which of a program's allocations the C library maps afresh).
    static int64_t RowsDoubles(int n, int np, int group)
    {
        return int64_t{np} * kPanel * std::max(2 * int64_t{n}, int64_t{group} * luRowRoom(std::min(n, kRowColumns)));
    }
};

// The sum of element (i, c) over k < kEnd, L's row being li, from its
// beginning p (np values) over k < j0; kEnd >= j0.
inline double finishSum(const double *p, size_t plane, int np, const double *li, double *const *m, int c, int j0,
                        int kEnd)
{
    if (np == 1) {
        double s = p[0];
        for (int t = j0; t < kEnd; ++t)
            s += li[t] * m[t][c];
        return s;
    }
    if (kEnd <= 4) { // vecXtY's short sums (then j0 is 0)
        if (kEnd < 1)
            return 0.0;
        double s = li[0] * m[0][c];
        for (int t = 1; t < kEnd; ++t)
            s += li[t] * m[t][c];
        return s;
    }
    double p0 = p[0], p1 = p[plane], p2 = p[2 * plane], p3 = p[3 * plane];
    const int n4 = kEnd & ~3;
    int t = j0;
    for (; t < n4; t += 4) {
        p0 += li[t] * m[t][c];
        p1 += li[t + 1] * m[t + 1][c];
        p2 += li[t + 2] * m[t + 2][c];
        p3 += li[t + 3] * m[t + 3][c];
    }
    for (; t < kEnd; ++t)
        p0 += li[t] * m[t][c];
    return fourSums(p0, p1, p2, p3);
}

// Exchanges elements c0..c1-1 of two rows, eight at a time.
void swapRows(double *a, double *b, int c0, int c1)
{
    constexpr int kBlock = 8;
    double t[kBlock];
    int c = c0;
    for (; c + kBlock <= c1; c += kBlock) {
        std::memcpy(t, a + c, sizeof t);
        std::memcpy(a + c, b + c, sizeof t);
        std::memcpy(b + c, t, sizeof t);
    }
    for (; c < c1; ++c)
        std::swap(a[c], b[c]);
}

// Rows r0..r1-1 of U (r0 the first of a group of panels, r1 - r0 at most
// w.group kPanel) in the columns c0 to c1 - 1, kRowColumns at a time: their
// beginnings over k < r0, then the rows finished in order.
void finishPanelRows(double **m, const Panels &w, int r0, int r1, int c0, int c1)
{
    if (r1 <= r0)
        return;
    for (int b0 = c0; b0 < c1; b0 += kRowColumns) {
        const int b1 = std::min(b0 + kRowColumns, c1), width = b1 - b0;
        // luPrefixSums writes up to luRowRoom(width) columns a row.
        const size_t stride = static_cast<size_t>(luRowRoom(width)),
                     plane = static_cast<size_t>(w.group) * kPanel * stride;
        // The first group's beginnings are 0.0 (a null p for luFinishRows).
        if (r0 > 0)
            luPrefixSums(m + r0, r1 - r0, r0, m, b0, width, w.np, w.rows, stride, plane, w.pack);
        int r = r0;
        for (; w.np == 4 && r < r1 && r <= 4; ++r) { // vecXtY's short sums
            const double *p = w.rows + (r - r0) * stride;
            for (int c = b0; c < b1; ++c)
                m[r][c] -= finishSum(p + (c - b0), plane, w.np, m[r], m, c, r0, r);
        }
        // Four rows at a time, in the blocks of four their sums share. In
        // groups of more than two panels a panel's rows at a time: past the
        // first panel, their beginnings go on over the group's rows above
        // them (finished by then) through the tiles.
        const int sub = w.group > 2 ? kPanel : r1 - r0;
        for (int s0 = r0; s0 < r1; s0 += sub) {
            const int s1 = std::min(s0 + sub, r1);
            double *const p = w.rows + (s0 - r0) * stride;
            if (s0 > r0)
                luPrefixSums(m + s0, s1 - s0, s0, m, b0, width, w.np, p, stride, plane, w.pack, r0);
            for (int nr; r < s1; r += nr) {
                nr = std::min(4 - (r & 3), s1 - r);
                luFinishRows(m, b1, r, nr, s0, b0, w.np, s0 > 0 ? w.rows + (r - r0) * stride : nullptr, stride, plane);
            }
        }
    }
}

// The rows of U above rEnd turned into the work matrix, mWork[c][r] =
// m[r][c] for r < rEnd and c >= r, a block of rows at a time: the rows of U
// are final once done and nothing reads the work matrix before the end.
void keepTransposed(double **m, int n, int rEnd, double **mWork)
{
    constexpr int kBlock = 32;
    for (int r0 = 0; r0 < rEnd; r0 += kBlock) {
        const int r1 = std::min(r0 + kBlock, rEnd), cEnd = std::min(r0 + kBlock, n);
        for (int c = r0; c < cEnd; ++c)
            for (int r = r0; r < std::min(r1, c + 1); ++r)
                mWork[c][r] = m[r][c];
        luTranspose(m + r0, cEnd, mWork + cEnd, r0, r1 - r0, n - cEnd);
    }
}

// The panel's columns j0 .. j1 - 1 of the rows from j0 on, from the matrix
// into the panel held by columns (w.held, rows counted from j0), or back.
void movePanel(double **m, int n, int j0, int j1, const Panels &w, bool back)
{
    double *held[kPanel];
    for (int c = 0; c < j1 - j0; ++c)
        held[c] = w.held + static_cast<size_t>(c) * n;
    if (back)
        luTranspose(held, 0, m + j0, j0, j1 - j0, n - j0);
    else
        luTranspose(m + j0, j0, held, 0, n - j0, j1 - j0);
}

int croutPanels(double **m, int n, int *piPiv, double **mWork, double *v, const Panels &w)
{
    const double eps = DGetInvertEps();
    const size_t cPlane = w.colPlane(), stride = static_cast<size_t>(n);
    double *const held = w.held;
    for (int j0 = 0; j0 < n; j0 += kPanel) {
        const int j1 = std::min(j0 + kPanel, n), width = j1 - j0, rows = n - j0;
        // The first row of the panel's group (kGroup above).
        const int groupStart = j0 - j0 % (w.group * kPanel);
        // Beginnings of the panel's columns, rows j0 on, turned to run down
        // the columns as the held panel does.
        if (j0 > 0) {
            luPrefixSums(m + j0, rows, j0, m, j0, width, w.np, w.cols, kPanel, cPlane, w.pack);
            constexpr int kChunk = 64;
            for (int q = 0; q < w.np; ++q) {
                double *preCol[kPanel];
                const double *preRow[kChunk];
                for (int c = 0; c < width; ++c)
                    preCol[c] = w.heldPre + q * cPlane + c * stride;
                for (int i0 = 0; i0 < rows; i0 += kChunk) {
                    const int nr = std::min(kChunk, rows - i0);
                    for (int i = 0; i < nr; ++i)
                        preRow[i] = w.cols + q * cPlane + static_cast<size_t>(i0 + i) * kPanel;
                    luTranspose(preRow, 0, preCol, i0, nr, width);
                }
            }
        }
        // The first panel's beginnings are 0.0, a null heldPre for its steps.
        const double *const heldPre = j0 > 0 ? w.heldPre : nullptr;
        movePanel(m, n, j0, j1, w, false);
        double *const vp = v + j0; // v of row j0 + i at vp[i]
        for (int j = j0; j < j1; ++j) {
            const int cj = j - j0;
            double *const col = held + cj * stride;
            if (w.np == 4 && j <= 4) { // vecXtY's short sums (j0 is 0)
                for (int i = cj; i < rows; ++i) {
                    double s = 0.0;
                    if (j > 0) {
                        s = held[i] * col[0];
                        for (int t = 1; t < j; ++t)
                            s += held[t * stride + i] * col[t];
                    }
                    vp[i] = col[i] - s;
                }
            } else {
                luPanelColumn(held, stride, cj, (j & ~3) - j0, cj, rows, heldPre ? heldPre + cj * stride : nullptr,
                              cPlane, w.np, vp);
            }
            if (piPiv) {
                const int p = luFirstLargest(vp, cj, rows);
                if (p != cj) {
                    // The panel's own columns of m are stale until the held
                    // panel goes back; the columns already done need no
                    // beginnings any more.
                    swapRows(m[j], m[j0 + p], 0, j0);
                    swapRows(m[j], m[j0 + p], j1, n);
                    std::swap(vp[cj], vp[p]);
                    for (int c = 0; c < width; ++c)
                        std::swap(held[c * stride + cj], held[c * stride + p]);
                    for (int q = 0; heldPre && q < w.np; ++q)
                        for (int c = cj + 1; c < width; ++c)
                            std::swap(w.heldPre[q * cPlane + c * stride + cj], w.heldPre[q * cPlane + c * stride + p]);
                }
                piPiv[j] = j0 + p;
            }
            if (!(std::fabs(vp[cj]) > eps)) {
                // The rows of U above this one are whole, as column by column.
                movePanel(m, n, j0, j1, w, true);
                finishPanelRows(m, w, groupStart, j, j1, n);
                if (mWork)
                    keepTransposed(m, n, j, mWork);
                return singularFrom(j, m, n, piPiv, mWork);
            }
            col[cj] = vp[cj];
            luDivide(col, vp, cj + 1, rows, vp[cj]);
            // Row j of U within the panel, L's row gathered from the held
            // columns once for all of them.
            double lj[kPanel];
            for (int t = 0; t < cj; ++t)
                lj[t] = held[t * stride + cj];
            for (int c = cj + 1; c < width; ++c) {
                const double *uc = held + c * stride; // column j0 + c, rows from j0
                const double *pre = heldPre ? heldPre + c * stride + cj : nullptr;
                double sum;
                if (w.np == 1) {
                    sum = pre ? pre[0] : 0.0;
                    for (int t = 0; t < cj; ++t)
                        sum += lj[t] * uc[t];
                } else if (j <= 4) {
                    sum = 0.0;
                    if (j > 0) {
                        sum = lj[0] * uc[0];
                        for (int t = 1; t < j; ++t)
                            sum += lj[t] * uc[t];
                    }
                } else {
                    double p0 = 0.0, p1 = 0.0, p2 = 0.0, p3 = 0.0;
                    if (pre) {
                        p0 = pre[0];
                        p1 = pre[cPlane];
                        p2 = pre[2 * cPlane];
                        p3 = pre[3 * cPlane];
                    }
                    const int n4 = (j & ~3) - j0;
                    int t = 0;
                    for (; t < n4; t += 4) {
                        p0 += lj[t] * uc[t];
                        p1 += lj[t + 1] * uc[t + 1];
                        p2 += lj[t + 2] * uc[t + 2];
                        p3 += lj[t + 3] * uc[t + 3];
                    }
                    for (; t < cj; ++t)
                        p0 += lj[t] * uc[t];
                    sum = fourSums(p0, p1, p2, p3);
                }
                held[c * stride + cj] = uc[cj] - sum;
            }
        }
        movePanel(m, n, j0, j1, w, true);
        if (j1 - groupStart < w.group * kPanel && j1 < n) // not the group's last: the next panel's columns
            finishPanelRows(m, w, groupStart, j1, j1, std::min(j1 + kPanel, n));
        else
            finishPanelRows(m, w, groupStart, j1, j1, n);
    }
    if (mWork)
        keepTransposed(m, n, n, mWork);
    return 0;
}

// The decomposition by panels where it pays and its work memory can be
// had, else column by column: the same bits either way.
int croutDecompose(double **m, int n, int *piPiv, double **mWork, double *v)
{
    if (n > kPanel) {
        const int np = mWork ? 4 : 1, group = groupFor(n);
        const int64_t each = int64_t{np} * n * kPanel;
        if (Panels::Doubles(n, np, group) <= INT32_MAX) {
            DecompWork<double> block(static_cast<int>(Panels::Doubles(n, np, group)));
            if (block) {
                double *b = block.get();
                double *const rows = b + each, *const held = rows + Panels::RowsDoubles(n, np, group);
                double *const heldPre = held + int64_t{n} * kPanel;
                // The packed operand on a line of its own: its vectors are read whole.
                double *const pack = reinterpret_cast<double *>(
                    (reinterpret_cast<uintptr_t>(heldPre + each) + kLuPackAlign - 1) & ~uintptr_t{kLuPackAlign - 1});
                const Panels w{n, np, group, b, rows, held, heldPre, pack};
                return croutPanels(m, n, piPiv, mWork, v, w);
            }
        }
    }
    return croutColumns(m, n, piPiv, mWork, v);
}

inline double divOrZero(double s, double d) { return d != 0.0 ? s / d : 0.0; }

// Solves with the factors for m right-hand sides stored as rows of n.
void luSolvet(double **mL, double **mU, double **mX, int n, int m, int fDiagL)
{
    for (int r = 0; r < m; ++r) {
        double *x = mX[r];
        if (mL)
            for (int i = 0; i < n; ++i) {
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
        luSubtractRows(bi, mB, mL[i], i0, i, cols);
        if (fDiagL)
            for (int c = 0; c < cols; ++c)
                bi[c] = divOrZero(bi[c], mL[i][i]);
    }
}

void solveUpperBlock(double **mU, double **mB, int i0, int i1, int cols)
{
    for (int i = i1; i >= i0; --i) {
        double *bi = mB[i];
        luSubtractRows(bi, mB, mU[i], i + 1, i1 + 1, cols);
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

double DGetInvertEpsNorm(double **m, int n)
{
    // Eight rows at a time, each its own running sum in order of columns
    // (eight chains of additions side by side), the rows' largest kept as
    // std::max keeps it (a NaN sum passed over).
    constexpr int kRows = 8;
    double norm = 0.0;
    int i = 0;
    for (; i + kRows <= n; i += kRows) {
        const double *r[kRows];
        double s[kRows];
#pragma GCC unroll 8
        for (int k = 0; k < kRows; ++k) {
            r[k] = m[i + k];
            s[k] = 0.0;
        }
        for (int j = 0; j < n; ++j)
#pragma GCC unroll 8
            for (int k = 0; k < kRows; ++k)
                s[k] += std::fabs(r[k][j]);
        for (int k = 0; k < kRows; ++k)
            norm = std::max(norm, s[k]);
    }
    for (; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j)
            s += std::fabs(m[i][j]);
        norm = std::max(norm, s);
    }
    return DGetInvertEps() * norm;
}

int setLuPanelGroup(int panels)
{
    return forcedGroup.exchange(panels >= 1 && panels <= kGroup ? panels : 0, std::memory_order_relaxed);
}

int ILUPdec(double **m, int n, int *piPiv, double *pLogDet, int *pSign, double **mWork)
{
    if (pLogDet)
        *pLogDet = 1.0;
    if (pSign)
        *pSign = 0;
    if (n < 1 || !m || !piPiv)
        return 0;
    const double tol = DGetInvertEpsNorm(m, n);
    DecompWork<double> v(n);
    if (!v)
        return YV_NO_WORK_MEMORY;
    const int code = croutDecompose(m, n, piPiv, mWork, v.get());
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
    DecompWork<double> v(n);
    if (!v)
        return YV_NO_WORK_MEMORY;
    return croutDecompose(m, n, nullptr, nullptr, v.get());
}

int ILUPlogdet(double **mLU, int n, const int *piPiv, double tol, double *pLogDet)
{
    int sign = 1;
    if (n < 1) {
        *pLogDet = 0.0;
        return sign;
    }
    if (piPiv)
        for (int j = 0; j < n; ++j)
            if (piPiv[j] != j)
                sign = -sign;
    double logDet = 0.0;
    double smallest = std::fabs(mLU[0][0]);
    for (int i = 0; i < n; ++i) {
        double d = mLU[i][i];
        if (d < 0) {
            sign = -sign;
            d = -d;
        }
        if (d == 0.0) {
            *pLogDet = 1.0;
            return 0;
        }
        logDet += std::log(d);
        smallest = std::min(smallest, d);
    }
    *pLogDet = logDet;
    return smallest > tol ? sign : 2 * sign;
}

void LUPsolve(double **mL, double **mU, const int *piPiv, double *vB, int n)
{
    if (!vB)
        return;
    if (mL)
        for (int i = 0; i < n; ++i) {
            double t = vB[i];
            if (piPiv) {
                t = vB[piPiv[i]];
                vB[piPiv[i]] = vB[i];
            }
            for (int k = 0; k < i; ++k)
                if (vB[k] != 0.0)
                    t -= mL[i][k] * vB[k];
            vB[i] = divOrZero(t, mL[i][i]);
        }
    if (mU)
        for (int i = n - 1; i >= 0; --i)
            vB[i] = divOrZero(vB[i] - vecXtY(mU[i] + i + 1, vB + i + 1, n - i - 1), mU[i][i]);
}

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
    if (mL && piPiv && mB && n >= 1)
        for (int j = 0; j < n; ++j)
            if (piPiv[j] != j)
                std::swap_ranges(mB[j], mB[j] + m, mB[piPiv[j]]);
    return LUsolveEx(mL, mU, mB, n, m, fDiagL, 0);
}

int LUPsolveInv(double **mL, double **mU, const int *piPiv, double **mInv, int n)
{
    if (n < 1 || !mInv)
        return 0;
    MatI(mInv, n);
    if (n > kSolveBlock) {
        const int code = LUsolveEx(mL, mU, mInv, n, n, 0, 1);
        if (code != 0)
            return code;
        // The column interchanges from the last, row by row (each row
        // takes the same sequence of swaps).
        if (piPiv)
            for (int i = 0; i < n; ++i) {
                double *row = mInv[i];
                for (int j = n - 1; j >= 0; --j)
                    if (piPiv[j] != j)
                        std::swap(row[j], row[piPiv[j]]);
            }
        return 0;
    }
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
