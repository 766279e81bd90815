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

struct Unary {
    template <int L, class F>
    static inline __attribute__((always_inline)) void run(double *out, const double *a, size_t n, F f)
    {
        constexpr int W = kWidth<L>;
        size_t k = 0;
        for (const size_t head = AlignedStart<L>(out, n); k < head; ++k)
            out[k] = f(a[k]);
        for (; k + 2 * W <= n; k += 2 * W) {
            Vec<W> x0, x1, y0, y1;
            std::memcpy(&x0, a + k, sizeof x0);
            std::memcpy(&x1, a + k + W, sizeof x1);
            for (int l = 0; l < W; ++l)
                y0[l] = f(x0[l]);
            for (int l = 0; l < W; ++l)
                y1[l] = f(x1[l]);
            std::memcpy(out + k, &y0, sizeof y0);
            std::memcpy(out + k + W, &y1, sizeof y1);
        }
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

// a[k], b[k] = the smaller and the larger of a[k] and b[k] (exchanged only
// when b[k] < a[k]); a and b apart.
struct Exchange {
    template <int L>
    static inline __attribute__((always_inline)) void run(double *a, double *b, size_t n)
    {
        constexpr int W = kWidth<L>;
        size_t k = 0;
        for (; k + W <= n; k += W) {
            Vec<W> x, y, lo, hi;
            std::memcpy(&x, a + k, sizeof x);
            std::memcpy(&y, b + k, sizeof y);
            for (int l = 0; l < W; ++l) {
                lo[l] = y[l] < x[l] ? y[l] : x[l];
                hi[l] = y[l] < x[l] ? x[l] : y[l];
            }
            std::memcpy(a + k, &lo, sizeof lo);
            std::memcpy(b + k, &hi, sizeof hi);
        }
        for (; k < n; ++k) {
            const double x = a[k], y = b[k];
            a[k] = y < x ? y : x;
            b[k] = y < x ? x : y;
        }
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

// The compare-exchange of a sorting network on n pairs at once: a[k] and
// b[k] trade places when b[k] < a[k] (a and b apart). Each pair alone, so
// every level gives the same bits.
inline void ExchangeElements(double *a, double *b, size_t n)
{
    flat_elements::AtLevel<flat_elements::Exchange>(a, b, n);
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
