// Built-ins that keep or drop whole columns or rows of a matrix (by their
// contents, by a pattern or by index), insert zero columns or rows, and pick
// single elements by row and column indices.  Each column form has a row
// twin that does the same with rows and columns exchanged.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// A matrix seen as a list of lines: its columns (column forms) or its rows
// (row forms).
struct Lines {
    const YvValue *m;
    bool rows;
    int Count() const { return rows ? m->w1 : m->w2; }
    int Length() const { return rows ? m->w2 : m->w1; }
    double At(int line, int k) const { return rows ? m->mat[line][k] : m->mat[k][line]; }
};

// The rows of m whose marks are set, in their order, into out; last is the
// last marked row. Rows of up to kNarrowRow elements are each written at the
// next place, kept or not, and the place moves on by the row's mark, without
// a branch per row, which the marks of data would mispredict half of the
// time (up to the last marked row, a place of the result is always free);
// longer rows are copied whole where they are kept.
constexpr int kNarrowRow = 16;

void KeepRows(Mat &out, const YvValue *m, const std::vector<char> &marks, int last)
{
    const int len = m->w2;
    if (len < 1) // rows without elements: nothing to copy
        return;
    if (len <= kNarrowRow && IsFlat(m) && IsFlat(&out.v)) {
        const double *x = m->mat[0];
        double *o = out.v.mat[0];
        const size_t step = static_cast<size_t>(len);
        size_t n = 0;
        for (int line = 0; line <= last; ++line, x += step) {
            for (size_t k = 0; k < step; ++k)
                o[n + k] = x[k];
            n += step * static_cast<size_t>(marks[line]);
        }
        return;
    }
    int n = 0;
    const size_t whole = static_cast<size_t>(out.r) * static_cast<size_t>(len) * sizeof(double);
    for (int line = 0; line <= last; ++line)
        if (marks[line])
            CopyElements(out.v.mat[n++], m->mat[line], static_cast<size_t>(len), whole);
}

// The columns of m whose marks are set, in their order, into out, row by
// row, each element written at the next place as the narrow rows are; last
// is the last marked column.
void KeepColumns(Mat &out, const YvValue *m, const std::vector<char> &marks, int last)
{
    for (int i = 0; i < m->w1; ++i) {
        const double *x = m->mat[i];
        double *o = out.v.mat[i];
        int n = 0;
        for (int j = 0; j <= last; ++j) {
            o[n] = x[j];
            n += marks[j];
        }
    }
}

// The result of a selection: the marked lines of m in their order; 0 x 0
// when none is marked.
void KeepMarked(YvValue *rtn, const Lines &l, const std::vector<char> &marks)
{
    int kept = 0, last = -1;
    for (char mark : marks)
        kept += mark ? 1 : 0;
    for (int line = l.Count() - 1; line >= 0 && last < 0; --line)
        last = marks[line] ? line : -1;
    if (kept == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    const int len = l.Length();
    Mat out(l.rows ? kept : len, l.rows ? len : kept);
    if (l.rows)
        KeepRows(out, l.m, marks, last);
    else
        KeepColumns(out, l.m, marks, last);
    out.Give(rtn);
}

// x != 0 (a NaN counts as not 0) from its bits: all but the sign's are 0
// only for +0 and -0. The comparison of doubles into an integer takes a
// test of the parity flag beside the zero flag, and GCC merges the two
// through byte registers, 2 ns an element where this takes 0.7.
inline bool NotZero(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits << 1) != 0;
}

// selectifr and deleteifr of a column by a column pattern, both with their
// elements end to end: the marks are tested where they lie, twice (the
// count, then the copy), with no table of marks between.
void KeepColumnRows(YvValue *rtn, const double *x, const double *p, int count, bool keep)
{
    auto marked = [p, keep](int i) { return static_cast<int>(NotZero(p[i]) == keep); };
    int kept = 0, last = count - 1;
    for (int i = 0; i < count; ++i)
        kept += marked(i);
    if (kept == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    while (!marked(last))
        --last;
    Mat out(kept, 1);
    if (!IsFlat(&out.v)) {
        for (int i = 0, n = 0; i <= last; ++i)
            if (marked(i))
                out(n++, 0) = x[i];
        out.Give(rtn);
        return;
    }
    double *o = out.v.mat[0];
    size_t n = 0;
    for (int i = 0; i <= last; ++i) {
        o[n] = x[i];
        n += static_cast<size_t>(marked(i));
    }
    out.Give(rtn);
}

// Whether x[0..n-1] holds a NaN: blocks of 32 elements tested whole (x != x
// in vectors, no branch per element), the scan ending after the block that
// finds one.
bool HasNaN(const double *x, int n)
{
    int k = 0;
    for (; k + 32 <= n; k += 32) {
        int found = 0;
        for (int j = 0; j < 32; ++j)
            found |= x[k + j] != x[k + j];
        if (found)
            return true;
    }
    int found = 0;
    for (; k < n; ++k)
        found |= x[k] != x[k];
    return found != 0;
}

// "selectc"/"selectr" (keep true) and "deletec"/"deleter": lines marked by
// their contents, a NaN or a value of the list args[1].
void SelectByValue(YvValue *rtn, YvValue *args, int count, bool rows, bool keep)
{
    MatrixArg(args, 0);
    const Lines l{&args[0], rows};
    bool haveList = false, listHasNaN = false;
    std::vector<double> values;
    if (count >= 2) {
        const YvValue *v = &args[1];
        if (IsScalar(v)) {
            haveList = true;
            values.push_back(ScalarOf(v));
        } else if (Is(v, YVT_MATRIX)) {
            haveList = true;
            for (int i = 0; i < v->w1; ++i)
                for (int j = 0; j < v->w2; ++j)
                    values.push_back(v->mat[i][j]);
        }
    }
    // The NaN of the list matches NaN elements; the other values match by
    // exact equality.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](double x) {
                                    if (!FIsNaN(x))
                                        return false;
                                    listHasNaN = true;
                                    return true;
                                }),
                 values.end());
    std::sort(values.begin(), values.end());
    const bool nanMatches = !haveList || listHasNaN;

    std::vector<char> marks(static_cast<size_t>(l.Count()));
    if (rows && !haveList) {
        if (l.Length() == 1 && IsFlat(l.m)) {
            const double *x = l.m->mat[0];
            for (int line = 0; line < l.Count(); ++line)
                marks[line] = static_cast<char>((x[line] != x[line]) == keep);
        } else {
            for (int line = 0; line < l.Count(); ++line)
                marks[line] = static_cast<char>(HasNaN(RowOf(l.m, line), l.Length()) == keep);
        }
        KeepMarked(rtn, l, marks);
        return;
    }
    for (int line = 0; line < l.Count(); ++line) {
        bool marked = false;
        for (int k = 0; k < l.Length() && !marked; ++k) {
            const double x = l.At(line, k);
            marked = FIsNaN(x) ? nanMatches : std::binary_search(values.begin(), values.end(), x);
        }
        marks[line] = static_cast<char>(marked == keep);
    }
    KeepMarked(rtn, l, marks);
}

// "selectifc"/"selectifr" (keep true) and "deleteifc"/"deleteifr": line j is
// marked when line j of the pattern b holds an element that is not 0.
void SelectIf(YvValue *rtn, YvValue *args, bool rows, bool keep)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *m = &args[0], *b = &args[1];
    if (b->w1 < 1 || b->w2 < 1) {
        if (keep)
            Mat(0, 0).Give(rtn);
        else
            CopyOf(m).Give(rtn);
        return;
    }
    if (rows ? b->w1 != m->w1 : b->w2 != m->w2)
        YvLibCheckMatrixSize(args, 1, 1, rows ? m->w1 : b->w1, rows ? b->w2 : m->w2);
    const Lines l{m, rows}, pattern{b, rows};
    if (rows && m->w2 == 1 && pattern.Length() == 1 && IsFlat(m) && IsFlat(b)) {
        KeepColumnRows(rtn, m->mat[0], b->mat[0], m->w1, keep);
        return;
    }
    std::vector<char> marks(static_cast<size_t>(l.Count()));
    if (rows && pattern.Length() == 1 && IsFlat(b)) {
        const double *p = b->mat[0];
        for (int line = 0; line < l.Count(); ++line)
            marks[line] = static_cast<char>(NotZero(p[line]) == keep);
        KeepMarked(rtn, l, marks);
        return;
    }
    for (int line = 0; line < l.Count(); ++line) {
        bool marked = false;
        for (int k = 0; k < pattern.Length() && !marked; ++k)
            marked = pattern.At(line, k) != 0; // NaN counts as not 0
        marks[line] = static_cast<char>(marked == keep);
    }
    KeepMarked(rtn, l, marks);
}

// "dropc"/"dropr": the lines whose indices (less the base) stand in idx go.
void Drop(YvValue *rtn, YvValue *args, int count, bool rows)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const int base = count >= 3 ? IntArg(args, 2) : 0;
    const Lines l{&args[0], rows};
    const YvValue *idx = &args[1];
    std::vector<char> marks(static_cast<size_t>(l.Count()), 1);
    for (int i = 0; i < idx->w1; ++i)
        for (int j = 0; j < idx->w2; ++j) {
            const int64_t k = static_cast<int64_t>(IDoubleToInt(idx->mat[i][j])) - base;
            if (k >= 0 && k < l.Count())
                marks[static_cast<size_t>(k)] = 0;
        }
    if (ElementCount(idx) == 0) {
        CopyOf(&args[0]).Give(rtn);
        return;
    }
    KeepMarked(rtn, l, marks);
}

// "insertc"/"insertr": n zero lines before line `at` (less the base).
void Insert(YvValue *rtn, YvValue *args, int count, bool rows)
{
    MatrixArg(args, 0);
    const int at = IntArg(args, 1);
    const int n = std::max(IntArg(args, 2), 0);
    const int base = count >= 4 ? IntArg(args, 3) : 0;
    const YvValue *m = &args[0];
    const int have = rows ? m->w1 : m->w2;
    const int64_t pos = std::clamp<int64_t>(static_cast<int64_t>(at) - base, 0, have);
    const int64_t total = static_cast<int64_t>(have) + n;
    if (total > INT_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    const int p = static_cast<int>(pos);
    Mat out(rows ? static_cast<int>(total) : m->w1, rows ? m->w2 : static_cast<int>(total));
    for (int i = 0; i < out.r; ++i)
        for (int j = 0; j < out.c; ++j) {
            const int line = rows ? i : j;
            double x = 0.0;
            if (line < p)
                x = rows ? m->mat[line][j] : m->mat[i][line];
            else if (line >= p + n)
                x = rows ? m->mat[line - n][j] : m->mat[i][line - n];
            out(i, j) = x;
        }
    out.Give(rtn);
}

} // namespace

static void fnSelectc(YvValue *rtn, YvValue *args, int count) { SelectByValue(rtn, args, count, false, true); }
static void fnSelectr(YvValue *rtn, YvValue *args, int count) { SelectByValue(rtn, args, count, true, true); }
static void fnDeletec(YvValue *rtn, YvValue *args, int count) { SelectByValue(rtn, args, count, false, false); }
static void fnDeleter(YvValue *rtn, YvValue *args, int count) { SelectByValue(rtn, args, count, true, false); }
static void fnSelectifc(YvValue *rtn, YvValue *args, int) { SelectIf(rtn, args, false, true); }
static void fnSelectifr(YvValue *rtn, YvValue *args, int) { SelectIf(rtn, args, true, true); }
static void fnDeleteifc(YvValue *rtn, YvValue *args, int) { SelectIf(rtn, args, false, false); }
static void fnDeleteifr(YvValue *rtn, YvValue *args, int) { SelectIf(rtn, args, true, false); }
static void fnDropc(YvValue *rtn, YvValue *args, int count) { Drop(rtn, args, count, false); }
static void fnDropr(YvValue *rtn, YvValue *args, int count) { Drop(rtn, args, count, true); }
static void fnInsertc(YvValue *rtn, YvValue *args, int count) { Insert(rtn, args, count, false); }
static void fnInsertr(YvValue *rtn, YvValue *args, int count) { Insert(rtn, args, count, true); }

static void fnSelectrc(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 2);
    const YvValue *m = &args[0], *ri = &args[1], *ci = &args[2];
    const int64_t nr = ElementCount(ri), nc = ElementCount(ci);
    const int64_t k = std::max(nr, nc);
    if (k > INT_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    // Index i of a list in storage order: one element serves every place,
    // and beyond the end of the list the index is missing.
    auto index = [](const YvValue *list, int64_t n, int64_t i, int *out) {
        if (n == 0 || (n > 1 && i >= n))
            return false;
        const int64_t e = n == 1 ? 0 : i;
        *out = IDoubleToInt(list->mat[e / list->w2][e % list->w2]);
        return true;
    };
    Mat out(1, static_cast<int>(k));
    for (int64_t i = 0; i < k; ++i) {
        int r = -1, c = -1;
        const bool have = index(ri, nr, i, &r) && index(ci, nc, i, &c);
        const bool inside = have && r >= 0 && r < m->w1 && c >= 0 && c < m->w2;
        out(0, static_cast<int>(i)) = inside ? m->mat[r][c] : DNaN();
    }
    out.Give(rtn);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kSelectEntries[] = {
    {"c$deletec", fnDeletec, 1},
    {"cc$deleteifc", fnDeleteifc, 0},
    {"cc$deleteifr", fnDeleteifr, 0},
    {"c$deleter", fnDeleter, 1},
    {"cc$dropc", fnDropc, 1},
    {"cc$dropr", fnDropr, 1},
    {"ccc$insertc", fnInsertc, 1},
    {"ccc$insertr", fnInsertr, 1},
    {"c$selectc", fnSelectc, 1},
    {"cc$selectifc", fnSelectifc, 0},
    {"cc$selectifr", fnSelectifr, 0},
    {"c$selectr", fnSelectr, 1},
    {"ccc$selectrc", fnSelectrc, 0},
};
// clang-format on
const BuiltinTable kSelectBuiltins = kSelectEntries;
