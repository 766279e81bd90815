// The machine's peak of multiplies and adds kept apart (no fused
// multiply-add, as the whole build is: -ffp-contract=off), measured at the
// widest vector unit the processor has: independent chains of vector
// multiplies and of vector adds, enough of each to cover their latency on
// every pipe, so that only the number of multiply and add pipes and the clock
// limit them. The product and the L U decomposition are reported as a
// fraction of this figure measured in the same run (bench/run, bench/run-product).
#ifndef YV_BENCH_PEAK_KERNEL_H
#define YV_BENCH_PEAK_KERNEL_H

#include "numerics/vector_dispatch.h"

namespace peak_kernel {

// Six chains of vector multiplies (x = x * m) and six of vector adds (y = y
// + d), one step of each: written as instructions, so that no compiler
// folds, fuses or moves them; the operands name the registers of the width
// of the vectors (xmm, ymm or zmm). VEX_PAIR is the three-operand form of
// the units with 256-bit vectors and beyond, SSE_PAIR the base unit's; C the
// register class ("v": any of the unit's vector registers, "x": the first
// sixteen).
#define YV_PEAK_VEX_PAIR(i) "vmulpd %[m], %[x" #i "], %[x" #i "]\n\tvaddpd %[d], %[y" #i "], %[y" #i "]\n\t"
#define YV_PEAK_SSE_PAIR(i) "mulpd %[m], %[x" #i "]\n\taddpd %[d], %[y" #i "]\n\t"
#define YV_PEAK_STEP(PAIR, C, s)                                                                                       \
    asm volatile(                                                                                                      \
        PAIR(0) PAIR(1) PAIR(2) PAIR(3) PAIR(4) PAIR(5)                                                                \
        : [x0] "+" C(s.x0), [x1] "+" C(s.x1), [x2] "+" C(s.x2), [x3] "+" C(s.x3), [x4] "+" C(s.x4), [x5] "+" C(s.x5),  \
          [y0] "+" C(s.y0), [y1] "+" C(s.y1), [y2] "+" C(s.y2), [y3] "+" C(s.y3), [y4] "+" C(s.y4), [y5] "+" C(s.y5)   \
        : [m] C(m), [d] C(d))

template <class V>
struct Six {
    V x0, x1, x2, x3, x4, x5, y0, y1, y2, y3, y4, y5;
};

// The statements of a function of `iters` that runs S sets of six and six
// chains of vectors of W doubles, `iters` rounds, and returns; m is just
// below 1 and d tiny, so the values stay near 1, far from overflow and
// subnormals. A macro, not a template: each version's instructions are then
// those of its own function's vector unit (Clang checks the registers an asm
// statement names against the function it is written in).
#define YV_PEAK_CHAINS(W, S, PAIR, C)                                                                                  \
    Vec<W> m, d, one;                                                                                                  \
    for (int i = 0; i < W; ++i) {                                                                                      \
        m[i] = 0.999999999999;                                                                                         \
        d[i] = 1e-12;                                                                                                  \
        one[i] = 1.0;                                                                                                  \
    }                                                                                                                  \
    Six<Vec<W>> a{one, one, one, one, one, one, one, one, one, one, one, one}, b = a;                                  \
    for (long it = 0; it < iters; ++it) {                                                                              \
        YV_PEAK_STEP(PAIR, C, a);                                                                                      \
        if constexpr (S == 2)                                                                                          \
            YV_PEAK_STEP(PAIR, C, b);                                                                                  \
    }                                                                                                                  \
    return double(iters)

// 512-bit vectors: two sets, 24 + 2 of the 32 registers; 256-bit and 128-bit
// ones: one, 12 + 2 of the 16.
__attribute__((target("avx512f"), noinline)) inline double chains512(long iters)
{
    YV_PEAK_CHAINS(8, 2, YV_PEAK_VEX_PAIR, "v");
}

__attribute__((target("avx2"), noinline)) inline double chains256(long iters)
{
    YV_PEAK_CHAINS(4, 1, YV_PEAK_VEX_PAIR, "v");
}

__attribute__((noinline)) inline double chains128(long iters) { YV_PEAK_CHAINS(2, 1, YV_PEAK_SSE_PAIR, "x"); }

#undef YV_PEAK_CHAINS
#undef YV_PEAK_STEP
#undef YV_PEAK_SSE_PAIR
#undef YV_PEAK_VEX_PAIR

} // namespace peak_kernel

namespace peak_kernel {

// The chains at the widest vector unit: flops (multiplies and adds of one
// double each) of one call of run(rounds) = rounds * flopsPerRound.
struct Chains {
    double (*run)(long rounds);
    long flopsPerRound;
    int bits;
};

inline Chains widest()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return {chains512, 2L * 12 * 8, 512};
    if (__builtin_cpu_supports("avx2"))
        return {chains256, 2L * 6 * 4, 256};
    return {chains128, 2L * 6 * 2, 128};
}

// The run of about 2e9 flops that the benchmarks time and print as "peak
// <millions of flops> <seconds>": peak() runs it once.
struct Peak {
    Chains chains = widest();
    long rounds = 2000000000L / chains.flopsPerRound;
    mutable volatile double sink = 0;
    void operator()() const { sink = sink + chains.run(rounds); }
    long megaflops() const { return rounds * chains.flopsPerRound / 1000000; }
};

} // namespace peak_kernel

#endif
