// The engine's one comb sort: its gap rule, the generic pass over positions,
// a branch-free pass for contiguous doubles that makes exactly the same
// exchanges (so equal keys, such as -0 and +0, end in the same order), and
// the moves of the missing values to the front or the end that come before.
#ifndef YV_BASE_COMB_SORT_H
#define YV_BASE_COMB_SORT_H

#include "base/intmath.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace combsort {

// gap / 1.3 in double, rounded to float, truncated; 0 becomes 1 and 9 or 10
// become 11.
inline int NextGap(int gap)
{
    const float shrunk = static_cast<float>(gap / 1.3);
    int next = IDoubleToInt(static_cast<double>(shrunk));
    if (next == 0)
        next = 1;
    else if (next == 9 || next == 10)
        next = 11;
    return next;
}

// Comb sort of positions lo..hi-1 starting from gap `start`; greater(a, b)
// orders two positions and swap(a, b) exchanges them.  Passes go on while
// one exchanged something or the gap is above 1, so a sorted, reversed or
// constant input takes about log(n) / log(1.3) passes, never n.
template <class Greater, class Swap>
void Sort(int lo, int hi, int start, Greater greater, Swap swap)
{
    int gap = start;
    for (;;) {
        gap = NextGap(gap);
        int swaps = 0;
        for (int i = lo; i < hi - gap; ++i) {
            if (greater(i, i + gap)) {
                swap(i, i + gap);
                ++swaps;
            }
        }
        if (swaps == 0 && gap <= 1)
            break;
    }
}

// Moves the missing values (NaN) to positions 0, 1, ... in the order found;
// returns their count. at(i) reads position i, swap(a, b) exchanges two.
template <class At, class Swap>
int MissingToFront(int n, At at, Swap swap)
{
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double x = at(i);
        if (x != x) {
            if (i != k)
                swap(i, k);
            ++k;
        }
    }
    return k;
}

// Moves the missing values (NaN) to the end: with i = 0 and m = n, while
// i < m, a missing value at i is exchanged with position m - 1 and m goes
// down, i staying; returns m, the count of the others, then at 0..m-1.
template <class At, class Swap>
int MissingToBack(int n, At at, Swap swap)
{
    int m = n;
    for (int i = 0; i < m;) {
        const double x = at(i);
        if (x != x) {
            swap(i, m - 1);
            --m;
        } else {
            ++i;
        }
    }
    return m;
}

// One pass of gap g over v[lo..hi-1] without NaN; true when it exchanged.
// The pairs (i, i + g) for g consecutive i are disjoint, so a block of g of
// them can be done at once; blocks follow each other as the plain pass does.
inline bool DoublePass(double *v, int lo, int hi, int g)
{
    bool exchanged = false;
    if (g == 1) {
        // The running maximum walks right: a[i] keeps the smaller value.
        double carry = v[lo];
        for (int i = lo; i + 1 < hi; ++i) {
            const double y = v[i + 1];
            exchanged |= carry > y;
            v[i] = std::min(carry, y);  // (y < carry) ? y : carry
            carry = std::max(y, carry); // (y < carry) ? carry : y
        }
        if (hi - lo >= 1)
            v[hi - 1] = carry;
        return exchanged;
    }
#ifdef __SSE2__
    __m128d any = _mm_setzero_pd();
#endif
    for (int b = lo; b + g < hi; b += g) {
        const int len = std::min(g, hi - g - b);
        double *p = v + b, *q = v + b + g;
        int j = 0;
#ifdef __SSE2__
        for (; j + 2 <= len; j += 2) {
            const __m128d x = _mm_loadu_pd(p + j), y = _mm_loadu_pd(q + j);
            any = _mm_or_pd(any, _mm_cmpgt_pd(x, y));
            _mm_storeu_pd(p + j, _mm_min_pd(y, x)); // (y < x) ? y : x
            _mm_storeu_pd(q + j, _mm_max_pd(x, y)); // (x > y) ? x : y
        }
#endif
        for (; j < len; ++j) {
            const double x = p[j], y = q[j];
            exchanged |= x > y;
            p[j] = std::min(x, y);
            q[j] = std::max(y, x);
        }
    }
#ifdef __SSE2__
    exchanged |= _mm_movemask_pd(any) != 0;
#endif
    return exchanged;
}

// Sort over v[lo..hi-1] (no NaN there) with the exchanges of Sort, each
// pass made by pass(v, lo, hi, gap): DoublePass's exchanges, in blocks of
// any width, true when it exchanged (asked of the passes of gap 1 alone).
template <class Pass>
void SortDoublesWith(double *v, int lo, int hi, int start, Pass pass)
{
    // An ascending run needs no exchange at all, and a strictly descending
    // one (all keys distinct) has only one sorted order: both end the same
    // as the passes would, in one sweep.
    bool ascending = true, descending = true;
    for (int i = lo; i + 1 < hi && (ascending || descending); ++i) {
        ascending = ascending && !(v[i] > v[i + 1]);
        descending = descending && v[i] > v[i + 1];
    }
    if (ascending)
        return;
    if (descending) {
        std::reverse(v + lo, v + hi);
        return;
    }
    int gap = start;
    for (;;) {
        gap = NextGap(gap);
        const bool exchanged = hi - lo > gap && pass(v, lo, hi, gap);
        if (!exchanged && gap <= 1)
            break;
    }
}

inline void SortDoubles(double *v, int lo, int hi, int start) { SortDoublesWith(v, lo, hi, start, DoublePass); }

} // namespace combsort

#endif
