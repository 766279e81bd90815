// Built-ins that make new matrices (constant, identity, ranges, diagonal and
// Toeplitz matrices, block-diagonal joins, outer products) and that rearrange
// the elements of one matrix. Results are always new owned matrices.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "numerics/element_runs.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"

#include "image/scalar_kernels.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "yvrunerrors.h"

namespace {

using namespace builtin;

// The shape of "zeros" and its relatives from args[0..count-1]: (r, c), or a
// matrix's own shape, or 1 x 1 for a scalar.
void ShapeFrom(YvValue *args, int count, int *r, int *c)
{
    // Two or more arguments give the shape by themselves; a third or later one is not looked at.
    if (count >= 2) {
        *r = IntArg(args, 0);
        *c = IntArg(args, 1);
        return;
    }
    // A matrix lends its shape, not its contents: the zeros of a 3 x 2 matrix are again 3 x 2.
    if (Is(&args[0], YVT_MATRIX)) {
        *r = args[0].w1;
        *c = args[0].w2;
        return;
    }
    // The argument is checked for its type, but its value plays no part: a scalar 5.0 gives 1 x 1,
    // not 5 x 5.
    YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    *r = *c = 1;
}

// Shared body of "zeros", "ones" and "constant". count is the number of shape arguments, so a
// caller with a leading value passes args and count moved on by one.
void MakeFilled(YvValue *rtn, YvValue *args, int count, double x)
{
    int r, c;
    ShapeFrom(args, count, &r, &c);
    Mat m(r, c);
    m.Fill(x);
    m.Give(rtn);
}

// A count that becomes one dimension of a result; beyond the int range no
// matrix can have it.
int Dimension(int64_t n)
{
    // The test must come before the cast: narrowing a larger count would give some other, possibly
    // negative, dimension.
    if (n > INT_MAX)
        OutOfMemory();
    return static_cast<int>(n);
}

// Sets the first min(r, c) diagonal places of m from args[i] (the rules of
// "setdiagonal").
void SetDiagonalFrom(Mat &m, YvValue *args, int i)
{
    // A matrix that is not square has as many diagonal places as its shorter side: 2 for a 2 x 5
    // matrix.
    int n = std::min(m.r, m.c);
    YvValue *d = &args[i];
    // An int keeps its value in w1, the field that is the row count of a matrix, so the type
    // decides which field is read.
    if (Is(d, YVT_INT) || Is(d, YVT_DOUBLE)) {
        double x = Is(d, YVT_INT) ? d->w1 : d->d;
        for (int k = 0; k < n; ++k)
            m(k, k) = x;
        return;
    }
    if (!Is(d, YVT_MATRIX))
        YvLibArgError(1);
    // A 1 x 1 matrix acts as a scalar. This has to precede the vector test, which would accept it
    // for n = 1 alone and send the rest to the size check.
    if (d->w1 == 1 && d->w2 == 1) {
        for (int k = 0; k < n; ++k)
            m(k, k) = d->mat[0][0];
        return;
    }
    // A row or a column will do, if it has exactly n elements: a 3 x 5 matrix takes a vector of 3.
    // A vector of another length goes on to the size check.
    if (IsVector(d) && ElementCount(d) == n) {
        for (int k = 0; k < n; ++k)
            m(k, k) = VectorAt(d, k);
        return;
    }
    // What remains must have the shape of m, and just its diagonal is read. A 1 x 4 source for a 1
    // x 4 matrix also comes here, since n is 1, and gives its first element.
    YvLibCheckMatrixSize(args, i, i, m.r, m.c);
    for (int k = 0; k < n; ++k)
        m(k, k) = d->mat[k][k];
}

// "setupper" (upper true) and "setlower".
void SetTriangle(YvValue *rtn, YvValue *args, int count, bool upper)
{
    MatrixArg(args, 0);
    const YvValue *m = &args[0];
    YvValue *u = &args[1];
    // A 1 x 1 matrix counts as a scalar here. The loop later reads u->d for every scalar form, so
    // it relies on the type check leaving a double in args[1].
    bool fromMatrix = Is(u, YVT_MATRIX) && !(u->w1 == 1 && u->w2 == 1);
    if (fromMatrix)
        YvLibCheckMatrixSize(args, 1, 1, m->w1, m->w2);
    else
        YvLibCheckType(YVT_DOUBLE, args, 1, 1);
    Mat out = CopyOf(m);
    // The comparisons are strict, so the diagonal and the opposite triangle keep the values of the
    // copy. For a 2 x 3 matrix "setupper" writes (0,1), (0,2) and (1,2).
    for (int i = 0; i < out.r; ++i)
        for (int j = 0; j < out.c; ++j)
            if (upper ? j > i : j < i)
                out(i, j) = fromMatrix ? u->mat[i][j] : u->d;
    // The optional third argument sets the diagonal, which the loop above did not touch, so the
    // two steps do not overwrite each other.
    if (count >= 3)
        SetDiagonalFrom(out, args, 2);
    out.Give(rtn);
}

// "upper" (keep the upper triangle) and "lower".
void KeepTriangle(YvValue *rtn, YvValue *args, bool upper)
{
    MatrixArg(args, 0);
    Mat out = CopyOf(&args[0]);
    // Elements strictly beyond the diagonal on the unwanted side become zero; the diagonal itself
    // survives in both "upper" and "lower".
    for (int i = 0; i < out.r; ++i)
        for (int j = 0; j < out.c; ++j)
            if (upper ? j < i : j > i)
                out(i, j) = 0;
    out.Give(rtn);
}

// Row count of the range a..b by step, for int arguments; 0 for none.
int64_t IntRangeCount(int64_t a, int64_t b, int64_t step)
{
    // A zero step or one that leads away from b gives no elements. Equal bounds pass for a step of
    // either sign and give one element.
    if (step == 0 || (a > b && step > 0) || (a < b && step < 0))
        return 0;
    // The division truncates, so b is included when the steps hit it exactly: 1..10 by 4 gives 9 /
    // 4 + 1 = 3 elements (1, 5, 9). The 64-bit operands keep b - a from overflowing for int
    // bounds.
    return (b - a) / step + 1;
}

// "thinr" picks k of n indexes: 0, s + 1, 2 (s + 1), ...
int ThinStep(int n, int k) { return k == 1 ? 0 : (n - k) / (k - 1); }

} // namespace

static void fnZeros(YvValue *rtn, YvValue *args, int count) { MakeFilled(rtn, args, count, 0.0); }
static void fnOnes(YvValue *rtn, YvValue *args, int count) { MakeFilled(rtn, args, count, 1.0); }

static void fnConstant(YvValue *rtn, YvValue *args, int count)
{
    // The value comes first; what follows it is read as a shape in the way "zeros" reads its
    // arguments.
    double v = DoubleArg(args, 0);
    MakeFilled(rtn, args + 1, count - 1, v);
}

static void fnUnit(YvValue *rtn, YvValue *args, int count)
{
    int r = IntArg(args, 0);
    // One argument makes a square matrix; with two the ones stop at the shorter side.
    int c = count >= 2 ? IntArg(args, 1) : r;
    Mat m(r, c);
    m.Fill(0.0);
    for (int k = 0; k < std::min(r, c); ++k)
        m(k, k) = 1.0;
    m.Give(rtn);
}

static void fnRange(YvValue *rtn, YvValue *args, int count)
{
    int n = std::min(count, 3);
    // A single argument that is not an int, bound or step, sends the whole range down the double
    // path.
    bool allInt = true;
    for (int i = 0; i < n; ++i)
        allInt = allInt && Is(&args[i], YVT_INT);
    if (allInt) {
        int64_t a = args[0].w1, b = args[1].w1;
        // Without a step the direction follows the bounds. Equal bounds get -1, which does no harm
        // as the range has one element.
        int64_t step = n == 3 ? args[2].w1 : (a < b ? 1 : -1);
        int64_t rows = IntRangeCount(a, b, step);
        if (rows > INT_MAX)
            OutOfMemory();
        // An empty range is a 0 x 0 matrix, not 1 x 0; the double path below keeps the same rule.
        Mat m(rows > 0 ? 1 : 0, static_cast<int>(rows));
        // Each element is formed from k afresh in 64 bits. It lies between a and b, so the double
        // holds it exactly.
        for (int64_t k = 0; k < rows; ++k)
            m(0, static_cast<int>(k)) = static_cast<double>(a + k * step);
        m.Give(rtn);
        return;
    }
    YvLibCheckType(YVT_DOUBLE, args, 0, n - 1);
    double a = args[0].d, b = args[1].d;
    double step = n == 3 ? args[2].d : (b > a ? 1.0 : -1.0);
    // A NaN bound or step makes no elements; an endless range cannot be.
    double cnt = DRangeElementCount(a, b, step);
    // The count is compared while still a double, because casting one beyond the int range would
    // be undefined.
    if (cnt > INT_MAX)
        OutOfMemory();
    int elements = static_cast<int>(cnt);
    Mat m(elements > 0 ? 1 : 0, elements);
    double x = a;
    // The elements come from repeated addition, so rounding builds up: from 0 by 0.1 element 10 is
    // 0.9999999999999999, where 10 * 0.1 gives 1. The count is fixed beforehand, so this drift
    // cannot add or drop an element.
    for (int k = 0; k < elements; ++k) {
        m(0, k) = x;
        x += step;
    }
    m.Give(rtn);
}

static void fnFabs(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    // A true return means that the scalar result has been given already; otherwise the argument
    // must be a matrix.
    if (GiveScalarAbs(rtn, x))
        return;
    if (Is(x, YVT_MATRIX)) {
        Mat m(x->w1, x->w2);
        for (int i = 0; i < m.r; ++i)
            for (int j = 0; j < m.c; ++j)
                m(i, j) = std::fabs(x->mat[i][j]);
        m.Give(rtn);
    } else {
        YvRunError(YVERR_INCOMPATIBLE, nullptr);
    }
}

static void fnDiag(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    if (!Is(x, YVT_MATRIX)) {
        double d = DoubleArg(args, 0);
        Mat m(1, 1);
        m(0, 0) = d;
        m.Give(rtn);
        return;
    }
    // Empty matrices are answered before the vector test, so that they give an empty result and
    // not an error.
    if (ElementCount(x) == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    if (!IsVector(x)) {
        YvRunMessage("diag(): expected row or column vector");
        YvLibArgError(1);
    }
    // A vector of n elements needs n columns as well as n rows, so its length must itself fit an
    // int.
    int n = Dimension(ElementCount(x));
    Mat m(n, n);
    m.Fill(0.0);
    for (int k = 0; k < n; ++k)
        m(k, k) = VectorAt(x, k);
    m.Give(rtn);
}

static void fnToeplitz(YvValue *rtn, YvValue *args, int count)
{
    YvValue *v = &args[0];
    int length;
    double scalar = 0;
    // A scalar is treated as a vector of length 1: it fills the main diagonal, and the other
    // places are zero.
    bool isScalar = !Is(v, YVT_MATRIX);
    if (isScalar) {
        scalar = DoubleArg(args, 0);
        length = 1;
    } else {
        // An empty matrix is let through with length 0; with a size argument it then gives an n x
        // n matrix of zeros.
        if (ElementCount(v) > 0 && !IsVector(v)) {
            YvRunMessage("toeplitz(): expected row or column vector");
            YvLibArgTypeError(1, -1, YVT_MATRIX);
        }
        length = Dimension(ElementCount(v));
    }
    // The size may differ from the vector's length: a smaller n leaves the tail unused, a larger
    // one is padded with zeros.
    int n = count >= 2 ? IntArg(args, 1) : length;
    Mat m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The distance from the diagonal picks the element, which makes the result symmetric.
            // For (1, 2, 3) and n = 4, row 0 is 1 2 3 0 and row 1 is 2 1 2 3.
            int k = std::abs(i - j);
            m(i, j) = k >= length ? 0.0 : (isScalar ? scalar : VectorAt(v, k));
        }
    m.Give(rtn);
}

static void fnDiagcat(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *a = &args[0], *b = &args[1];
    // The sums are taken in 64 bits, since two int dimensions can add up to more than an int
    // holds.
    int64_t r = static_cast<int64_t>(a->w1) + b->w1, c = static_cast<int64_t>(a->w2) + b->w2;
    if (r > INT_MAX || c > INT_MAX)
        OutOfMemory();
    Mat m(static_cast<int>(r), static_cast<int>(c));
    m.Fill(0.0);
    for (int i = 0; i < a->w1; ++i)
        for (int j = 0; j < a->w2; ++j)
            m(i, j) = a->mat[i][j];
    // The second block starts just past the last row and column of the first: 2 x 3 joined with 1
    // x 2 gives 3 x 5 with b at (2, 3). The two blocks beside them stay at the zeros filled in
    // above.
    for (int i = 0; i < b->w1; ++i)
        for (int j = 0; j < b->w2; ++j)
            m(a->w1 + i, a->w2 + j) = b->mat[i][j];
    m.Give(rtn);
}

static void fnDiagonalize(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    // The result keeps the argument's shape, square or not; everything off the diagonal is zero.
    Mat m(x->w1, x->w2);
    m.Fill(0.0);
    for (int k = 0; k < std::min(m.r, m.c); ++k)
        m(k, k) = x->mat[k][k];
    m.Give(rtn);
}

static void fnDiagonal(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    int r = x->w1, c = x->w2;
    // With one argument the main diagonal comes back as a row. Further arguments ask for a band of
    // diagonals, one per result row.
    if (count == 1) {
        if (r == 0) {
            Mat(0, 0).Give(rtn);
            return;
        }
        int n = std::min(r, c);
        Mat m(1, n);
        for (int k = 0; k < n; ++k)
            m(0, k) = x->mat[k][k];
        m.Give(rtn);
        return;
    }
    int k1 = IntArg(args, 1);
    int k2 = count >= 3 ? IntArg(args, 2) : 0;
    if (r == 0 || c == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    // u diagonals from the main one upwards, l below it.
    int64_t u, l;
    // The sign tells which side a bound is for, so (1, -1) and (-1, 1) both give u = 2 and l = 1.
    // The main diagonal is always in: -2 alone gives u = 1, l = 2. Widening first keeps k + 1 and
    // the negation of the smallest int from overflowing.
    if (k1 >= 0) {
        u = static_cast<int64_t>(k1) + 1;
        l = k2 < 0 ? -static_cast<int64_t>(k2) : 0;
    } else {
        l = -static_cast<int64_t>(k1);
        u = k2 >= 0 ? static_cast<int64_t>(k2) + 1 : 1;
    }
    // Bounds beyond the matrix are cut down here, which also makes the later casts of u and l to
    // int fit.
    u = std::min<int64_t>(u, c);
    l = std::min<int64_t>(l, r);
    int rows = static_cast<int>(u + l);
    // In a wide matrix the highest diagonal, u - 1 above the main one, ends in column (r - 1) + (u
    // - 1), so columns further right are left out: 2 x 5 with u = 2 gives 3 columns.
    int cols = r < c ? static_cast<int>(u + r - 1) : c;
    Mat m(rows, cols);
    m.Fill(0.0);
    // Result row k holds the diagonal d places above the main one, highest first, and each element
    // stays in its own column. A 3 x 3 matrix with bounds (1, -1) gives the rows 0 a01 a12, then
    // a00 a11 a22, then a10 a21 0.
    for (int k = 0; k < u; ++k) {
        int d = static_cast<int>(u) - 1 - k;
        for (int i = 0; i < r && i + d < c; ++i)
            if (i + d < cols)
                m(k, i + d) = x->mat[i][i + d];
    }
    // Diagonals below the main one follow it, nearest first; the places they cannot fill at the
    // right stay zero.
    for (int s = 1; s <= l; ++s)
        for (int j = 0; j + s < r && j < c; ++j)
            if (j < cols)
                m(static_cast<int>(u) - 1 + s, j) = x->mat[j + s][j];
    m.Give(rtn);
}

static void fnOuter(YvValue *rtn, YvValue *args, int count)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *x = &args[0], *s = &args[1];
    int r = x->w1, c = x->w2;
    // An empty s stands for the identity, so the products with it are skipped; otherwise s must be
    // c x c.
    bool noS = ElementCount(s) == 0;
    if (!noS)
        YvLibCheckMatrixSize(args, 1, 1, c, c);
    // The mode is a character code passed as an int; anything but d and o in either case gives the
    // full r x r product.
    int mode = count >= 3 ? IntArg(args, 2) : 0;
    // Row i of x times s (or row i itself when s is empty).
    auto rowTimesS = [&](int i, double *out) {
        for (int l = 0; l < c; ++l) {
            if (noS) {
                out[l] = x->mat[i][l];
                continue;
            }
            double sum = 0;
            for (int k = 0; k < c; ++k)
                sum += x->mat[i][k] * s->mat[k][l];
            out[l] = sum;
        }
    };
    std::vector<double> xsRow(static_cast<size_t>(c));
    double *xs = xsRow.data();
    // This mode gives x'x, c x c, and takes no s. For the rows (1, 2) and (3, 4) it is 10 14 / 14
    // 20, where the default x x' is 5 11 / 11 25.
    if (mode == 'o' || mode == 'O') {
        if (!noS)
            YvLibArgError(2);
        Mat m(c, c);
        m.Fill(0.0);
        // Each row of x adds its own outer product to m, so m has to start at zero.
        for (int i = 0; i < r; ++i)
            for (int k = 0; k < c; ++k)
                for (int l = 0; l < c; ++l)
                    m(k, l) += x->mat[i][k] * x->mat[i][l];
        m.Give(rtn);
        return;
    }
    bool diagonalOnly = mode == 'd' || mode == 'D';
    // The diagonal form is a row of r values, or 0 x 0 when x has no rows.
    Mat m(diagonalOnly ? (r > 0 ? 1 : 0) : r, r);
    // Row i of x s is formed once and then multiplied with each row j of x. Both (i, j) and (j, i)
    // are computed, so s need not be symmetric.
    for (int i = 0; i < r; ++i) {
        rowTimesS(i, xs);
        // For the diagonal form this loop shrinks to the single pass j = i, which saves the
        // products that would be thrown away.
        for (int j = diagonalOnly ? i : 0; j < (diagonalOnly ? i + 1 : r); ++j) {
            double sum = 0;
            for (int l = 0; l < c; ++l)
                sum += xs[l] * x->mat[j][l];
            if (diagonalOnly)
                m(0, i) = sum;
            else
                m(i, j) = sum;
        }
    }
    m.Give(rtn);
}

static void fnSetdiagonal(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    Mat out = CopyOf(&args[0]);
    SetDiagonalFrom(out, args, 1);
    out.Give(rtn);
}

static void fnSetupper(YvValue *rtn, YvValue *args, int count) { SetTriangle(rtn, args, count, true); }
static void fnSetlower(YvValue *rtn, YvValue *args, int count) { SetTriangle(rtn, args, count, false); }
static void fnUpper(YvValue *rtn, YvValue *args, int) { KeepTriangle(rtn, args, true); }
static void fnLower(YvValue *rtn, YvValue *args, int) { KeepTriangle(rtn, args, false); }

static void fnSetbounds(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    double lo = DoubleArg(args, 1);
    double hi = DoubleArg(args, 2);
    Mat out = CopyOf(&args[0]);
    for (int i = 0; i < out.r; ++i)
        for (int j = 0; j < out.c; ++j) {
            // A NaN element fails both comparisons and stays NaN, and a NaN bound leaves its side
            // open. The upper bound is tested first, so an element moved to hi is not compared
            // with lo.
            double &x = out(i, j);
            if (x > hi)
                x = hi;
            else if (x < lo)
                x = lo;
        }
    out.Give(rtn);
}

// "vec" (the columns one below the other) and "vecr" (the rows, each
// turned into a column, one below the other).
static void Stack(YvValue *rtn, YvValue *args, bool columns)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    Mat m(Dimension(ElementCount(x)), 1);
    int k = 0;
    // The outer loop takes columns for "vec" and rows for "vecr": the rows (1, 2) and (3, 4) give
    // 1 3 2 4 and 1 2 3 4.
    int outer = columns ? x->w2 : x->w1, inner = columns ? x->w1 : x->w2;
    for (int a = 0; a < outer; ++a)
        for (int b = 0; b < inner; ++b)
            m(k++, 0) = columns ? x->mat[b][a] : x->mat[a][b];
    m.Give(rtn);
}

static void fnVec(YvValue *rtn, YvValue *args, int) { Stack(rtn, args, true); }
static void fnVecr(YvValue *rtn, YvValue *args, int) { Stack(rtn, args, false); }

static void fnVech(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    // Columns to the right of the last diagonal place have nothing on or below the diagonal and
    // add nothing.
    int r = x->w1, n = std::min(x->w1, x->w2);
    int64_t length = 0;
    // Column j holds r - j elements from the diagonal down: 3 + 2 + 1 = 6 for a 3 x 3 matrix.
    for (int j = 0; j < n; ++j)
        length += r - j;
    Mat m(static_cast<int>(length), 1);
    int k = 0;
    // The elements go column by column, each from its diagonal place downwards; "unvech" fills its
    // result in the same order.
    for (int j = 0; j < n; ++j)
        for (int i = j; i < r; ++i)
            m(k++, 0) = x->mat[i][j];
    m.Give(rtn);
}

static void fnUnvech(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *v = &args[0];
    int64_t k = ElementCount(v);
    // Solves k = n (n + 1) / 2 for n and rounds to the nearest whole number. 6 elements give 3; 5
    // also give 3, with one place left over; 4 give 2, and the fourth element is not used.
    int n = static_cast<int>(std::floor((std::sqrt(8.0 * static_cast<double>(k) + 1) - 1) / 2 + 0.5));
    Mat m(n, n);
    // Places without a source element (a length that is no triangular
    // number) are missing.
    int64_t next = 0;
    // Walks the lower triangle column by column and writes each value to its mirror place too, so
    // the result is symmetric.
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
            double x = DNaN();
            if (next < k) {
                // The source may be a row, a column or a full matrix; a full matrix is read row by
                // row.
                int64_t e = next++;
                x = v->w1 == 1 ? v->mat[0][e] : (v->w2 == 1 ? v->mat[e][0] : v->mat[e / v->w2][e % v->w2]);
            }
            m(i, j) = x;
            m(j, i) = x;
        }
    m.Give(rtn);
}

// The new shape (r2, c2) of "shape" and "reshape" from args[1] and args[2];
// false, with the int 0 as result, when it or the matrix has no elements.
static bool NewShape(YvValue *rtn, YvValue *args, int *r2, int *c2)
{
    MatrixArg(args, 0);
    *r2 = IntArg(args, 1);
    *c2 = IntArg(args, 2);
    if (*r2 < 1 || *c2 < 1 || args[0].w1 < 1 || args[0].w2 < 1) {
        YvValSetInt(rtn, 0);
        return false;
    }
    return true;
}

static void fnShape(YvValue *rtn, YvValue *args, int)
{
    int r2, c2;
    if (!NewShape(rtn, args, &r2, &c2))
        return;
    const YvValue *x = &args[0];
    Mat m(r2, c2);
    m.Fill(0.0);
    // Both matrices are walked down their columns. Surplus elements are dropped and missing ones
    // stay zero: the rows (1, 2) and (3, 4) shaped to 3 x 2 give the columns 1 3 2 and 4 0 0.
    int64_t have = ElementCount(x), want = static_cast<int64_t>(r2) * c2;
    for (int64_t k = 0; k < std::min(have, want); ++k)
        m(static_cast<int>(k % r2), static_cast<int>(k / r2)) = x->mat[k % x->w1][k / x->w1];
    m.Give(rtn);
}

static void fnReshape(YvValue *rtn, YvValue *args, int)
{
    int r2, c2;
    if (!NewShape(rtn, args, &r2, &c2))
        return;
    const YvValue *x = &args[0];
    Mat m(r2, c2);
    // Unlike "shape", this reads and writes along the rows and starts over when the source runs
    // out: the rows (1, 2) and (3, 4) become 1 2 / 3 4 / 1 2 in 3 x 2. Every place is written, so
    // no fill is needed.
    int64_t have = ElementCount(x);
    int64_t k = 0;
    for (int i = 0; i < r2; ++i)
        for (int j = 0; j < c2; ++j) {
            m(i, j) = x->mat[k / x->w2][k % x->w2];
            if (++k == have)
                k = 0;
        }
    m.Give(rtn);
}

// "thinr" (rows kept, evenly spaced, of args[1] at the most) and "thinc"
// (columns).
static void Thin(YvValue *rtn, YvValue *args, bool rows)
{
    MatrixArg(args, 0);
    int n = IntArg(args, 1);
    const YvValue *x = &args[0];
    if (n < 1 || x->w1 < 1 || x->w2 < 1) {
        YvValSetInt(rtn, 0);
        return;
    }
    // Asking for more rows or columns than there are keeps them all, with nothing skipped between
    // them.
    int k = std::min(n, rows ? x->w1 : x->w2);
    // s is the number skipped between two kept ones: 4 of 10 gives 6 / 3 = 2 and the indexes 0, 3,
    // 6, 9. As the division truncates, the last index (k - 1)(s + 1) never passes the end, though
    // it may stop short of it: 3 of 10 gives 0, 4, 8.
    int s = ThinStep(rows ? x->w1 : x->w2, k);
    Mat m(rows ? k : x->w1, rows ? x->w2 : k);
    for (int i = 0; i < m.r; ++i)
        for (int j = 0; j < m.c; ++j)
            m(i, j) = rows ? x->mat[i * (s + 1)][j] : x->mat[i][j * (s + 1)];
    m.Give(rtn);
}

static void fnThinr(YvValue *rtn, YvValue *args, int) { Thin(rtn, args, true); }
static void fnThinc(YvValue *rtn, YvValue *args, int) { Thin(rtn, args, false); }

// "aggregatec" (sums of blocks of args[1] rows in each column) and
// "aggregater" (of blocks of columns in each row).
static void Aggregate(YvValue *rtn, YvValue *args, bool inColumns)
{
    MatrixArg(args, 0);
    // A block size below 1 is taken as 1, which returns the elements unsummed and keeps the
    // divisions below from dividing by zero.
    int n = std::max(IntArg(args, 1), 1);
    const YvValue *x = &args[0];
    if (x->w1 < 1 || x->w2 < 1) {
        YvValSetInt(rtn, 0);
        return;
    }
    // Rounds up, so a shorter last block gets its own sum: 7 rows in blocks of 3 give 3 sums, the
    // last of row 6 alone. The addition is done in 64 bits because a large n could overflow an
    // int.
    int blocks = static_cast<int>((static_cast<int64_t>(inColumns ? x->w1 : x->w2) + n - 1) / n);
    Mat m(inColumns ? blocks : x->w1, inColumns ? x->w2 : blocks);
    // The sums are built up in place, so they must start at zero.
    m.Fill(0.0);
    for (int i = 0; i < x->w1; ++i)
        for (int j = 0; j < x->w2; ++j)
            m(inColumns ? i / n : i, inColumns ? j : j / n) += x->mat[i][j];
    m.Give(rtn);
}

static void fnAggregatec(YvValue *rtn, YvValue *args, int) { Aggregate(rtn, args, true); }
static void fnAggregater(YvValue *rtn, YvValue *args, int) { Aggregate(rtn, args, false); }

// "reversec" (rows in reverse order) and "reverser" (each row reversed); a
// scalar or a string comes back as it is.
static void Reverse(YvValue *rtn, YvValue *args, bool rows)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_INT) || Is(x, YVT_DOUBLE) || Is(x, YVT_STRING)) {
        // The plain copy still points at the argument's data, so its owned flag is cleared before
        // YvMakeByValue is called on it.
        YvValue copy = *x;
        copy.type &= ~YVF_OWNED;
        YvMakeByValue(&copy);
        GiveResult(rtn, copy);
        return;
    }
    if (!Is(x, YVT_MATRIX))
        YvLibArgError(1);
    // A row at a time where it lies, a column lying in one piece at once:
    // element by element through the row pointers each store made the
    // compiler read the result's row pointer again (0.8 ns an element, 3x a
    // copy), and a call of memcpy for each short row costs more than that.
    Mat m(x->w1, x->w2);
    const int r = m.r, c = m.c;
    // Reversing the rows of a single column is the same as reversing one run of r elements,
    // provided that both matrices lie in one piece.
    if (rows && c == 1 && IsFlat(x) && IsFlat(&m.v) && r > 0) {
        ReverseElements(m.v.mat[0], x->mat[0], static_cast<size_t>(r));
    } else {
        // "reversec" takes the source rows from the last to the first and copies each unchanged;
        // "reverser" keeps the row order and turns each row round.
        for (int i = 0; i < r && c > 0; ++i) {
            const double *in = x->mat[rows ? r - 1 - i : i];
            double *out = m.v.mat[i];
            if (!rows)
                ReverseElements(out, in, static_cast<size_t>(c));
            else if (c >= 16)
                CopyElements(out, in, static_cast<size_t>(c),
                             static_cast<size_t>(r) * static_cast<size_t>(c) * sizeof(double));
            else
                for (int j = 0; j < c; ++j)
                    out[j] = in[j];
        }
    }
    m.Give(rtn);
}

static void fnReversec(YvValue *rtn, YvValue *args, int) { Reverse(rtn, args, true); }
static void fnReverser(YvValue *rtn, YvValue *args, int) { Reverse(rtn, args, false); }

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kConstructionEntries[] = {
    {"cc$aggregatec", fnAggregatec, 0},
    {"cc$aggregater", fnAggregater, 0},
    {"cc$constant", fnConstant, 1},
    {"c$diag", fnDiag, 0},
    {"cc$diagcat", fnDiagcat, 0},
    {"c$diagonal", fnDiagonal, 1},
    {"c$diagonalize", fnDiagonalize, 0},
    {"c$fabs", fnFabs, 0},
    {"c$lower", fnLower, 0},
    {"c$ones", fnOnes, 1},
    {"cc$outer", fnOuter, 1},
    {"cc$range", fnRange, 1},
    {"ccc$reshape", fnReshape, 0},
    {"c$reversec", fnReversec, 0},
    {"c$reverser", fnReverser, 0},
    {"ccc$setbounds", fnSetbounds, 0},
    {"cc$setdiagonal", fnSetdiagonal, 0},
    {"cc$setlower", fnSetlower, 1},
    {"cc$setupper", fnSetupper, 1},
    {"ccc$shape", fnShape, 0},
    {"cc$thinc", fnThinc, 0},
    {"cc$thinr", fnThinr, 0},
    {"c$toeplitz", fnToeplitz, 1},
    {"c$unit", fnUnit, 1},
    {"c$unvech", fnUnvech, 0},
    {"c$upper", fnUpper, 0},
    {"c$vec", fnVec, 0},
    {"c$vech", fnVech, 0},
    {"c$vecr", fnVecr, 0},
    {"c$zeros", fnZeros, 1},
};
// clang-format on
const BuiltinTable kConstructionBuiltins = kConstructionEntries;
