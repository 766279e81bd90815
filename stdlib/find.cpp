// Built-ins that search: characters and substrings in strings, strings in
// arrays of strings (forwards and backwards, with and without regard to
// case), and matrix elements that are not 0 or that occur in a set.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/intmath.h"
#include "yvext.h"
#include "yvnan.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// How a "strfind" relative searches: from the end, without regard to case.
struct FindMode {
    bool fromEnd;
    bool noCase;
};

unsigned char Fold(unsigned char c, bool noCase) { return noCase ? static_cast<unsigned char>(std::tolower(c)) : c; }

bool SameChar(char a, char b, bool noCase)
{
    return Fold(static_cast<unsigned char>(a), noCase) == Fold(static_cast<unsigned char>(b), noCase);
}

int Length(const YvValue *s) { return s->str ? s->w1 : 0; }

// Position of the first (last) occurrence of `what` in `text`; -1 when `what`
// is empty or longer than `text`, or absent.
int FindText(const char *text, int n, const char *what, int k, FindMode mode)
{
    if (k < 1 || k > n)
        return -1;
    auto matchesAt = [&](int p) {
        if (!SameChar(text[p], what[0], mode.noCase))
            return false;
        for (int i = 1; i < k; ++i)
            if (!SameChar(text[p + i], what[i], mode.noCase))
                return false;
        return true;
    };
    if (mode.fromEnd) {
        for (int p = n - k; p >= 0; --p)
            if (matchesAt(p))
                return p;
    } else {
        for (int p = 0; p <= n - k; ++p)
            if (matchesAt(p))
                return p;
    }
    return -1;
}

// Position of the character with code `code` in the text, -1 when absent (a
// code that is no byte is never found).
int FindChar(const char *text, int n, int code, FindMode mode)
{
    if (code < 0 || code > 255)
        return -1;
    const char c = static_cast<char>(code);
    return FindText(text, n, &c, 1, mode);
}

bool SameString(const YvValue *a, const YvValue *b, bool noCase)
{
    const int n = Length(a);
    if (n != Length(b))
        return false;
    for (int i = 0; i < n; ++i)
        if (!SameChar(a->str[i], b->str[i], noCase))
            return false;
    return true;
}

// Index of the first (last) element of the array that is a string equal to s.
int FindInArray(const YvValue *array, const YvValue *s, FindMode mode)
{
    const int n = array->w1;
    for (int k = 0; k < n; ++k) {
        const int i = mode.fromEnd ? n - 1 - k : k;
        const YvValue *e = &array->arr[i];
        if (Is(e, YVT_STRING) && SameString(e, s, mode.noCase))
            return i;
    }
    return -1;
}

int WithBase(int position, int base) { return position < 0 ? -1 : IntAddWrap(position, base); }

void StrFind(YvValue *rtn, YvValue *args, int count, FindMode mode)
{
    const int base = count >= 3 ? IntArg(args, 2) : 0;
    YvValue *where = &args[0], *what = &args[1];
    if (Is(where, YVT_STRING)) {
        const char *text = where->str;
        const int n = Length(where);
        if (Is(what, YVT_STRING)) {
            YvValSetInt(rtn, WithBase(FindText(text, n, what->str, Length(what), mode), base));
            return;
        }
        if (Is(what, YVT_MATRIX) && ElementCount(what) > 1) {
            Mat out(1, static_cast<int>(ElementCount(what)));
            int k = 0;
            for (int i = 0; i < what->w1; ++i)
                for (int j = 0; j < what->w2; ++j)
                    out(0, k++) = WithBase(FindChar(text, n, IDoubleToInt(what->mat[i][j]), mode), base);
            out.Give(rtn);
            return;
        }
        const int code = IntArg(args, 1);
        YvValSetInt(rtn, WithBase(FindChar(text, n, code, mode), base));
        return;
    }
    YvLibCheckType(YVT_ARRAY, args, 0, 0);
    if (YvValIsAddress(where))
        YvLibArgError(1);
    if (Is(what, YVT_STRING)) {
        YvValSetInt(rtn, WithBase(FindInArray(where, what, mode), base));
        return;
    }
    if (!Is(what, YVT_ARRAY) || YvValIsAddress(what))
        YvLibArgTypeError(2, YVT_ARRAY, YvValType(what));
    const int n = what->w1;
    Mat out(n > 0 ? 1 : 0, n);
    for (int k = 0; k < n; ++k) {
        const YvValue *e = &what->arr[k];
        out(0, k) = Is(e, YVT_STRING) ? WithBase(FindInArray(where, e, mode), base) : -1;
    }
    out.Give(rtn);
}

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

static void fnStrfind(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {false, false}); }
static void fnStrifind(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {false, true}); }
static void fnStrfindr(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {true, false}); }
static void fnStrifindr(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {true, true}); }
static void fnVecindex(YvValue *rtn, YvValue *args, int count) { VecIndex(rtn, args, count, false); }
static void fnVecrindex(YvValue *rtn, YvValue *args, int count) { VecIndex(rtn, args, count, true); }

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kEntries[] = {
    {"cc$strfind", fnStrfind, 1},
    {"cc$strfindr", fnStrfindr, 1},
    {"cc$strifind", fnStrifind, 1},
    {"cc$strifindr", fnStrifindr, 1},
    {"c$vecindex", fnVecindex, 1},
    {"c$vecrindex", fnVecrindex, 1},
};
// clang-format on
const BuiltinTable kFindBuiltins = kEntries;
