// The comb sort of keys with their positions along. Where no two keys are
// equal, every sort gives the one ascending order, so a quicker sort of
// (key, position) pairs gives the comb sort's permutation; where two are
// equal, the comb sort itself runs, branch-free in vectors of keys and
// positions (a branch per pair of random keys mispredicts half the time).
#include "base/keyed_sort.h"

#include "base/comb_sort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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

struct KeyedPair {
    double key;
    int64_t pos;
};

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
    KeyedPair *pairs = new (std::nothrow) KeyedPair[n];
    if (pairs == nullptr)
        return false;
    for (size_t i = 0; i < n; ++i)
        pairs[i] = {keys[lo + i], pos[lo + i]};
    std::sort(pairs, pairs + n, [](const KeyedPair &a, const KeyedPair &b) { return a.key < b.key; });
    bool distinct = true;
    for (size_t i = 0; i + 1 < n && distinct; ++i)
        distinct = pairs[i].key != pairs[i + 1].key; // -0 == +0: equal keys
    if (distinct) {
        for (size_t i = 0; i < n; ++i) {
            keys[lo + i] = pairs[i].key;
            pos[lo + i] = pairs[i].pos;
        }
    }
    delete[] pairs;
    if (!distinct)
        CombSortKeyed(keys, pos, lo, hi, start);
    return true;
}
