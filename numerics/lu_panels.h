// The product-shaped part of the blocked Crout decomposition: for rows of L
// and columns of U, the sums over the first kLen terms of every element,
// kept as the decomposition's own element sum keeps them, so that the rest
// of each sum can go on from them and end with the same bits.
#ifndef YV_NUMERICS_LU_PANELS_H
#define YV_NUMERICS_LU_PANELS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>

// For r < nRows and c < width:
//   np = 1: out[r * rowStride + c] = the sum from 0.0 of aRows[r][k] *
//           uRows[k][uOff + c] for k = 0, 1, ..., kLen - 1 in turn;
//   np = 4: out[q * planeStride + r * rowStride + c] = the same over the k
//           with k % 4 == q (q = 0..3), each from 0.0 in increasing k;
//           kLen is a multiple of 4.
// Every term is a product rounded, then added (nothing is contracted), so
// each vector level gives the same bits. Each row of out has room for
// luRowRoom(width) columns (rowStride at least that), and the columns from
// width on may be overwritten. pack is work memory of luPackDoubles(kLen,
// width) doubles, best aligned to kLuPackAlign bytes. With kFrom > 0 (a
// multiple of 4) out holds the sums over the k < kFrom on entry and they go
// on with the terms kFrom to kLen - 1 alone, each partial sum in its plane:
// the same bits as the whole sums.
void luPrefixSums(const double *const *aRows, int nRows, int kLen, const double *const *uRows, int uOff, int width,
                  int np, double *out, size_t rowStride, size_t planeStride, double *pack, int kFrom = 0);

// The blocks in which luPrefixSums packs U: terms, and columns (a multiple
// of every level's strip width); where the columns in whole vectors are at
// most kLuNarrowColumns (a panel's), longer blocks of terms, and with
// 512-bit vectors all the terms at once.
constexpr int kLuPackTerms = 256;
constexpr int kLuPackColumns = 192;
constexpr int kLuNarrowColumns = 32;
constexpr int kLuPackTermsNarrow = 1024;
constexpr int kLuPackAlign = 64;

// width columns rounded up to whole vectors of the widest level
// (kLuWidestVector doubles): the columns luPrefixSums sums and packs.
constexpr int kLuWidestVector = 8;
constexpr int luRowRoom(int width) { return (width + kLuWidestVector - 1) / kLuWidestVector * kLuWidestVector; }

// The work memory luPrefixSums needs for kLen terms and width columns, in
// doubles (never less for more terms or columns).
constexpr int64_t luPackDoubles(int kLen, int width)
{
    const int whole = luRowRoom(width);
    return std::max(int64_t{kLen} * std::min(whole, kLuNarrowColumns),
                    int64_t{std::min(kLen, kLuPackTerms)} * std::min(whole, kLuPackColumns));
}

// Rows r to r + nr - 1 of U (1 <= nr <= 4, in one block of four: r & ~3 ==
// (r + nr - 1) & ~3) from column col to n - 1, as the column-by-column steps
// leave them: element c of row i becomes m[i][c] minus its sum over k < i,
// that is its beginning over k < j0 (p[(i - r) * rowStride + c - col], and
// with np = 4 the four partial sums a plane apart) with the terms j0 <= t < i
// of m[i][t] * m[t][c] added in increasing t (from i & ~3 on into the first
// partial sum), the four then combined by fourSums (product_tile.h). j0 is a
// multiple of 4, j0 <= r, and with np = 4, r > 4; p null stands for
// beginnings of 0.0 (j0 = 0). The rows go together: U's rows above the block
// are read once for all of them.
void luFinishRows(double *const *m, int n, int r, int nr, int j0, int col, int np, const double *p, size_t rowStride,
                  size_t plane);

// x[c] -= coef[k] * rows[k][c] for k = k0 to k1 - 1 in turn, for every
// c < cols: the row updates of the triangular block solves.
void luSubtractRows(double *x, const double *const *rows, const double *coef, int k0, int k1, int cols);

// A column step within a panel held by columns (column c's element of row
// i at cols[c * stride + i]): for i from `from` to rows - 1,
//   v[i] = cols[cj * stride + i] - s_i,
// where s_i goes on from its beginning pre[i] (and with np = 4 the partial
// sums pre[q * prePlane + i]) with the terms cols[t * stride + i] *
// cols[cj * stride + t] for t = 0 .. cj - 1 in turn: with np = 4, term t
// into partial sum t % 4 below cj4 (a multiple of 4) and into the first from
// there on, the four then combined by fourSums (product_tile.h). pre null
// stands for beginnings of 0.0 (the first panel).
void luPanelColumn(const double *cols, size_t stride, int cj, int cj4, int from, int rows, const double *pre,
                   size_t prePlane, int np, double *v);

// The pivot of a column step: the first i in [from, to) where |v[i]| is
// largest (strictly larger than every |v[j]|, j < i, and no smaller than any
// after it), NaNs passed over; from when there is none (every one a NaN, or
// from >= to).
int luFirstLargest(const double *v, int from, int to);

// dst[i] = src[i] / d for i from i0 to i1 - 1 (dst and src the same array
// or apart): the column of L divided by its pivot.
void luDivide(double *dst, const double *src, int i0, int i1, double d);

// dst[c][dCol + r] = src[r][sCol + c] for r < rows and c < cols, src and dst
// apart.
void luTranspose(const double *const *src, int sCol, double *const *dst, int dCol, int rows, int cols);

// The panels of the blocked decomposition (numerics/lu.cpp) go in groups
// whose rows of U are finished together: panels (1 to 8) a group from now
// on, or 0 for the number chosen by the size, as by default. Returns the
// setting it replaces. For tests: every group gives the same bits.
int setLuPanelGroup(int panels);

#endif
