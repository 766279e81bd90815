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

// RA rows by NV vectors of W columns from column `col`, NP partial sums.
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Tile(const double *const *a, int kLen, const double *const *u, int col,
                                                double *out, size_t rowStride, size_t planeStride)
{
    Vec<W> acc[NP][RA][NV];
    for (int q = 0; q < NP; ++q)
        for (int r = 0; r < RA; ++r)
            for (int v = 0; v < NV; ++v)
                Splat<W>(acc[q][r][v], 0.0);
    for (int k = 0; k < kLen; k += NP) {
        for (int q = 0; q < NP; ++q) {
            const double *ur = u[k + q] + col;
            Vec<W> b[NV];
            for (int v = 0; v < NV; ++v)
                std::memcpy(&b[v], ur + v * W, sizeof(Vec<W>));
            for (int r = 0; r < RA; ++r) {
                Vec<W> x;
                Splat<W>(x, a[r][k + q]);
                for (int v = 0; v < NV; ++v)
                    acc[q][r][v] += x * b[v];
            }
        }
    }
    for (int q = 0; q < NP; ++q)
        for (int r = 0; r < RA; ++r)
            for (int v = 0; v < NV; ++v)
                std::memcpy(out + q * planeStride + r * rowStride + v * W, &acc[q][r][v], sizeof(Vec<W>));
}

// The columns below `width` from `col` on that no whole vector covers.
template <int NP>
inline __attribute__((always_inline)) void Columns(const double *const *a, int nRows, int kLen,
                                                   const double *const *u, int uOff, int col, int width, double *out,
                                                   size_t rowStride, size_t planeStride)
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

// Rows in tiles of RA (then one at a time), columns in strips of NV vectors
// (then one vector at a time, then singly). A strip's columns of U are read
// by every tile of rows while they stay in cache.
template <int W, int NP, int RA, int NV>
inline __attribute__((always_inline)) void Sums(const double *const *aRows, int nRows, int kLen,
                                                const double *const *uRows, int uOff, int width, double *out,
                                                size_t rowStride, size_t planeStride)
{
    int col = 0;
    for (; col + NV * W <= width; col += NV * W) {
        int r = 0;
        for (; r + RA <= nRows; r += RA)
            Tile<W, NP, RA, NV>(aRows + r, kLen, uRows, uOff + col, out + r * rowStride + col, rowStride, planeStride);
        for (; r < nRows; ++r)
            Tile<W, NP, 1, NV>(aRows + r, kLen, uRows, uOff + col, out + r * rowStride + col, rowStride, planeStride);
    }
    for (; col + W <= width; col += W) {
        int r = 0;
        for (; r + RA <= nRows; r += RA)
            Tile<W, NP, RA, 1>(aRows + r, kLen, uRows, uOff + col, out + r * rowStride + col, rowStride, planeStride);
        for (; r < nRows; ++r)
            Tile<W, NP, 1, 1>(aRows + r, kLen, uRows, uOff + col, out + r * rowStride + col, rowStride, planeStride);
    }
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
                Sums<8, 4, 2, 2>(aRows, nRows, kLen, uRows, uOff, width, out, rowStride, planeStride);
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

} // namespace

void luPrefixSums(const double *const *aRows, int nRows, int kLen, const double *const *uRows, int uOff, int width,
                  int np, double *out, size_t rowStride, size_t planeStride)
{
    if (nRows < 1 || width < 1)
        return;
    DispatchedKernel<PrefixSums>::call(aRows, nRows, kLen, uRows, uOff, width, np, out, rowStride, planeStride);
}
