// Element-wise loops over flat arrays of doubles, built for each vector
// level (numerics/vector_dispatch.h) and run at the level in use: the
// operators' element loops and the built-ins' row-by-row folds.
#ifndef YV_NUMERICS_ELEMENT_RUNS_H
#define YV_NUMERICS_ELEMENT_RUNS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include <emmintrin.h>
#include <immintrin.h>

#include "base/comb_sort.h"
#include "numerics/vector_dispatch.h"

// out[k] = f(a[k]) and out[k] = f(a[k], b[k]) for k < n, built for each vector
// level and run at the level in use: f computes each element alone, so every
// level gives the same bits, but for the sign of a NaN where the compiler
// folds a constant of f differently in vectors (-(x * 3) as x * -3: the
// operators' kernels have no constants). Two vectors' worth of operands are
// loaded into vector variables before any result is stored, so that out may
// be an operand's own block (as the operators' results are) and the
// compiler still makes the lanes vectors. The variables are vectors, not
// arrays: arrays stayed on the stack, stored and loaded again at other
// widths at every step (at 256 bits a load that spans two earlier stores
// waits for both, 3 ns an element where the vectors take 0.2).
namespace flat_elements {

// The elements before the first of out that starts a vector's worth of
// bytes (none for runs of a few vectors, or an out not aligned to a
// double): the vectors then store, and for operands at the same offset as
// out (the usual case, blocks from one allocator) load, whole lines of the
// cache. At 512 bits every vector of a block 16 bytes past a line spans two
// lines, 20 to 30 % of the time of a loop over memory beyond the caches.
template <int L>
inline __attribute__((always_inline)) size_t AlignedStart(const double *out, size_t n)
{
    constexpr size_t bytes = kWidth<L> * sizeof(double);
    const uintptr_t at = reinterpret_cast<uintptr_t>(out);
    if (n < 8 * kWidth<L> || at % sizeof(double) != 0)
        return 0;
    return ((bytes - at % bytes) % bytes) / sizeof(double);
}

// Results of this many bytes and more of one operand (Unary, Reverse, a
// copy) are stored past the caches (non-temporal stores): a result of 4 MiB
// is four times a core's second level cache, and more than its share of
// the third, so that it would go out to memory all the same, and an
// ordinary store first reads each line of it in (its old contents) and
// writes it back later. Streamed, such a loop moves two thirds of the bytes
// (the operand in, the result out) and leaves the operand in the caches.
// Binary keeps ordinary stores: streamed, it ran 0.6 to 0.8 of its time on
// a machine at a load of 7 to 10, but up to 1.5 times it at 10^6 x 1 and
// 10^5 x 10 at a load of 12 to 15 (docs/performance.md, "Results stored
// past the caches").
inline constexpr size_t kStreamedBytes = size_t{4} << 20;

// The one store of a result vector to an address aligned to its width,
// streamed.
__attribute__((target("avx512f"))) inline void StoreStreamed(double *to, const Vec<8> &v)
{
    _mm512_stream_pd(to, (__m512d)v);
}
__attribute__((target("avx"))) inline void StoreStreamed(double *to, const Vec<4> &v)
{
    _mm256_stream_pd(to, (__m256d)v);
}
inline void StoreStreamed(double *to, const Vec<2> &v) { _mm_stream_pd(to, (__m128d)v); }

// Whether a loop of level L stores its n results from out + k on streamed:
// a large result, out + k on its vectors' width.
template <int L>
inline __attribute__((always_inline)) bool Streams(const double *out, size_t k, size_t n)
{
    constexpr size_t bytes = kWidth<L> * sizeof(double);
    return n * sizeof(double) >= kStreamedBytes && reinterpret_cast<uintptr_t>(out + k) % bytes == 0;
}

template <int W, bool Streamed>
inline __attribute__((always_inline)) void StoreVector(double *to, const Vec<W> &v)
{
    if constexpr (Streamed)
        StoreStreamed(to, v);
    else
        std::memcpy(to, &v, sizeof v);
}

// Loop::vectors<L, Streamed>(args...), the whole vectors of a loop from
// some element on: stored past the caches when streamed, and the loop then
// waits for those stores to leave (so that what comes after sees them in
// order), else ordinarily; where the vectors stopped. (A lambda in between
// kept GCC from inlining the streamed store, a call per vector.)
template <class Loop, int L, class... A>
inline __attribute__((always_inline)) size_t RunVectors(bool streamed, A... args)
{
    if (streamed) {
        const size_t k = Loop::template vectors<L, true>(args...);
        _mm_sfence();
        return k;
    }
    return Loop::template vectors<L, false>(args...);
}

struct Unary {
    template <int L, bool Streamed, class F>
    static inline __attribute__((always_inline)) size_t vectors(double *out, const double *a, size_t k, size_t n, F f)
    {
        constexpr int W = kWidth<L>;
        for (; k + 2 * W <= n; k += 2 * W) {
            Vec<W> x0, x1, y0, y1;
            std::memcpy(&x0, a + k, sizeof x0);
            std::memcpy(&x1, a + k + W, sizeof x1);
            for (int l = 0; l < W; ++l)
                y0[l] = f(x0[l]);
            for (int l = 0; l < W; ++l)
                y1[l] = f(x1[l]);
            StoreVector<W, Streamed>(out + k, y0);
            StoreVector<W, Streamed>(out + k + W, y1);
        }
        return k;
    }
    template <int L, class F>
    static inline __attribute__((always_inline)) void run(double *out, const double *a, size_t n, F f)
    {
        size_t k = 0;
        for (const size_t head = AlignedStart<L>(out, n); k < head; ++k)
            out[k] = f(a[k]);
        k = RunVectors<Unary, L>(Streams<L>(out, k, n), out, a, k, n, f);
        for (; k < n; ++k)
            out[k] = f(a[k]);
    }
};

struct Binary {
    template <int L, class F>
    static inline __attribute__((always_inline)) void run(double *out, const double *a, const double *b, size_t n, F f)
    {
        constexpr int W = kWidth<L>;
        size_t k = 0;
        for (const size_t head = AlignedStart<L>(out, n); k < head; ++k)
            out[k] = f(a[k], b[k]);
        for (; k + 2 * W <= n; k += 2 * W) {
            Vec<W> x0, x1, y0, y1, z0, z1;
            std::memcpy(&x0, a + k, sizeof x0);
            std::memcpy(&x1, a + k + W, sizeof x1);
            std::memcpy(&y0, b + k, sizeof y0);
            std::memcpy(&y1, b + k + W, sizeof y1);
            for (int l = 0; l < W; ++l)
                z0[l] = f(x0[l], y0[l]);
            for (int l = 0; l < W; ++l)
                z1[l] = f(x1[l], y1[l]);
            std::memcpy(out + k, &z0, sizeof z0);
            std::memcpy(out + k + W, &z1, sizeof z1);
        }
        for (; k < n; ++k)
            out[k] = f(a[k], b[k]);
    }
};

// acc[k] = f(f(f(f(acc[k], a[k]), b[k]), c[k]), d[k]): four rows folded
// into the accumulators at once, each lane in row order, so that acc is
// loaded and stored once for the four (a fold row by row loads and stores
// it at every row, and pays a call per row).
struct FoldFour {
    template <int L, class F>
    static inline __attribute__((always_inline)) void run(double *acc, const double *a, const double *b,
                                                          const double *c, const double *d, size_t n, F f)
    {
        constexpr int W = kWidth<L>;
        size_t k = 0;
        for (; k + W <= n; k += W) {
            Vec<W> s, xa, xb, xc, xd;
            std::memcpy(&s, acc + k, sizeof s);
            std::memcpy(&xa, a + k, sizeof xa);
            std::memcpy(&xb, b + k, sizeof xb);
            std::memcpy(&xc, c + k, sizeof xc);
            std::memcpy(&xd, d + k, sizeof xd);
            for (int l = 0; l < W; ++l)
                s[l] = f(f(f(f(s[l], xa[l]), xb[l]), xc[l]), xd[l]);
            std::memcpy(acc + k, &s, sizeof s);
        }
        for (; k < n; ++k)
            acc[k] = f(f(f(f(acc[k], a[k]), b[k]), c[k]), d[k]);
    }
};

// a[k], b[k] = the smaller and the larger of a[k] and b[k] (exchanged only
// when b[k] < a[k]); a and b apart. The vectors of the level, then of half
// as many doubles down to two, then one pair: runs of a few elements (the
// blocks of a comb sort's pass) go through vectors too, and no step
// branches on the data (a branch per pair of random keys mispredicts half
// the time).
// lo = y < x ? y : x and hi = y < x ? x : y, without a branch: GCC makes
// the lane-by-lane ternaries branches on the data (half of them mispredicted
// on random keys), the whole vectors' a compare and blends. One pair and
// two take the minimum and maximum instructions of the base unit, which are
// the same ternaries (NaN or not: min(y, x) is x and max(x, y) is y).
template <int W>
inline __attribute__((always_inline)) void MinMaxLanes(Vec<W> &lo, Vec<W> &hi, const Vec<W> &x, const Vec<W> &y)
{
    if constexpr (W == 1) {
        lo[0] = _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(y[0]), _mm_set_sd(x[0])));
        hi[0] = _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x[0]), _mm_set_sd(y[0])));
    } else if constexpr (W == 2) {
        lo = (Vec<2>)_mm_min_pd((__m128d)y, (__m128d)x);
        hi = (Vec<2>)_mm_max_pd((__m128d)x, (__m128d)y);
    } else {
        const auto less = y < x;
        lo = less ? y : x;
        hi = less ? x : y;
    }
}

template <int W>
inline __attribute__((always_inline)) void ExchangeVector(double *a, double *b)
{
    Vec<W> x, y, lo, hi;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    MinMaxLanes<W>(lo, hi, x, y);
    std::memcpy(a, &lo, sizeof lo);
    std::memcpy(b, &hi, sizeof hi);
}

struct Exchange {
    template <int L>
    static inline __attribute__((always_inline)) void run(double *a, double *b, size_t n)
    {
        constexpr int W = kWidth<L>;
        size_t k = 0;
        for (; k + W <= n; k += W)
            ExchangeVector<W>(a + k, b + k);
        if constexpr (W >= 8)
            if (k + 4 <= n) {
                ExchangeVector<4>(a + k, b + k);
                k += 4;
            }
        if constexpr (W >= 4)
            if (k + 2 <= n) {
                ExchangeVector<2>(a + k, b + k);
                k += 2;
            }
        if (k < n)
            ExchangeVector<1>(a + k, b + k);
    }
};

// The widest vector of level L that fits in g doubles: that of the level,
// then 4 (from AVX2 on), 2, 1.
template <int L>
constexpr int PartWidth(int g)
{
    return g >= kWidth<L> ? kWidth<L> : (L >= kSimdAvx2 && g >= 4 ? 4 : (g >= 2 ? 2 : 1));
}

// N of the G values at the low ends of the pairs of a block of a comb
// sort's pass of gap G, in vectors of level L (widest first) held in
// registers. A pass of gap G is G separate pass-alongs, one per position mod
// G: the value at the low end of pair i (after pair i - G) meets the next
// value of its chain, the smaller stays and the larger moves on as the low
// end of pair i + G.
template <int L, int G, int N = G>
struct ChainCarry {
    static constexpr int W = PartWidth<L>(N);
    Vec<W> c;
    ChainCarry<L, G, N - W> rest;

    inline __attribute__((always_inline)) void load(const double *from)
    {
        std::memcpy(&c, from, sizeof c);
        rest.load(from + W);
    }
    // Pairs (low, low + G) of one block: the smaller values stay at low, the
    // larger ones move on in the carry.
    inline __attribute__((always_inline)) void step(double *low)
    {
        Vec<W> y, lo;
        std::memcpy(&y, low + G, sizeof y);
        MinMaxLanes<W>(lo, c, c, y);
        std::memcpy(low, &lo, sizeof lo);
        rest.step(low + W);
    }
    inline __attribute__((always_inline)) void store(double *to) const
    {
        std::memcpy(to, &c, sizeof c);
        rest.store(to + W);
    }
};
template <int L, int G>
struct ChainCarry<L, G, 0> {
    inline __attribute__((always_inline)) void load(const double *) { }
    inline __attribute__((always_inline)) void step(double *) { }
    inline __attribute__((always_inline)) void store(double *) const { }
};

// A pass of gap G over v[lo..hi-1] (hi - lo > G) with the carries in
// registers, where the passes of small gaps through memory wait at every
// block for the stores of the block before (4 cycles an element at gap 2).
// The last block, shorter than G, goes through memory.
template <int L, int G>
inline __attribute__((always_inline)) void ChainPass(double *v, int lo, int hi)
{
    ChainCarry<L, G> carry;
    carry.load(v + lo);
    int p = lo;
    for (; p + 2 * G <= hi; p += G)
        carry.step(v + p);
    carry.store(v + p);
    if (p + G < hi)
        Exchange::run<L>(v + p, v + p + G, static_cast<size_t>(hi - G - p));
}

// The comb sort of contiguous doubles (base/comb_sort.h) with its passes of
// gaps above 1 made in vectors: the g pairs (i, i + g) of a block of a pass
// are apart from each other, so Exchange takes them at once, blocks in the
// order of the pass; the gaps
// below 16 keep their chains in registers (ChainPass). The same exchanges
// as the pass one pair at a time, so the same bits, equal keys (-0 and +0)
// included.
// x = the larger of x and x's lanes moved up by S (the first S lanes from
// fill) lane by lane, x where they compare equal (the one to the right, of
// -0 and +0).
template <int W, int S, size_t... J>
inline __attribute__((always_inline)) void ScanStep(Vec<W> &x, const Vec<W> &fill, std::index_sequence<J...>)
{
    const Vec<W> up = __builtin_shufflevector(fill, x, (J < S ? 0 : W + J - S)...);
    const auto less = x < up;
    x = less ? up : x;
}

// Every lane of x its last lane.
template <int W, size_t... J>
inline __attribute__((always_inline)) void SpreadLastLane(Vec<W> &x, std::index_sequence<J...>)
{
    x = __builtin_shufflevector(x, x, ((void)J, W - 1)...);
}

// A comb sort's pass of gap 1 over v[lo..hi-1] (no NaN there); true when it
// exchanged. The pass carries the larger value of each pair along: the
// carry before pair (i, i + 1) is the largest of v[lo..i] (the last of
// equal ones), pair i keeps the smaller of it and v[i + 1]. That running
// largest is a scan, made in the level's vectors by shifting and taking
// the larger (the last of equal ones is associative), so that only the
// carry from one vector to the next waits for the one before: the pass one
// pair at a time waits for every pair's maximum.
template <int L>
inline __attribute__((always_inline)) bool CarryPass(double *v, int lo, int hi)
{
    constexpr int W = kWidth<L>;
    constexpr auto lanes = std::make_index_sequence<W>();
    int i = lo;
    bool exchanged = false;
    if (hi - lo > W) {
        Vec<W> fill, carry, x, y;
        for (int l = 0; l < W; ++l) {
            fill[l] = -HUGE_VAL;
            carry[l] = v[lo];
        }
        decltype(x < y) any = {};
        for (; i + W < hi; i += W) {
            std::memcpy(&x, v + i, sizeof x);
            std::memcpy(&y, v + i + 1, sizeof y);
            ScanStep<W, 1>(x, fill, lanes);
            if constexpr (W > 2)
                ScanStep<W, 2>(x, fill, lanes);
            if constexpr (W > 4)
                ScanStep<W, 4>(x, fill, lanes);
            const auto less = x < carry;
            carry = less ? carry : x;
            Vec<W> kept, unused;
            MinMaxLanes<W>(kept, unused, carry, y);
            any |= carry > y;
            std::memcpy(v + i, &kept, sizeof kept);
            SpreadLastLane<W>(carry, lanes);
        }
        // Position i holds the carry of pair (i, i + 1): the larger of the
        // vectors' carry and v[i].
        v[i] = v[i] < carry[0] ? carry[0] : v[i];
        for (int l = 0; l < W; ++l)
            exchanged = exchanged || any[l] != 0;
    }
    return combsort::DoublePass(v, i, hi, 1) || exchanged;
}

// ChainPass of gap g when g is one of the Gs; false when it is none.
template <int L, int... G>
inline __attribute__((always_inline)) bool ChainPassOf(double *v, int lo, int hi, int g,
                                                       std::integer_sequence<int, G...>)
{
    return ((g == G && (ChainPass<L, G>(v, lo, hi), true)) || ...);
}

struct CombSortRange {
    // The gaps below 16 that the gap rule gives (9 and 10 become 11).
    using SmallGaps = std::integer_sequence<int, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15>;

    template <int L>
    static inline __attribute__((always_inline)) void run(double *v, int lo, int hi, int start)
    {
        combsort::SortDoublesWith(v, lo, hi, start, [](double *w, int a, int b, int g) {
            if (g == 1)
                return CarryPass<L>(w, a, b);
            if (!ChainPassOf<L>(w, a, b, g, SmallGaps()))
                for (int p = a; p + g < b; p += g)
                    Exchange::run<L>(w + p, w + p + g, static_cast<size_t>(std::min(g, b - g - p)));
            return true;
        });
    }
};

// out[k] = a[n - 1 - k] for k < n (out and a apart): whole vectors with
// their lanes reversed (GCC leaves the loop one element at a time), stored
// past the caches for a large result.
struct Reverse {
    template <int W, size_t... J>
    static inline __attribute__((always_inline)) void lanes(Vec<W> &x, std::index_sequence<J...>)
    {
        x = __builtin_shufflevector(x, x, (W - 1 - J)...);
    }
    template <int L, bool Streamed>
    static inline __attribute__((always_inline)) size_t vectors(double *out, const double *a, size_t k, size_t n)
    {
        constexpr int W = kWidth<L>;
        for (; k + W <= n; k += W) {
            Vec<W> x;
            std::memcpy(&x, a + n - k - W, sizeof x);
            lanes<W>(x, std::make_index_sequence<W>());
            StoreVector<W, Streamed>(out + k, x);
        }
        return k;
    }
    template <int L>
    static inline __attribute__((always_inline)) void run(double *out, const double *a, size_t n)
    {
        size_t k = 0;
        for (const size_t head = AlignedStart<L>(out, n); k < head; ++k)
            out[k] = a[n - 1 - k];
        k = RunVectors<Reverse, L>(Streams<L>(out, k, n), out, a, k, n);
        for (; k < n; ++k)
            out[k] = a[n - 1 - k];
    }
};

// out[k] = a[k] for k < n (out and a apart), part of a result of `whole`
// bytes: stored past the caches where the whole result is large (a copy
// row by row decides by the whole, not the row).
struct StreamedCopy {
    template <int L>
    static inline __attribute__((always_inline)) void run(double *out, const double *a, size_t n)
    {
        constexpr size_t bytes = kWidth<L> * sizeof(double);
        size_t k = 0;
        for (; k < n && reinterpret_cast<uintptr_t>(out + k) % bytes != 0; ++k)
            out[k] = a[k];
        k = RunVectors<Unary, L>(true, out, a, k, n, [](double x) { return x; });
        for (; k < n; ++k)
            out[k] = a[k];
    }
};

// Loop::run<L>(args) built for each level, the whole loop with the level's
// instructions and f inlined, and run at the level in use.
template <class Loop, class... A>
__attribute__((flatten)) void RunBase(A... args)
{
    Loop::template run<kSimdBase>(args...);
}
template <class Loop, class... A>
__attribute__((target(YV_TARGET_AVX2), flatten)) void RunAvx2(A... args)
{
    Loop::template run<kSimdAvx2>(args...);
}
template <class Loop, class... A>
__attribute__((target(YV_TARGET_AVX512), flatten)) void RunAvx512(A... args)
{
    Loop::template run<kSimdAvx512>(args...);
}
template <class Loop, class... A>
void AtLevel(A... args)
{
    switch (simdLevel()) {
    case kSimdAvx512:
        RunAvx512<Loop>(args...);
        return;
    case kSimdAvx2:
        RunAvx2<Loop>(args...);
        return;
    default:
        RunBase<Loop>(args...);
        return;
    }
}

} // namespace flat_elements

// out[k] = f(a[k]) for k < n (out == a allowed).
template <class F>
void UnaryElements(double *out, const double *a, size_t n, F f)
{
    flat_elements::AtLevel<flat_elements::Unary>(out, a, n, f);
}

// out[k] = f(a[k], b[k]) for k < n (out == a or out == b allowed).
template <class F>
void BinaryElements(double *out, const double *a, const double *b, size_t n, F f)
{
    flat_elements::AtLevel<flat_elements::Binary>(out, a, b, n, f);
}

// acc[k] = f(f(f(f(acc[k], a[k]), b[k]), c[k]), d[k]) for k < n (the rows
// apart from acc).
template <class F>
void FoldFourElements(double *acc, const double *a, const double *b, const double *c, const double *d, size_t n, F f)
{
    flat_elements::AtLevel<flat_elements::FoldFour>(acc, a, b, c, d, n, f);
}

// out[k] = a[n - 1 - k] for k < n (out and a apart).
inline void ReverseElements(double *out, const double *a, size_t n)
{
    flat_elements::AtLevel<flat_elements::Reverse>(out, a, n);
}

// out[k] = a[k] for k < n (out and a apart, the bits as they are), a part
// of a result of `whole` bytes (the copy itself when it is all of it): the
// C library's copy, or from flat_elements::kStreamedBytes of result on, a
// copy stored past the caches (an 8 MB copy takes three quarters of the
// library's time, which stores through the caches up to far larger blocks).
// Rows of fewer than kStreamedRowElements (64 KiB) keep the library's copy:
// each streamed copy ends by waiting for its stores to leave.
inline constexpr size_t kStreamedRowElements = size_t{8192};
inline void CopyElements(double *out, const double *a, size_t n, size_t whole)
{
    if (whole < flat_elements::kStreamedBytes || n < kStreamedRowElements ||
        reinterpret_cast<uintptr_t>(out) % sizeof(double) != 0)
        std::memcpy(out, a, n * sizeof(double));
    else
        flat_elements::AtLevel<flat_elements::StreamedCopy>(out, a, n);
}

// The compare-exchange of a sorting network on n pairs at once: a[k] and
// b[k] trade places when b[k] < a[k] (a and b apart). Each pair alone, so
// every level gives the same bits.
inline void ExchangeElements(double *a, double *b, size_t n)
{
    flat_elements::AtLevel<flat_elements::Exchange>(a, b, n);
}

// The missing values (NaN) of v[0..n-1] to the front in the order found,
// the rest ascending by the comb sort whose gap starts at n: the order and
// bits of SortVec, its passes in the level's vectors.
inline void SortDoublesNaNFirst(double *v, int n)
{
    const int cMissing = combsort::MissingToFront(
        n, [v](int i) { return v[i]; }, [v](int a, int b) { std::swap(v[a], v[b]); });
    if (cMissing < n)
        flat_elements::AtLevel<flat_elements::CombSortRange>(v, cMissing, n, n);
}

// The missing values (NaN) of v[0..n-1] moved to the end as SortVecDropNaN
// does, the rest ascending by the comb sort whose gap starts at their
// count, in the level's vectors; returns that count.
inline int SortDoublesDropNaN(double *v, int n)
{
    const int m = combsort::MissingToBack(
        n, [v](int i) { return v[i]; }, [v](int a, int b) { std::swap(v[a], v[b]); });
    if (m > 1)
        flat_elements::AtLevel<flat_elements::CombSortRange>(v, 0, m, m);
    return m;
}

// out[k] = x for k < n. +0.0 is all zero bits: the library's block fill,
// which uses the vector unit where -O2 leaves a plain loop scalar.
inline void FillElements(double *out, size_t n, double x)
{
    if (x == 0.0 && !std::signbit(x))
        std::memset(out, 0, n * sizeof(double));
    else
        std::fill(out, out + n, x);
}

#endif
