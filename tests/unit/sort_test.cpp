#include "yvnan.h"
#include "yvsort.h"
#include "yvtextwin.h"

#include "base/keyed_sort.h"
#include "base/text_window_internal.h"
#include "numerics/distinct_values.h"
#include "numerics/element_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double NaN = DNaN();

std::string s_window;

int CollectWindowText(const char *text)
{
    s_window += text;
    return 1;
}

// Collects what reaches the text window while it lives.
struct WindowCapture {
    WindowCapture()
    {
        ResetTextWindowState();
        s_window.clear();
        SetTextWindowFunctions(CollectWindowText, nullptr, nullptr);
    }
    ~WindowCapture() { ResetTextWindowState(); }
};

// Element-wise equality with NaN equal to NaN.
void ExpectSame(const std::vector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_TRUE(DoubleIsEqual(got[k], want[k])) << "at " << k << ": " << got[k] << " want " << want[k];
}

// The engine's gap rule of the comb sort, written out independently.
int NextCombGap(int gap)
{
    gap = static_cast<int>(static_cast<float>(gap / 1.3));
    if (gap == 0)
        gap = 1;
    if (gap == 9 || gap == 10)
        gap = 11;
    return gap;
}

// Comb sort with the engine's gap rule, written out independently: pairs of
// equal keys must end in exactly this order.
void ReferenceCombSort(std::vector<double> &key, std::vector<double> &w, int lo, int hi, int gap)
{
    for (;;) {
        gap = NextCombGap(gap);
        int swaps = 0;
        for (int i = lo; i + gap < hi; ++i)
            if (key[i] > key[i + gap]) {
                std::swap(key[i], key[i + gap]);
                std::swap(w[i], w[i + gap]);
                ++swaps;
            }
        if (swaps == 0 && gap == 1)
            return;
    }
}

std::vector<double> RandomKeys(std::mt19937 &rng, int n, bool withMissing)
{
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<double> v(n);
    for (double &x : v) {
        const int p = pick(rng);
        x = (withMissing && p == 0) ? NaN : static_cast<double>(pick(rng)) - 4.5;
    }
    return v;
}

} // namespace

TEST(Sort, MissingValueIsTheEngineNaN)
{
    const double x = DMisNaN();
    EXPECT_TRUE(FIsNaN(x));
    EXPECT_TRUE(DoubleIsEqual(x, DNaN()));
    EXPECT_EQ(IsDbMissing(x), 1);
    EXPECT_EQ(IsDbMissing(-NaN), 1);
    EXPECT_EQ(IsDbMissing(DInf()), 0);
    EXPECT_EQ(IsDbMissing(0.0), 0);
}

TEST(Sort, VectorMissingFirstOrDropped)
{
    std::vector<double> v = {3, NaN, 1, NaN, 2};
    EXPECT_EQ(SortVec(v.data(), 5), 5);
    ExpectSame(v, {NaN, NaN, 1, 2, 3});

    std::vector<double> all = {NaN, NaN};
    EXPECT_EQ(SortVec(all.data(), 2), 0);
    ExpectSame(all, {NaN, NaN});
    EXPECT_EQ(SortVec(v.data(), 0), 0);

    std::vector<double> d = {NaN, 5, 4}, w = {10, 20, 30};
    EXPECT_EQ(SortVecDropNaN(d.data(), 3, w.data()), 2);
    ExpectSame(d, {4, 5, NaN});
    ExpectSame(w, {30, 20, 10});
    EXPECT_EQ(SortVecDropNaN(all.data(), 2, nullptr), 0);

    double *m[4];
    double rows[4][2] = {{0, 3}, {0, NaN}, {9, 1}, {9, 2}};
    for (int i = 0; i < 4; ++i)
        m[i] = rows[i];
    EXPECT_EQ(SortMatCol(m, 1, 4), 4);
    ExpectSame({rows[0][1], rows[1][1], rows[2][1], rows[3][1]}, {NaN, 1, 2, 3});
    ExpectSame({rows[0][0], rows[1][0], rows[2][0], rows[3][0]}, {0, 0, 9, 9});
}

TEST(Sort, KeyCarriesCompanionVectors)
{
    std::vector<double> key = {2, NaN, 1}, a = {20, 99, 10}, b = {-2, -99, -1};
    double *rows[] = {a.data(), key.data(), nullptr, b.data()};
    EXPECT_EQ(SortmXtByVec(3, key.data(), rows, 4), 3);
    ExpectSame(key, {NaN, 1, 2});
    ExpectSame(a, {99, 10, 20});
    ExpectSame(b, {-99, -1, -2});

    std::vector<double> k2 = {3, 1, 2};
    EXPECT_EQ(SortVecByVec(3, k2.data(), nullptr), 3);
    ExpectSame(k2, {1, 2, 3});
}

TEST(Sort, RowsByKeyColumns)
{
    double rows[3][2] = {{1, 2}, {NaN, 5}, {1, 1}};
    double *m[3] = {rows[0], rows[1], rows[2]};
    double *const before[3] = {m[0], m[1], m[2]};
    const int cols[] = {0, 1};
    SortmXByColumns(cols, 2, m, 3, 2);
    ExpectSame({rows[0][0], rows[0][1], rows[1][0], rows[1][1], rows[2][0], rows[2][1]}, {NaN, 5, 1, 1, 1, 2});
    EXPECT_TRUE(std::equal(m, m + 3, before)) << "row pointers stay";

    // A key column outside the matrix leaves it alone.
    const int bad[][2] = {{1, 2}, {-1, 0}};
    for (const auto &b : bad) {
        double r2[2][2] = {{3, 0}, {1, 0}};
        double *m2[2] = {r2[0], r2[1]};
        SortmXByColumns(b, 2, m2, 2, 2);
        EXPECT_EQ(r2[0][0], 3);
    }
    double r3[2][2] = {{3, 0}, {1, 0}};
    double *m3[2] = {r3[0], r3[1]};
    EXPECT_EQ(SortmXByCol(2, m3, 2, 2), 0);
    EXPECT_EQ(r3[0][0], 3);
    EXPECT_EQ(SortmXByCol(0, m3, 2, 2), 2);
    EXPECT_EQ(r3[0][0], 1);
}

TEST(Sort, RandomDataMatchesReferenceOrderIncludingTies)
{
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = trial % 60;
        std::vector<double> key = RandomKeys(rng, n, true);
        std::vector<double> idx(n);
        for (int k = 0; k < n; ++k)
            idx[k] = k;

        // Reference: missing values to the front in their order, then the comb
        // sort of the rest starting from the full count.
        std::vector<double> rk = key, ri = idx;
        int cMissing = 0;
        for (int i = 0; i < n; ++i)
            if (FIsNaN(rk[i])) {
                std::swap(rk[i], rk[cMissing]);
                std::swap(ri[i], ri[cMissing]);
                ++cMissing;
            }
        ReferenceCombSort(rk, ri, cMissing, n, n);

        std::vector<double> k1 = key, w1 = idx;
        const int want = (n == 0 || cMissing == n) ? 0 : n;
        EXPECT_EQ(SortVecByVec(n, k1.data(), w1.data()), want);
        ExpectSame(k1, rk);
        ExpectSame(w1, ri);
        EXPECT_TRUE(std::is_sorted(k1.begin() + cMissing, k1.end()));

        std::vector<double> k2 = key;
        EXPECT_EQ(SortVec(k2.data(), n), want);
        ExpectSame(k2, rk);

        // Dropping the missing values: the rest sorted like the reference.
        std::vector<double> k3 = key, w3 = idx;
        const int cKept = SortVecDropNaN(k3.data(), n, w3.data());
        EXPECT_EQ(cKept, n - cMissing);
        std::vector<double> kept;
        for (double x : key)
            if (!FIsNaN(x))
                kept.push_back(x);
        std::sort(kept.begin(), kept.end());
        for (int i = 0; i < cKept; ++i) {
            EXPECT_EQ(k3[i], kept[i]);
            EXPECT_TRUE(DoubleIsEqual(key[static_cast<int>(w3[i])], k3[i]));
        }
        for (int i = cKept; i < n; ++i)
            EXPECT_TRUE(FIsNaN(k3[i]));
    }
}

// The sorts of doubles end bit for bit as the comb sort's exchanges do:
// keys of few values with zeros of one sign, of the other, of both and of
// neither, NaN among them, at every length to 70 and a few long ones, in
// random, ascending, descending and nearly sorted order (the zeros' order
// is all that a faster sort could change).
TEST(Sort, SignedZerosEndAsTheCombSortLeavesThem)
{
    std::mt19937 rng(2026);
    const double values[] = {-0.0, 0.0, 1.0, -1.0, 2.5, NaN};
    auto sameBits = [](const std::vector<double> &got, const std::vector<double> &want) {
        return got.size() == want.size() &&
            (got.empty() || std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0);
    };
    int lengths[78];
    for (int k = 0; k < 71; ++k)
        lengths[k] = k;
    const int longer[] = {100, 127, 128, 500, 1000, 1023, 4096};
    std::copy(std::begin(longer), std::end(longer), lengths + 71);
    for (int n : lengths) {
        for (int mix = 0; mix < 16; ++mix) {
            // mix picks which of -0, +0, the numbers and NaN may appear.
            std::vector<double> pool;
            for (int b = 0; b < 4; ++b)
                if (mix & (1 << b)) {
                    if (b < 2)
                        pool.push_back(values[b]);
                    else if (b == 2)
                        pool.insert(pool.end(), values + 2, values + 5);
                    else
                        pool.push_back(values[5]);
                }
            if (pool.empty())
                continue;
            for (int order = 0; order < 4; ++order) {
                std::vector<double> key(n);
                std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
                for (double &x : key)
                    x = pool[pick(rng)];
                if (order == 1)
                    std::stable_sort(key.begin(), key.end(), [](double a, double b) { return a < b; });
                if (order == 2)
                    std::stable_sort(key.begin(), key.end(), [](double a, double b) { return a > b; });
                if (order == 3 && n > 1) {
                    std::stable_sort(key.begin(), key.end(), [](double a, double b) { return a < b; });
                    std::swap(key[0], key[n - 1]);
                }
                std::vector<double> want = key, idx(n);
                int cMissing = 0;
                for (int i = 0; i < n; ++i)
                    if (FIsNaN(want[i]))
                        std::swap(want[i], want[cMissing++]);
                ReferenceCombSort(want, idx, cMissing, n, n);
                std::vector<double> got = key;
                SortVec(got.data(), n);
                EXPECT_TRUE(sameBits(got, want)) << "n " << n << " mix " << mix << " order " << order;
                // Without NaN the rest is sorted where it is.
                if (!(mix & 8)) {
                    std::vector<double> dropped = key;
                    SortVecDropNaN(dropped.data(), n, nullptr);
                    std::vector<double> wantDropped = key;
                    ReferenceCombSort(wantDropped, idx, 0, n, n);
                    EXPECT_TRUE(sameBits(dropped, wantDropped)) << "dropped, n " << n << " mix " << mix;
                }
            }
        }
    }
}

TEST(Sort, RowSortMatchesReferenceRowOrder)
{
    std::mt19937 rng(777);
    for (int trial = 0; trial < 100; ++trial) {
        const int r = 1 + trial % 40, c = 3;
        std::vector<std::vector<double>> data(r);
        for (int i = 0; i < r; ++i) {
            std::vector<double> a = RandomKeys(rng, 2, true);
            data[i] = {a[0], a[1], static_cast<double>(i)};
        }
        std::vector<double *> m(r);
        for (int i = 0; i < r; ++i)
            m[i] = data[i].data();
        const int cols[] = {1, 0};
        SortmXByColumns(cols, 2, m.data(), r, c);

        auto less = [](double x, double y) { return FIsNaN(y) ? false : (FIsNaN(x) || x < y); };
        auto rowLess = [&](const std::vector<double> &a, const std::vector<double> &b) {
            if (!DoubleIsEqual(a[1], b[1]))
                return less(a[1], b[1]);
            return less(a[0], b[0]);
        };
        EXPECT_TRUE(std::is_sorted(data.begin(), data.end(), rowLess));
        std::vector<bool> seen(r, false);
        for (const auto &row : data)
            seen[static_cast<int>(row[2])] = true;
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    }
}

TEST(Sort, CheckDataCountsLargeValuesAndOldMissingCode)
{
    double a[4] = {1e30, -1e31, -9999.99, 2};
    double b[4] = {-9999.99, NaN, 5e30, -9999.99};
    double *vars[2] = {a, b};

    WindowCapture window;
    // Observation 3 lies outside the checked range.
    CheckData(vars, 0, 1, 0, 2, 1, 1);
    EXPECT_EQ(s_window,
              "Warning: 2 observations were read with abs(X) > 1e30\n"
              "Warning: 2 observations with value -9999.99 changed to missing values.\n"
              "Warning: -9999.99 is no longer a missing value.\n");
    EXPECT_TRUE(FIsNaN(a[2]));
    EXPECT_TRUE(FIsNaN(b[0]));
    EXPECT_EQ(b[3], -9999.99);
    EXPECT_EQ(a[0], 1e30);

    // Without fMissing and fWarn nothing changes and nothing is said.
    b[0] = -9999.99;
    s_window.clear();
    CheckData(vars, 0, 1, 0, 3, 0, 0);
    EXPECT_EQ(s_window, "");
    EXPECT_EQ(b[0], -9999.99);
}

TEST(Sort, DoublePassesMakeTheReferenceExchangesOnLongInputs)
{
    // Signed zeros are equal keys whose order shows every exchange; sorted,
    // reversed and constant inputs are the classic traps of gap sorts.
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> pick(-3, 3);
    std::vector<std::vector<double>> inputs;
    // Every length to 64 meets each vector width's tails and each small
    // gap's last block.
    std::vector<int> lengths = {100, 1000, 20011};
    for (int n = 2; n <= 64; ++n)
        lengths.push_back(n);
    for (int n : lengths) {
        std::vector<double> v(n);
        for (double &x : v) {
            const int p = pick(rng);
            x = p == 0 ? (rng() % 2 ? -0.0 : 0.0) : (p == 3 ? NaN : p * 0.25);
        }
        inputs.push_back(v);
    }
    const int big = 100000;
    std::vector<double> up(big), down(big), same(big, 1.5);
    for (int k = 0; k < big; ++k) {
        up[k] = k;
        down[k] = big - k;
    }
    inputs.insert(inputs.end(), {up, down, same});

    auto bits = [](const std::vector<double> &v) {
        std::vector<uint64_t> b(v.size());
        std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
        return b;
    };
    for (const std::vector<double> &key : inputs) {
        const int n = static_cast<int>(key.size());
        std::vector<double> rk = key, ri(n);
        int cMissing = 0;
        for (int i = 0; i < n; ++i)
            if (FIsNaN(rk[i]))
                std::swap(rk[i], rk[cMissing++]);
        ReferenceCombSort(rk, ri, cMissing, n, n);

        std::vector<double> v = key;
        SortVec(v.data(), n);
        EXPECT_EQ(bits(v), bits(rk)) << "SortVec, n = " << n;

        // The built-ins' sort, its passes in vectors of each level.
        for (int level = kSimdBase; level < kSimdLevels; ++level) {
            if (setSimdLevel(level) != level)
                continue;
            std::vector<double> atLevel = key;
            SortDoublesNaNFirst(atLevel.data(), n);
            EXPECT_EQ(bits(atLevel), bits(rk)) << "level " << level << ", n = " << n;
        }
        setSimdLevel(-1);

        std::vector<double> col = key;
        std::vector<double *> rows(n);
        for (int i = 0; i < n; ++i)
            rows[i] = &col[i];
        SortMatCol(rows.data(), 0, n);
        EXPECT_EQ(bits(col), bits(rk)) << "SortMatCol, n = " << n;

        // Dropped to the end: the comb sort of the values in the order the
        // drop leaves them.
        std::vector<double> d = key;
        const int kept = SortVecDropNaN(d.data(), n, nullptr);
        std::vector<double> ref = key;
        int m = n;
        for (int i = 0; i < m;)
            if (FIsNaN(ref[i]))
                std::swap(ref[i], ref[--m]);
            else
                ++i;
        std::vector<double> w(n);
        ReferenceCombSort(ref, w, 0, m, m);
        EXPECT_EQ(kept, m);
        EXPECT_EQ(bits(std::vector<double>(d.begin(), d.begin() + m)),
                  bits(std::vector<double>(ref.begin(), ref.begin() + m)))
            << "SortVecDropNaN, n = " << n;
        for (int level = kSimdBase; level < kSimdLevels; ++level) {
            if (setSimdLevel(level) != level)
                continue;
            std::vector<double> atLevel = key;
            EXPECT_EQ(SortDoublesDropNaN(atLevel.data(), n), m);
            EXPECT_EQ(bits(std::vector<double>(atLevel.begin(), atLevel.begin() + m)),
                      bits(std::vector<double>(ref.begin(), ref.begin() + m)))
                << "dropped, level " << level << ", n = " << n;
        }
        setSimdLevel(-1);
    }
}

// The comb sort of rows written out: rows exchanged whole, by the order of
// SortmXByColumns (a NaN key below every number and equal to another NaN).
void ReferenceRowSort(std::vector<std::vector<double>> &rows, const std::vector<int> &cols)
{
    auto greater = [&](const std::vector<double> &a, const std::vector<double> &b) {
        for (int j : cols) {
            const bool an = FIsNaN(a[j]), bn = FIsNaN(b[j]);
            if (an || bn) {
                if (an && bn)
                    continue;
                return bn;
            }
            if (a[j] != b[j])
                return a[j] > b[j];
        }
        return false;
    };
    const int n = static_cast<int>(rows.size());
    for (int gap = n;;) {
        gap = NextCombGap(gap);
        int swaps = 0;
        for (int i = 0; i + gap < n; ++i)
            if (greater(rows[i], rows[i + gap])) {
                std::swap(rows[i], rows[i + gap]);
                ++swaps;
            }
        if (swaps == 0 && gap == 1)
            return;
    }
}

// Keys of kind 0 distinct, 1 few values with zeros of both signs, 2
// distinct but one -0 and one +0, 3 ascending, 4 descending, 5 constant, 6
// distinct with infinities and subnormals; 7 and up as 1 with NaN and
// -Inf among them (for the rows).
std::vector<double> KeysOfKind(std::mt19937 &rng, int n, int kind)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double &x : v)
        x = u(rng);
    if (kind == 1 || kind >= 7) {
        v = RandomKeys(rng, n, kind >= 7);
        for (double &x : v)
            x = x < -3 ? -0.0 : (x > 3 ? 0.0 : x);
        if (kind >= 7)
            for (int i = 0; i < n; i += 7)
                v[i] = -HUGE_VAL;
    }
    if (kind == 2 && n >= 2) {
        v[n / 3] = -0.0;
        v[n - 1] = 0.0;
    }
    if (kind == 3 || kind == 4)
        std::sort(v.begin(), v.end());
    if (kind == 4)
        std::reverse(v.begin(), v.end());
    if (kind == 5)
        std::fill(v.begin(), v.end(), 2.5);
    if (kind == 6 && n >= 4) {
        v[0] = HUGE_VAL;
        v[1] = -HUGE_VAL;
        v[2] = 4.9e-324;
        v[3] = -4.9e-324;
    }
    return v;
}

// The index sort and the sort of rows by columns end exactly as the comb
// sort's exchanges leave them, through the quicker sort of distinct keys
// (below and from the radix sort's 2,048) and the keyed comb sort of equal
// ones, at every start of the range and gap.
TEST(Sort, KeysWithPositionsEndAsTheCombSortLeavesThem)
{
    std::mt19937 rng(4242);
    for (int n : {0, 1, 2, 3, 4, 5, 8, 9, 16, 17, 31, 100, 2047, 2048, 2049, 5001}) {
        for (int kind = 0; kind < 7; ++kind) {
            const std::vector<double> key = KeysOfKind(rng, n, kind);
            for (int lo : {0, 3}) {
                if (lo > n)
                    continue;
                std::vector<double> rk = key, ri(n);
                for (int k = 0; k < n; ++k)
                    ri[k] = k;
                ReferenceCombSort(rk, ri, lo, n, n + lo);
                std::vector<double> k1 = key;
                std::vector<int64_t> p1(n);
                for (int k = 0; k < n; ++k)
                    p1[k] = k;
                ASSERT_TRUE(SortKeysWithPositions(k1.data(), p1.data(), lo, n, n + lo));
                ExpectSame(k1, rk);
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ(static_cast<double>(p1[k]), ri[k]) << "n " << n << " kind " << kind << " at " << k;
            }
        }
        // Rows: one key (NaN alone, or beside -Inf, which the keyed sort
        // leaves to the rows' own comb sort) and two keys, the row's place
        // in the last column.
        for (int kind : {0, 1, 2, 7}) {
            for (const std::vector<int> &cols : {std::vector<int>{0}, std::vector<int>{1, 0}}) {
                std::vector<double> a = KeysOfKind(rng, n, kind), b = KeysOfKind(rng, n, kind == 7 ? 1 : kind);
                if (kind == 7 && cols.size() == 1 && n % 2 == 1)
                    std::replace(a.begin(), a.end(), -HUGE_VAL, 1.5); // NaN without -Inf
                std::vector<std::vector<double>> want(n), got(n);
                for (int i = 0; i < n; ++i)
                    want[i] = got[i] = {a[i], b[i], static_cast<double>(i)};
                ReferenceRowSort(want, cols);
                std::vector<double *> m(n);
                for (int i = 0; i < n; ++i)
                    m[i] = got[i].data();
                SortmXByColumns(cols.data(), static_cast<int>(cols.size()), m.data(), n, 3);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < 3; ++j)
                        ASSERT_TRUE(DoubleIsEqual(got[i][j], want[i][j]))
                            << "n " << n << " kind " << kind << " keys " << cols.size() << " row " << i;
            }
        }
    }
}

TEST(Sort, DistinctValuesAreTheCombSortsAtEveryLength)
{
    // The distinct values as the comb sort and a pass over its runs give
    // them, bit for bit: on both sides of the length where the radix sort
    // takes over, of every kind of double, with ties, one zero or both
    // (which keeps the comb sort's choice of zero), missing values of
    // several payloads, and keys alike in all but their low or high bytes
    // (passes that are skipped).
    std::mt19937_64 rng(4242);
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    uint64_t payloadBits = 0x7ff8000000000123;
    double payloadNaN;
    std::memcpy(&payloadNaN, &payloadBits, sizeof payloadNaN);
    const std::vector<double> specials = {NaN, -NaN, payloadNaN, inf, -inf, tiny, -tiny, 1e308, -1e308, 1.0, -1.0};
    auto pool = [&](int n, int zeros) { // zeros: 0 none, 1 +0, 2 -0, 3 both
        std::vector<double> v(n);
        std::uniform_real_distribution<double> u(-1e6, 1e6);
        std::vector<double> repeats(64);
        for (double &r : repeats)
            r = u(rng);
        for (double &x : v) {
            const uint64_t p = rng() % 100;
            if (p < 3 && zeros != 0)
                x = zeros == 1 ? 0.0 : zeros == 2 ? -0.0 : (rng() % 2 ? -0.0 : 0.0);
            else if (p < 6)
                x = specials[rng() % specials.size()];
            else if (p < 40)
                x = repeats[rng() % repeats.size()];
            else
                x = u(rng);
        }
        return v;
    };
    auto bitsOf = [](const double *v, int n) {
        std::vector<uint64_t> b(n);
        if (n > 0)
            std::memcpy(b.data(), v, static_cast<size_t>(n) * sizeof(double));
        return b;
    };
    std::vector<std::pair<std::string, std::vector<double>>> inputs;
    for (int n : {1, 2, 1000, kDistinctRadixFrom - 1, kDistinctRadixFrom, 2 * kDistinctRadixFrom + 13})
        for (int zeros = 0; zeros < 4; ++zeros)
            inputs.emplace_back("n = " + std::to_string(n) + ", zeros " + std::to_string(zeros), pool(n, zeros));
    const int n = kDistinctRadixFrom + 1;
    std::vector<double> low(n), high(n), missing(n, NaN), constant(n, -2.5);
    for (int k = 0; k < n; ++k) {
        low[k] = 1.0 + static_cast<double>(rng() % 256) * std::ldexp(1.0, -52); // the low byte alone
        high[k] = std::ldexp(rng() % 2 ? 1.0 : -1.0, static_cast<int>(rng() % 64) - 32);
    }
    missing[n / 2] = -0.0;
    inputs.insert(inputs.end(),
                  {{"low byte", low},
                   {"high bytes", high},
                   {"one value among NaN", missing},
                   {"constant", constant},
                   {"all missing", std::vector<double>(n, NaN)}});
    for (const auto &[name, key] : inputs) {
        const int size = static_cast<int>(key.size());
        std::vector<double> want = key;
        const int kept = SortDoublesDropNaN(want.data(), size);
        int k = 0;
        for (int i = 0; i < kept; ++i)
            if (k == 0 || want[i] != want[k - 1])
                want[k++] = want[i];
        std::vector<double> got = key, scratch(size, 7.0);
        ASSERT_EQ(SortDistinctDropNaN(got.data(), size, scratch.data()), k) << name;
        EXPECT_EQ(bitsOf(got.data(), k), bitsOf(want.data(), k)) << name;
    }
}
