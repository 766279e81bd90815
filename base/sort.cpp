// Missing-value tests and the comb sorts of vectors and matrices.  All sorts
// share one gap sequence, so equal keys end up in the same order everywhere.

#include "yvnan.h"
#include "yvsort.h"
#include "yvtextwin.h"

#include "base/comb_sort.h"
#include "base/keyed_sort.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace {

double s_dDbMisNaN;
bool s_bMisNaNnotset = true;

// Missing values to the front, the rest ascending; returns n, or 0 when
// n < 1 or everything is missing.
template <class At, class Swap>
int SortMissingFirst(int n, At at, Swap swap)
{
    if (n < 1)
        return 0;
    const int cMissing = combsort::MissingToFront(n, at, swap);
    if (cMissing == n)
        return 0;
    combsort::Sort(
        cMissing, n, n, [&](int a, int b) { return at(a) > at(b); }, swap);
    return n;
}

// SortMissingFirst over contiguous doubles, through the branch-free passes.
int SortDoublesMissingFirst(double *v, int n)
{
    if (n < 1)
        return 0;
    const int cMissing = combsort::MissingToFront(
        n, [v](int i) { return v[i]; }, [v](int a, int b) { std::swap(v[a], v[b]); });
    if (cMissing == n)
        return 0;
    combsort::SortDoubles(v, cMissing, n, n);
    return n;
}

// Row order of SortmXByColumns: a missing value is below every number and
// equal to another missing value.
bool RowGreater(const double *a, const double *b, const int *cols, int cCols)
{
    for (int k = 0; k < cCols; ++k) {
        const double x = a[cols[k]], y = b[cols[k]];
        const bool xMissing = FIsNaN(x), yMissing = FIsNaN(y);
        if (xMissing || yMissing) {
            if (xMissing && yMissing)
                continue;
            return yMissing;
        }
        if (x != y)
            return x > y;
    }
    return false;
}

// Puts row order[i] of m at row i for every i, through a copy of the rows;
// false, m untouched, when memory for the copy is missing.
bool PermuteRows(double **m, int r, int c, const int64_t *order)
{
    const size_t width = static_cast<size_t>(c);
    double *copy = static_cast<double *>(std::malloc(sizeof(double) * width * static_cast<size_t>(r) + 1));
    if (copy == nullptr)
        return false;
    for (int i = 0; i < r; ++i)
        std::memcpy(copy + width * i, m[i], sizeof(double) * width);
    for (int i = 0; i < r; ++i)
        std::memcpy(m[i], copy + width * order[i], sizeof(double) * width);
    std::free(copy);
    return true;
}

// The row order of SortmXByColumns by one key column: the comb sort of the
// column's keys with the row positions along (base/keyed_sort.h). A
// missing key becomes -Inf, which orders it as RowGreater does (below
// every number, equal to another missing key) unless the column holds a
// -Inf of its own; then, or without memory, false.
bool OrderByOneKey(int j, const double *const *m, int r, int64_t *order)
{
    std::vector<double> keys;
    try {
        keys.resize(static_cast<size_t>(r));
    } catch (const std::bad_alloc &) {
        return false;
    }
    bool missing = false, minusInf = false;
    for (int i = 0; i < r; ++i) {
        double x = m[i][j];
        if (x != x) {
            missing = true;
            x = -HUGE_VAL;
        } else if (x == -HUGE_VAL) {
            minusInf = true;
        }
        keys[i] = x;
    }
    if (missing && minusInf)
        return false;
    std::iota(order, order + r, 0);
    return SortKeysWithPositions(keys.data(), order, 0, r, r);
}

// The row order of SortmXByColumns by several keys: the key columns copied
// into rows of their own and comb-sorted with the row positions along;
// false without memory.
bool OrderByKeys(const int *cols, int cCols, const double *const *m, int r, int64_t *order)
{
    const size_t width = static_cast<size_t>(cCols);
    std::vector<double> keys;
    std::vector<int> at;
    try {
        keys.resize(width * static_cast<size_t>(r));
        at.resize(width);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int i = 0; i < r; ++i)
        for (size_t k = 0; k < width; ++k)
            keys[width * i + k] = m[i][cols[k]];
    std::iota(order, order + r, 0);
    std::iota(at.begin(), at.end(), 0);
    double *key = keys.data();
    combsort::Sort(
        0, r, r, [&](int a, int b) { return RowGreater(key + width * a, key + width * b, at.data(), cCols); },
        [&](int a, int b) {
            std::swap_ranges(key + width * a, key + width * (a + 1), key + width * b);
            std::swap(order[a], order[b]);
        });
    return true;
}

} // namespace

double DMisNaN(void)
{
    if (s_bMisNaNnotset) {
        SetNaN(&s_dDbMisNaN);
        s_bMisNaNnotset = false;
    }
    return s_dDbMisNaN;
}

int IsDbMissing(double x) { return FIsNaN(x); }

int SortVec(double *v, int n) { return SortDoublesMissingFirst(v, n); }

int SortMatCol(double **m, int j, int r)
{
    // The column is sorted as a contiguous copy when memory allows: the same
    // exchanges, without a row pointer per access.
    double *work = r > 0 ? static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(r))) : nullptr;
    if (work != nullptr) {
        for (int i = 0; i < r; ++i)
            work[i] = m[i][j];
        const int result = SortDoublesMissingFirst(work, r);
        for (int i = 0; i < r; ++i)
            m[i][j] = work[i];
        std::free(work);
        return result;
    }
    return SortMissingFirst(
        r, [m, j](int i) { return m[i][j]; }, [m, j](int a, int b) { std::swap(m[a][j], m[b][j]); });
}

int SortmXtByVec(int n, double *key, double **rows, int cRows)
{
    if (rows == nullptr)
        cRows = 0;
    auto swap = [=](int a, int b) {
        std::swap(key[a], key[b]);
        for (int k = 0; k < cRows; ++k)
            if (rows[k] != nullptr && rows[k] != key)
                std::swap(rows[k][a], rows[k][b]);
    };
    return SortMissingFirst(
        n, [key](int i) { return key[i]; }, swap);
}

int SortVecByVec(int n, double *key, double *w)
{
    double *rows[1] = {w};
    return SortmXtByVec(n, key, rows, w != nullptr ? 1 : 0);
}

int SortVecDropNaN(double *v, int n, double *w)
{
    auto swap = [v, w](int a, int b) {
        std::swap(v[a], v[b]);
        if (w != nullptr)
            std::swap(w[a], w[b]);
    };
    if (n < 1)
        return 0;
    const int m = combsort::MissingToBack(
        n, [v](int i) { return v[i]; }, swap);
    if (w == nullptr)
        combsort::SortDoubles(v, 0, m, m);
    else
        combsort::Sort(
            0, m, m, [v](int a, int b) { return v[a] > v[b]; }, swap);
    return m;
}

bool RowOrderByColumns(const int *cols, int cCols, const double *const *m, int r, int64_t *order)
{
    if (r < 1 || cCols < 1)
        return false;
    return cCols == 1 ? OrderByOneKey(cols[0], m, r, order) : OrderByKeys(cols, cCols, m, r, order);
}

void SortmXByColumns(const int *cols, int cCols, double **m, int r, int c)
{
    if (m == nullptr || r < 1)
        return;
    if (cCols > 0 && cols == nullptr)
        return;
    for (int k = 0; k < cCols; ++k)
        if (cols[k] < 0 || cols[k] >= c)
            return;
    if (r < 2 || cCols < 1)
        return; // no exchange: every pair compares equal or there is none
    // The order found first, the rows moved once: the sort in place moves
    // whole rows at every exchange.
    std::vector<int64_t> order;
    try {
        order.resize(static_cast<size_t>(r));
    } catch (const std::bad_alloc &) {
        order.clear();
    }
    if (!order.empty() && RowOrderByColumns(cols, cCols, m, r, order.data()) && PermuteRows(m, r, c, order.data()))
        return;
    // Without memory for the work copies: the same exchanges, rows moved
    // where they are.
    combsort::Sort(
        0, r, r, [=](int a, int b) { return RowGreater(m[a], m[b], cols, cCols); },
        [=](int a, int b) {
            for (int j = 0; j < c; ++j)
                std::swap(m[a][j], m[b][j]);
        });
}

int SortmXByCol(int j, double **m, int r, int c)
{
    if (j < 0 || j >= c)
        return 0;
    SortmXByColumns(&j, 1, m, r, c);
    return r;
}

void CheckData(double **vars, int iFirst, int iLast, int tFirst, int tLast, int fMissing, int fWarn)
{
    int cLarge = 0, cChanged = 0;
    if (vars != nullptr) {
        for (int i = iFirst; i <= iLast; ++i) {
            double *v = vars[i];
            if (v == nullptr)
                continue;
            for (int t = tFirst; t <= tLast; ++t) {
                const double x = v[t];
                if (FIsNaN(x))
                    continue;
                if (std::fabs(x) > 1e30) {
                    ++cLarge;
                } else if (fMissing && x == -9999.99) {
                    v[t] = DMisNaN();
                    ++cChanged;
                }
            }
        }
    }
    if (fWarn && cLarge > 0)
        SWprintf("Warning: %d observations were read with abs(X) > 1e30\n", cLarge);
    if (cChanged > 0) {
        SWprintf("Warning: %d observations with value -9999.99 changed to missing values.\n", cChanged);
        SWprintf("Warning: -9999.99 is no longer a missing value.\n");
    }
}
