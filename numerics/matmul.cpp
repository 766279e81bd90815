// The default matrix-multiplication kernel with cache blocking, and the
// product front functions that call through the MatMul slot.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numerics/kernel_slots.h"
#include "numerics/matmul_internal.h"
#include "numerics/product_tile.h"
#include "numerics/vector_dispatch.h"
#include "yvmatrix.h"

namespace {

typedef Vec<4> v4d;

// Unaligned load of four doubles (kept as a statement: vectors are not passed
// by value, so the default build's calling convention does not matter).
#define YV_LOAD4(dst, p) std::memcpy(&(dst), (p), sizeof(v4d))

inline double dotShort(const double *x, const double *y, int n)
{
    double s = x[0] * y[0];
    for (int t = 1; t < n; ++t)
        s += x[t] * y[t];
    return s;
}

// RA x RB dot products of length k >= 5, each in four lanes p0..p3.
template <int RA, int RB>
inline __attribute__((always_inline)) void dotTile(const double *const *a, const double *const *b, int k, double *out)
{
    v4d acc[RA][RB];
    for (int i = 0; i < RA; ++i)
        for (int j = 0; j < RB; ++j)
            acc[i][j] = v4d{0, 0, 0, 0};
    const int k4 = k & ~3;
    for (int t = 0; t < k4; t += 4) {
        v4d bv[RB];
        for (int j = 0; j < RB; ++j)
            YV_LOAD4(bv[j], b[j] + t);
        for (int i = 0; i < RA; ++i) {
            v4d av;
            YV_LOAD4(av, a[i] + t);
            for (int j = 0; j < RB; ++j)
                acc[i][j] += av * bv[j];
        }
    }
    for (int i = 0; i < RA; ++i)
        for (int j = 0; j < RB; ++j) {
            double p0 = acc[i][j][0];
            for (int t = k4; t < k; ++t)
                p0 += a[i][t] * b[j][t];
            out[i * RB + j] = fourSums(p0, acc[i][j][1], acc[i][j][2], acc[i][j][3]);
        }
}

inline void store(double *const *rRows, int r, int j, double s, int fSet)
{
    if (fSet)
        rRows[r][j] = s;
    else
        rRows[r][j] += s;
}

template <int RA, int RB>
inline __attribute__((always_inline)) void tileStore(const double *const *a, const double *const *b, int k,
                                                     double *const *rRows, int r, int j, int fSet)
{
    double out[RA * RB];
    dotTile<RA, RB>(a, b, k, out);
    for (int i = 0; i < RA; ++i)
        for (int jj = 0; jj < RB; ++jj)
            store(rRows, r + i, j + jj, out[i * RB + jj], fSet);
}

// One band of rows against columns 0..jEnd-1 of B (jEnd may differ per row
// only through the triangle handled by the caller).
inline __attribute__((always_inline)) void abtRowsWith(const double *const *aRows, int nRows, int k,
                                                       const double *const *bRows, int nB, double *const *rRows,
                                                       int fSet, int fLower)
{
    int r = 0;
    for (; r + 2 <= nRows; r += 2) {
        const double *a[2] = {aRows[r], aRows[r + 1]};
        // Columns that both rows need.
        const int jFull = fLower ? std::min(r + 1, nB) : nB;
        int j = 0;
        for (; j + 4 <= jFull; j += 4)
            tileStore<2, 4>(a, bRows + j, k, rRows, r, j, fSet);
        for (; j < jFull; ++j)
            tileStore<2, 1>(a, bRows + j, k, rRows, r, j, fSet);
        if (fLower && r + 1 < nB)
            tileStore<1, 1>(a + 1, bRows + r + 1, k, rRows, r + 1, r + 1, fSet);
    }
    for (; r < nRows; ++r) {
        const double *a[1] = {aRows[r]};
        const int jEnd = fLower ? std::min(r + 1, nB) : nB;
        int j = 0;
        for (; j + 4 <= jEnd; j += 4)
            tileStore<1, 4>(a, bRows + j, k, rRows, r, j, fSet);
        for (; j < jEnd; ++j)
            tileStore<1, 1>(a, bRows + j, k, rRows, r, j, fSet);
    }
}

// abtRowsWith at each vector level (each gives the same bits: nothing is
// contracted).
struct AbtRows {
    static constexpr const char *kName = "matmulRows";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *const *aRows, int nRows, int k, const double *const *bRows, int nB,
                                     double *const *rRows, int fSet, int fLower)
    {
        abtRowsWith(aRows, nRows, k, bRows, nB, rRows, fSet, fLower);
    }
};

void abtRowsKernel(const double *const *aRows, int nRows, int k, const double *const *bRows, int nB,
                   double *const *rRows, int fSet, int fLower)
{
    DispatchedKernel<AbtRows>::call(aRows, nRows, k, bRows, nB, rRows, fSet, fLower);
}

constexpr int kBlockBudget = 12288; // doubles in one bK x bC block (96 KiB)
constexpr int kMaxBlockSide = 96;

inline int roundUp4(int x) { return (x + 3) & ~3; }

// Work blocks taken from the matrix cache and given back on every path.
struct CacheBlock {
    double **m = nullptr;
    int r = 0, c = 0;
    bool take(int rows, int cols)
    {
        r = rows;
        c = cols;
        m = CMatAlloc(rows, cols);
        return m != nullptr;
    }
    ~CacheBlock()
    {
        if (m)
            CMatFree(m, r, c);
    }
};

// Copies the operand part starting at index p0 (nb vectors of kb elements
// from k0 on) into the rows of the work block: rows of A when fTrans,
// columns of A otherwise.
void copyOperand(double **mA, int fTrans, int p0, int nb, int k0, int kb, double **w)
{
    if (fTrans) {
        for (int ii = 0; ii < nb; ++ii)
            std::memcpy(w[ii], mA[p0 + ii] + k0, sizeof(double) * kb);
    } else {
        for (int kk = 0; kk < kb; ++kk) {
            const double *src = mA[k0 + kk] + p0;
            for (int ii = 0; ii < nb; ++ii)
                w[ii][kk] = src[ii];
        }
    }
}

bool packedColumnsAdd(double *const *mA, int rows, int k, double *const *mB, int k0, int j0, int nB, double *const *mR,
                      int rCol, int fSet, int iFrom, int kOff);

bool packedPays(int rows, int k, int nB);

int packColumns(int k);

bool packedWideCall(double *const *mA, int rows, int k, int bK, double *const *mB, int cR, double *const *mR, int nc);

// Columns of B that packedWide packs for all the terms at once: at most this
// many doubles (16 MiB) of work memory, which is kept.
constexpr int kWidePackBudget = 1 << 21;

// All of R = A B for B in column form through the packed tiles, when every
// inner block of bK terms takes the packed path: blocks of columns about as
// wide as the packed path packs at once (of equal widths). Where B's part of
// a block for all the terms fits in kWidePackBudget (widths a multiple of
// 16), packedWideTiles; else each block against every inner block in order
// and all the rows. A is packed once per inner block and column block and
// each part of B once. False when it is not done (R is then still to be
// computed).
bool packedWide(double **mA, int rows, int k, int bK, double **mB, int cR, double **mR)
{
    const int kb = std::min(bK, k);
    const int widest = std::min(packColumns(kb), kWidePackBudget / k) / 16 * 16;
    const int step = widest >= 16 ? widest : packColumns(kb);
    const int nBlocks = (cR + step - 1) / step;
    int nc = (cR + nBlocks - 1) / nBlocks;
    if (widest >= 16)
        nc = (nc + 15) / 16 * 16;
    const int last = cR - (nBlocks - 1) * nc; // the narrowest block
    if (!packedPays(rows, kb, last) || (k % bK != 0 && !packedPays(rows, k % bK, last)))
        return false;
    if (widest >= 16)
        return packedWideCall(mA, rows, k, bK, mB, cR, mR, nc);
    for (int j0 = 0; j0 < cR; j0 += nc) {
        const int nb = std::min(nc, cR - j0);
        for (int k0 = 0; k0 < k; k0 += bK)
            if (!packedColumnsAdd(mA, rows, std::min(bK, k - k0), mB, k0, j0, nb, mR, j0, k0 == 0, 0, k0))
                return false;
    }
    return true;
}

// R (rR x cR) = op(A) op(B)' where op(A) is A (rR x k) or, with fTransA, the
// transpose of A (k x rR); op(B) is B (cR x k) with fTransB, else the
// transpose of B (k x cR). Result 0 when a work block cannot be had.
int matABblocked(double **mA, int k, double **mB, int fTransA, int fTransB, double **mR, int rR, int cR)
{
    int bR, bK, bC;
    getBlockSize(rR, k, cR, fTransA, fTransB, &bR, &bK, &bC);
    bR = std::min(bR, rR);
    bK = std::min(bK, k);
    bC = std::min(bC, cR);
    const bool fitsB = fTransB && bC == cR && bK == k;
    const bool fitsR = bR == rR && bC == cR;
    CacheBlock blkA, blkB, blkR;
    if ((fTransA && !blkA.take(bR, bK)) || (!fitsB && !blkB.take(bC, bK)) || (!fitsR && !blkR.take(bR, bC)))
        return 0;

    if (!fTransA && !fTransB && bR == rR && packedWide(mA, rR, k, bK, mB, cR, mR))
        return 1;
    for (int i0 = 0; i0 < rR; i0 += bR) {
        const int rb = std::min(bR, rR - i0);
        for (int j0 = 0; j0 < cR; j0 += bC) {
            const int nb = std::min(bC, cR - j0);
            double **r = fitsR ? mR : blkR.m;
            for (int k0 = 0; k0 < k; k0 += bK) {
                const int kb = std::min(bK, k - k0);
                // B in column form is packed for the tiles straight from
                // its rows where the packed path is taken.
                if (!fTransA && !fTransB && packedColumnsAdd(mA, rb, kb, mB, k0, j0, nb, r, 0, k0 == 0, i0, k0))
                    continue;
                double **b = mB;
                if (!fitsB) {
                    b = blkB.m;
                    copyOperand(mB, fTransB, j0, nb, k0, kb, b);
                }
                if (fTransA) {
                    copyOperand(mA, 0, i0, rb, k0, kb, blkA.m);
                    matABtAdd(blkA.m, rb, kb, b, nb, r, k0 == 0, 0, rb, 0, 0);
                } else {
                    matABtAdd(mA, rb, kb, b, nb, r, k0 == 0, i0, i0 + rb, k0, 0);
                }
            }
            if (!fitsR)
                for (int ii = 0; ii < rb; ++ii)
                    std::memcpy(mR[i0 + ii] + j0, r[ii], sizeof(double) * nb);
        }
    }
    return 1;
}

// Symmetric product: A A' of an n x k matrix (fTrans) or A' A of a k x n
// matrix; lower triangle computed, then mirrored. 0 when a block is missing.
int matABblockedSym(double **mA, int k, double ** /*mB*/, int fTrans, double **mR, int n)
{
    int bR, bK, bC;
    getBlockSize(n, k, n, !fTrans, fTrans, &bR, &bK, &bC);
    bK = std::min(bK, k);
    bC = std::min(bC, n);
    if (fTrans && bK == k && bC == n) {
        matABtAdd(mA, n, k, mA, n, mR, 1, 0, n, 0, 1);
        matMirrorLower(mR, n);
        return 1;
    }
    CacheBlock w1, w2, blkR;
    if (!w1.take(bC, bK) || !w2.take(bC, bK) || (n > bC && !blkR.take(bC, bC)))
        return 0;

    bool forward = true;
    int heldI0 = -1, heldK0 = -1; // operand part i0 over inner block k0 in w1
    for (int i0 = 0; i0 < n; i0 += bC) {
        const int ni = std::min(bC, n - i0);
        for (int j0 = i0; j0 < n; j0 += bC) {
            const int nj = std::min(bC, n - j0);
            double **r = n > bC ? blkR.m : mR;
            const int nInner = (k + bK - 1) / bK;
            for (int step = 0; step < nInner; ++step) {
                const int kIdx = forward ? step : nInner - 1 - step;
                const int k0 = kIdx * bK;
                const int kb = std::min(bK, k - k0);
                if (heldI0 != i0 || heldK0 != k0) {
                    copyOperand(mA, fTrans, i0, ni, k0, kb, w1.m);
                    heldI0 = i0;
                    heldK0 = k0;
                }
                double **opJ = w1.m;
                if (j0 != i0) {
                    copyOperand(mA, fTrans, j0, nj, k0, kb, w2.m);
                    opJ = w2.m;
                }
                matABtAdd(opJ, nj, kb, w1.m, ni, r, step == 0, 0, nj, 0, i0 == j0);
            }
            forward = !forward;
            if (n > bC)
                for (int jj = 0; jj < nj; ++jj) {
                    const int cols = i0 == j0 ? jj + 1 : ni;
                    std::memcpy(mR[j0 + jj] + i0, r[jj], sizeof(double) * cols);
                }
        }
    }
    matMirrorLower(mR, n);
    return 1;
}

void matNaN(double **mR, int r, int c)
{
    if (r >= 1 && c >= 1)
        MatNaN(mR, r, c);
}

// R = A B', A rA x k, B rB x k, A and B distinct.
void matABt(double **mA, int rA, int k, double **mB, int rB, double **mR)
{
    if (rA < 1 || rB < 1 || k < 1)
        return;
    if (rA == 1 && rB == 1) {
        mR[0][0] = vecXtY(mA[0], mB[0], k);
        return;
    }
    if (useBlockSize(rA, k, rB, 0, 1) && matABblocked(mA, k, mB, 0, 1, mR, rA, rB))
        return;
    matABtAdd(mA, rA, k, mB, rB, mR, 1, 0, rA, 0, 0);
}

// Plain A B: each element summed over k in order from 0. Row i of R is built
// as a running sum over the rows of B, which keeps that order per element.
void plainAB(double **mA, int rA, int cA, double **mB, int cB, double **mR)
{
    for (int i = 0; i < rA; ++i) {
        double *r = mR[i];
        const double *a = mA[i];
        for (int j = 0; j < cB; ++j)
            r[j] = 0.0;
        for (int t = 0; t < cA; ++t) {
            const double at = a[t];
            const double *b = mB[t];
            for (int j = 0; j < cB; ++j)
                r[j] += at * b[j];
        }
    }
}

// Plain A' B (or A' A lower triangle when fLower): element (i, j) is the sum
// over k of A[k][i] B[k][j] in order from 0.
void plainAtB(double **mA, int rA, int cA, double **mB, int cB, double **mR, bool fLower)
{
    for (int i = 0; i < cA; ++i) {
        double *r = mR[i];
        const int jEnd = fLower ? i + 1 : cB;
        for (int j = 0; j < jEnd; ++j)
            r[j] = 0.0;
        for (int t = 0; t < rA; ++t) {
            const double at = mA[t][i];
            const double *b = mB[t];
            for (int j = 0; j < jEnd; ++j)
                r[j] += at * b[j];
        }
    }
}

inline bool contiguousColumn(double **m, int rows) { return rows == 1 || m[1] == m[0] + 1; }

// The packed path of matABtAdd. Each element's sum is the one the dot
// products above take (four partial sums over the terms 4m..4m+3, the tail in
// the first, combined by fourSums), but the SIMD lanes run across
// NR columns of the result instead of across the partial sums: a tile of MR
// rows by NR columns keeps 4 x MR x NR/W vector accumulators, one set per
// partial sum, so no lane ever adds terms of two different elements and no
// sum needs a horizontal reduction. The operands are packed first (MR rows or
// NR columns interleaved term by term, zero-padded at the edges) so that the
// tile walks contiguous memory; padding lanes are computed and dropped.
// Products and sums stay separate operations (the build does not contract
// them), so every element has the bits of the scalar sum. The tile itself is
// the one the L U decomposition's sums run (tileTerms, product_tile.h).

// Work memory of the packed path, kept between calls (the product of two
// matrices of one shape then allocates nothing).
double *packBuffer(size_t doubles)
{
    static double *buf = nullptr;
    static size_t have = 0;
    if (doubles > have) {
        std::free(buf);
        have = 0;
        buf = static_cast<double *>(std::aligned_alloc(64, (doubles * sizeof(double) + 63) & ~size_t(63)));
        if (!buf)
            return nullptr;
        have = doubles;
    }
    return buf;
}

// Rows p0..p0+n-1 of a row-form operand (from column kOff, k terms) packed in
// slivers of S rows: sliver q holds term t of its rows at [t * S + row].
template <int S>
inline __attribute__((always_inline)) void packSlivers(const double *const *m, int p0, int n, int kOff, int k,
                                                       double *dst)
{
    for (int q = 0; q < n; q += S) {
        const int rows = std::min(S, n - q);
        for (int rr = 0; rr < S; ++rr) {
            if (rr < rows) {
                const double *src = m[p0 + q + rr] + kOff;
                // The same row of the next sliver is fetched meanwhile: the
                // rows are far apart, and each is a new start for the
                // processor's own fetching.
                if (q + S + rr < n)
                    for (int t = 0; t < k; t += 8)
                        __builtin_prefetch(m[p0 + q + S + rr] + kOff + t);
                for (int t = 0; t < k; ++t)
                    dst[t * S + rr] = src[t];
            } else {
                for (int t = 0; t < k; ++t)
                    dst[t * S + rr] = 0.0;
            }
        }
        dst += size_t(S) * k;
    }
}

// The same slivers from an operand held in column form: row j of the packed
// operand is column j0 + j of m from row k0 on (k terms), so each term of a
// sliver is read as S neighbouring elements of one row of m.
template <int S>
inline __attribute__((always_inline)) void packColumnSlivers(const double *const *m, int k0, int j0, int n, int k,
                                                             double *dst)
{
    for (int q = 0; q < n; q += S) {
        const int cols = std::min(S, n - q);
        if (cols == S) {
            for (int t = 0; t < k; ++t)
                std::memcpy(dst + size_t(t) * S, m[k0 + t] + j0 + q, sizeof(double) * S);
            dst += size_t(S) * k;
            continue;
        }
        for (int t = 0; t < k; ++t) {
            const double *src = m[k0 + t] + j0 + q;
            double *d = dst + size_t(t) * S;
            int rr = 0;
            for (; rr < cols; ++rr)
                d[rr] = src[rr];
            for (; rr < S; ++rr)
                d[rr] = 0.0;
        }
        dst += size_t(S) * k;
    }
}

// Where the B operand of the packed path is read: its rows (row form), or
// with colForm its columns j0.. from row k0 on.
struct BSource {
    const double *const *m;
    int colForm, k0, j0;
};

// One MR x (NV W) tile: s[i][v] = the sums of row i of the A sliver with the
// columns of lane group v of the B sliver, over k >= 5 terms.
template <int W, int MR, int NV>
inline __attribute__((always_inline)) void tileSums(const double *ap, const double *bp, int k, Vec<W> (&s)[MR][NV])
{
    constexpr int NR = W * NV;
    Vec<W> acc[4][MR][NV];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q)
#pragma GCC unroll 8
        for (int i = 0; i < MR; ++i)
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v)
                acc[q][i][v] = Vec<W>{};
    auto a = [ap](int i, int t) __attribute__((always_inline)) { return ap[t * MR + i]; };
    auto b = [bp](int t) __attribute__((always_inline)) { return bp + t * NR; };
    const int k4 = k & ~3;
    tileTerms<W, 4, MR, NV, true>(acc, 0, k4, a, b);
    tileTerms<W, 1, MR, NV, false>(acc, k4, k, a, b);
#pragma GCC unroll 8
    for (int i = 0; i < MR; ++i)
#pragma GCC unroll 8
        for (int v = 0; v < NV; ++v)
            fourSums(s[i][v], acc[0][i][v], acc[1][i][v], acc[2][i][v], acc[3][i][v]);
}

// Block sizes of the packed path: rows of A packed at once, and columns of B
// packed at once: as many as fill kPackColsBudget doubles (the second cache)
// with the terms of one inner block, at least kPackCols; rows of A that
// packedWideTiles takes through every inner block in turn.
constexpr int kPackRows = 96;
constexpr int kWideRows = 192;
constexpr int kPackCols = 192;
constexpr int kPackColsBudget = 1 << 17;

int packColumns(int k) { return std::max(kPackCols, kPackColsBudget / k); }

// Adds (or with fSet writes) the sums of one MR x (NV W) tile to R at row i
// and column j: the mValid x nValid part that lies in R, with fLower only
// the part on and below the diagonal (diag: the row's index less the
// column's).
template <int W, int MR, int NV>
inline __attribute__((always_inline)) void storeTile(const Vec<W> (&sums)[MR][NV], double *const *mR, int i, int j,
                                                     int mValid, int nValid, int fSet, int fLower, int diag)
{
    typedef Vec<W> V;
    if (mValid == MR && nValid == W * NV && (!fLower || diag >= W * NV - 1)) {
#pragma GCC unroll 8
        for (int ii = 0; ii < MR; ++ii)
#pragma GCC unroll 8
            for (int v = 0; v < NV; ++v) {
                double *dst = mR[i + ii] + j + v * W;
                V r = sums[ii][v];
                if (!fSet) {
                    V old;
                    std::memcpy(&old, dst, sizeof(V));
                    r = old + r;
                }
                std::memcpy(dst, &r, sizeof(V));
            }
        return;
    }
    for (int ii = 0; ii < mValid; ++ii) {
        const int jEnd = fLower ? std::min(nValid, diag + ii + 1) : nValid;
        for (int jj = 0; jj < jEnd; ++jj)
            store(mR, i + ii, j + jj, sums[ii][jj / W][jj % W], fSet);
    }
}

// matABtAdd for k >= 5 through packed tiles of MR x NV W.
template <int W, int MR, int NV>
inline __attribute__((always_inline)) bool packedABtAdd(const double *const *mA, int rows, int k, BSource src, int nB,
                                                        double *const *mR, int rCol, int fSet, int kOff, int fLower)
{
    typedef Vec<W> V;
    constexpr int NR = W * NV;
    constexpr int mcMax = (kPackRows + MR - 1) / MR * MR;
    const int packCols = (packColumns(k) + NR - 1) / NR * NR;
    const int ncMax = packCols;
    double *const buf = packBuffer(size_t(mcMax + ncMax) * k);
    if (!buf)
        return false;
    double *const bPack = buf;
    double *const aPack = buf + size_t(ncMax) * k;
    for (int j0 = 0; j0 < nB; j0 += packCols) {
        // In the lower triangle no row before j0 needs these columns.
        if (fLower && j0 >= rows)
            break;
        const int nc = std::min(packCols, nB - j0);
        if (src.colForm)
            packColumnSlivers<NR>(src.m, src.k0, src.j0 + j0, nc, k, bPack);
        else
            packSlivers<NR>(src.m, j0, nc, 0, k, bPack);
        for (int i0 = fLower ? j0 : 0; i0 < rows; i0 += kPackRows) {
            const int mc = std::min(kPackRows, rows - i0);
            packSlivers<MR>(mA, i0, mc, kOff, k, aPack);
            for (int jq = 0; jq < nc; jq += NR) {
                const int j = j0 + jq;
                const double *bp = bPack + size_t(jq) * k;
                for (int iq = 0; iq < mc; iq += MR) {
                    const int i = i0 + iq;
                    if (fLower && j > i + MR - 1)
                        continue;
                    V sums[MR][NV];
                    tileSums<W, MR, NV>(aPack + size_t(iq) * k, bp, k, sums);
                    storeTile<W, MR, NV>(sums, mR, i, rCol + j, std::min(MR, rows - i), std::min(NR, nB - j), fSet,
                                         fLower, i - j);
                }
            }
        }
    }
    return true;
}

// All of R = A B (B in column form, every inner block of bK terms on the
// packed path) by blocks of nc columns: the block's part of B for all the
// terms packed once (the inner blocks' slivers one after the other), then
// each block of kWideRows rows against every inner block in turn, so that
// the rows' part of R (1.5 MB at nc = 1000) stays in the caches while its
// inner blocks are added, rather than coming from memory once per inner
// block. Each element still takes its inner blocks in order.
template <int W, int MR, int NV>
inline __attribute__((always_inline)) bool packedWideTiles(const double *const *mA, int rows, int k, int bK,
                                                           const double *const *mB, int cR, double *const *mR, int nc)
{
    typedef Vec<W> V;
    constexpr int NR = W * NV;
    constexpr int mcMax = (kWideRows + MR - 1) / MR * MR;
    const int ncPad = (nc + NR - 1) / NR * NR;
    double *const buf = packBuffer(size_t(ncPad) * k + size_t(mcMax) * bK);
    if (!buf)
        return false;
    double *const bPack = buf;
    double *const aPack = buf + size_t(ncPad) * k;
    for (int j0 = 0; j0 < cR; j0 += nc) {
        const int nb = std::min(nc, cR - j0);
        for (int k0 = 0; k0 < k; k0 += bK)
            packColumnSlivers<NR>(mB, k0, j0, nb, std::min(bK, k - k0), bPack + size_t(k0) * ncPad);
        for (int i0 = 0; i0 < rows; i0 += kWideRows) {
            const int mc = std::min(kWideRows, rows - i0);
            for (int k0 = 0; k0 < k; k0 += bK) {
                const int kb = std::min(bK, k - k0);
                packSlivers<MR>(mA, i0, mc, k0, kb, aPack);
                const double *bBlock = bPack + size_t(k0) * ncPad;
                for (int jq = 0; jq < nb; jq += NR) {
                    const double *bp = bBlock + size_t(jq) * kb;
                    // The next sliver (of this inner block, else the first of
                    // the next) is fetched to the first cache meanwhile, a
                    // few of its lines after each tile: B's pack (16 MB at n =
                    // 2000) comes from memory, and a new sliver's first tile
                    // would otherwise wait for its lines.
                    const double *next = jq + NR < nb ? bp + size_t(NR) * kb
                        : k0 + bK < k                 ? bBlock + size_t(bK) * ncPad
                                                      : nullptr;
                    const int lines = NR * kb / 8, tiles = (mc + MR - 1) / MR, perTile = (lines + tiles - 1) / tiles;
                    int line = 0;
                    for (int iq = 0; iq < mc; iq += MR) {
                        if (next)
                            for (const int end = std::min(line + perTile, lines); line < end; ++line)
                                __builtin_prefetch(next + size_t(line) * 8, 0, 3);
                        V sums[MR][NV];
                        tileSums<W, MR, NV>(aPack + size_t(iq) * kb, bp, kb, sums);
                        storeTile<W, MR, NV>(sums, mR, i0 + iq, j0 + jq, std::min(MR, mc - iq), std::min(NR, nb - jq),
                                             k0 == 0, 0, 0);
                    }
                }
            }
        }
    }
    return true;
}

struct PackedWideTiles {
    static constexpr const char *kName = "matmulPackedWide";
    template <int L>
    static YV_KERNEL_INLINE bool run(const double *const *mA, int rows, int k, int bK, const double *const *mB, int cR,
                                     double *const *mR, int nc)
    {
        constexpr int W = kWidth<L>;
        constexpr int NV = W == 8 ? 2 : 1;
        return packedWideTiles<W, 3, NV>(mA, rows, k, bK, mB, cR, mR, nc);
    }
};

bool packedWideCall(double *const *mA, int rows, int k, int bK, double *const *mB, int cR, double *const *mR, int nc)
{
    return DispatchedKernel<PackedWideTiles>::call(mA, rows, k, bK, mB, cR, mR, nc);
}

// One version per vector level, each with the tile that fits its registers:
// 3 x 16 with 512-bit vectors (24 of 32 registers accumulate), 3 x 4 with
// 256-bit ones and 3 x 2 with the base 128-bit ones (12 of 16).
struct PackedTiles {
    static constexpr const char *kName = "matmulPacked";
    template <int L>
    static YV_KERNEL_INLINE bool run(const double *const *mA, int rows, int k, BSource src, int nB, double *const *mR,
                                     int rCol, int fSet, int kOff, int fLower)
    {
        constexpr int W = kWidth<L>;
        constexpr int NV = W == 8 ? 2 : 1;
        return packedABtAdd<W, 3, NV>(mA, rows, k, src, nB, mR, rCol, fSet, kOff, fLower);
    }
};

// Below this many multiply-adds the packing does not pay; beyond this many
// terms (the products' own inner blocks never have more) the work memory,
// which is kept, would grow with the operands.
constexpr int64_t kPackedMinWork = 16384;
constexpr int kPackedMaxTerms = 4096;

bool packedPays(int rows, int k, int nB)
{
    return rows >= 4 && nB >= 4 && k >= 5 && k <= kPackedMaxTerms && int64_t(rows) * nB * k >= kPackedMinWork;
}

// matABtAdd over rows iFrom.. (rows of them) with B held in column form
// (row j of the inner product's B is column j0 + j of mB from row k0 on),
// packed straight from mB, into columns rCol.. of R. False, with R untouched, where the packed path is
// not taken: the caller then copies B into row form.
bool packedColumnsAdd(double *const *mA, int rows, int k, double *const *mB, int k0, int j0, int nB, double *const *mR,
                      int rCol, int fSet, int iFrom, int kOff)
{
    return packedPays(rows, k, nB) &&
        DispatchedKernel<PackedTiles>::call(mA + iFrom, rows, k, BSource{mB, 1, k0, j0}, nB, mR, rCol, fSet, kOff, 0);
}

} // namespace

double vecXtY(const double *x, const double *y, int n)
{
    if (n < 1)
        return 0.0;
    if (n <= 4)
        return dotShort(x, y, n);
    double p[4] = {0, 0, 0, 0};
    const int n4 = n & ~3;
    for (int t = 0; t < n4; t += 4) {
        p[0] += x[t] * y[t];
        p[1] += x[t + 1] * y[t + 1];
        p[2] += x[t + 2] * y[t + 2];
        p[3] += x[t + 3] * y[t + 3];
    }
    for (int t = n4; t < n; ++t)
        p[0] += x[t] * y[t];
    return fourSums(p[0], p[1], p[2], p[3]);
}

void matABtAdd(double *const *mA, int nRows, int k, double *const *mB, int nB, double *const *mR, int fSet, int iFrom,
               int iTo, int kOff, int fLower)
{
    const int rows = std::min(nRows, iTo - iFrom);
    if (rows < 1 || nB < 1 || k < 1)
        return;
    if (k <= 4) {
        for (int r = 0; r < rows; ++r) {
            const double *a = mA[iFrom + r] + kOff;
            const int jEnd = fLower ? std::min(r + 1, nB) : nB;
            for (int j = 0; j < jEnd; ++j)
                store(mR, r, j, dotShort(a, mB[j], k), fSet);
        }
        return;
    }
    if (packedPays(rows, k, nB) &&
        DispatchedKernel<PackedTiles>::call(mA + iFrom, rows, k, BSource{mB, 0, 0, 0}, nB, mR, 0, fSet, kOff, fLower))
        return;
    // Row pointers of the band at the column offset, in chunks.
    constexpr int kChunk = 64;
    const double *aRows[kChunk];
    for (int r0 = 0; r0 < rows; r0 += kChunk) {
        const int nr = std::min(kChunk, rows - r0);
        for (int r = 0; r < nr; ++r)
            aRows[r] = mA[iFrom + r0 + r] + kOff;
        if (fLower) {
            // Rows r0.. see columns up to their own index: the columns below
            // r0 in full, then the triangle starting at column r0.
            abtRowsKernel(aRows, nr, k, mB, std::min(r0, nB), mR + r0, fSet, 0);
            if (r0 < nB) {
                double *rShift[kChunk];
                for (int r = 0; r < nr; ++r)
                    rShift[r] = mR[r0 + r] + r0;
                abtRowsKernel(aRows, nr, k, mB + r0, nB - r0, rShift, fSet, 1);
            }
        } else {
            abtRowsKernel(aRows, nr, k, mB, nB, mR + r0, fSet, 0);
        }
    }
}

namespace {

// When the products are blocked: once the k x c operand part has
// kBlockBudget elements (fBig) or kSmallBlockWork (else), or, for the
// symmetric forms, the r x k part has kSymmetricBlockWork (14 x 14). The
// blocks set each element's summation order, so these numbers fix the bits
// of every product.
constexpr int64_t kSmallBlockWork = 128;
constexpr int64_t kSymmetricBlockWork = 196;

bool blocksInner(int k, int c, int fBig) { return int64_t(k) * c >= (fBig ? kBlockBudget : kSmallBlockWork); }

bool blocksRows(int r, int k, int fSym) { return fSym && int64_t(r) * k >= kSymmetricBlockWork; }

} // namespace

bool useBlockSize(int r, int k, int c, int fSym, int fBig) { return blocksInner(k, c, fBig) || blocksRows(r, k, fSym); }

void getBlockSize(int r, int k, int c, int fSym, int fBig, int *pbR, int *pbK, int *pbC)
{
    int bR = r, bK = k, bC = c;
    if (blocksInner(k, c, fBig)) {
        bC = roundUp4(std::min({kBlockBudget / std::min(k, kMaxBlockSide), kMaxBlockSide, c}));
        bK = kBlockBudget / bC;
        // A short inner dimension leaves the budget to wider column blocks.
        while (bK / 2 > k && bC < kMaxBlockSide) {
            bK /= 2;
            bC *= 2;
        }
        bK = roundUp4(bK);
    }
    if (blocksRows(r, k, fSym))
        bR = kBlockBudget / bK;
    *pbR = bR;
    *pbK = bK;
    *pbC = bC;
}

void matMirrorLower(double **m, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            m[j][i] = m[i][j];
}

void defaultMatMul(double **mR, double **mA, int rA, int cA, double **mB, int rB, int cB, int fTransA, int fTransB)
{
    if (!fTransA && !fTransB) { // A B
        if (cA == 0) {
            matNaN(mR, rA, cB);
            return;
        }
        if (rA < 1 || cB < 1 || cA < 1)
            return;
        if (cB == 1 && contiguousColumn(mB, cA)) {
            if (rA == 1) {
                mR[0][0] = vecXtY(mA[0], mB[0], cA);
            } else {
                double *bRow[1] = {mB[0]};
                matABt(mA, rA, cA, bRow, 1, mR);
            }
            return;
        }
        if (useBlockSize(rA, cA, cB, 0, 0) && matABblocked(mA, cA, mB, 0, 0, mR, rA, cB))
            return;
        plainAB(mA, rA, cA, mB, cB, mR);
        return;
    }
    if (!fTransA) { // A B'
        if (cA == 0) {
            matNaN(mR, rA, rB);
            return;
        }
        if (mA != mB) {
            matABt(mA, rA, cA, mB, rB, mR);
            return;
        }
        if (rB < 1 || cB < 1)
            return;
        if (rB == 1) {
            mR[0][0] = vecXtY(mB[0], mB[0], cB);
            return;
        }
        if (useBlockSize(rB, cB, rB, 0, 1) && matABblockedSym(mB, cB, mB, 1, mR, rB))
            return;
        matABtAdd(mB, rB, cB, mB, rB, mR, 1, 0, rB, 0, 1);
        matMirrorLower(mR, rB);
        return;
    }
    // A' B
    if (rA == 0) {
        matNaN(mR, cA, cB);
        return;
    }
    if (mA == mB) {
        if (rB < 1 || cB < 1)
            return;
        if (cB == 1 && contiguousColumn(mB, rB)) {
            mR[0][0] = vecXtY(mB[0], mB[0], rB);
            return;
        }
        if (useBlockSize(cB, rB, cB, 1, 1) && matABblockedSym(mB, rB, mB, 0, mR, cB))
            return;
        plainAtB(mB, rB, cB, mB, cB, mR, true);
        matMirrorLower(mR, cB);
        return;
    }
    if (rA < 1 || cB < 1 || cA < 1)
        return;
    if (cA == 1 && cB == 1 && (rA == 1 || (contiguousColumn(mA, rA) && contiguousColumn(mB, rA)))) {
        mR[0][0] = vecXtY(mA[0], mB[0], rA);
        return;
    }
    if (useBlockSize(cA, rA, cB, 1, 0) && matABblocked(mA, rA, mB, 1, 0, mR, cA, cB))
        return;
    plainAtB(mA, rA, cA, mB, cB, mR, false);
}

double **MatAB(double **mA, int rA, int cA, double **mB, int cB, double **mR)
{
    YvKernelSlots().matmul(mR, mA, rA, cA, mB, cA, cB, 0, 0);
    return mR;
}

double **MatABt(double **mA, int rA, int cA, double **mB, int rB, double **mR)
{
    YvKernelSlots().matmul(mR, mA, rA, cA, mB, rB, cA, 0, 1);
    return mR;
}

double **MatAtB(double **mA, int rA, int cA, double **mB, int cB, double **mR)
{
    YvKernelSlots().matmul(mR, mA, rA, cA, mB, rA, cB, 1, 0);
    return mR;
}

double **MatBtB(double **mB, int rB, int cB, double **mR)
{
    YvKernelSlots().matmul(mR, mB, rB, cB, mB, rB, cB, 1, 0);
    return mR;
}

double **MatBBt(double **mB, int rB, int cB, double **mR)
{
    YvKernelSlots().matmul(mR, mB, rB, cB, mB, rB, cB, 0, 1);
    return mR;
}
