// Descriptive statistics over the columns (observations in rows) and rows of
// a matrix: extremes, sums, products, means, variances, the variance and
// correlation matrices, standardisation, quantiles and sample moments.
// Extremes and quantiles skip NaN; sums, products, means and variances let it
// propagate.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/intmath.h"
#include "numerics/element_runs.h"
#include "numerics/wide_product.h"
#include "yvdecomp.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvrunerrors.h"
#include "yvsort.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The matrix argument 0 (ints and doubles become 1 x 1).
const YvValue *DataArg(YvValue *args)
{
    MatrixArg(args, 0);
    return &args[0];
}

// "max" (fMax) and "min" over any number of ints, doubles and matrices.
void Extreme(YvValue *rtn, YvValue *args, int count, bool fMax)
{
    auto better = [fMax](double v, double m) { return fMax ? v > m : v < m; };
    double m = fMax ? -DBL_MAX : DBL_MAX;
    int32_t intBest = fMax ? INT_MIN : INT_MAX;
    int contributing = 0;
    bool nonInt = false;
    for (int k = 0; k < count; ++k) {
        YvValue *a = &args[k];
        double v;
        if (Is(a, YVT_DOUBLE)) {
            v = a->d;
            nonInt = true;
        } else if (Is(a, YVT_INT)) {
            v = a->w1;
            if (contributing == 0 || (fMax ? a->w1 > intBest : a->w1 < intBest))
                intBest = a->w1;
        } else if (Is(a, YVT_MATRIX)) {
            nonInt = true;
            if (a->w1 < 1 || a->w2 < 1)
                continue;
            v = kNaN;
            for (int i = 0; i < a->w1; ++i)
                for (int j = 0; j < a->w2; ++j) {
                    double x = a->mat[i][j];
                    if (!std::isnan(x) && (std::isnan(v) || better(x, v)))
                        v = x;
                }
        } else {
            YvLibArgError(k + 1);
        }
        // The first candidate always counts, so that an infinity is not lost
        // against the finite starting value.
        if (contributing == 0 || std::isnan(m) || (!std::isnan(v) && better(v, m)))
            m = v;
        ++contributing;
    }
    if (contributing == 0)
        YvValSetDouble(rtn, kNaN);
    else if (nonInt)
        YvValSetDouble(rtn, m);
    else
        YvValSetInt(rtn, intBest);
}

// Per column the extreme non-NaN element (value) or the row of its first
// occurrence (index); a column without one gives NaN, respectively -1.
void ColumnExtreme(YvValue *rtn, YvValue *args, bool fMax, bool index)
{
    const YvValue *x = DataArg(args);
    int r = x->w1, c = x->w2;
    Mat out(1, c);
    for (int j = 0; j < c; ++j) {
        double best = kNaN;
        int at = -1;
        for (int i = 0; i < r; ++i) {
            double v = x->mat[i][j];
            if (std::isnan(v))
                continue;
            if (at < 0 || (fMax ? v > best : v < best)) {
                best = v;
                at = i;
            }
        }
        out(0, j) = index ? at : best;
    }
    out.Give(rtn);
}

// Sums (of squares) and products of the columns (byRow false) or rows.
enum class Fold { kSum, kSumSquares, kProduct };

// The value of x as the compiler cannot see it: a fold's start value stays
// an operand (1 * v is not v for a signalling NaN, which the product
// quiets), as when it was read from the result's block.
inline double Opaque(double x)
{
    asm("" : "+x"(x));
    return x;
}

// acc[j] = combine(...combine(combine(init, x[0][j]), x[1][j])..., x[r-1][j])
// for j < c: each column's terms go in row order, which is the bit rule of
// the column sums. Fewer than 16 columns keep their C accumulators in
// registers: the same operations in the same order, without the store and
// reload of acc[j] that every row would otherwise add to the chain of
// dependent operations (1 ns an element for 10 columns against 0.3 for
// 100).
template <int C, class Combine>
void FoldNarrow(const YvValue *x, double *acc, double init, Combine combine)
{
    const int r = x->w1;
    double s[C];
#pragma GCC unroll 16
    for (int j = 0; j < C; ++j)
        s[j] = init;
    for (int i = 0; i < r; ++i) {
        const double *row = x->mat[i];
#pragma GCC unroll 16
        for (int j = 0; j < C; ++j)
            s[j] = combine(s[j], row[j]);
    }
#pragma GCC unroll 16
    for (int j = 0; j < C; ++j)
        acc[j] = s[j];
}

template <int C = 1, class Combine>
void FoldNarrowColumns(const YvValue *x, double *acc, double init, Combine combine)
{
    if (x->w2 == C)
        FoldNarrow<C>(x, acc, init, combine);
    else if constexpr (C < 15)
        FoldNarrowColumns<C + 1>(x, acc, init, combine);
}

template <class Combine>
void FoldRowsInto(const YvValue *x, double *acc, double init, Combine combine)
{
    const int r = x->w1, c = x->w2;
    init = Opaque(init);
    if (c < 16) {
        FoldNarrowColumns(x, acc, init, combine);
        return;
    }
    // Rows in order through the vector loops, four at a time, so that each
    // row is read once and the accumulators go through memory once per
    // four rows; the first row combines with the start value as it is
    // written (one pass, where a single row took a fill and a fold).
    if (r < 1) {
        FillElements(acc, static_cast<size_t>(c), init);
        return;
    }
    const size_t n = static_cast<size_t>(c);
    UnaryElements(acc, x->mat[0], n, [init, combine](double v) { return combine(init, v); });
    int i = 1;
    for (; i + 4 <= r; i += 4)
        FoldFourElements(acc, x->mat[i], x->mat[i + 1], x->mat[i + 2], x->mat[i + 3], n, combine);
    for (; i < r; ++i)
        BinaryElements(acc, acc, x->mat[i], n, combine);
}

// A sum, mean or variance whose plain sum overflowed though every element
// is finite is summed again with the elements brought near 1 by a power of
// two (exact) and scaled back, so the result is a number wherever it is
// one. The plain loops keep their bits wherever they give a finite result.
// The exponent for the n elements at(0), ..., at(n - 1): 0 where one is
// not finite (the overflow is then the data's own) or all are 0.
template <class At>
int OverflowScaleExponent(int n, At at)
{
    double top = 0.0;
    for (int t = 0; t < n; ++t) {
        const double v = at(t);
        if (!std::isfinite(v))
            return 0;
        top = std::fmax(top, std::fabs(v));
    }
    return top > 0.0 ? -std::ilogb(top) : 0;
}

// The sum of the elements times 2^e.
template <class At>
double ScaledSum(int n, int e, At at)
{
    double s = 0.0;
    for (int t = 0; t < n; ++t)
        s += std::ldexp(at(t), e);
    return s;
}

template <class At>
double ScaledMean(int n, int e, At at)
{
    return std::ldexp(ScaledSum(n, e, at) / n, -e);
}

template <class At>
double ScaledVariance(int n, int e, At at)
{
    const double mean = ScaledMean(n, 0, [&](int t) { return std::ldexp(at(t), e); });
    double s = 0.0;
    for (int t = 0; t < n; ++t) {
        const double d = std::ldexp(at(t), e) - mean;
        s += d * d;
    }
    return std::ldexp(s / n, -2 * e);
}

enum class Summary { kSum, kMean, kVariance };

// The plain result, or where it is not finite though every element is, the
// sum, mean or variance of the scaled elements scaled back.
template <class At>
double UnlessOverflowed(double plain, Summary what, int n, At at)
{
    if (std::isfinite(plain))
        return plain;
    const int e = OverflowScaleExponent(n, at);
    if (e == 0)
        return plain;
    if (what == Summary::kSum)
        return std::ldexp(ScaledSum(n, e, at), -e);
    return what == Summary::kVariance ? ScaledVariance(n, e, at) : ScaledMean(n, e, at);
}

// A product that left the normal doubles (0, a subnormal, an infinity or
// NaN) though every factor is finite may have left them on the way only
// (1e200 1e200 1e-300 is 1e100, 1e-200 1e-200 1e300 is 1e-100, 1e300
// 1e300 0 is 0, not NaN): it is formed again as a WideProduct. Every
// normal result keeps its bits.
template <class At>
double UnlessProductLeftRange(double plain, int n, At at)
{
    if (std::isnormal(plain))
        return plain;
    WideProduct p;
    for (int t = 0; t < n; ++t) {
        const double v = at(t);
        if (!std::isfinite(v))
            return plain;
        p.Times(v);
    }
    return p.Value();
}

// Whether one of v[0..n-1] is a NaN or an infinity: the column forms test
// their results once so, and only where one is not finite go through them
// column by column (a call per column cost as much as the sums of 10 rows).
bool AnyNotFinite(const double *v, int n)
{
    bool finite = true;
    LargestAbs(v, n, &finite);
    return !finite;
}

void FoldColumns(YvValue *rtn, YvValue *args, Fold fold)
{
    const YvValue *x = DataArg(args);
    int c = x->w2;
    Mat out(1, c);
    if (c < 1) {
        out.Give(rtn);
        return;
    }
    double *acc = out.v.mat[0];
    switch (fold) {
    case Fold::kSum:
        FoldRowsInto(x, acc, 0.0, [](double s, double v) { return s + v; });
        // The sum of one row's element, 0 + x, is not finite only where x is
        // not: no overflow to redo, and no second pass over a long row.
        if (x->w1 > 1 && AnyNotFinite(acc, c))
            for (int j = 0; j < c; ++j)
                acc[j] = UnlessOverflowed(acc[j], Summary::kSum, x->w1, [&](int t) { return x->mat[t][j]; });
        break;
    case Fold::kSumSquares:
        FoldRowsInto(x, acc, 0.0, [](double s, double v) { return s + v * v; });
        break;
    case Fold::kProduct:
        FoldRowsInto(x, acc, 1.0, [](double s, double v) { return s * v; });
        for (int j = 0; j < c; ++j)
            acc[j] = UnlessProductLeftRange(acc[j], x->w1, [&](int t) { return x->mat[t][j]; });
        break;
    }
    out.Give(rtn);
}

void FoldRows(YvValue *rtn, YvValue *args, Fold fold)
{
    const YvValue *x = DataArg(args);
    int r = x->w1, c = x->w2;
    Mat out(r, 1);
    for (int i = 0; i < r; ++i) {
        double s = fold == Fold::kProduct ? 1.0 : 0.0;
        for (int j = 0; j < c; ++j) {
            double v = x->mat[i][j];
            if (fold == Fold::kSum)
                s += v;
            else if (fold == Fold::kSumSquares)
                s += v * v;
            else
                s *= v;
        }
        if (fold == Fold::kProduct)
            s = UnlessProductLeftRange(s, c, [&](int t) { return x->mat[i][t]; });
        else if (fold == Fold::kSum)
            s = UnlessOverflowed(s, Summary::kSum, c, [&](int t) { return x->mat[i][t]; });
        out(i, 0) = s;
    }
    out.Give(rtn);
}

// Column means into out[0..c-1]; 0/0 (NaN) for no rows.
void ColumnMeans(const YvValue *x, double *out)
{
    int r = x->w1, c = x->w2;
    const double n = r;
    if (r == 1 && c >= 16) {
        // One pass for a single row: the same (0 + x) / 1 as below.
        const double zero = Opaque(0.0);
        UnaryElements(out, x->mat[0], static_cast<size_t>(c), [zero, n](double v) { return (zero + v) / n; });
        return;
    }
    FoldRowsInto(x, out, 0.0, [](double s, double v) { return s + v; });
    UnaryElements(out, out, static_cast<size_t>(c), [n](double s) { return s / n; });
    if (AnyNotFinite(out, c))
        for (int j = 0; j < c; ++j)
            out[j] = UnlessOverflowed(out[j], Summary::kMean, r, [x, j](int t) { return x->mat[t][j]; });
}

void ColumnVariances(const YvValue *x, double *out)
{
    int r = x->w1, c = x->w2;
    std::vector<double> mean(c);
    ColumnMeans(x, mean.data());
    std::fill(out, out + c, 0.0);
    for (int i = 0; i < r; ++i) {
        const double *row = x->mat[i];
        for (int j = 0; j < c; ++j) {
            double d = row[j] - mean[j];
            out[j] += d * d;
        }
    }
    double n = r;
    for (int j = 0; j < c; ++j)
        out[j] /= n;
    if (AnyNotFinite(out, c))
        for (int j = 0; j < c; ++j)
            out[j] = UnlessOverflowed(out[j], Summary::kVariance, r, [x, j](int t) { return x->mat[t][j]; });
}

double RowMean(const double *row, int c)
{
    double s = 0.0;
    for (int j = 0; j < c; ++j)
        s += row[j];
    return UnlessOverflowed(s / c, Summary::kMean, c, [row](int t) { return row[t]; });
}

double RowVariance(const double *row, int c)
{
    double mean = RowMean(row, c), s = 0.0;
    for (int j = 0; j < c; ++j) {
        double d = row[j] - mean;
        s += d * d;
    }
    return UnlessOverflowed(s / c, Summary::kVariance, c, [row](int t) { return row[t]; });
}

// Quantile p of the n sorted values v (linear interpolation between order
// statistics); NaN for no values or a NaN probability.
double QuantileOfSorted(const double *v, int n, double p)
{
    if (n < 1 || std::isnan(p))
        return kNaN;
    double pos = (n - 1) * p;
    if (pos <= 0)
        return v[0];
    if (pos >= n - 1)
        return v[n - 1];
    int i = IDoubleToInt(pos);
    if (pos == i)
        return v[i];
    return (i + 1 - pos) * v[i] + (pos - i) * v[i + 1];
}

// The probabilities of "quantilec" and "quantiler": the median, or the first
// row of the second argument.
std::vector<double> Probabilities(YvValue *args, int count)
{
    if (count < 2)
        return {0.5};
    MatrixArg(args, 1);
    const YvValue *q = &args[1];
    std::vector<double> p;
    if (q->w1 >= 1 && q->w2 >= 1)
        p.assign(q->mat[0], q->mat[0] + q->w2);
    return p;
}

// Quantiles of the columns (byRow false: m x c) or rows (r x m).
void Quantiles(YvValue *rtn, YvValue *args, int count, bool byRow)
{
    const YvValue *x = DataArg(args);
    std::vector<double> p = Probabilities(args, count);
    int m = static_cast<int>(p.size());
    if (m < 1)
        return;
    int r = x->w1, c = x->w2;
    int series = byRow ? r : c, length = byRow ? c : r;
    Mat out(byRow ? r : m, byRow ? m : c);
    std::vector<double> work(length > 0 ? length : 1);
    for (int s = 0; s < series; ++s) {
        for (int t = 0; t < length; ++t)
            work[t] = byRow ? x->mat[s][t] : x->mat[t][s];
        int n = SortVecDropNaN(work.data(), length, nullptr);
        for (int k = 0; k < m; ++k) {
            double v = QuantileOfSorted(work.data(), n, p[k]);
            if (byRow)
                out(s, k) = v;
            else
                out(k, s) = v;
        }
    }
    out.Give(rtn);
}

} // namespace

static void fnMax(YvValue *rtn, YvValue *args, int count) { Extreme(rtn, args, count, true); }
static void fnMin(YvValue *rtn, YvValue *args, int count) { Extreme(rtn, args, count, false); }
static void fnMaxc(YvValue *rtn, YvValue *args, int) { ColumnExtreme(rtn, args, true, false); }
static void fnMinc(YvValue *rtn, YvValue *args, int) { ColumnExtreme(rtn, args, false, false); }
static void fnMaxcindex(YvValue *rtn, YvValue *args, int) { ColumnExtreme(rtn, args, true, true); }
static void fnMincindex(YvValue *rtn, YvValue *args, int) { ColumnExtreme(rtn, args, false, true); }

// Rows: minima, maxima, and the rows where they first occur (plus the
// offset). The scan runs from the last row up, and an equal value moves the
// index up, so the lowest row wins among ties. A column without a non-NaN
// value keeps NaN with the index -1.
static void fnLimits(YvValue *rtn, YvValue *args, int count)
{
    const YvValue *x = DataArg(args);
    int offset = count >= 2 ? IntArg(args, 1) : 0;
    int r = x->w1, c = x->w2;
    Mat out(4, c);
    for (int j = 0; j < c; ++j) {
        double lo = kNaN, hi = kNaN;
        int iLo = -1, iHi = -1;
        for (int i = r - 1; i >= 0; --i) {
            double v = x->mat[i][j];
            if (std::isnan(v))
                continue;
            if (iLo < 0 || v <= lo) {
                lo = v;
                iLo = i;
            }
            if (iHi < 0 || v >= hi) {
                hi = v;
                iHi = i;
            }
        }
        out(0, j) = lo;
        out(1, j) = hi;
        out(2, j) = iLo < 0 ? -1.0 : static_cast<double>(iLo) + offset;
        out(3, j) = iHi < 0 ? -1.0 : static_cast<double>(iHi) + offset;
    }
    out.Give(rtn);
}

static void fnSumc(YvValue *rtn, YvValue *args, int) { FoldColumns(rtn, args, Fold::kSum); }
static void fnSumr(YvValue *rtn, YvValue *args, int) { FoldRows(rtn, args, Fold::kSum); }
static void fnSumsqrc(YvValue *rtn, YvValue *args, int) { FoldColumns(rtn, args, Fold::kSumSquares); }
static void fnSumsqrr(YvValue *rtn, YvValue *args, int) { FoldRows(rtn, args, Fold::kSumSquares); }
static void fnProdc(YvValue *rtn, YvValue *args, int) { FoldColumns(rtn, args, Fold::kProduct); }
static void fnProdr(YvValue *rtn, YvValue *args, int) { FoldRows(rtn, args, Fold::kProduct); }

// One row with a statistic of each column of the data argument.
static void ColumnsRow(YvValue *rtn, YvValue *args, void (*statistic)(const YvValue *, double *))
{
    const YvValue *x = DataArg(args);
    Mat out(1, x->w2);
    if (x->w2 > 0)
        statistic(x, out.v.mat[0]);
    out.Give(rtn);
}

static void fnMeanc(YvValue *rtn, YvValue *args, int) { ColumnsRow(rtn, args, ColumnMeans); }

static void fnMeanr(YvValue *rtn, YvValue *args, int)
{
    const YvValue *x = DataArg(args);
    Mat out(x->w1, 1);
    for (int i = 0; i < x->w1; ++i)
        out(i, 0) = x->w2 > 0 ? RowMean(x->mat[i], x->w2) : kNaN;
    out.Give(rtn);
}

static void fnVarc(YvValue *rtn, YvValue *args, int) { ColumnsRow(rtn, args, ColumnVariances); }

static void fnVarr(YvValue *rtn, YvValue *args, int)
{
    YvValue *a = &args[0];
    if (IsScalar(a) || Is(a, YVT_STRING)) {
        YvValSetDouble(rtn, 0.0);
        return;
    }
    if (!Is(a, YVT_MATRIX))
        YvLibArgError(1);
    Mat out(a->w1, 1);
    for (int i = 0; i < a->w1; ++i)
        out(i, 0) = a->w2 > 0 ? RowVariance(a->mat[i], a->w2) : kNaN;
    out.Give(rtn);
}

static void VarianceMatrix(YvValue *rtn, YvValue *args, bool correlation)
{
    const YvValue *x = DataArg(args);
    int c = x->w2;
    Mat out(c, c);
    if (c > 0 && !MatVariance(out.v.mat, x->mat, x->w1, c, correlation ? 1 : 0))
        OutOfMemory();
    out.Give(rtn);
}

static void fnVariance(YvValue *rtn, YvValue *args, int) { VarianceMatrix(rtn, args, false); }
static void fnCorrelation(YvValue *rtn, YvValue *args, int) { VarianceMatrix(rtn, args, true); }

static void fnStandardize(YvValue *rtn, YvValue *args, int)
{
    const YvValue *x = DataArg(args);
    int r = x->w1, c = x->w2;
    Mat out(r, c);
    if (r > 0 && c > 0 && !MatStandardize(out.v.mat, x->mat, r, c))
        OutOfMemory();
    out.Give(rtn);
}

static void fnQuantilec(YvValue *rtn, YvValue *args, int count) { Quantiles(rtn, args, count, false); }
static void fnQuantiler(YvValue *rtn, YvValue *args, int count) { Quantiles(rtn, args, count, true); }

// Count, mean and central moments 2..k of each column, NaN and infinities
// left out; standardised by default.
static void fnMoments(YvValue *rtn, YvValue *args, int count)
{
    const YvValue *x = DataArg(args);
    int k = count >= 2 ? IntArg(args, 1) : 4;
    bool standardized = count >= 3 ? IntArg(args, 2) != 0 : true;
    if (k < 0)
        k = 0;
    int r = x->w1, c = x->w2;
    if (r < 1 || c < 1) {
        Mat empty(0, 0);
        empty.Give(rtn);
        return;
    }
    if (k == INT_MAX)
        OutOfMemory();
    Mat out(k + 1, c);
    Moments(x->mat, r, c, 1, standardized ? 1 : 0, k, out.v.mat);
    out.Give(rtn);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kStatisticsEntries[] = {
    {"c$correlation", fnCorrelation, 0},
    {"c$limits", fnLimits, 1},
    {"c$max", fnMax, 1},
    {"c$maxc", fnMaxc, 0},
    {"c$maxcindex", fnMaxcindex, 0},
    {"c$meanc", fnMeanc, 0},
    {"c$meanr", fnMeanr, 0},
    {"c$min", fnMin, 1},
    {"c$minc", fnMinc, 0},
    {"c$mincindex", fnMincindex, 0},
    {"c$moments", fnMoments, 1},
    {"c$prodc", fnProdc, 0},
    {"c$prodr", fnProdr, 0},
    {"c$quantilec", fnQuantilec, 1},
    {"c$quantiler", fnQuantiler, 1},
    {"c$standardize", fnStandardize, 0},
    {"c$sumc", fnSumc, 0},
    {"c$sumr", fnSumr, 0},
    {"c$sumsqrc", fnSumsqrc, 0},
    {"c$sumsqrr", fnSumsqrr, 0},
    {"c$varc", fnVarc, 0},
    {"c$variance", fnVariance, 0},
    {"c$varr", fnVarr, 0},
};
// clang-format on
const BuiltinTable kStatisticsBuiltins = kStatisticsEntries;
