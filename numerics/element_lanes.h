// Vectors of W doubles (4 or 8) for the element-wise kernels, the few
// operations that need the vector unit's own instructions (table look-ups,
// the fused multiply-add), and the driver that runs such a kernel over an array. A kernel
// computes the lanes it can and marks the others, which the driver gives to
// the scalar function: each element is either the kernel's or the scalar
// function's own result.
//
// The kernels are templates written with the compilers' vector extensions
// and instantiated in functions with the target attribute of their unit and
// `flatten`, which also inlines the unit's operations below.
#ifndef YV_NUMERICS_ELEMENT_LANES_H
#define YV_NUMERICS_ELEMENT_LANES_H

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "numerics/vector_dispatch.h"

template <int W>
struct Lanes {
    typedef Vec<W> D;
    typedef int64_t I __attribute__((vector_size(W * 8)));
    typedef uint64_t U __attribute__((vector_size(W * 8)));
};

#define YV_LANES_INLINE inline __attribute__((always_inline))

// out[l] = table[index[l]].
__attribute__((target("avx2"))) inline void laneLookup(const double *table, const Lanes<4>::U &index, Lanes<4>::D &out)
{
    out = (Lanes<4>::D)_mm256_i64gather_pd(table, (__m256i)index, 8);
}
__attribute__((target("avx512f"))) inline void laneLookup(const double *table, const Lanes<8>::U &index,
                                                          Lanes<8>::D &out)
{
    out = (Lanes<8>::D)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)index, table, 8);
}

// out[l] = table[index[l] % 16] for a table of 16: with 512-bit vectors the
// table fits in two registers, whose permute reads the low 4 bits alone.
__attribute__((target("avx2"))) inline void laneLookup16(const double *table, const Lanes<4>::U &index,
                                                         Lanes<4>::D &out)
{
    laneLookup(table, index & 15, out);
}
__attribute__((target("avx512f"))) inline void laneLookup16(const double *table, const Lanes<8>::U &index,
                                                            Lanes<8>::D &out)
{
    out = (Lanes<8>::D)_mm512_permutex2var_pd(_mm512_loadu_pd(table), (__m512i)index, _mm512_loadu_pd(table + 8));
}

// out[l] = table[index[l]] for a table of 8 (index < 8): with 512-bit
// vectors the table is one register.
__attribute__((target("avx2"))) inline void laneLookup8(const double *table, const Lanes<4>::U &index, Lanes<4>::D &out)
{
    laneLookup(table, index, out);
}
__attribute__((target("avx512f"))) inline void laneLookup8(const double *table, const Lanes<8>::U &index,
                                                           Lanes<8>::D &out)
{
    out = (Lanes<8>::D)_mm512_maskz_permutexvar_pd(0xFF, (__m512i)index, _mm512_loadu_pd(table));
}

// out[l] = the exponent of x[l], a normal double, as a double: 512-bit units
// alone have it in one instruction.
__attribute__((target("avx512f"))) inline void laneExponent(const Lanes<8>::D &x, Lanes<8>::D &out)
{
    out = (Lanes<8>::D)_mm512_maskz_getexp_pd(0xFF, (__m512d)x);
}

// Bit l set where lane l of the mask m is (all ones).
__attribute__((target("avx2"))) inline unsigned laneBits(const Lanes<4>::U &m)
{
    return static_cast<unsigned>(_mm256_movemask_pd((__m256d)m));
}
__attribute__((target("avx512f"))) inline unsigned laneBits(const Lanes<8>::U &m)
{
    return _mm512_test_epi64_mask((__m512i)m, (__m512i)m);
}

// Comparisons straight to lane bits (bit l for lane l), without the vector
// of all-ones lanes between, which costs the 512-bit unit two more
// instructions per comparison: a <= b and a == b (false where either is
// NaN), a < b as unsigned integers, and a & b != 0.
__attribute__((target("avx2"))) inline unsigned lanesAtMost(const Lanes<4>::D &a, const Lanes<4>::D &b)
{
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd((__m256d)a, (__m256d)b, _CMP_LE_OQ)));
}
__attribute__((target("avx512f"))) inline unsigned lanesAtMost(const Lanes<8>::D &a, const Lanes<8>::D &b)
{
    return _mm512_cmp_pd_mask((__m512d)a, (__m512d)b, _CMP_LE_OQ);
}
__attribute__((target("avx2"))) inline unsigned lanesEqual(const Lanes<4>::D &a, const Lanes<4>::D &b)
{
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd((__m256d)a, (__m256d)b, _CMP_EQ_OQ)));
}
__attribute__((target("avx512f"))) inline unsigned lanesEqual(const Lanes<8>::D &a, const Lanes<8>::D &b)
{
    return _mm512_cmp_pd_mask((__m512d)a, (__m512d)b, _CMP_EQ_OQ);
}
__attribute__((target("avx2"))) inline unsigned lanesBelow(const Lanes<4>::U &a, const Lanes<4>::U &b)
{
    return laneBits((Lanes<4>::U)(a < b));
}
__attribute__((target("avx512f"))) inline unsigned lanesBelow(const Lanes<8>::U &a, const Lanes<8>::U &b)
{
    return _mm512_cmplt_epu64_mask((__m512i)a, (__m512i)b);
}
__attribute__((target("avx2"))) inline unsigned lanesAnyOf(const Lanes<4>::U &a, const Lanes<4>::U &b)
{
    return laneBits((Lanes<4>::U)((a & b) != 0));
}
__attribute__((target("avx512f"))) inline unsigned lanesAnyOf(const Lanes<8>::U &a, const Lanes<8>::U &b)
{
    return _mm512_test_epi64_mask((__m512i)a, (__m512i)b);
}

// The fused multiply-add, for kernels whose results do not depend on how
// a * b + c is rounded (exp and log: their error bounds allow for either;
// never a kernel that follows a scalar function's arithmetic), and the exact
// product a * b = p + e (barring overflow and underflow) that it gives. The
// 256-bit forms need the unit's fused multiply-add (target "avx2,fma").
__attribute__((target("avx2,fma"))) inline void mulAdd(const Lanes<4>::D &a, const Lanes<4>::D &b, const Lanes<4>::D &c,
                                                       Lanes<4>::D &out)
{
    out = (Lanes<4>::D)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c);
}
__attribute__((target("avx512f"))) inline void mulAdd(const Lanes<8>::D &a, const Lanes<8>::D &b, const Lanes<8>::D &c,
                                                      Lanes<8>::D &out)
{
    out = (Lanes<8>::D)_mm512_fmadd_pd((__m512d)a, (__m512d)b, (__m512d)c);
}

__attribute__((target("avx2,fma"))) inline void exactProduct(const Lanes<4>::D &a, const Lanes<4>::D &b, Lanes<4>::D &p,
                                                             Lanes<4>::D &e)
{
    p = a * b;
    e = (Lanes<4>::D)_mm256_fmsub_pd((__m256d)a, (__m256d)b, (__m256d)p);
}
__attribute__((target("avx512f"))) inline void exactProduct(const Lanes<8>::D &a, const Lanes<8>::D &b, Lanes<8>::D &p,
                                                            Lanes<8>::D &e)
{
    p = a * b;
    e = (Lanes<8>::D)_mm512_fmsub_pd((__m512d)a, (__m512d)b, (__m512d)p);
}

// The positions of the set bits of each byte, lowest first, and their count.
struct LanePositions {
    uint16_t at[256][8];
    uint8_t count[256];
    constexpr LanePositions() : at{}, count{}
    {
        for (int bits = 0; bits < 256; ++bits)
            for (int l = 0; l < 8; ++l)
                if ((bits >> l) & 1)
                    at[bits][count[bits]++] = static_cast<uint16_t>(l);
    }
};
inline constexpr LanePositions kLanePositions{};

// Appends first + l for each bit l of bits (< 256) to list, which has room
// for 8 more, without a branch and in general registers (the vector unit is
// the kernels' bottleneck): four 16-bit entries at a time, first added to
// each; returns the count.
YV_LANES_INLINE int appendLanes(uint16_t *list, int first, unsigned bits)
{
    const uint64_t add = static_cast<uint64_t>(first) * 0x0001000100010001u; // no carries: first + 7 < 2^16
    uint64_t low, high;
    std::memcpy(&low, kLanePositions.at[bits], 8);
    std::memcpy(&high, kLanePositions.at[bits] + 4, 8);
    low += add;
    high += add;
    // Kept in general registers: compilers would otherwise make the two
    // additions one on the vector unit, and three of its instructions.
    asm("" : "+r"(low), "+r"(high));
    std::memcpy(list, &low, 8);
    std::memcpy(list + 4, &high, 8);
    return kLanePositions.count[bits];
}

// y[i] = f(x[i]) for i < n. Kernel::run<W>(x, y, redo) sets the W results
// y of the vector x and the bits of redo (bit l for lane l) of the lanes
// whose element f is to compute instead. Those are listed as the kernel goes
// and done after each block of elements, in a loop of calls alone: a branch
// per element or vector would be mispredicted often, and each mispredicted
// branch also stalls the calls in flight.
template <int W, class Kernel>
YV_LANES_INLINE void runLanes(const double *x, double *y, int64_t n, double (*f)(double))
{
    typedef typename Lanes<W>::D D;
    constexpr int kBlock = 512;
    double copy[kBlock];       // the arguments of a block computed in place
    uint16_t redo[kBlock + 8]; // the elements of the block that are f's
    for (int64_t b = 0; b < n; b += kBlock) {
        const int count = n - b < kBlock ? static_cast<int>(n - b) : kBlock;
        const double *in = x + b;
        double *out = y + b;
        if (x == y) {
            std::memcpy(copy, in, static_cast<size_t>(count) * 8);
            in = copy;
        }
        int v = 0, listed = 0;
        for (; W * (v + 1) <= count; ++v) {
            D xv, yv;
            unsigned bits;
            std::memcpy(&xv, in + W * v, sizeof xv);
            Kernel::template run<W>(xv, yv, bits);
            std::memcpy(out + W * v, &yv, sizeof yv);
            listed += appendLanes(redo + listed, W * v, bits);
        }
        if (W * v < count) {
            const size_t rest = static_cast<size_t>(count - W * v);
            D xv = D{} + 1.0, yv;
            unsigned bits;
            std::memcpy(&xv, in + W * v, rest * 8);
            Kernel::template run<W>(xv, yv, bits);
            std::memcpy(out + W * v, &yv, rest * 8);
            listed += appendLanes(redo + listed, W * v, bits & ((1u << rest) - 1));
        }
        for (int i = 0; i < listed; ++i)
            out[redo[i]] = f(in[redo[i]]);
    }
}

#endif
