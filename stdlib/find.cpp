// Built-ins that search matrices: the elements that are not 0 or that occur
// in a set. The searches in strings are in string_builtins.cpp.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "yvext.h"
#include "yvnan.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// Element (k) of m in counting order: column by column, or row by row.
double At(const YvValue *m, int64_t k, bool byRow)
{
    const int r = m->w1, c = m->w2;
    return byRow ? m->mat[k / c][k % c] : m->mat[k % r][k / r];
}

// The non-NaN values of a set, sorted, and whether it holds a NaN: the
// exact-comparison membership test of the element search.
struct ValueSet {
    std::vector<double> values;
    bool hasNaN = false;
    explicit ValueSet(const YvValue *m)
    {
        for (int i = 0; i < m->w1; ++i)
            for (int j = 0; j < m->w2; ++j) {
                const double x = m->mat[i][j];
                if (FIsNaN(x))
                    hasNaN = true;
                else
                    values.push_back(x);
            }
        std::sort(values.begin(), values.end());
    }
    bool Holds(double x) const { return FIsNaN(x) ? hasNaN : std::binary_search(values.begin(), values.end(), x); }
};

void GivePositions(YvValue *rtn, const std::vector<int64_t> &positions)
{
    const int k = static_cast<int>(positions.size());
    Mat out(k, k > 0 ? 1 : 0);
    for (int i = 0; i < k; ++i)
        out(i, 0) = static_cast<double>(positions[i]);
    out.Give(rtn);
}

// For each element of `targets` (row by row), the row-by-row position of its
// first occurrence in m; elements that do not occur are left out.
void FirstOccurrences(YvValue *rtn, const YvValue *m, const YvValue *targets)
{
    // (value, position) pairs sorted by value, then position: the first of an
    // equal run is the first occurrence.
    std::vector<std::pair<double, int64_t>> sorted;
    int64_t firstNaN = -1;
    const int64_t n = ElementCount(m);
    for (int64_t k = 0; k < n; ++k) {
        const double x = At(m, k, true);
        if (!FIsNaN(x))
            sorted.emplace_back(x, k);
        else if (firstNaN < 0)
            firstNaN = k;
    }
    auto before = [](const std::pair<double, int64_t> &a, const std::pair<double, int64_t> &b) {
        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    };
    std::sort(sorted.begin(), sorted.end(), before);
    std::vector<int64_t> positions;
    for (int i = 0; i < targets->w1; ++i)
        for (int j = 0; j < targets->w2; ++j) {
            const double x = targets->mat[i][j];
            if (FIsNaN(x)) {
                if (firstNaN >= 0)
                    positions.push_back(firstNaN);
                continue;
            }
            auto it = std::lower_bound(sorted.begin(), sorted.end(), x,
                                       [](const std::pair<double, int64_t> &e, double v) { return e.first < v; });
            if (it != sorted.end() && it->first == x)
                positions.push_back(it->second);
        }
    GivePositions(rtn, positions);
}

void VecIndex(YvValue *rtn, YvValue *args, int count, bool byRow)
{
    MatrixArg(args, 0);
    const YvValue *m = &args[0];
    if (count >= 2)
        MatrixArg(args, 1);
    const int64_t n = ElementCount(m);
    if (count >= 3 && byRow) {
        FirstOccurrences(rtn, m, &args[1]);
        return;
    }
    std::vector<int64_t> positions;
    if (count >= 2) {
        const ValueSet set(&args[1]);
        for (int64_t k = 0; k < n; ++k)
            if (set.Holds(At(m, k, byRow)))
                positions.push_back(k);
    } else {
        for (int64_t k = 0; k < n; ++k)
            if (At(m, k, byRow) != 0) // NaN counts as not 0
                positions.push_back(k);
    }
    GivePositions(rtn, positions);
}

} // namespace

static void fnVecindex(YvValue *rtn, YvValue *args, int count) { VecIndex(rtn, args, count, false); }
static void fnVecrindex(YvValue *rtn, YvValue *args, int count) { VecIndex(rtn, args, count, true); }

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kFindEntries[] = {
        {"c$vecindex", fnVecindex, 1},
    {"c$vecrindex", fnVecrindex, 1},
};
// clang-format on
const BuiltinTable kFindBuiltins = kFindEntries;
