// Built-ins that sort matrices and arrays of strings, reduce a matrix to its
// distinct values, intersect or subtract two sets of values, and cut a block
// out of a matrix.  Missing values sort first and drop out of the sets.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "base/comb_sort.h"
#include "base/intmath.h"
#include "base/keyed_sort.h"
#include "numerics/distinct_values.h"
#include "numerics/element_runs.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvrunerrors.h"
#include "yvsort.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// A copy of an int, double or string argument, owned by the result.
void GiveCopy(YvValue *rtn, const YvValue *x)
{
    YvValue copy = *x;
    copy.type &= ~YVF_OWNED;
    YvMakeByValue(&copy);
    GiveResult(rtn, copy);
}

bool IsArray(const YvValue *v) { return Is(v, YVT_ARRAY) && !YvValIsAddress(v); }

// The order in which the array sort puts the n elements of an array:
// elements that are not strings go to the end, empty strings to the front,
// and the strings between are comb-sorted by byte-wise comparison.
std::vector<int> ArrayOrder(const YvValue *array)
{
    const int n = array->w1;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto at = [&](int i) { return &array->arr[order[i]]; };
    auto swap = [&](int a, int b) { std::swap(order[a], order[b]); };
    int first = 0, last = n;
    for (int i = 0; i < last;) {
        const YvValue *e = at(i);
        if (!Is(e, YVT_STRING)) {
            swap(i, --last);
        } else {
            if (e->w1 == 0 || e->str == nullptr)
                swap(i, first++);
            ++i;
        }
    }
    combsort::Sort(
        first, last, last, [&](int a, int b) { return std::strcmp(at(a)->str, at(b)->str) > 0; }, swap);
    return order;
}

// A deep copy of the array with its elements in the order of the array sort.
void GiveSortedArray(YvValue *rtn, const YvValue *array)
{
    YvValue copy = *array;
    copy.type &= ~YVF_OWNED;
    YvMakeByValue(&copy);
    const std::vector<int> order = ArrayOrder(&copy);
    std::vector<YvValue> moved(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        moved[k] = copy.arr[order[k]];
    std::copy(moved.begin(), moved.end(), copy.arr);
    GiveResult(rtn, copy);
}

// The compare-exchanges (i, j), i < j, of Batcher's odd-even merge sort of
// n elements in order: any n elements come out ascending.
std::vector<std::pair<int, int>> MergeSortNetwork(int n)
{
    std::vector<std::pair<int, int>> pairs;
    for (int p = 1; p < n; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < n; j += 2 * k)
                for (int i = 0; i < std::min(k, n - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        pairs.emplace_back(i + j, i + j + k);
    return pairs;
}

// Columns side by side through a sorting network: up to 128 rows, and at
// least a vector's width of columns and half as many as rows, so that the
// network's exchanges (log2(r)^2 / 4 for each element, about) run over
// rows long enough to hide each exchange's start (1,000 x 10 took longer
// than the comb sort).
constexpr int kNetworkRows = 128;
inline bool TakesNetwork(int rows, int cols) { return rows <= kNetworkRows && cols >= std::max(8, rows / 2); }
// Columns at a time: at most 256 of them, and few enough (half a MB) that
// their rows stay in the second-level cache through the whole network.
inline int NetworkStrip(int rows) { return std::max(8, std::min(256, (65536 / rows) / 8 * 8)); }

// What a column holds that a network cannot order as the comb sort does:
// NaN (which goes first, in the order found) and zeros of both signs (equal
// keys whose order is the comb sort's exchanges'). Two other doubles that
// compare equal have the same bits, so any sort of a column without those
// ends in the same bits.
enum : unsigned char { kHasNaN = 1, kHasPlusZero = 2, kHasMinusZero = 4 };
inline unsigned char KindOf(double x)
{
    if (x != x)
        return kHasNaN;
    if (x == 0.0)
        return std::signbit(x) ? kHasMinusZero : kHasPlusZero;
    return 0;
}

// Sorts each column of a flat matrix of at most kNetworkRows rows: all
// columns at once through the network's exchanges of whole rows (vectors
// across the columns), where the comb sort takes each column alone (20 ns
// an element for columns of ten). A column the network cannot order as the comb sort
// does is kept apart first and sorted alone.
void SortShortColumns(Mat &m)
{
    const int r = m.r, c = m.c;
    std::vector<unsigned char> kinds(static_cast<size_t>(c), 0);
    for (int i = 0; i < r; ++i) {
        const double *row = m.v.mat[i];
        for (int j = 0; j < c; ++j)
            kinds[j] |= KindOf(row[j]);
    }
    std::vector<int> apart;
    for (int j = 0; j < c; ++j)
        if ((kinds[j] & kHasNaN) || (kinds[j] & (kHasPlusZero | kHasMinusZero)) == (kHasPlusZero | kHasMinusZero))
            apart.push_back(j);
    std::vector<double> work(apart.size() * static_cast<size_t>(r));
    for (size_t k = 0; k < apart.size(); ++k)
        for (int i = 0; i < r; ++i)
            work[k * r + i] = m.v.mat[i][apart[k]];
    const std::vector<std::pair<int, int>> network = MergeSortNetwork(r);
    const int strip = NetworkStrip(r);
    for (int j0 = 0; j0 < c; j0 += strip) {
        const size_t width = static_cast<size_t>(std::min(strip, c - j0));
        for (const auto &[a, b] : network)
            ExchangeElements(m.v.mat[a] + j0, m.v.mat[b] + j0, width);
    }
    for (size_t k = 0; k < apart.size(); ++k) {
        double *column = work.data() + k * r;
        SortDoublesNaNFirst(column, r);
        for (int i = 0; i < r; ++i)
            m.v.mat[i][apart[k]] = column[i];
    }
}

// Sorts each column of m. A column of one row is sorted already; a single
// column lying in one piece is sorted where it is; short columns side by
// side go through a sorting network together; other columns go through
// one contiguous copy each (the same exchanges as in place, without a row
// pointer per access), made in one work vector for all of them.
void SortColumns(Mat &m)
{
    if (m.r < 2 || m.c < 1)
        return;
    if (m.c == 1 && IsFlat(&m.v)) {
        SortDoublesNaNFirst(m.v.mat[0], m.r);
        return;
    }
    if (TakesNetwork(m.r, m.c) && IsFlat(&m.v)) {
        SortShortColumns(m);
        return;
    }
    std::vector<double> work(static_cast<size_t>(m.r));
    for (int j = 0; j < m.c; ++j) {
        for (int i = 0; i < m.r; ++i)
            work[i] = m.v.mat[i][j];
        SortDoublesNaNFirst(work.data(), m.r);
        for (int i = 0; i < m.r; ++i)
            m.v.mat[i][j] = work[i];
    }
}

// "sortc" (columns) and "sortr" (rows).
void Sort(YvValue *rtn, YvValue *args, bool byRow)
{
    YvValue *x = &args[0];
    if (IsScalar(x) || Is(x, YVT_STRING)) {
        GiveCopy(rtn, x);
        return;
    }
    if (IsArray(x)) {
        GiveSortedArray(rtn, x);
        return;
    }
    if (!Is(x, YVT_MATRIX))
        YvLibArgError(1);
    Mat out = CopyOf(x);
    if (byRow) {
        for (int i = 0; i < out.r; ++i)
            SortDoublesNaNFirst(RowOf(&out.v, i), out.c);
    } else {
        SortColumns(out);
    }
    out.Give(rtn);
}

template <class Index>
void GiveIndexColumn(YvValue *rtn, const std::vector<Index> &order)
{
    const int n = static_cast<int>(order.size());
    Mat out(n, n > 0 ? 1 : 0);
    for (int i = 0; i < n; ++i)
        out(i, 0) = static_cast<double>(order[i]);
    out.Give(rtn);
}

// The error 15 of "sortbyc" and "sortbyr": "name(): [..] in matrix[r][c]".
[[noreturn]] void KeyOutOfRange(const char *name, const char *form, int key, const YvValue *x)
{
    char size[YV_TYPESIZE_BUFFER];
    SYvGetTypeSize(size, x);
    char where[32];
    std::snprintf(where, sizeof where, form, key);
    char detail[160];
    std::snprintf(detail, sizeof detail, "%s(): %s in %s", name, where, size);
    YvRunError(YVERR_INDEX_RANGE, detail);
}

// The elements of a matrix row by row, with their positions when asked.
struct WorkVector {
    std::vector<double> values, positions;
    WorkVector(const YvValue *m, bool withPositions)
    {
        values.reserve(static_cast<size_t>(ElementCount(m)));
        for (int i = 0; i < m->w1; ++i) {
            const double *row = RowOf(m, i);
            values.insert(values.end(), row, row + m->w2);
        }
        if (withPositions) {
            positions.resize(values.size());
            std::iota(positions.begin(), positions.end(), 0.0);
        }
    }
    // Sorts ascending with the missing values dropped; returns the count kept.
    int SortDropNaN()
    {
        const int n = static_cast<int>(values.size());
        if (positions.empty())
            return SortDoublesDropNaN(values.data(), n);
        return SortVecDropNaN(values.data(), n, positions.data());
    }
    double Position(int k) const { return positions.empty() ? 0.0 : positions[k]; }
};

// "intersection" (intersect true) and "exclusion".
void SetOperation(YvValue *rtn, YvValue *args, int count, bool intersect)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    YvValue *target = nullptr;
    if (count >= 3) {
        if (!YvValIsAddress(&args[2]) || !args[2].ref)
            YvLibArgTypeError(3, -1, YvValType(&args[2]));
        target = args[2].ref;
    }
    if (ElementCount(&args[0]) == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    WorkVector a(&args[0], target != nullptr), b(&args[1], target != nullptr);
    const int na = a.SortDropNaN(), nb = b.SortDropNaN();
    std::vector<double> values, inA, inB;
    auto skipRun = [](const WorkVector &w, int i, int n) {
        const double x = w.values[i];
        while (i < n && w.values[i] == x)
            ++i;
        return i;
    };
    int i = 0, j = 0;
    while (i < na) {
        const double x = a.values[i];
        while (j < nb && b.values[j] < x)
            j = skipRun(b, j, nb);
        const bool inBoth = j < nb && b.values[j] == x;
        if (intersect && j >= nb)
            break;
        if (inBoth == intersect) {
            values.push_back(x);
            inA.push_back(a.Position(i));
            inB.push_back(j < nb ? b.Position(j) : -1.0);
        }
        i = skipRun(a, i, na);
    }
    const int k = static_cast<int>(values.size());
    Mat result(k > 0 ? 1 : 0, k);
    for (int e = 0; e < k; ++e)
        result(0, e) = values[e];
    if (target != nullptr) {
        Mat idx(k > 0 ? 2 : 0, k);
        for (int e = 0; e < k; ++e) {
            idx(0, e) = inA[e];
            idx(1, e) = inB[e];
        }
        idx.Give(target);
    }
    result.Give(rtn);
}

} // namespace

static void fnSortc(YvValue *rtn, YvValue *args, int) { Sort(rtn, args, false); }
static void fnSortr(YvValue *rtn, YvValue *args, int) { Sort(rtn, args, true); }

static void fnSortcindex(YvValue *rtn, YvValue *args, int)
{
    const YvValue *x = &args[0];
    if (IsScalar(x) || Is(x, YVT_STRING)) {
        YvValSetInt(rtn, 0);
        return;
    }
    if (IsArray(x)) {
        GiveIndexColumn(rtn, ArrayOrder(x));
        return;
    }
    if (!Is(x, YVT_MATRIX))
        YvLibArgError(1);
    if (ElementCount(x) == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    if (!IsVector(x))
        YvRunError(YVERR_VECTOR_EXPECTED, "sortcindex");
    const int n = x->w1 == 1 ? x->w2 : x->w1;
    std::vector<double> keys(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        keys[k] = VectorAt(x, k);
    std::vector<int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Positions of missing values to the front block, in their order; the
    // others are then comb-sorted by value, each value moving with its
    // position.
    int first = 0;
    for (int i = 0; i < n; ++i)
        if (FIsNaN(keys[i])) {
            std::swap(keys[i], keys[first]);
            std::swap(order[i], order[first++]);
        }
    if (!SortKeysWithPositions(keys.data(), order.data(), first, n, n))
        combsort::Sort(
            first, n, n, [&](int a, int b) { return keys[a] > keys[b]; },
            [&](int a, int b) {
                std::swap(keys[a], keys[b]);
                std::swap(order[a], order[b]);
            });
    GiveIndexColumn(rtn, order);
}

static void fnSortbyc(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    std::vector<int> keys;
    if (Is(&args[1], YVT_INT)) {
        keys.push_back(args[1].w1);
    } else {
        MatrixArg(args, 1);
        const YvValue *k = &args[1];
        for (int i = 0; i < k->w1; ++i)
            for (int j = 0; j < k->w2; ++j)
                keys.push_back(IDoubleToInt(k->mat[i][j]));
    }
    for (int key : keys)
        if (key < 0 || key >= x->w2)
            KeyOutOfRange("sortbyc", "[][%d]", key, x);
    // The rows copied straight into their sorted places where the order
    // comes first.
    std::vector<int64_t> order(static_cast<size_t>(x->w1));
    if (x->w1 > 1 && x->w2 > 0 &&
        RowOrderByColumns(keys.data(), static_cast<int>(keys.size()), x->mat, x->w1, order.data())) {
        Mat out(x->w1, x->w2);
        const size_t cols = static_cast<size_t>(x->w2), whole = cols * static_cast<size_t>(x->w1) * sizeof(double);
        for (int i = 0; i < x->w1; ++i)
            CopyElements(out.v.mat[i], x->mat[order[i]], cols, whole);
        out.Give(rtn);
        return;
    }
    Mat out = CopyOf(x);
    if (keys.size() == 1)
        SortmXByCol(keys[0], out.v.mat, out.r, out.c);
    else
        SortmXByColumns(keys.data(), static_cast<int>(keys.size()), out.v.mat, out.r, out.c);
    out.Give(rtn);
}

static void fnSortbyr(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const int row = IntArg(args, 1);
    const YvValue *x = &args[0];
    if (row < 0 || row >= x->w1)
        KeyOutOfRange("sortbyr", "[%d][]", row, x);
    Mat out = CopyOf(x);
    SortmXtByVec(out.c, RowOf(&out.v, row), out.v.mat, out.r);
    out.Give(rtn);
}

static void fnUnique(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    if (ElementCount(&args[0]) == 0) {
        Mat(0, 0).Give(rtn);
        return;
    }
    // The elements are sorted in a 1 x n matrix, which is the result when
    // they are all distinct. Large blocks of one shape come back from the
    // matrix cache at the next call, pages and all, where a fresh block of
    // tens of megabytes would cost more in page faults than the sort.
    const YvValue *x = &args[0];
    const int64_t count = ElementCount(x);
    if (count > INT_MAX)
        OutOfMemory();
    const int n = static_cast<int>(count);
    Mat work(1, n);
    double *v = work.v.mat[0];
    ForEachRun(x, [&v](const double *run, int64_t length) {
        std::memcpy(v, run, static_cast<size_t>(length) * sizeof(double));
        v += length;
    });
    int k = 0;
    if (n >= kDistinctRadixFrom) {
        Mat scratch(1, n);
        k = SortDistinctDropNaN(work.v.mat[0], n, scratch.v.mat[0]);
    } else {
        k = SortDistinctDropNaN(work.v.mat[0], n, nullptr);
    }
    if (k == n) {
        work.Give(rtn);
        return;
    }
    Mat out(1, k);
    if (k > 0)
        std::memcpy(out.v.mat[0], work.v.mat[0], static_cast<size_t>(k) * sizeof(double));
    out.Give(rtn);
}

static void fnIntersection(YvValue *rtn, YvValue *args, int count) { SetOperation(rtn, args, count, true); }
static void fnExclusion(YvValue *rtn, YvValue *args, int count) { SetOperation(rtn, args, count, false); }

static void fnSubmat(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    int bound[4];
    for (int k = 0; k < 4; ++k)
        bound[k] = IntArg(args, k + 1);
    const int base = count >= 6 ? IntArg(args, 5) : 0;
    const YvValue *x = &args[0];
    // Bounds less the base, clipped to the matrix.
    auto from = [&](int b) { return std::max<int64_t>(static_cast<int64_t>(b) - base, 0); };
    auto to = [&](int b, int n) { return std::min<int64_t>(static_cast<int64_t>(b) - base, n - 1); };
    const int64_t r1 = from(bound[0]), r2 = to(bound[1], x->w1);
    const int64_t c1 = from(bound[2]), c2 = to(bound[3], x->w2);
    if (r2 < r1) {
        YvFreeByValue(rtn);
        *rtn = YvValue{};
        rtn->type = YVT_MATRIX | YVF_NULL;
        return;
    }
    const int rows = static_cast<int>(r2 - r1 + 1), cols = c2 < c1 ? 0 : static_cast<int>(c2 - c1 + 1);
    Mat out(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            out(i, j) = x->mat[r1 + i][c1 + j];
    out.Give(rtn);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kSortingEntries[] = {
    {"cc$exclusion", fnExclusion, 1},
    {"cc$intersection", fnIntersection, 1},
    {"cc$sortbyc", fnSortbyc, 0},
    {"cc$sortbyr", fnSortbyr, 0},
    {"c$sortc", fnSortc, 0},
    {"c$sortcindex", fnSortcindex, 0},
    {"c$sortr", fnSortr, 0},
    {"ccccc$submat", fnSubmat, 1},
    {"c$unique", fnUnique, 0},
};
// clang-format on
const BuiltinTable kSortingBuiltins = kSortingEntries;
