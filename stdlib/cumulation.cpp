// Built-ins that run recursive filters down the rows of a data matrix
// (cumsum, cumprod, cumulate), count observations between bounds, bin a
// vector onto a grid, and do integer and bit arithmetic.  Rows are
// observations, columns variables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "numerics/wide_product.h"
#include "yvdecomp.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

bool IsZeroInt(const YvValue *v) { return Is(v, YVT_INT) && v->w1 == 0; }

// The rows of "countc" and "countr": which of the k + 1 classes a value
// falls in, -1 for NaN (not counted).
struct Classes {
    std::vector<double> bounds;
    bool literal = false; // a NaN bound: count exactly as the rule reads
    int Count() const { return static_cast<int>(bounds.size()) + 1; }
    // Adds the value to the counts of one variable (k + 1 of them).
    void Add(double x, std::vector<double> &counts) const
    {
        if (FIsNaN(x))
            return;
        const int k = static_cast<int>(bounds.size());
        if (!literal) {
            // Row 0 holds x <= bounds[0], row i (bounds[i-1], bounds[i]], row k
            // the rest: the first bound >= x.
            counts[std::lower_bound(bounds.begin(), bounds.end(), x) - bounds.begin()] += 1;
            return;
        }
        counts[k] += 1;
        for (int i = 0; i < k; ++i)
            if (bounds[i] >= x)
                counts[i] += 1;
    }
    // Turns the literal running counts into class counts.
    void Finish(std::vector<double> &counts) const
    {
        if (literal)
            for (int i = Count() - 1; i >= 1; --i)
                counts[i] -= counts[i - 1];
    }
};

// "countc" (by column) and "countr" (by row).
void Count(YvValue *rtn, YvValue *args, bool byRow)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *x = &args[0], *b = &args[1];
    Classes classes;
    for (int i = 0; i < b->w1; ++i)
        for (int j = 0; j < b->w2; ++j)
            classes.bounds.push_back(b->mat[i][j]);
    const int k = static_cast<int>(classes.bounds.size());
    if (k == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    bool ordered = true;
    for (int i = 0; i + 1 < k; ++i)
        ordered = ordered && !(classes.bounds[i] > classes.bounds[i + 1]);
    for (double bound : classes.bounds)
        classes.literal = classes.literal || FIsNaN(bound);
    const int lines = byRow ? x->w1 : x->w2, length = byRow ? x->w2 : x->w1;
    Mat out(byRow ? lines : k + 1, byRow ? k + 1 : lines);
    if (!ordered) {
        out.Fill(DNaN());
        out.Give(rtn);
        return;
    }
    std::vector<double> counts(static_cast<size_t>(k) + 1);
    for (int line = 0; line < lines; ++line) {
        std::fill(counts.begin(), counts.end(), 0.0);
        for (int e = 0; e < length; ++e)
            classes.Add(byRow ? x->mat[line][e] : x->mat[e][line], counts);
        classes.Finish(counts);
        for (int i = 0; i <= k; ++i) {
            if (byRow)
                out(line, i) = counts[i];
            else
                out(i, line) = counts[i];
        }
    }
    out.Give(rtn);
}

// The integer operands of "imod" and "idiv" in the element-wise form: NaN
// stays missing, a zero divisor was refused before.
double ElementOp(double x, double y, bool quotient)
{
    if (FIsNaN(x) || FIsNaN(y))
        return DNaN();
    const int32_t a = IDoubleToInt(x), b = IDoubleToInt(y);
    if (b == 0)
        return DNaN();
    return quotient ? IntDivSafe(a, b) : IntModSafe(a, b);
}
double ElementMod(double x, double y) { return ElementOp(x, y, false); }
double ElementDiv(double x, double y) { return ElementOp(x, y, true); }

// "imod" and "idiv": ints when neither argument is a matrix, else doubles
// element by element; a zero divisor is "divide by zero".  The remainder
// has the sign of the dividend and the quotient is truncated toward zero;
// the smallest int by -1 gives itself and remainder 0.
void IntegerDivision(YvValue *rtn, YvValue *args, bool quotient)
{
    YvValue *x = &args[0], *y = &args[1];
    if (!Is(x, YVT_MATRIX) && !Is(y, YVT_MATRIX)) {
        const int a = IntArg(args, 0), b = IntArg(args, 1);
        if (b == 0)
            YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
        YvValSetInt(rtn, quotient ? IntDivSafe(a, b) : IntModSafe(a, b));
        return;
    }
    if (Is(x, YVT_MATRIX) && Is(y, YVT_MATRIX) && !(y->w1 == 1 && y->w2 == 1))
        YvLibCheckMatrixSize(args, 1, 1, x->w1, x->w2);
    auto isZero = [](double d) { return !FIsNaN(d) && IDoubleToInt(d) == 0; };
    bool zero = false;
    if (Is(y, YVT_MATRIX)) {
        for (int i = 0; i < y->w1 && !zero; ++i)
            for (int j = 0; j < y->w2 && !zero; ++j)
                zero = isZero(y->mat[i][j]);
    } else if (IsScalar(y)) {
        zero = isZero(ScalarOf(y));
    }
    if (zero)
        YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
    YvFnDouble2(rtn, args, quotient ? ElementDiv : ElementMod);
}

double CFmod(double x, double y) { return std::fmod(x, y); }

// "binand" (and true) and "binor" over all arguments.
void BitFold(YvValue *rtn, YvValue *args, int count, bool andOp)
{
    uint32_t r = static_cast<uint32_t>(IntArg(args, 0));
    for (int i = 1; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(IntArg(args, i));
        r = andOp ? (r & v) : (r | v);
    }
    YvValSetInt(rtn, static_cast<int32_t>(r));
}

// y_t[j] = x_t[j] + a1 * y_(t-1)[j] for the rows t = head..T-1 of a flat
// block of C columns from yt (row head) on: each column's y_(t-1) stays in
// a register, where read back from the block each step would also wait for
// its store (0.85 ns an element for 10 columns against 0.25 for 100).
template <int C>
void RecurNarrow(const YvValue *x, double *yt, int head, int T, double a1)
{
    double prev[C];
#pragma GCC unroll 16
    for (int j = 0; j < C; ++j)
        prev[j] = yt[j - C];
    for (int t = head; t < T; ++t, yt += C) {
        const double *xt = x->mat[t];
#pragma GCC unroll 16
        for (int j = 0; j < C; ++j)
            yt[j] = prev[j] = xt[j] + a1 * prev[j];
    }
}

template <int C = 2>
void RecurNarrowColumns(int c, const YvValue *x, double *yt, int head, int T, double a1)
{
    if (c == C)
        RecurNarrow<C>(x, yt, head, T, a1);
    else if constexpr (C < 15)
        RecurNarrowColumns<C + 1>(c, x, yt, head, T, a1);
}

} // namespace

static void fnCumsum(YvValue *rtn, YvValue *args, int count)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *x = &args[0], *a = &args[1];
    const int T = x->w1, c = x->w2, p = a->w2;
    // Coefficients: the same for every column, one row per column, or one row
    // per observation.
    enum { kShared, kPerColumn, kPerTime } shape = kShared;
    if (a->w1 == 1)
        shape = kShared;
    else if (a->w1 == c)
        shape = kPerColumn;
    else if (a->w1 == T)
        shape = kPerTime;
    else
        YvLibCheckMatrixSize(args, 1, 1, c, p);
    if (count >= 3)
        YvLibCheckMatrixSize(args, 2, 2, std::max(p, YvValGetMatr(&args[2])), c);
    if (GiveIfEmpty(rtn, T, c))
        return;
    // Rows before p are the start values (or x); the rest run the recursion
    // straight from x, in the order x_t + a_1 y_(t-1) + ... + a_p y_(t-p).
    // With p < 1 every row is x: start gives none, whatever its rows.
    const int head = p >= 1 ? std::min(p, T) : T;
    Mat y(T, c);
    for (int t = 0; t < head; ++t)
        std::memcpy(y.v.mat[t], count >= 3 && t < p ? args[2].mat[t] : x->mat[t],
                    static_cast<size_t>(c) * sizeof(double));
    if (p == 1 && shape == kShared && T > 0 && IsFlat(&y.v)) {
        // The result's rows lie in one block: the recursion walks it flat.
        const double a1 = a->mat[0][0];
        double *yt = y.v.mat[0] + static_cast<int64_t>(head) * c;
        if (c == 1 && head < T) {
            // One column: y_(t-1) stays in a register (read back from the
            // block, each step would also wait for its store), and with
            // a_1 = 1 the product 1 * y_(t-1), which is y_(t-1) itself, is
            // not formed: the same additions, half the chain.
            double prev = yt[-1];
            if (a1 == 1.0) {
                for (int t = head; t < T; ++t, ++yt)
                    *yt = prev = x->mat[t][0] + prev;
            } else {
                for (int t = head; t < T; ++t, ++yt)
                    *yt = prev = x->mat[t][0] + a1 * prev;
            }
            y.Give(rtn);
            return;
        }
        if (c < 16) {
            RecurNarrowColumns(c, x, yt, head, T, a1);
            y.Give(rtn);
            return;
        }
        // Row t - 1 lies just before row t, apart from it: the rows go
        // through the vector loops.
        for (int t = head; t < T; ++t, yt += c)
            BinaryElements(yt, x->mat[t], yt - c, static_cast<size_t>(c),
                           [a1](double xtj, double prev) { return xtj + a1 * prev; });
    } else {
        for (int t = head; t < T; ++t) {
            const double *xt = x->mat[t];
            double *yt = y.v.mat[t];
            for (int j = 0; j < c; ++j) {
                const double *coef = a->mat[shape == kShared ? 0 : (shape == kPerColumn ? j : t)];
                double s = xt[j];
                for (int i = 1; i <= p; ++i)
                    s += coef[i - 1] * y.v.mat[t - i][j];
                yt[j] = s;
            }
        }
    }
    y.Give(rtn);
}

// Cumulative products that left the normal doubles on the way though
// every factor is finite (1e-300 1e-30 1e300 gives 1e-300, 0, 1e-30, where
// the plain products give 0 from the second on): a column whose last
// product is not a normal number is formed again as a WideProduct, each
// partial product rounded once. Partial products that stay normal keep
// their bits; one that passes through the subnormals and comes back while
// the last is normal keeps the bits it had there. The rule has two walks:
// ColumnProducts forms a flat column's products and their second form in
// one walk, RedoProductsThatLeftRange forms the second where the plain
// products of several columns are there already.

// Whether the plain products of a column are to be formed again: the last
// is not normal though every factor from row `from` on is finite. A
// non-finite factor leaves every later plain product non-finite (NaN and
// the infinities stay so under products), so a last product that is 0 or
// subnormal had finite factors; one that is not finite may have
// overflowed, and the factors (factor(t) is row t's) tell.
template <class Factor>
static bool ProductsLeftRange(double last, int from, int T, Factor factor)
{
    if (std::isnormal(last))
        return false;
    if (std::isfinite(last))
        return true;
    for (int t = from; t < T; ++t)
        if (!std::isfinite(factor(t)))
            return false;
    return true;
}

// The plain products from row `from` on. The chain carries the products
// without the 0 added (which turns a product -0 into +0): a zero's sign
// there only gives the later zeros theirs, which the stored 0 + p drops.
static void PlainProducts(const double *x, double *y, size_t step, int from, int T)
{
    double prev = y[static_cast<size_t>(from - 1) * step];
    const double *xt = x + static_cast<size_t>(from) * step;
    double *yt = y + static_cast<size_t>(from) * step;
    for (int t = from; t < T; ++t, xt += step, yt += step)
        *yt = 0.0 + (prev = *xt * prev);
}

// The products of one column of T elements `step` apart, y[0] set. The plain
// products up to the first that is not normal; from there the WideProduct's
// values are stored and the plain chain goes on beside them in the same
// walk (two chains of one multiplication each), to decide at the end which
// of the two the rows keep.
static void ColumnProducts(const double *x, double *y, size_t step, int T)
{
    if (!std::isfinite(y[0])) {
        PlainProducts(x, y, step, 1, T);
        return;
    }
    double prev = y[0];
    int from = 1;
    if (std::isnormal(prev)) {
        const double *xt = x + step;
        double *yt = y + step;
        for (; from < T; ++from, xt += step, yt += step) {
            *yt = 0.0 + (prev = *xt * prev);
            if (!std::isnormal(prev))
                break;
        }
        if (from >= T)
            return;
    }
    // Row from's products again, both chains from row from - 1's value.
    prev = y[static_cast<size_t>(from - 1) * step];
    WideProduct p(prev);
    const double *xt = x + static_cast<size_t>(from) * step;
    double *yt = y + static_cast<size_t>(from) * step;
    for (int t = from; t < T; ++t, xt += step, yt += step) {
        const double v = *xt;
        prev = v * prev;
        p.Times(v);
        *yt = 0.0 + p.Value();
    }
    if (!ProductsLeftRange(prev, from, T, [&](int t) { return x[static_cast<size_t>(t) * step]; }))
        PlainProducts(x, y, step, from, T);
}

// Whether every one of v[0..n-1] is a normal double: one test of all the
// elements, so that the rows before the first product that is not normal
// cost no more than a read.
static bool AllNormal(const double *v, int n)
{
    bool normal = true;
    for (int j = 0; j < n; ++j) {
        const double a = std::fabs(v[j]);
        normal &= (a >= 0x1p-1022) & (a <= 0x1.fffffffffffffp1023);
    }
    return normal;
}

// The second form for the columns of several whose plain products are
// there: row by row over the columns to form again, so that each row's
// elements are read and written together and the columns' chains of
// products run side by side.
static void RedoProductsThatLeftRange(Mat &y, const YvValue *x)
{
    const int T = y.r;
    if (T < 2)
        return;
    struct Column {
        int j;
        int from; // the first row formed again
        WideProduct p;
    };
    std::vector<Column> redo;
    const double *last = y.v.mat[T - 1];
    for (int j = 0; j < y.c; ++j) {
        // Row 0's product is the first factor (a start row's sum with it).
        if (!ProductsLeftRange(last[j], 0, T, [&](int t) { return t == 0 ? y(0, j) : x->mat[t][j]; }))
            continue;
        redo.push_back({j, std::isnormal(y(0, j)) ? 0 : 1, WideProduct()});
    }
    if (redo.empty())
        return;
    // Rows whose products were all normal up to there keep their bits: the
    // product with its own exponent starts from the last of them, which is
    // its value there to the bit (the last row's is not normal, so at least
    // that row is formed again).
    size_t open = 0;
    for (const Column &k : redo)
        open += k.from == 0;
    for (int t = 1; t < T && open > 0; ++t) {
        const double *yt = y.v.mat[t];
        if (AllNormal(yt, y.c))
            continue;
        for (Column &k : redo) {
            if (k.from == 0 && !std::isnormal(yt[k.j])) {
                k.from = t;
                --open;
            }
        }
    }
    int first = T;
    for (Column &k : redo) {
        k.p = WideProduct(y(k.from - 1, k.j));
        first = std::min(first, k.from);
    }
    for (int t = first; t < T; ++t) {
        const double *xt = x->mat[t];
        double *yt = y.v.mat[t];
        for (Column &k : redo) {
            if (t < k.from)
                continue;
            k.p.Times(xt[k.j]);
            yt[k.j] = 0.0 + k.p.Value();
        }
    }
}

static void fnCumprod(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    const int T = x->w1, c = x->w2;
    const int p = count >= 2 ? IntArg(args, 1) : 1;
    const YvValue *start = nullptr;
    if (count >= 3) {
        MatrixArg(args, 2);
        start = &args[2];
        if (!(start->w1 == 1 && start->w2 == c))
            YvLibCheckMatrixSize(args, 2, 2, T, c);
    }
    // s_t: row t of a T x c start; a 1 x c start holds s_0 only.
    auto s = [&](int t, int j) {
        if (start == nullptr || (start->w1 == 1 && t > 0) || start->w1 < 1)
            return 0.0;
        return start->mat[t][j];
    };
    Mat y(T, c);
    if (p == 1 && T > 0 && c > 0 && (start == nullptr || start->w1 == 1)) {
        // The cumulative product, s_t = 0 from row 1 on: y_0 = s_0 + x_0,
        // then y_t = 0 + x_t y_(t-1) (the 0 turns a product -0 into +0).
        double *yt = y.v.mat[0];
        const size_t width = static_cast<size_t>(c);
        if (start != nullptr)
            BinaryElements(yt, start->mat[0], x->mat[0], width, [](double s0, double x0) { return s0 + x0; });
        else
            UnaryElements(yt, x->mat[0], width, [](double x0) { return 0.0 + x0; });
        if (c == 1 && IsFlat(x) && IsFlat(&y.v)) {
            ColumnProducts(x->mat[0], yt, 1, T);
            y.Give(rtn);
            return;
        }
        if (c == 1) {
            // One column: y_(t-1) stays in a register, the chain of
            // products is the loop's only wait.
            double prev = yt[0];
            for (int t = 1; t < T; ++t)
                y.v.mat[t][0] = prev = 0.0 + x->mat[t][0] * prev;
        } else if (c < 16 && IsFlat(x) && IsFlat(&y.v)) {
            // Narrow rows: one walk over the block, each element c places
            // after its predecessor (c chains side by side), where a call
            // of the vector loops per row of a few elements costs more
            // than the row.
            const double *xk = x->mat[0];
            double *yk = y.v.mat[0];
            const size_t total = width * static_cast<size_t>(T);
            for (size_t k = width; k < total; ++k)
                yk[k] = 0.0 + xk[k] * yk[k - width];
        } else {
            for (int t = 1; t < T; ++t)
                BinaryElements(y.v.mat[t], x->mat[t], y.v.mat[t - 1], static_cast<size_t>(c),
                               [](double xtj, double prev) { return 0.0 + xtj * prev; });
        }
        RedoProductsThatLeftRange(y, x);
        y.Give(rtn);
        return;
    }
    y.Fill(0.0);
    for (int t = 0; t < T; ++t)
        for (int j = 0; j < c; ++j)
            y(t, j) = s(t, j);
    if (p >= 1) {
        for (int t = 0; t < std::min(p, T); ++t)
            for (int j = 0; j < c; ++j)
                y(t, j) = s(t, j) + x->mat[t][j];
        for (int t = p; t < T; ++t)
            for (int j = 0; j < c; ++j) {
                double prod = x->mat[t][j];
                for (int i = 1; i <= p; ++i)
                    prod *= y(t - i, j);
                y(t, j) = s(t, j) + prod;
            }
    }
    y.Give(rtn);
}

static void fnCumulate(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    const int T = x->w1, c = x->w2;
    // The lag matrices A_1..A_k; an int 0 from the third argument on is a lag
    // without a term (so trailing zeros are ignored).
    std::vector<const YvValue *> lags;
    if (count == 2 && Is(&args[1], YVT_ARRAY) && !YvValIsAddress(&args[1])) {
        const YvValue *array = &args[1];
        for (int i = 0; i < array->w1; ++i) {
            const YvValue *e = &array->arr[i];
            if (!Is(e, YVT_MATRIX) || e->w1 != c || e->w2 != c)
                YvLibArgError(2);
            lags.push_back(e);
        }
    } else {
        for (int i = 1; i < count; ++i) {
            if (i >= 2 && IsZeroInt(&args[i])) {
                lags.push_back(nullptr);
                continue;
            }
            YvLibCheckMatrixSize(args, i, i, c, c);
            lags.push_back(&args[i]);
        }
    }
    const int k = static_cast<int>(lags.size());
    Mat y(T, c);
    y.Fill(0.0);
    if (k == 0) {
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < c; ++j)
                y(t, j) = (t > 0 ? y(t - 1, j) : 0.0) + x->mat[t][j];
        y.Give(rtn);
        return;
    }
    for (int t = 0; t < T; ++t) {
        for (int i = 1; i <= k && t - i >= 0; ++i) {
            const YvValue *A = lags[i - 1];
            if (A == nullptr)
                continue;
            for (int j = 0; j < c; ++j) {
                double sum = 0.0;
                for (int l = 0; l < c; ++l)
                    sum += y(t - i, l) * A->mat[l][j];
                y(t, j) += sum;
            }
        }
        for (int j = 0; j < c; ++j)
            y(t, j) += x->mat[t][j];
    }
    y.Give(rtn);
}

static void fnCountc(YvValue *rtn, YvValue *args, int) { Count(rtn, args, false); }
static void fnCountr(YvValue *rtn, YvValue *args, int) { Count(rtn, args, true); }

static void fnDiscretize(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const double dmin = DoubleArg(args, 1), dmax = DoubleArg(args, 2);
    const int m = IntArg(args, 3), method = IntArg(args, 4);
    const YvValue *x = &args[0];
    Mat out(1, m);
    out.Fill(0.0);
    if (ElementCount(x) > 0 && m > 0) {
        // The kernel always works on a grid of at least two points; the
        // result keeps the first m of them.
        std::vector<double> counts(static_cast<size_t>(std::max(m, 2)));
        VecDiscretize(x->mat[0], x->w2, dmin, dmax, counts.data(), m, nullptr, method);
        for (int i = 0; i < m; ++i)
            out(0, i) = counts[i];
    }
    out.Give(rtn);
}

static void fnFmod(YvValue *rtn, YvValue *args, int) { YvFnDouble2(rtn, args, CFmod); }
static void fnImod(YvValue *rtn, YvValue *args, int) { IntegerDivision(rtn, args, false); }
static void fnIdiv(YvValue *rtn, YvValue *args, int) { IntegerDivision(rtn, args, true); }
static void fnBinand(YvValue *rtn, YvValue *args, int count) { BitFold(rtn, args, count, true); }
static void fnBinor(YvValue *rtn, YvValue *args, int count) { BitFold(rtn, args, count, false); }
static void fnBincomp(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, ~IntArg(args, 0)); }

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kCumulationEntries[] = {
    {"cc$binand", fnBinand, 1},
    {"c$bincomp", fnBincomp, 0},
    {"cc$binor", fnBinor, 1},
    {"cc$countc", fnCountc, 0},
    {"cc$countr", fnCountr, 0},
    {"c$cumprod", fnCumprod, 1},
    {"cc$cumsum", fnCumsum, 1},
    {"c$cumulate", fnCumulate, 1},
    {"ccccc$discretize", fnDiscretize, 0},
    {"cc$fmod", fnFmod, 0},
    {"cc$idiv", fnIdiv, 0},
    {"cc$imod", fnImod, 0},
};
// clang-format on
const BuiltinTable kCumulationBuiltins = kCumulationEntries;
