// Time-series built-ins over data matrices with observations in rows: lags
// and leads, differences, the lagged columns of one group, the search for
// the span of observations without missing values, and the program's own
// argument list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvsource.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The elements of a matrix argument row by row, each truncated to an int.
std::vector<int> IntsOf(const YvValue *m)
{
    std::vector<int> out;
    if (m->w1 < 1 || m->w2 < 1)
        return out;
    out.reserve(static_cast<size_t>(ElementCount(m)));
    for (int i = 0; i < m->w1; ++i)
        for (int j = 0; j < m->w2; ++j)
            out.push_back(IDoubleToInt(m->mat[i][j]));
    return out;
}

// Row t - lag of a T-row matrix, or -1 when it lies outside the data.
int64_t Shifted(int64_t t, int64_t lag, int T)
{
    int64_t s = t - lag;
    return s >= 0 && s < T ? s : -1;
}

// The selected columns of the data, read at their lags: whether observation
// t holds a value in every column (all) or in at least one (any). A read
// outside the data counts as missing.
struct Selection {
    const YvValue *x;
    const std::vector<int> &cols;
    const std::vector<int> *lags;

    bool Valid(int t, int k) const
    {
        int64_t s = Shifted(t, lags ? (*lags)[k] : 0, x->w1);
        return s >= 0 && !std::isnan(x->mat[s][cols[k]]);
    }
    bool AllValid(int t) const
    {
        for (size_t k = 0; k < cols.size(); ++k)
            if (!Valid(t, static_cast<int>(k)))
                return false;
        return true;
    }
    bool AnyValid(int t) const
    {
        for (size_t k = 0; k < cols.size(); ++k)
            if (Valid(t, static_cast<int>(k)))
                return true;
        return false;
    }
};

enum class SpanMode { kAllValid, kEndsValid, kAnyValid };

// Narrows [t1, t2] to the span the mode asks for; false (and the empty span
// t1, t1 - 1) when no observation qualifies.
bool FindSpan(const Selection &sel, SpanMode mode, int t1, int t2, int *first, int *last)
{
    *first = t1;
    *last = t1 - 1;
    if (t1 > t2)
        return false;
    if (sel.cols.empty()) {
        if (mode == SpanMode::kAnyValid)
            return false;
        *last = t2;
        return true;
    }
    auto qualifies = [&](int t) { return mode == SpanMode::kAnyValid ? sel.AnyValid(t) : sel.AllValid(t); };
    int a = t1;
    while (a <= t2 && !qualifies(a))
        ++a;
    if (a > t2)
        return false;
    int b;
    if (mode == SpanMode::kAllValid) {
        b = a;
        while (b < t2 && qualifies(b + 1))
            ++b;
    } else {
        b = t2;
        while (b > a && !qualifies(b))
            --b;
    }
    *first = a;
    *last = b;
    return true;
}

} // namespace

// Blocks of the data lagged by each lag side by side; rows that reach
// outside the data hold the fill value. A negative lag is a lead.
static void fnLag0(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    std::vector<int> lags;
    if (Is(&args[1], YVT_MATRIX))
        lags = IntsOf(&args[1]);
    else
        lags.push_back(IntArg(args, 1));
    double fill = count >= 3 ? DoubleArg(args, 2) : 0.0;
    const YvValue *x = &args[0];
    int T = x->w1, c = x->w2;
    int64_t width = static_cast<int64_t>(lags.size()) * c;
    if (width > INT_MAX)
        OutOfMemory();
    Mat out(T, static_cast<int>(width));
    if (lags.size() == 1 && T > 0 && c > 0 && IsFlat(x) && IsFlat(&out.v)) {
        // One block of rows lying end to end: rows s = t - lag copied as one
        // run, the rows outside the data filled.
        const int64_t lag = lags[0];
        const int64_t first = lag > 0 ? (lag < T ? lag : T) : 0;     // first row read from the data
        const int64_t last = lag < 0 ? (-lag < T ? T + lag : 0) : T; // past the last such row
        double *o = out.v.mat[0];
        const int64_t rest = last > first ? last : first;
        FillElements(o, static_cast<size_t>(first * c), fill);
        if (last > first)
            std::memcpy(o + first * c, x->mat[0] + (first - lag) * c, static_cast<size_t>((last - first) * c) * 8);
        FillElements(o + rest * c, static_cast<size_t>((T - rest) * c), fill);
        out.Give(rtn);
        return;
    }
    for (size_t b = 0; b < lags.size(); ++b)
        for (int t = 0; t < T; ++t) {
            int64_t s = Shifted(t, lags[b], T);
            for (int j = 0; j < c; ++j)
                out(t, static_cast<int>(b * c + j)) = s >= 0 ? x->mat[s][j] : fill;
        }
    out.Give(rtn);
}

static void fnDiff0(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    int lag = IntArg(args, 1);
    double fill = count >= 3 ? DoubleArg(args, 2) : 0.0;
    const YvValue *x = &args[0];
    int T = x->w1, c = x->w2;
    Mat out(T, c);
    for (int t = 0; t < T; ++t) {
        int64_t s = Shifted(t, lag, T);
        for (int j = 0; j < c; ++j)
            out(t, j) = s >= 0 ? x->mat[t][j] - x->mat[s][j] : fill;
    }
    out.Give(rtn);
}

// The columns cols[i] lagged by lags[i] of the entries i of one group whose
// lag lies in [lagmin, lagmax], over the rows t1..t2; NaN outside the data.
static void fnGetgrouplag(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 3);
    YvLibCheckType(YVT_INT, args, 4, 8);
    const YvValue *x = &args[0], *cols = &args[1], *lags = &args[2], *groups = &args[3];
    int t1 = args[4].w1, t2 = args[5].w1, group = args[6].w1, lagMin = args[7].w1, lagMax = args[8].w1;
    int T = x->w1, c = x->w2;
    int m = cols->w1 >= 1 ? cols->w2 : 0;
    if (t1 < 0 || t1 > t2 || t2 >= T || m < 1 || lags->w1 < 1 || lags->w2 != m || groups->w1 < 1 || groups->w2 != m)
        return;
    std::vector<int> selCol, selLag;
    for (int i = 0; i < m; ++i) {
        int g = IDoubleToInt(groups->mat[0][i]), l = IDoubleToInt(lags->mat[0][i]);
        if (g != group || l < lagMin || l > lagMax)
            continue;
        int col = IDoubleToInt(cols->mat[0][i]);
        if (col < 0 || col >= c) {
            YvRunMessage("getgrouplag(): column index out of range");
            YvLibArgError(2);
        }
        selCol.push_back(col);
        selLag.push_back(l);
    }
    int k = static_cast<int>(selCol.size());
    Mat out(t2 - t1 + 1, k);
    for (int r = 0; r <= t2 - t1; ++r)
        for (int j = 0; j < k; ++j) {
            int64_t s = Shifted(static_cast<int64_t>(t1) + r, selLag[j], T);
            out(r, j) = s >= 0 ? x->mat[s][selCol[j]] : kNaN;
        }
    out.Give(rtn);
}

// The largest span in t1..t2 at which the selected columns (at their lags)
// hold values: all of them throughout (mode 0), at both ends (mode 1), or at
// least one at both ends (mode 2). The span goes to first and last, its
// length to the result.
static void fnFindsample(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 2);
    YvLibCheckType(YVT_INT, args, 3, 5);
    YvValue *first = AddressArg(args, 6), *last = AddressArg(args, 7);
    const YvValue *x = &args[0], *colArg = &args[1], *lagArg = &args[2];
    int t1 = args[3].w1, t2 = args[4].w1, mode = args[5].w1;
    YvValSetInt(first, t1);
    YvValSetInt(last, t1 - 1);
    int T = x->w1, c = x->w2;
    if (T < 1 || c < 1)
        return;
    std::vector<int> cols = IntsOf(colArg), lags = IntsOf(lagArg);
    if (!lags.empty() && lags.size() != cols.size())
        return;
    if (cols.empty()) {
        for (int j = 0; j < c; ++j)
            cols.push_back(j);
    }
    for (int col : cols)
        if (col < 0 || col >= c) {
            YvRunMessage("findsample(): column index out of range");
            YvLibArgError(2);
        }

    int from = t1, to = t2;
    if (mode >= 0 && mode <= 2) {
        int a = t1 < 0 ? 0 : t1, b = t2 < 0 || t2 >= T ? T - 1 : t2;
        Selection sel{x, cols, lags.empty() ? nullptr : &lags};
        SpanMode how = mode == 0 ? SpanMode::kAllValid : mode == 1 ? SpanMode::kEndsValid : SpanMode::kAnyValid;
        FindSpan(sel, how, a, b, &from, &to);
    }
    YvValSetInt(first, from);
    YvValSetInt(last, to);
    YvValSetInt(rtn, static_cast<int>(static_cast<int64_t>(to) - from + 1));
}

// The program's own arguments (the first is its file name); "Yv" alone when
// it has none.
static void fnArglist(YvValue *rtn, YvValue *, int)
{
    int count = 0;
    char **strings = nullptr;
    YvGetYvArgs(&count, &strings);
    YvValue out{};
    if (count < 1 || !strings) {
        YvLibValArrayCalloc(&out, 1);
        YvValSetString(&out.arr[0], "Yv");
    } else {
        YvLibValArrayCalloc(&out, count);
        for (int i = 0; i < count; ++i)
            YvValSetString(&out.arr[i], strings[i]);
    }
    GiveResult(rtn, out);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kLagEntries[] = {
    {"$arglist", fnArglist, 0},
    {"cc$diff0", fnDiff0, 1},
    {"cccccccc$findsample", fnFindsample, 0},
    {"ccccccccc$getgrouplag", fnGetgrouplag, 0},
    {"cc$lag0", fnLag0, 1},
};
// clang-format on
const BuiltinTable kLagBuiltins = kLagEntries;
