// The comb sort of keys with their positions along. Where no two keys are
// equal, every sort gives the one ascending order, so a quicker sort of
// (key, position) pairs (a radix sort of the keys' bits from 2,048 pairs)
// gives the comb sort's permutation; where two are
// equal, the comb sort itself runs, branch-free in vectors of keys and
// positions (a branch per pair of random keys mispredicts half the time).
#include "base/keyed_sort.h"

#include "base/comb_sort.h"
#include "base/ordered_bits.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

typedef double KeyLanes __attribute__((vector_size(32)));
typedef int64_t BitLanes __attribute__((vector_size(32)));
constexpr int kLanes = 4;

// One pass of gap g > 1 over keys and positions lo..hi-1; true when it
// exchanged. The pairs (i, i + g) of a block of g consecutive i are apart
// from each other, so a block goes in vectors; blocks follow each other as
// the pass one pair at a time does.
bool KeyedPass(double *k, int64_t *p, int lo, int hi, int g)
{
    BitLanes any = {};
    bool exchanged = false;
    for (int b = lo; b + g < hi; b += g) {
        const int len = std::min(g, hi - g - b);
        double *kx = k + b, *ky = k + b + g;
        int64_t *px = p + b, *py = p + b + g;
        int j = 0;
        for (; j + kLanes <= len; j += kLanes) {
            KeyLanes x, y;
            BitLanes xb, yb, xp, yp;
            std::memcpy(&x, kx + j, sizeof x);
            std::memcpy(&y, ky + j, sizeof y);
            std::memcpy(&xp, px + j, sizeof xp);
            std::memcpy(&yp, py + j, sizeof yp);
            const BitLanes m = x > y; // all ones where the pair is exchanged
            any |= m;
            std::memcpy(&xb, &x, sizeof xb);
            std::memcpy(&yb, &y, sizeof yb);
            const BitLanes klo = (xb & ~m) | (yb & m), khi = (yb & ~m) | (xb & m);
            const BitLanes plo = (xp & ~m) | (yp & m), phi = (yp & ~m) | (xp & m);
            std::memcpy(kx + j, &klo, sizeof klo);
            std::memcpy(ky + j, &khi, sizeof khi);
            std::memcpy(px + j, &plo, sizeof plo);
            std::memcpy(py + j, &phi, sizeof phi);
        }
        for (; j < len; ++j) {
            const double x = kx[j], y = ky[j];
            const int64_t xp = px[j], yp = py[j];
            const bool s = x > y;
            exchanged |= s;
            kx[j] = s ? y : x;
            ky[j] = s ? x : y;
            px[j] = s ? yp : xp;
            py[j] = s ? xp : yp;
        }
    }
    for (int lane = 0; lane < kLanes; ++lane)
        exchanged |= any[lane] != 0;
    return exchanged;
}

// The pass of gap 1: the larger key of each pair moves on with its
// position, pair i keeps the smaller.
bool KeyedPassOne(double *k, int64_t *p, int lo, int hi)
{
    bool exchanged = false;
    double carry = k[lo];
    int64_t carryPos = p[lo];
    for (int i = lo; i + 1 < hi; ++i) {
        const double y = k[i + 1];
        const int64_t yp = p[i + 1];
        const bool s = carry > y;
        exchanged |= s;
        k[i] = s ? y : carry;
        p[i] = s ? yp : carryPos;
        carry = s ? carry : y;
        carryPos = s ? carryPos : yp;
    }
    k[hi - 1] = carry;
    p[hi - 1] = carryPos;
    return exchanged;
}

void CombSortKeyed(double *k, int64_t *p, int lo, int hi, int start)
{
    int gap = start;
    for (;;) {
        gap = combsort::NextGap(gap);
        bool exchanged = false;
        if (hi - lo > gap)
            exchanged = gap == 1 ? KeyedPassOne(k, p, lo, hi) : KeyedPass(k, p, lo, hi, gap);
        if (!exchanged && gap <= 1)
            break;
    }
}

// A key as an unsigned integer in the order of the doubles (no NaN here),
// and back.
constexpr uint64_t kSignBit = kOrderedSignBit;
inline uint64_t OrderedBits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return OrderedKeyOfBits(b);
}
inline double FromOrderedBits(uint64_t b)
{
    b = BitsOfOrderedKey(b);
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

struct KeyedPair {
    uint64_t bits;
    int64_t pos;
};

// Sorts pairs[0..n-1] by bits: below kRadixFrom pairs by comparisons, from
// there by digits of 11 bits, least significant first (six passes, a pass
// skipped where every key has the same digit); work holds n pairs. The
// order of equal keys is not used.
constexpr size_t kRadixFrom = 2048;
void SortPairs(KeyedPair *pairs, KeyedPair *work, size_t n)
{
    if (n < kRadixFrom) {
        std::sort(pairs, pairs + n, [](const KeyedPair &a, const KeyedPair &b) { return a.bits < b.bits; });
        return;
    }
    constexpr int kBits = 11, kDigits = 6, kBuckets = 1 << kBits;
    static_assert(kBits * kDigits >= 64, "the digits cover the key");
    std::vector<size_t> counts(static_cast<size_t>(kDigits) * kBuckets, 0);
    for (size_t i = 0; i < n; ++i)
        for (int d = 0; d < kDigits; ++d)
            ++counts[static_cast<size_t>(d) * kBuckets + ((pairs[i].bits >> (kBits * d)) & (kBuckets - 1))];
    KeyedPair *from = pairs, *to = work;
    for (int d = 0; d < kDigits; ++d) {
        size_t *count = counts.data() + static_cast<size_t>(d) * kBuckets;
        if (count[(from[0].bits >> (kBits * d)) & (kBuckets - 1)] == n)
            continue; // one digit for all: the pass would move nothing
        size_t place = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const size_t c = count[b];
            count[b] = place;
            place += c;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].bits >> (kBits * d)) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != pairs)
        std::memcpy(pairs, from, sizeof(KeyedPair) * n);
}

} // namespace

bool SortKeysWithPositions(double *keys, int64_t *pos, int lo, int hi, int start)
{
    if (hi - lo < 2)
        return true;
    // An ascending run makes no exchange; a strictly descending one (keys
    // all different) has one sorted order.
    bool ascending = true, descending = true;
    for (int i = lo; i + 1 < hi && (ascending || descending); ++i) {
        ascending = ascending && !(keys[i] > keys[i + 1]);
        descending = descending && keys[i] > keys[i + 1];
    }
    if (ascending)
        return true;
    if (descending) {
        std::reverse(keys + lo, keys + hi);
        std::reverse(pos + lo, pos + hi);
        return true;
    }
    const size_t n = static_cast<size_t>(hi - lo);
    KeyedPair *pairs = new (std::nothrow) KeyedPair[2 * n];
    if (pairs == nullptr)
        return false;
    for (size_t i = 0; i < n; ++i)
        pairs[i] = {OrderedBits(keys[lo + i]), pos[lo + i]};
    SortPairs(pairs, pairs + n, n);
    // Equal keys: the same bits, or -0 and +0, next to each other.
    constexpr uint64_t kMinusZero = ~kSignBit, kPlusZero = kSignBit;
    bool distinct = true;
    for (size_t i = 0; i + 1 < n && distinct; ++i)
        distinct =
            pairs[i].bits != pairs[i + 1].bits && !(pairs[i].bits == kMinusZero && pairs[i + 1].bits == kPlusZero);
    if (distinct) {
        for (size_t i = 0; i < n; ++i) {
            keys[lo + i] = FromOrderedBits(pairs[i].bits);
            pos[lo + i] = pairs[i].pos;
        }
    }
    delete[] pairs;
    if (!distinct)
        CombSortKeyed(keys, pos, lo, hi, start);
    return true;
}
