// The vector level of the numerical kernels: what the processor offers, the
// level in use, and the list of the kernels built once per level.
#include "numerics/vector_dispatch.h"

#include <cpuid.h>

namespace {

// What the processor offers and the system lets programs use, asked once,
// at the first question: asking the processor (cpuid) leaves a virtual
// machine each time, which a program that uses no vector kernel should not
// pay at start (as the compiler's own feature checks do, from a constructor).
struct CpuFeatures {
    bool has[kCpuAvx512 + 1] = {};
};

CpuFeatures readCpuFeatures()
{
    CpuFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    const bool fma = c >> 12 & 1, osxsave = c >> 27 & 1;
    // The vector registers whose state the system saves: 256-bit (bits 1
    // and 2 of XCR0), and 512-bit as well (bits 5 to 7).
    uint64_t xcr0 = 0;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (uint64_t{hi} << 32) | lo;
    }
    const bool ymm = (xcr0 & 0x6) == 0x6, zmm = (xcr0 & 0xe6) == 0xe6;
    unsigned b7 = 0;
    if (__get_cpuid_max(0, nullptr) >= 7)
        __cpuid_count(7, 0, a, b7, c, d);
    f.has[kCpuAvx2] = ymm && (b7 >> 5 & 1);
    f.has[kCpuFma] = ymm && fma;
    // F, DQ, CD, BW and VL.
    f.has[kCpuAvx512] = zmm && (b7 >> 16 & 1) && (b7 >> 17 & 1) && (b7 >> 28 & 1) && (b7 >> 30 & 1) && (b7 >> 31 & 1);
    return f;
}

// The best level whose instruction sets (YV_TARGET_AVX2, YV_TARGET_AVX512)
// the processor has, each level's including the one below's.
int bestSimdLevel()
{
    if (!cpuHas(kCpuAvx2) || !cpuHas(kCpuFma))
        return kSimdBase;
    return cpuHas(kCpuAvx512) ? kSimdAvx512 : kSimdAvx2;
}

int s_level = -1; // -1 until first asked

std::vector<DispatchedKernelCalls> &kernelList()
{
    static std::vector<DispatchedKernelCalls> s_kernels;
    return s_kernels;
}

} // namespace

bool cpuHas(CpuFeature feature)
{
    static const CpuFeatures s_features = readCpuFeatures();
    return s_features.has[feature];
}

int simdLevel()
{
    if (s_level < 0)
        s_level = bestSimdLevel();
    return s_level;
}

int setSimdLevel(int level)
{
    const int best = bestSimdLevel();
    s_level = level < 0 || level > best ? best : level;
    return s_level;
}

const std::vector<DispatchedKernelCalls> &dispatchedKernels() { return kernelList(); }

bool addDispatchedKernel(const char *name, const uint64_t *calls)
{
    kernelList().push_back(DispatchedKernelCalls{name, calls});
    return true;
}
