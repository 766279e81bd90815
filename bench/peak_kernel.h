// The machine's peak of multiplies and adds kept apart (no fused
// multiply-add, as the whole build is: -ffp-contract=off), measured at the
// widest vector unit the processor has: independent chains of vector
// multiplies and of vector adds, enough of each to cover their latency on
// every pipe, so that only the number of multiply and add pipes and the clock
// limit them. The product and the L U decomposition are reported as a
// fraction of this figure measured in the same run (bench/run, bench/run-product).
#ifndef YV_BENCH_PEAK_KERNEL_H
#define YV_BENCH_PEAK_KERNEL_H

namespace peak_kernel {

// C chains of vector multiplies (x = x * m) and C of vector adds (y = y + d),
// `iters` rounds, written in the instructions themselves so that no compiler
// folds, spills or fuses them; m is just below 1 and d tiny, so the values
// stay near 1, far from overflow and subnormals. 512-bit vectors: 12 + 12 of
// the 32 registers; 256-bit and 128-bit ones: 6 + 6 of the 16.
__attribute__((target("avx512f"), noinline)) inline double chains512(long iters)
{
    const double m = 0.999999999999, d = 1e-12, one = 1.0;
    asm volatile("vbroadcastsd %1, %%zmm24\n\t"
                 "vbroadcastsd %2, %%zmm25\n\t"
                 "vbroadcastsd %3, %%zmm0\n\t"
                 "vbroadcastsd %3, %%zmm1\n\t"
                 "vbroadcastsd %3, %%zmm2\n\t"
                 "vbroadcastsd %3, %%zmm3\n\t"
                 "vbroadcastsd %3, %%zmm4\n\t"
                 "vbroadcastsd %3, %%zmm5\n\t"
                 "vbroadcastsd %3, %%zmm6\n\t"
                 "vbroadcastsd %3, %%zmm7\n\t"
                 "vbroadcastsd %3, %%zmm8\n\t"
                 "vbroadcastsd %3, %%zmm9\n\t"
                 "vbroadcastsd %3, %%zmm10\n\t"
                 "vbroadcastsd %3, %%zmm11\n\t"
                 "vbroadcastsd %3, %%zmm12\n\t"
                 "vbroadcastsd %3, %%zmm13\n\t"
                 "vbroadcastsd %3, %%zmm14\n\t"
                 "vbroadcastsd %3, %%zmm15\n\t"
                 "vbroadcastsd %3, %%zmm16\n\t"
                 "vbroadcastsd %3, %%zmm17\n\t"
                 "vbroadcastsd %3, %%zmm18\n\t"
                 "vbroadcastsd %3, %%zmm19\n\t"
                 "vbroadcastsd %3, %%zmm20\n\t"
                 "vbroadcastsd %3, %%zmm21\n\t"
                 "vbroadcastsd %3, %%zmm22\n\t"
                 "vbroadcastsd %3, %%zmm23\n\t"
                 "1:\n\t"
                 "vmulpd %%zmm24, %%zmm0, %%zmm0\n\t"
                 "vaddpd %%zmm25, %%zmm12, %%zmm12\n\t"
                 "vmulpd %%zmm24, %%zmm1, %%zmm1\n\t"
                 "vaddpd %%zmm25, %%zmm13, %%zmm13\n\t"
                 "vmulpd %%zmm24, %%zmm2, %%zmm2\n\t"
                 "vaddpd %%zmm25, %%zmm14, %%zmm14\n\t"
                 "vmulpd %%zmm24, %%zmm3, %%zmm3\n\t"
                 "vaddpd %%zmm25, %%zmm15, %%zmm15\n\t"
                 "vmulpd %%zmm24, %%zmm4, %%zmm4\n\t"
                 "vaddpd %%zmm25, %%zmm16, %%zmm16\n\t"
                 "vmulpd %%zmm24, %%zmm5, %%zmm5\n\t"
                 "vaddpd %%zmm25, %%zmm17, %%zmm17\n\t"
                 "vmulpd %%zmm24, %%zmm6, %%zmm6\n\t"
                 "vaddpd %%zmm25, %%zmm18, %%zmm18\n\t"
                 "vmulpd %%zmm24, %%zmm7, %%zmm7\n\t"
                 "vaddpd %%zmm25, %%zmm19, %%zmm19\n\t"
                 "vmulpd %%zmm24, %%zmm8, %%zmm8\n\t"
                 "vaddpd %%zmm25, %%zmm20, %%zmm20\n\t"
                 "vmulpd %%zmm24, %%zmm9, %%zmm9\n\t"
                 "vaddpd %%zmm25, %%zmm21, %%zmm21\n\t"
                 "vmulpd %%zmm24, %%zmm10, %%zmm10\n\t"
                 "vaddpd %%zmm25, %%zmm22, %%zmm22\n\t"
                 "vmulpd %%zmm24, %%zmm11, %%zmm11\n\t"
                 "vaddpd %%zmm25, %%zmm23, %%zmm23\n\t"
                 "dec %0\n\t"
                 "jnz 1b"
                 : "+r"(iters)
                 : "m"(m), "m"(d), "m"(one)
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                   "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22",
                   "xmm23", "xmm24", "xmm25", "cc");
    return iters;
}

__attribute__((target("avx2"), noinline)) inline double chains256(long iters)
{
    const double m = 0.999999999999, d = 1e-12, one = 1.0;
    asm volatile("vbroadcastsd %1, %%ymm12\n\t"
                 "vbroadcastsd %2, %%ymm13\n\t"
                 "vbroadcastsd %3, %%ymm0\n\t"
                 "vbroadcastsd %3, %%ymm1\n\t"
                 "vbroadcastsd %3, %%ymm2\n\t"
                 "vbroadcastsd %3, %%ymm3\n\t"
                 "vbroadcastsd %3, %%ymm4\n\t"
                 "vbroadcastsd %3, %%ymm5\n\t"
                 "vbroadcastsd %3, %%ymm6\n\t"
                 "vbroadcastsd %3, %%ymm7\n\t"
                 "vbroadcastsd %3, %%ymm8\n\t"
                 "vbroadcastsd %3, %%ymm9\n\t"
                 "vbroadcastsd %3, %%ymm10\n\t"
                 "vbroadcastsd %3, %%ymm11\n\t"
                 "1:\n\t"
                 "vmulpd %%ymm12, %%ymm0, %%ymm0\n\t"
                 "vaddpd %%ymm13, %%ymm6, %%ymm6\n\t"
                 "vmulpd %%ymm12, %%ymm1, %%ymm1\n\t"
                 "vaddpd %%ymm13, %%ymm7, %%ymm7\n\t"
                 "vmulpd %%ymm12, %%ymm2, %%ymm2\n\t"
                 "vaddpd %%ymm13, %%ymm8, %%ymm8\n\t"
                 "vmulpd %%ymm12, %%ymm3, %%ymm3\n\t"
                 "vaddpd %%ymm13, %%ymm9, %%ymm9\n\t"
                 "vmulpd %%ymm12, %%ymm4, %%ymm4\n\t"
                 "vaddpd %%ymm13, %%ymm10, %%ymm10\n\t"
                 "vmulpd %%ymm12, %%ymm5, %%ymm5\n\t"
                 "vaddpd %%ymm13, %%ymm11, %%ymm11\n\t"
                 "dec %0\n\t"
                 "jnz 1b"
                 : "+r"(iters)
                 : "m"(m), "m"(d), "m"(one)
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                   "xmm12", "xmm13", "cc");
    return iters;
}

__attribute__((noinline)) inline double chains128(long iters)
{
    const double m = 0.999999999999, d = 1e-12, one = 1.0;
    asm volatile("movddup %1, %%xmm12\n\t"
                 "movddup %2, %%xmm13\n\t"
                 "movddup %3, %%xmm0\n\t"
                 "movddup %3, %%xmm1\n\t"
                 "movddup %3, %%xmm2\n\t"
                 "movddup %3, %%xmm3\n\t"
                 "movddup %3, %%xmm4\n\t"
                 "movddup %3, %%xmm5\n\t"
                 "movddup %3, %%xmm6\n\t"
                 "movddup %3, %%xmm7\n\t"
                 "movddup %3, %%xmm8\n\t"
                 "movddup %3, %%xmm9\n\t"
                 "movddup %3, %%xmm10\n\t"
                 "movddup %3, %%xmm11\n\t"
                 "1:\n\t"
                 "mulpd %%xmm12, %%xmm0\n\t"
                 "addpd %%xmm13, %%xmm6\n\t"
                 "mulpd %%xmm12, %%xmm1\n\t"
                 "addpd %%xmm13, %%xmm7\n\t"
                 "mulpd %%xmm12, %%xmm2\n\t"
                 "addpd %%xmm13, %%xmm8\n\t"
                 "mulpd %%xmm12, %%xmm3\n\t"
                 "addpd %%xmm13, %%xmm9\n\t"
                 "mulpd %%xmm12, %%xmm4\n\t"
                 "addpd %%xmm13, %%xmm10\n\t"
                 "mulpd %%xmm12, %%xmm5\n\t"
                 "addpd %%xmm13, %%xmm11\n\t"
                 "dec %0\n\t"
                 "jnz 1b"
                 : "+r"(iters)
                 : "m"(m), "m"(d), "m"(one)
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                   "xmm12", "xmm13", "cc");
    return iters;
}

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

} // namespace peak_kernel

#endif
