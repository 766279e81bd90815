// The prefix sums of the blocked Crout decomposition (lu_panels.h), built at
// each vector level: a tile of rows and columns keeps one accumulator per
// element and partial sum in vector registers, the columns across lanes.
#include "numerics/lu_panels.h"

#include <algorithm>
#include <cstring>

#include "numerics/vector_dispatch.h"

namespace {

typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));
template <int W>
struct VecOf;
template <>
struct VecOf<2> {
    using type = V2;
};
template <>
struct VecOf<4> {
    using type = V4;
};
template <>
struct VecOf<8> {
    using type = V8;
};
template <int W>
using Vec = typename VecOf<W>::type;
static_assert(sizeof(Vec<8>) == 8 * sizeof(double), "vectors of 8 doubles");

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
    for (int k = 0; k < kc; k += NP) {
#pragma GCC unroll 16
        for (int q = 0; q < NP; ++q) {
            const double *ur = ub + (k + q) * ubStride;
            Vec<W> b[NV];
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                std::memcpy(&b[v], ur + v * W, sizeof(Vec<W>));
#pragma GCC unroll 16
            for (int r = 0; r < RA; ++r) {
                Vec<W> x;
                Splat<W>(x, ar[r][k + q]);
#pragma GCC unroll 16
                for (int v = 0; v < NV; ++v)
                    acc[q][r][v] += x * b[v];
            }
        }
    }
#pragma GCC unroll 16
    for (int q = 0; q < NP; ++q)
#pragma GCC unroll 16
        for (int r = 0; r < RA; ++r)
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                std::memcpy(out + q * planeStride + r * rowStride + v * W, &acc[q][r][v], sizeof(Vec<W>));
}

// One strip of NV vectors from column `col` over the terms k0 to k0 + kc - 1
// for every row: U's part packed once, then tiles of RA rows (then single
// rows).
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Strip(const double *const *aRows, int nRows, int k0, int kc,
                                                 const double *const *uRows, int uCol, double *buf, double *out,
                                                 size_t rowStride, size_t planeStride)
{
    constexpr int kSW = NV * W;
    for (int k = 0; k < kc; ++k)
        std::memcpy(buf + k * kSW, uRows[k0 + k] + uCol, sizeof(double) * kSW);
    int r = 0;
    for (; r + RA <= nRows; r += RA)
        Tile<W, NP, RA, NV>(aRows + r, k0, kc, buf, kSW, out + r * rowStride, rowStride, planeStride);
    for (; r < nRows; ++r)
        Tile<W, NP, 1, NV>(aRows + r, k0, kc, buf, kSW, out + r * rowStride, rowStride, planeStride);
}

// The columns below `width` from `col` on that no whole vector covers.
template <int NP>
inline __attribute__((always_inline)) void Columns(const double *const *a, int nRows, int kLen, const double *const *u,
                                                   int uOff, int col, int width, double *out, size_t rowStride,
                                                   size_t planeStride)
{
    for (int r = 0; r < nRows; ++r)
        for (int c = col; c < width; ++c) {
            double p[NP] = {};
            for (int k = 0; k < kLen; k += NP)
                for (int q = 0; q < NP; ++q)
                    p[q] += a[r][k + q] * u[k + q][uOff + c];
            for (int q = 0; q < NP; ++q)
                out[q * planeStride + r * rowStride + c] = p[q];
        }
}

// Terms in blocks of kTerms, columns in strips of NV vectors (then one
// vector at a time, then singly): a block of a strip's U stays in the first
// cache while every tile of rows reads it.
constexpr int kTerms = 256; // a multiple of 4

template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Sums(const double *const *aRows, int nRows, int kLen,
                                                const double *const *uRows, int uOff, int width, double *out,
                                                size_t rowStride, size_t planeStride)
{
    alignas(64) double buf[kTerms * NV * W];
    for (int k0 = 0; k0 < kLen; k0 += kTerms) {
        const int kc = std::min(kTerms, kLen - k0);
        int col = 0;
        for (; col + NV * W <= width; col += NV * W)
            Strip<W, NP, RA, NV>(aRows, nRows, k0, kc, uRows, uOff + col, buf, out + col, rowStride, planeStride);
        for (; col + W <= width; col += W)
            Strip<W, NP, RA, 1>(aRows, nRows, k0, kc, uRows, uOff + col, buf, out + col, rowStride, planeStride);
    }
    const int col = width - width % W;
    Columns<NP>(aRows, nRows, kLen, uRows, uOff, col, width, out, rowStride, planeStride);
}

struct PrefixSums {
    static constexpr const char *kName = "luPrefixSums";
    template <int L>
    static void run(const double *const *aRows, int nRows, int kLen, const double *const *uRows, int uOff, int width,
                    int np, double *out, size_t rowStride, size_t planeStride)
    {
        // Tiles whose accumulators fill about two thirds of the registers.
        if constexpr (L == kSimdAvx512) {
            if (np == 4)
                Sums<8, 4, 3, 2>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
            else
                Sums<8, 1, 4, 4>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
        } else if constexpr (L == kSimdAvx2) {
            if (np == 4)
                Sums<4, 4, 1, 2>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
            else
                Sums<4, 1, 3, 3>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
        } else {
            if (np == 4)
                Sums<2, 4, 1, 2>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
            else
                Sums<2, 1, 3, 3>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
        }
    }
};

// Row r of U in the columns from `col` on (W at a time, then singly): each
// element's sum goes on from its beginning over k < j0 with the terms
// j0 <= t < r, then A[r][c] loses it. With four partial sums the terms from
// r & ~3 on go into the first, which are then combined as vecXtY combines
// them; r > 4 there (shorter sums have a form of their own).
template <int W, int NP>
inline __attribute__((always_inline)) void FinishRow(double *const *m, int n, int r, int j0, int col, const double *p,
                                                     size_t plane)
{
    double *row = m[r];
    const int n4 = NP == 4 ? (r & ~3) : r;
    int c = col;
    for (; c + W <= n; c += W) {
        Vec<W> acc[NP];
        for (int q = 0; q < NP; ++q)
            std::memcpy(&acc[q], p + q * plane + (c - col), sizeof(Vec<W>));
        int t = j0;
        for (; t < n4; t += NP) {
#pragma GCC unroll 4
            for (int q = 0; q < NP; ++q) {
                Vec<W> x, u;
                Splat<W>(x, row[t + q]);
                std::memcpy(&u, m[t + q] + c, sizeof u);
                acc[q] += x * u;
            }
        }
        for (; t < r; ++t) {
            Vec<W> x, u;
            Splat<W>(x, row[t]);
            std::memcpy(&u, m[t] + c, sizeof u);
            acc[0] += x * u;
        }
        Vec<W> sum = acc[0];
        if constexpr (NP == 4)
            sum = ((acc[2] + acc[1]) + acc[3]) + acc[0];
        Vec<W> a;
        std::memcpy(&a, row + c, sizeof a);
        a -= sum;
        std::memcpy(row + c, &a, sizeof a);
    }
    for (; c < n; ++c) {
        double acc[NP];
        for (int q = 0; q < NP; ++q)
            acc[q] = p[q * plane + (c - col)];
        int t = j0;
        for (; t < n4; t += NP)
            for (int q = 0; q < NP; ++q)
                acc[q] += row[t + q] * m[t + q][c];
        for (; t < r; ++t)
            acc[0] += row[t] * m[t][c];
        double sum = acc[0];
        if constexpr (NP == 4)
            sum = ((acc[2] + acc[1]) + acc[3]) + acc[0];
        row[c] -= sum;
    }
}

struct FinishRows {
    static constexpr const char *kName = "luFinishRow";
    template <int L>
    static void run(double *const *m, int n, int r, int j0, int col, int np, const double *p, size_t plane)
    {
        constexpr int W = L == kSimdAvx512 ? 8 : (L == kSimdAvx2 ? 4 : 2);
        if (np == 4)
            FinishRow<W, 4>(m, n, r, j0, col, p, plane);
        else
            FinishRow<W, 1>(m, n, r, j0, col, p, plane);
    }
};

// x[c] -= coef[k] * rows[k][c] for k = k0 to k1 - 1 in turn, c < cols.
template <int W>
inline __attribute__((always_inline)) void SubtractRows(double *x, const double *const *rows, const double *coef,
                                                        int k0, int k1, int cols)
{
    int c = 0;
    for (; c + W <= cols; c += W) {
        Vec<W> acc;
        std::memcpy(&acc, x + c, sizeof acc);
        for (int k = k0; k < k1; ++k) {
            Vec<W> a, y;
            Splat<W>(a, coef[k]);
            std::memcpy(&y, rows[k] + c, sizeof y);
            acc -= a * y;
        }
        std::memcpy(x + c, &acc, sizeof acc);
    }
    for (; c < cols; ++c)
        for (int k = k0; k < k1; ++k)
            x[c] -= coef[k] * rows[k][c];
}

struct RowsSubtracted {
    static constexpr const char *kName = "luSubtractRows";
    template <int L>
    static void run(double *x, const double *const *rows, const double *coef, int k0, int k1, int cols)
    {
        SubtractRows<L == kSimdAvx512 ? 8 : (L == kSimdAvx2 ? 4 : 2)>(x, rows, coef, k0, k1, cols);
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
    int i = from;
    for (; i + W <= rows; i += W) {
        Vec<W> acc[NP];
        for (int q = 0; q < NP; ++q)
            std::memcpy(&acc[q], pre + q * prePlane + i, sizeof(Vec<W>));
        int t = 0;
        for (; t < cj4; t += NP) {
#pragma GCC unroll 4
            for (int q = 0; q < NP; ++q) {
                Vec<W> x, y;
                Splat<W>(x, u[t + q]);
                std::memcpy(&y, cols + (t + q) * stride + i, sizeof y);
                acc[q] += x * y;
            }
        }
        for (; t < cj; ++t) {
            Vec<W> x, y;
            Splat<W>(x, u[t]);
            std::memcpy(&y, cols + t * stride + i, sizeof y);
            acc[0] += x * y;
        }
        Vec<W> sum = acc[0];
        if constexpr (NP == 4)
            sum = ((acc[2] + acc[1]) + acc[3]) + acc[0];
        Vec<W> a;
        std::memcpy(&a, col + i, sizeof a);
        a -= sum;
        std::memcpy(v + i, &a, sizeof a);
    }
    for (; i < rows; ++i) {
        double acc[NP];
        for (int q = 0; q < NP; ++q)
            acc[q] = pre[q * prePlane + i];
        int t = 0;
        for (; t < cj4; t += NP)
            for (int q = 0; q < NP; ++q)
                acc[q] += u[t + q] * cols[(t + q) * stride + i];
        for (; t < cj; ++t)
            acc[0] += u[t] * cols[t * stride + i];
        double sum = acc[0];
        if constexpr (NP == 4)
            sum = ((acc[2] + acc[1]) + acc[3]) + acc[0];
        v[i] = col[i] - sum;
    }
}

struct PanelColumns {
    static constexpr const char *kName = "luPanelColumn";
    template <int L>
    static void run(const double *cols, size_t stride, int cj, int cj4, int from, int rows, const double *pre,
                    size_t prePlane, int np, double *v)
    {
        constexpr int W = L == kSimdAvx512 ? 8 : (L == kSimdAvx2 ? 4 : 2);
        if (np == 4)
            PanelColumn<W, 4>(cols, stride, cj, cj4, from, rows, pre, prePlane, v);
        else
            PanelColumn<W, 1>(cols, stride, cj, cj4, from, rows, pre, prePlane, v);
    }
};

} // namespace

void luPrefixSums(const double *const *aRows, int nRows, int kLen, const double *const *uRows, int uOff, int width,
                  int np, double *out, size_t rowStride, size_t planeStride)
{
    if (nRows < 1 || width < 1)
        return;
    DispatchedKernel<PrefixSums>::call(aRows, nRows, kLen, uRows, uOff, width, np, out, rowStride, planeStride);
}

void luFinishRow(double *const *m, int n, int r, int j0, int col, int np, const double *p, size_t plane)
{
    if (col < n)
        DispatchedKernel<FinishRows>::call(m, n, r, j0, col, np, p, plane);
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
