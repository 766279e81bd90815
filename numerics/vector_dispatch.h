// The vector level the numerical kernels run at, and the one template that
// builds a kernel once per level with a table of its versions indexed by the
// level. The level is chosen once from the machine and can be set for tests
// and benchmarks: every level gives the same bits, since each version runs
// the same operations in the same order and only the width of the vectors
// differs. Nothing is contracted in this build; code that a compiler fuses
// into multiply-adds all the same (GCC 12 does so with complex products on
// units that have them) stays out of the versions, and each kernel's bits
// tests compare every level with the base one.
#ifndef YV_NUMERICS_VECTOR_DISPATCH_H
#define YV_NUMERICS_VECTOR_DISPATCH_H

#include <cstdint>
#include <vector>

enum SimdLevel { kSimdBase = 0, kSimdAvx2 = 1, kSimdAvx512 = 2, kSimdLevels = 3 };

// What the machine's processor offers and the system lets programs use:
// 256-bit vectors, fused multiply-add, and 512-bit vectors with the
// extensions the level's versions are built with (F, CD, BW, DQ and VL).
enum CpuFeature { kCpuAvx2, kCpuFma, kCpuAvx512 };
bool cpuHas(CpuFeature feature);

// The level in use (the machine's best until set).
int simdLevel();

// Sets the level: one the machine lacks, or -1, gives its best. Returns the
// level now in use.
int setSimdLevel(int level);

// The calls of each level's version of every kernel built by
// DispatchedKernel, so that a test can see that setting the level reaches
// them all. Kernels join the list when the program starts.
struct DispatchedKernelCalls {
    const char *name;
    const uint64_t *calls; // kSimdLevels counts
};
const std::vector<DispatchedKernelCalls> &dispatchedKernels();
bool addDispatchedKernel(const char *name, const uint64_t *calls);

// The instruction sets of each level's versions. A level is used only where
// the processor has all of them (bestSimdLevel in vector_dispatch.cpp).
#define YV_TARGET_AVX2   "avx2,fma"
#define YV_TARGET_AVX512 "avx2,fma,avx512f,avx512cd,avx512bw,avx512dq,avx512vl"

// Vec<W>: W doubles in one vector (W = 1 too, for the scalar tails of a
// kernel written for vectors); kWidth<L>: the doubles in one vector at level
// L. Vectors go to functions by reference: no version's calling convention
// then depends on the level it is built for.
template <int W>
struct VecOf {
    typedef double type __attribute__((vector_size(W * sizeof(double))));
};
template <int W>
using Vec = typename VecOf<W>::type;
template <int L>
inline constexpr int kWidth = L == kSimdAvx512 ? 8 : (L == kSimdAvx2 ? 4 : 2);

// DispatchedKernel<K>::call(args) runs K::run<L>(args) built for the level L
// in use. K names itself (static constexpr const char *kName) and has
//     template <int L> static YV_KERNEL_INLINE R run(A... args);
// whose body, with everything it calls that can be, is inlined into each
// level's version (`flatten`): write it with vectors of kWidth<L> doubles,
// or the same for every level and let the compiler choose. run is
// always inlined, so that it is never built apart from its level's version
// (without the level's instructions, which unoptimised builds would do).
#define YV_KERNEL_INLINE inline __attribute__((always_inline))

// The N vectors of b held in registers from here on: a tile that multiplies
// them by several rows then reads each once rather than again for each row
// (the compiler would fold it into each multiply). All at once and in any of
// the unit's registers: one at a time, or within the first sixteen, the tiles
// move them between registers. Clang checks the constraint against the
// template's own target, not the vector unit it is inlined for: GCC only.
template <class V, int N>
inline __attribute__((always_inline)) void keepInRegisters([[maybe_unused]] V (&b)[N])
{
#if !defined(__clang__)
    static_assert(N >= 1 && N <= 4, "up to four vectors");
    if constexpr (N == 1)
        asm("" : "+v"(b[0]));
    else if constexpr (N == 2)
        asm("" : "+v"(b[0]), "+v"(b[1]));
    else if constexpr (N == 3)
        asm("" : "+v"(b[0]), "+v"(b[1]), "+v"(b[2]));
    else
        asm("" : "+v"(b[0]), "+v"(b[1]), "+v"(b[2]), "+v"(b[3]));
#endif
}

template <class K, class Signature = decltype(K::template run<kSimdBase>)>
class DispatchedKernel;

template <class K, class R, class... A>
class DispatchedKernel<K, R(A...)> {
public:
    static R call(A... args)
    {
        (void)&s_listed;
        return kVersions[simdLevel()](args...);
    }

private:
    template <int L>
    static inline __attribute__((always_inline)) R counted(A... args)
    {
        ++s_calls[L];
        return K::template run<L>(args...);
    }
    __attribute__((flatten)) static R base(A... args) { return counted<kSimdBase>(args...); }
    __attribute__((target(YV_TARGET_AVX2), flatten)) static R avx2(A... args) { return counted<kSimdAvx2>(args...); }
    __attribute__((target(YV_TARGET_AVX512), flatten)) static R avx512(A... args)
    {
        return counted<kSimdAvx512>(args...);
    }

    static constexpr R (*kVersions[kSimdLevels])(A...) = {base, avx2, avx512};
    static inline uint64_t s_calls[kSimdLevels] = {};
    static inline const bool s_listed = addDispatchedKernel(K::kName, s_calls);
};

#endif
