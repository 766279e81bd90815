// The prefix sums of the blocked Crout decomposition (lu_panels.h), built at
// each vector level: a tile of rows and columns keeps one accumulator per
// element and partial sum in vector registers, the columns across lanes.
#include "numerics/lu_panels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "numerics/product_tile.h"
#include "numerics/vector_dispatch.h"

namespace {

// Vectors are passed by reference: no version's calling convention changes.
template <int W>
inline __attribute__((always_inline)) void Splat(Vec<W> &v, double x)
{
    double lanes[W];
    for (int i = 0; i < W; ++i)
        lanes[i] = x;
    std::memcpy(&v, lanes, sizeof v);
}

// RA rows by NV vectors of W columns, NP partial sums, over the terms k0 to
// k0 + kc - 1: U's rows of those terms packed in ub (one row of the strip
// every ubStride doubles). The sums start from 0.0 at the first terms and
// go on from out after them.
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Tile(const double *const *a, int k0, int kc, const double *ub,
                                                size_t ubStride, double *out, size_t rowStride, size_t planeStride)
{
    Vec<W> acc[NP][RA][NV];
#pragma GCC unroll 16
    for (int q = 0; q < NP; ++q)
#pragma GCC unroll 16
        for (int r = 0; r < RA; ++r)
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v) {
                if (k0 == 0)
                    Splat<W>(acc[q][r][v], 0.0);
                else
                    std::memcpy(&acc[q][r][v], out + q * planeStride + r * rowStride + v * W, sizeof(Vec<W>));
            }
    const double *ar[RA];
#pragma GCC unroll 16
    for (int r = 0; r < RA; ++r)
        ar[r] = a[r] + k0;
    tileTerms<W, NP, RA, NV, true>(
        acc, 0, kc, [&](int r, int t) __attribute__((always_inline)) { return ar[r][t]; },
        [&](int t) __attribute__((always_inline)) { return ub + t * ubStride; });
#pragma GCC unroll 16
    for (int q = 0; q < NP; ++q)
#pragma GCC unroll 16
        for (int r = 0; r < RA; ++r)
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                std::memcpy(out + q * planeStride + r * rowStride + v * W, &acc[q][r][v], sizeof(Vec<W>));
}

// The columns below `width` from `col` on that no whole vector covers.
template <int NP>
inline __attribute__((always_inline)) void Columns(const double *const *a, int nRows, int kFrom, int kLen,
                                                   const double *const *u, int uOff, int col, int width, double *out,
                                                   size_t rowStride, size_t planeStride)
{
    for (int r = 0; r < nRows; ++r)
        for (int c = col; c < width; ++c) {
            double p[NP] = {};
            if (kFrom > 0)
                for (int q = 0; q < NP; ++q)
                    p[q] = out[q * planeStride + r * rowStride + c];
            for (int k = kFrom; k < kLen; k += NP)
                for (int q = 0; q < NP; ++q)
                    p[q] += a[r][k + q] * u[k + q][uOff + c];
            for (int q = 0; q < NP; ++q)
                out[q * planeStride + r * rowStride + c] = p[q];
        }
}

// Every row of a block against one packed strip of NV vectors: tiles of RA
// rows, then one of the two or one rows left.
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void StripRows(const double *const *aRows, int nRows, int k0, int kc,
                                                     const double *ub, double *out, size_t rowStride,
                                                     size_t planeStride)
{
    constexpr int kSW = NV * W;
    int r = 0;
    for (; r + RA <= nRows; r += RA)
        Tile<W, NP, RA, NV>(aRows + r, k0, kc, ub, kSW, out + r * rowStride, rowStride, planeStride);
    if constexpr (RA > 2)
        if (nRows - r >= 2) {
            Tile<W, NP, 2, NV>(aRows + r, k0, kc, ub, kSW, out + r * rowStride, rowStride, planeStride);
            r += 2;
        }
    for (; r < nRows; ++r)
        Tile<W, NP, 1, NV>(aRows + r, k0, kc, ub, kSW, out + r * rowStride, rowStride, planeStride);
}

// Below 512-bit vectors, all the partial sums in one tile. Terms in blocks
// of kLuPackTerms (kLuPackTermsNarrow for a panel's columns: fewer loads and
// stores of each tile's sums); the whole vectors of columns in blocks of
// kLuPackColumns, whose part of U is packed once per block of terms, reading
// each row of U along its length (the row kPrefetchRows on fetched
// meanwhile): strips of NV vectors (then single vectors), each strip's terms
// one after the other. Rows go in blocks of kRowBlock, each block against
// every strip in turn, so that the block's rows of L come from the second
// cache after the first strip and a strip from the first while the block's
// tiles read it.
constexpr int kRowBlock = 96;
constexpr int kPrefetchRows = 4;

// While row k of a block of kc rows of U is packed (nc columns from `col`),
// the row kPrefetchRows on is fetched.
inline __attribute__((always_inline)) void FetchRowAhead(const double *const *uRows, int k0, int k, int kc, int col,
                                                         int nc)
{
    if (k + kPrefetchRows < kc) {
        const double *ahead = uRows[k0 + k + kPrefetchRows] + col;
        for (int c = 0; c < nc; c += 8)
            __builtin_prefetch(ahead + c);
    }
}

template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Sums(const double *const *aRows, int nRows, int kFrom, int kLen,
                                                const double *const *uRows, int uOff, int width, double *out,
                                                size_t rowStride, size_t planeStride, double *pack)
{
    constexpr int kSW = NV * W;
    static_assert(kLuPackColumns % kSW == 0 && kLuPackTerms % 4 == 0 && kLuPackTermsNarrow % 4 == 0,
                  "blocks of whole strips and of fours");
    const int vecCols = width - width % W;
    const int termBlock = vecCols <= kLuNarrowColumns ? kLuPackTermsNarrow : kLuPackTerms;
    for (int k0 = kFrom; k0 < kLen; k0 += termBlock) {
        const int kc = std::min(termBlock, kLen - k0);
        for (int c0 = 0; c0 < vecCols; c0 += kLuPackColumns) {
            const int nc = std::min(kLuPackColumns, vecCols - c0);
            const int wide = nc - nc % kSW; // columns in whole strips
            for (int k = 0; k < kc; ++k) {
                const double *src = uRows[k0 + k] + uOff + c0;
                FetchRowAhead(uRows, k0, k, kc, uOff + c0, nc);
                int c = 0;
                for (; c < wide; c += kSW)
                    std::memcpy(pack + static_cast<size_t>(c) * kc + k * kSW, src + c, sizeof(double) * kSW);
                for (; c < nc; c += W)
                    std::memcpy(pack + static_cast<size_t>(c) * kc + k * W, src + c, sizeof(double) * W);
            }
            for (int r0 = 0; r0 < nRows; r0 += kRowBlock) {
                const int nr = std::min(kRowBlock, nRows - r0);
                double *const o = out + r0 * rowStride + c0;
                int c = 0;
                for (; c < wide; c += kSW)
                    StripRows<W, NP, RA, NV>(aRows + r0, nr, k0, kc, pack + static_cast<size_t>(c) * kc, o + c,
                                             rowStride, planeStride);
                for (; c < nc; c += W)
                    StripRows<W, NP, RA, 1>(aRows + r0, nr, k0, kc, pack + static_cast<size_t>(c) * kc, o + c,
                                            rowStride, planeStride);
            }
        }
    }
    Columns<NP>(aRows, nRows, kFrom, kLen, uRows, uOff, vecCols, width, out, rowStride, planeStride);
}

// The partial sums one after the other, for 512-bit vectors: partial sum q
// of every element takes the terms q, q + NP, q + 2 NP, ... alone, so a
// tile holds 6 rows by 4 vectors (32 columns, a panel's width) of one
// partial sum in 24 registers, and each term's four vectors of U serve six
// rows (all four partial sums at once fit only 3 rows by 2 vectors, which
// load five vectors for every twelve multiplies and adds). The columns go a
// strip of 32 at a time, U's part of the strip packed for all the terms at
// once, in blocks of kPlaneTerms and within a block by partial sum (the
// terms of partial sum q one after the other), so that a block's partial
// sum stays in the first cache for the tile's six rows of L (whose cache
// lines serve the NP partial sums in turn), and every tile runs over all
// the terms with its sums in the first cache.
constexpr int kPlaneTerms = 256;
constexpr int kPlaneRows = 6;
constexpr int kPlaneVectors = 4;

// RA rows by NV vectors of W columns over the terms kBegin to kEnd - 1
// (kEnd - kBegin a multiple of NP), in blocks of kPlaneTerms, the NP
// partial sums of a block in turn: partial sum q of the block from k0
// packed from ub + (k0 - kBegin + q kc / NP) sw, its terms sw doubles apart
// (kc the block's terms). The sums start from 0.0 at term 0 and go on from
// out after it.
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void PlaneTile(const double *const *a, int kBegin, int kEnd, const double *ub,
                                                     int sw, double *out, size_t rowStride, size_t planeStride)
{
    for (int k0 = kBegin; k0 < kEnd; k0 += kPlaneTerms) {
        const int kc = std::min(kPlaneTerms, kEnd - k0), terms = kc / NP;
        const double *ar[RA];
#pragma GCC unroll 16
        for (int r = 0; r < RA; ++r)
            ar[r] = a[r] + k0;
        for (int q = 0; q < NP; ++q) {
            Vec<W> acc[1][RA][NV];
            double *const o = out + q * planeStride;
#pragma GCC unroll 16
            for (int r = 0; r < RA; ++r)
#pragma GCC unroll 16
                for (int v = 0; v < NV; ++v) {
                    if (k0 == 0)
                        Splat<W>(acc[0][r][v], 0.0);
                    else
                        std::memcpy(&acc[0][r][v], o + r * rowStride + v * W, sizeof(Vec<W>));
                }
            const double *const uq = ub + (static_cast<size_t>(k0 - kBegin) + static_cast<size_t>(q) * terms) * sw;
            tileTerms<W, 1, RA, NV, true>(
                acc, 0, terms, [&](int r, int t) __attribute__((always_inline)) { return ar[r][NP * t + q]; },
                [&](int t) __attribute__((always_inline)) { return uq + static_cast<size_t>(t) * sw; });
#pragma GCC unroll 16
            for (int r = 0; r < RA; ++r)
#pragma GCC unroll 16
                for (int v = 0; v < NV; ++v)
                    std::memcpy(o + r * rowStride + v * W, &acc[0][r][v], sizeof(Vec<W>));
        }
    }
}

// Every row against one packed strip of NV vectors: tiles of kPlaneRows
// rows, then one of the rows left.
template <int W, int NP, int NV>
inline __attribute__((always_inline)) void PlaneStrip(const double *const *aRows, int nRows, int kBegin, int kEnd,
                                                      const double *ub, double *out, size_t rowStride,
                                                      size_t planeStride)
{
    constexpr int kSW = NV * W;
    int r = 0;
    for (; r + kPlaneRows <= nRows; r += kPlaneRows)
        PlaneTile<W, NP, kPlaneRows, NV>(aRows + r, kBegin, kEnd, ub, kSW, out + r * rowStride, rowStride, planeStride);
    const double *const *ar = aRows + r;
    double *const o = out + r * rowStride;
    static_assert(kPlaneRows == 6, "a tile for each count of rows left");
    switch (nRows - r) {
    case 5:
        return PlaneTile<W, NP, 5, NV>(ar, kBegin, kEnd, ub, kSW, o, rowStride, planeStride);
    case 4:
        return PlaneTile<W, NP, 4, NV>(ar, kBegin, kEnd, ub, kSW, o, rowStride, planeStride);
    case 3:
        return PlaneTile<W, NP, 3, NV>(ar, kBegin, kEnd, ub, kSW, o, rowStride, planeStride);
    case 2:
        return PlaneTile<W, NP, 2, NV>(ar, kBegin, kEnd, ub, kSW, o, rowStride, planeStride);
    case 1:
        return PlaneTile<W, NP, 1, NV>(ar, kBegin, kEnd, ub, kSW, o, rowStride, planeStride);
    default:
        return;
    }
}

// U's rows k0 to k0 + kc - 1 (kc a multiple of NP), columns uOff to uOff +
// cols - 1, packed for PlaneTile as nc columns (cols rounded up to whole
// vectors, the columns beyond cols zeros): strips of kPlaneVectors vectors
// (then one of the vectors left), strip c at pack + c kc, within it the terms
// of partial sum q after those of q - 1. Each row of U is read along its
// length, the row kPrefetchRows on fetched meanwhile.
template <int W, int NP>
inline __attribute__((always_inline)) void PackByPlane(const double *const *uRows, int uOff, int k0, int kc, int nc,
                                                       int cols, double *pack)
{
    constexpr int kSW = kPlaneVectors * W;
    const int wide = nc - nc % kSW, tail = nc - wide, terms = kc / NP;
    // Whole strips read in one piece; the last strip (whole or the tail)
    // holds the columns beyond cols.
    const int whole = cols < nc ? (tail ? wide : wide - kSW) : wide;
    for (int k = 0; k < kc; ++k) {
        const double *src = uRows[k0 + k] + uOff;
        FetchRowAhead(uRows, k0, k, kc, uOff, cols);
        const size_t slot = static_cast<size_t>(k % NP) * terms + k / NP;
        int c = 0;
        for (; c < whole; c += kSW)
            std::memcpy(pack + static_cast<size_t>(c) * kc + slot * kSW, src + c, sizeof(double) * kSW);
        if (c < nc) {
            const int sw = nc - c < kSW ? tail : kSW;
            double *const dst = pack + static_cast<size_t>(c) * kc + slot * sw;
            std::memcpy(dst, src + c, sizeof(double) * (cols - c));
            std::fill(dst + (cols - c), dst + sw, 0.0);
        }
    }
}

// Every block of kRowBlock rows against each strip of pack (PackByPlane of
// the terms kBegin to kEnd - 1 and nc columns) in turn, the strips' sums at
// out.
template <int W, int NP>
inline __attribute__((always_inline)) void PlaneRows(const double *const *aRows, int nRows, int kBegin, int kEnd,
                                                     int nc, const double *pack, double *out, size_t rowStride,
                                                     size_t planeStride)
{
    constexpr int kSW = kPlaneVectors * W;
    const int wide = nc - nc % kSW, tail = nc - wide;
    const size_t kc = static_cast<size_t>(kEnd - kBegin);
    for (int r0 = 0; r0 < nRows; r0 += kRowBlock) {
        const int nr = std::min(kRowBlock, nRows - r0);
        const double *const *a = aRows + r0;
        double *const o = out + r0 * rowStride;
        int c = 0;
        for (; c < wide; c += kSW)
            PlaneStrip<W, NP, kPlaneVectors>(a, nr, kBegin, kEnd, pack + c * kc, o + c, rowStride, planeStride);
        const double *const ub = pack + c * kc;
        switch (tail / W) {
        case 3:
            PlaneStrip<W, NP, 3>(a, nr, kBegin, kEnd, ub, o + c, rowStride, planeStride);
            break;
        case 2:
            PlaneStrip<W, NP, 2>(a, nr, kBegin, kEnd, ub, o + c, rowStride, planeStride);
            break;
        case 1:
            PlaneStrip<W, NP, 1>(a, nr, kBegin, kEnd, ub, o + c, rowStride, planeStride);
            break;
        default:
            break;
        }
    }
}

// A panel's columns (at most kLuNarrowColumns) have all their terms packed
// at once, so that each tile runs over every term with its sums in the
// first cache; wider ones go a block of kLuPackTerms terms and
// kLuPackColumns columns at a time, whose rows of L then stay in the second
// cache from strip to strip. The columns beyond the last whole vector go
// in one more vector, padded with zeros in the pack: their sums, each in
// its own lane, come from the same tile (a column at a time, each term of
// U would be a line of its own), and the padding's sums are written past
// width (luPrefixSums lets them).
template <int W, int NP>
inline __attribute__((always_inline)) void SumsByPlane(const double *const *aRows, int nRows, int kFrom, int kLen,
                                                       const double *const *uRows, int uOff, int width, double *out,
                                                       size_t rowStride, size_t planeStride, double *pack)
{
    static_assert(kPlaneVectors * W == kLuNarrowColumns && W <= kLuWidestVector &&
                      kLuPackColumns % kLuNarrowColumns == 0 && kLuPackTerms % kPlaneTerms == 0 && kPlaneTerms % 4 == 0,
                  "strips of a panel's width, blocks of whole blocks of fours");
    const int padded = luRowRoom(width);
    if (padded <= kLuNarrowColumns) {
        for (int k0 = kFrom; k0 < kLen; k0 += kPlaneTerms)
            PackByPlane<W, NP>(uRows, uOff, k0, std::min(kPlaneTerms, kLen - k0), padded, width,
                               pack + static_cast<size_t>(k0 - kFrom) * padded);
        PlaneRows<W, NP>(aRows, nRows, kFrom, kLen, padded, pack, out, rowStride, planeStride);
    } else {
        for (int k0 = kFrom; k0 < kLen; k0 += kLuPackTerms) {
            const int kc = std::min(kLuPackTerms, kLen - k0);
            for (int c0 = 0; c0 < padded; c0 += kLuPackColumns) {
                const int nc = std::min(kLuPackColumns, padded - c0), cols = std::min(nc, width - c0);
                PackByPlane<W, NP>(uRows, uOff + c0, k0, kc, nc, cols, pack);
                PlaneRows<W, NP>(aRows, nRows, k0, k0 + kc, nc, pack, out + c0, rowStride, planeStride);
            }
        }
    }
}

struct PrefixSums {
    static constexpr const char *kName = "luPrefixSums";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *const *aRows, int nRows, int kFrom, int kLen,
                                     const double *const *uRows, int uOff, int width, int np, double *out,
                                     size_t rowStride, size_t planeStride, double *pack)
    {
        // 512-bit vectors: tiles of one partial sum at a time. Below, tiles
        // of all the partial sums whose accumulators fill about two thirds
        // of the 16 registers.
        constexpr int W = kWidth<L>;
        if constexpr (W == 8) {
            if (np == 4)
                SumsByPlane<W, 4>(aRows, nRows, kFrom, kLen, uRows, uOff, width, out, rowStride, planeStride, pack);
            else
                SumsByPlane<W, 1>(aRows, nRows, kFrom, kLen, uRows, uOff, width, out, rowStride, planeStride, pack);
        } else if (np == 4) {
            Sums<W, 4, 1, 2>(aRows, nRows, kFrom, kLen, uRows, uOff, width, out, rowStride, planeStride, pack);
        } else {
            Sums<W, 1, 3, 3>(aRows, nRows, kFrom, kLen, uRows, uOff, width, out, rowStride, planeStride, pack);
        }
    }
};

// The sums of NV vectors of W elements (W = 1: one, in a double) side by
// side going on from their beginnings pre (NP partial sums a plane apart)
// with the terms t0 <= t < tEnd of x(t) * y(t)[0 .. NV W): term t into
// partial sum t % NP below t4 (t0 and t4 multiples of NP), into the first
// from there on, the NP sums then combined as vecXtY combines them. pre null
// stands for beginnings of 0.0.
template <int W, int NV, int NP, class X, class Y>
inline __attribute__((always_inline)) void SumsFrom(Vec<W> (&sum)[NV], const double *pre, size_t plane, int t0, int t4,
                                                    int tEnd, X x, Y y)
{
    Vec<W> acc[NP][NV];
    for (int q = 0; q < NP; ++q)
        for (int v = 0; v < NV; ++v) {
            if (pre)
                std::memcpy(&acc[q][v], pre + q * plane + v * W, sizeof(Vec<W>));
            else
                Splat<W>(acc[q][v], 0.0);
        }
    int t = t0;
    for (; t < t4; t += NP) {
#pragma GCC unroll 4
        for (int q = 0; q < NP; ++q) {
            Vec<W> a;
            Splat<W>(a, x(t + q));
            const double *yt = y(t + q);
#pragma GCC unroll 4
            for (int v = 0; v < NV; ++v) {
                Vec<W> b;
                std::memcpy(&b, yt + v * W, sizeof b);
                acc[q][v] += a * b;
            }
        }
    }
    for (; t < tEnd; ++t) {
        Vec<W> a;
        Splat<W>(a, x(t));
        const double *yt = y(t);
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
            Vec<W> b;
            std::memcpy(&b, yt + v * W, sizeof b);
            acc[0][v] += a * b;
        }
    }
#pragma GCC unroll 4
    for (int v = 0; v < NV; ++v) {
        if constexpr (NP == 4)
            fourSums(sum[v], acc[0][v], acc[1][v], acc[2][v], acc[3][v]);
        else
            sum[v] = acc[0][v];
    }
}

// The sums that Sum s(i) gives (s an array of vectors) run over NV vectors
// of W elements a time, so that more sums go on side by side.
template <class S>
constexpr int kVectorsIn = std::extent_v<std::remove_reference_t<S>>;
template <class S>
constexpr int kWidthOf = sizeof(std::declval<S>()[0]) / sizeof(double);

// dst[i] = from[i] - the sum at i, for i from i0 to i1 - 1: NV vectors of
// W elements at a time, then one, then singly.
template <int W, int NV, class Sum>
inline __attribute__((always_inline)) void SubtractSums(double *dst, const double *from, int i0, int i1, Sum sum)
{
    int i = i0;
    for (; i + NV * W <= i1; i += NV * W) {
        Vec<W> s[NV];
        sum(s, i);
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
            Vec<W> a;
            std::memcpy(&a, from + i + v * W, sizeof a);
            a -= s[v];
            std::memcpy(dst + i + v * W, &a, sizeof a);
        }
    }
    for (; i + W <= i1; i += W) {
        Vec<W> s[1], a;
        sum(s, i);
        std::memcpy(&a, from + i, sizeof a);
        a -= s[0];
        std::memcpy(dst + i, &a, sizeof a);
    }
    for (; i < i1; ++i) {
        Vec<1> s[1];
        sum(s, i);
        dst[i] = from[i] - s[0][0];
    }
}

// Rows r to r + NR - 1 of U, all in the block of four from `base` (= r & ~3),
// at NV vectors of W columns from c: every element's sum goes on from its
// beginning over k < j0 (row r + d's at pre + d * rowStride) with the terms
// j0 <= t < base, which the rows share (U's rows there read once for all),
// then with its own terms base <= t < r + d into the first partial sum: the
// rows above r from the matrix, the group's own from registers as each is
// finished (pre null: beginnings of 0.0). With four partial sums r > 4
// (shorter sums have a form of their own).
template <int W, int NV, int NP, int NR>
inline __attribute__((always_inline)) void RowGroupAt(double *const *m, int r, int base, int j0, int c,
                                                      const double *pre, size_t rowStride, size_t plane)
{
    Vec<W> acc[NP][NR][NV];
#pragma GCC unroll 4
    for (int q = 0; q < NP; ++q)
#pragma GCC unroll 4
        for (int d = 0; d < NR; ++d)
#pragma GCC unroll 4
            for (int v = 0; v < NV; ++v) {
                if (pre)
                    std::memcpy(&acc[q][d][v], pre + q * plane + d * rowStride + v * W, sizeof(Vec<W>));
                else
                    Splat<W>(acc[q][d][v], 0.0);
            }
    const double *l[NR];
#pragma GCC unroll 4
    for (int d = 0; d < NR; ++d)
        l[d] = m[r + d];
    tileTerms<W, NP, NR, NV, false>(
        acc, j0, base, [&](int d, int t) __attribute__((always_inline)) { return l[d][t]; },
        [&](int t) __attribute__((always_inline)) { return m[t] + c; });
    Vec<W> u[NR][NV];
#pragma GCC unroll 4
    for (int d = 0; d < NR; ++d) {
        for (int t = base; t < r; ++t) {
            Vec<W> a;
            Splat<W>(a, l[d][t]);
            const double *ut = m[t] + c;
#pragma GCC unroll 4
            for (int v = 0; v < NV; ++v) {
                Vec<W> y;
                std::memcpy(&y, ut + v * W, sizeof y);
                acc[0][d][v] += a * y;
            }
        }
#pragma GCC unroll 4
        for (int e = 0; e < d; ++e) {
            Vec<W> a;
            Splat<W>(a, l[d][r + e]);
#pragma GCC unroll 4
            for (int v = 0; v < NV; ++v)
                acc[0][d][v] += a * u[e][v];
        }
        double *const out = m[r + d] + c;
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
            Vec<W> s = acc[0][d][v];
            if constexpr (NP == 4)
                fourSums(s, acc[0][d][v], acc[1][d][v], acc[2][d][v], acc[3][d][v]);
            std::memcpy(&u[d][v], out + v * W, sizeof u[d][v]);
            u[d][v] -= s;
            std::memcpy(out + v * W, &u[d][v], sizeof u[d][v]);
        }
    }
}

// The rows of the group over the columns from `col` to n - 1: NV vectors of W
// columns at a time (two where few sums go on side by side), then one, then
// singly.
template <int W, int NP, int NR>
inline __attribute__((always_inline)) void FinishRowGroup(double *const *m, int n, int r, int j0, int col,
                                                          const double *p, size_t rowStride, size_t plane)
{
    constexpr int NV = NP * NR <= 4 ? 2 : 1;
    const int base = r & ~3;
    int c = col;
    for (; c + NV * W <= n; c += NV * W)
        RowGroupAt<W, NV, NP, NR>(m, r, base, j0, c, p ? p + (c - col) : p, rowStride, plane);
    for (; c + W <= n; c += W)
        RowGroupAt<W, 1, NP, NR>(m, r, base, j0, c, p ? p + (c - col) : p, rowStride, plane);
    for (; c < n; ++c)
        RowGroupAt<1, 1, NP, NR>(m, r, base, j0, c, p ? p + (c - col) : p, rowStride, plane);
}

template <int W, int NP>
inline __attribute__((always_inline)) void FinishRowsOf(double *const *m, int n, int r, int nr, int j0, int col,
                                                        const double *p, size_t rowStride, size_t plane)
{
    switch (nr) {
    case 1:
        return FinishRowGroup<W, NP, 1>(m, n, r, j0, col, p, rowStride, plane);
    case 2:
        return FinishRowGroup<W, NP, 2>(m, n, r, j0, col, p, rowStride, plane);
    case 3:
        return FinishRowGroup<W, NP, 3>(m, n, r, j0, col, p, rowStride, plane);
    default:
        return FinishRowGroup<W, NP, 4>(m, n, r, j0, col, p, rowStride, plane);
    }
}

struct FinishRows {
    static constexpr const char *kName = "luFinishRows";
    template <int L>
    static YV_KERNEL_INLINE void run(double *const *m, int n, int r, int nr, int j0, int col, int np, const double *p,
                                     size_t rowStride, size_t plane)
    {
        constexpr int W = kWidth<L>;
        if (np == 4)
            FinishRowsOf<W, 4>(m, n, r, nr, j0, col, p, rowStride, plane);
        else
            FinishRowsOf<W, 1>(m, n, r, nr, j0, col, p, rowStride, plane);
    }
};

// x[c] -= coef[k] * rows[k][c] for k = k0 to k1 - 1 in turn, over NV
// vectors of W columns from c: NV chains of updates side by side, so that
// each waits less on its own last subtraction.
template <int W, int NV>
inline __attribute__((always_inline)) void SubtractRowVectors(double *x, const double *const *rows, const double *coef,
                                                              int k0, int k1, int c)
{
    Vec<W> acc[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v)
        std::memcpy(&acc[v], x + c + v * W, sizeof acc[v]);
    for (int k = k0; k < k1; ++k) {
        Vec<W> a;
        Splat<W>(a, coef[k]);
        const double *row = rows[k] + c;
#pragma GCC unroll 8
        for (int v = 0; v < NV; ++v) {
            Vec<W> y;
            std::memcpy(&y, row + v * W, sizeof y);
            acc[v] -= a * y;
        }
    }
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v)
        std::memcpy(x + c + v * W, &acc[v], sizeof acc[v]);
}

// x[c] -= coef[k] * rows[k][c] for k = k0 to k1 - 1 in turn, c < cols.
template <int W>
inline __attribute__((always_inline)) void SubtractRows(double *x, const double *const *rows, const double *coef,
                                                        int k0, int k1, int cols)
{
    constexpr int kChains = 4;
    int c = 0;
    for (; c + kChains * W <= cols; c += kChains * W)
        SubtractRowVectors<W, kChains>(x, rows, coef, k0, k1, c);
    for (; c + W <= cols; c += W)
        SubtractRowVectors<W, 1>(x, rows, coef, k0, k1, c);
    for (; c < cols; ++c)
        for (int k = k0; k < k1; ++k)
            x[c] -= coef[k] * rows[k][c];
}

struct RowsSubtracted {
    static constexpr const char *kName = "luSubtractRows";
    template <int L>
    static YV_KERNEL_INLINE void run(double *x, const double *const *rows, const double *coef, int k0, int k1, int cols)
    {
        SubtractRows<kWidth<L>>(x, rows, coef, k0, k1, cols);
    }
};

// v[i] = col[i] - (the sum over t < cj of cols[t][i] * u[t], from its
// beginning pre[i] (np planes prePlane apart)) for i from `from` to rows - 1,
// as luPanelColumn states.
template <int W, int NP>
inline __attribute__((always_inline)) void PanelColumn(const double *cols, size_t stride, int cj, int cj4, int from,
                                                       int rows, const double *pre, size_t prePlane, double *v)
{
    const double *col = cols + cj * stride, *u = col;
    auto sum = [&](auto &s, int i) __attribute__((always_inline))
    {
        SumsFrom<kWidthOf<decltype(s)>, kVectorsIn<decltype(s)>, NP>(
            s, pre ? pre + i : pre, prePlane, 0, cj4, cj, [&](int t) __attribute__((always_inline)) { return u[t]; },
            [&](int t) __attribute__((always_inline)) { return cols + t * stride + i; });
    };
    SubtractSums<W, 2>(v, col, from, rows, sum);
}

struct PanelColumns {
    static constexpr const char *kName = "luPanelColumn";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *cols, size_t stride, int cj, int cj4, int from, int rows,
                                     const double *pre, size_t prePlane, int np, double *v)
    {
        constexpr int W = kWidth<L>;
        if (np == 4)
            PanelColumn<W, 4>(cols, stride, cj, cj4, from, rows, pre, prePlane, v);
        else
            PanelColumn<W, 1>(cols, stride, cj, cj4, from, rows, pre, prePlane, v);
    }
};

// The first i in [from, to) where |v[i]| is largest, NaNs passed over: W
// lanes each keep their largest and the first index that has it (an index
// takes over only where its value is strictly larger), then the lanes'
// largest and of those with it the smallest index, then the elements
// after the last whole vector one by one.
template <int W>
inline __attribute__((always_inline)) int FirstLargest(const double *v, int from, int to)
{
    typedef decltype(Vec<W>{} < Vec<W>{}) Mask;
    Vec<W> best, at, index, step;
    Splat<W>(best, -1.0);
    Splat<W>(at, from);
    Splat<W>(step, W);
    for (int l = 0; l < W; ++l)
        index[l] = from + l;
    int i = from;
    for (; i + W <= to; i += W) {
        Vec<W> x;
        std::memcpy(&x, v + i, sizeof x);
        x = x < 0 ? -x : x;
        const Mask larger = x > best;
        best = larger ? x : best;
        at = larger ? index : at;
        index += step;
    }
    double largest = best[0];
    for (int l = 1; l < W; ++l)
        largest = best[l] > largest ? best[l] : largest;
    double first = to;
    for (int l = 0; l < W; ++l)
        if (best[l] == largest && at[l] < first)
            first = at[l];
    int p = largest >= 0.0 ? static_cast<int>(first) : from;
    for (; i < to; ++i) {
        const double a = std::fabs(v[i]);
        if (a > largest) {
            largest = a;
            p = i;
        }
    }
    return p;
}

struct FirstLargestOf {
    static constexpr const char *kName = "luFirstLargest";
    template <int L>
    static YV_KERNEL_INLINE int run(const double *v, int from, int to)
    {
        return FirstLargest<kWidth<L>>(v, from, to);
    }
};

// dst[i] = src[i] / d for i from i0 to i1 - 1: two vectors of W at a time
// (each quotient correctly rounded, whatever the width), then singly.
template <int W>
inline __attribute__((always_inline)) void Divide(double *dst, const double *src, int i0, int i1, double d)
{
    Vec<W> dd;
    Splat<W>(dd, d);
    int i = i0;
    for (; i + 2 * W <= i1; i += 2 * W) {
        Vec<W> x[2];
        std::memcpy(x, src + i, sizeof x);
        x[0] /= dd;
        x[1] /= dd;
        std::memcpy(dst + i, x, sizeof x);
    }
    for (; i < i1; ++i)
        dst[i] = src[i] / d;
}

struct Divided {
    static constexpr const char *kName = "luDivide";
    template <int L>
    static YV_KERNEL_INLINE void run(double *dst, const double *src, int i0, int i1, double d)
    {
        Divide<kWidth<L>>(dst, src, i0, i1, d);
    }
};

// A W x W block of vectors turned over in registers: at each level H (W / 2
// down to 1) rows i and i + H exchange their H-lane halves of every 2H lanes.
template <int W, int H, size_t... J>
inline __attribute__((always_inline)) void ExchangeHalves(Vec<W> &a, Vec<W> &b, std::index_sequence<J...>)
{
    const Vec<W> lo = __builtin_shufflevector(a, b, ((J & H) ? W + J - H : J)...);
    const Vec<W> hi = __builtin_shufflevector(a, b, ((J & H) ? W + J : J + H)...);
    a = lo;
    b = hi;
}

template <int W, int H>
inline __attribute__((always_inline)) void TransposeLevels(Vec<W> (&v)[W])
{
#pragma GCC unroll 8
    for (int i = 0; i < W; ++i)
        if (!(i & H))
            ExchangeHalves<W, H>(v[i], v[i + H], std::make_index_sequence<W>());
    if constexpr (H > 1)
        TransposeLevels<W, H / 2>(v);
}

// dst[c][dCol + r] = src[r][sCol + c]: blocks of W rows by W columns turned
// over in registers, each row of the source read along its length.
template <int W>
inline __attribute__((always_inline)) void Transpose(const double *const *src, int sCol, double *const *dst, int dCol,
                                                     int rows, int cols)
{
    int r = 0;
    for (; r + W <= rows; r += W) {
        const double *s[W];
#pragma GCC unroll 8
        for (int i = 0; i < W; ++i)
            s[i] = src[r + i] + sCol;
        int c = 0;
        for (; c + W <= cols; c += W) {
            Vec<W> v[W];
#pragma GCC unroll 8
            for (int i = 0; i < W; ++i)
                std::memcpy(&v[i], s[i] + c, sizeof v[i]);
            TransposeLevels<W, W / 2>(v);
#pragma GCC unroll 8
            for (int i = 0; i < W; ++i)
                std::memcpy(dst[c + i] + dCol + r, &v[i], sizeof v[i]);
        }
        for (; c < cols; ++c)
            for (int i = 0; i < W; ++i)
                dst[c][dCol + r + i] = s[i][c];
    }
    for (; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            dst[c][dCol + r] = src[r][sCol + c];
}

struct Transposed {
    static constexpr const char *kName = "luTranspose";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *const *src, int sCol, double *const *dst, int dCol, int rows,
                                     int cols)
    {
        Transpose<kWidth<L>>(src, sCol, dst, dCol, rows, cols);
    }
};

} // namespace

void luPrefixSums(const double *const *aRows, int nRows, int kLen, const double *const *uRows, int uOff, int width,
                  int np, double *out, size_t rowStride, size_t planeStride, double *pack, int kFrom)
{
    if (nRows < 1 || width < 1 || (kFrom > 0 && kFrom >= kLen))
        return;
    DispatchedKernel<PrefixSums>::call(aRows, nRows, kFrom, kLen, uRows, uOff, width, np, out, rowStride, planeStride,
                                       pack);
}

void luFinishRows(double *const *m, int n, int r, int nr, int j0, int col, int np, const double *p, size_t rowStride,
                  size_t plane)
{
    if (col < n && nr > 0)
        DispatchedKernel<FinishRows>::call(m, n, r, nr, j0, col, np, p, rowStride, plane);
}

void luSubtractRows(double *x, const double *const *rows, const double *coef, int k0, int k1, int cols)
{
    if (k0 < k1 && cols > 0)
        DispatchedKernel<RowsSubtracted>::call(x, rows, coef, k0, k1, cols);
}

void luPanelColumn(const double *cols, size_t stride, int cj, int cj4, int from, int rows, const double *pre,
                   size_t prePlane, int np, double *v)
{
    if (from < rows)
        DispatchedKernel<PanelColumns>::call(cols, stride, cj, cj4, from, rows, pre, prePlane, np, v);
}

int luFirstLargest(const double *v, int from, int to)
{
    return from < to ? DispatchedKernel<FirstLargestOf>::call(v, from, to) : from;
}

void luDivide(double *dst, const double *src, int i0, int i1, double d)
{
    if (i0 < i1)
        DispatchedKernel<Divided>::call(dst, src, i0, i1, d);
}

void luTranspose(const double *const *src, int sCol, double *const *dst, int dCol, int rows, int cols)
{
    if (rows > 0 && cols > 0)
        DispatchedKernel<Transposed>::call(src, sCol, dst, dCol, rows, cols);
}
