// The vector unit the numerical kernels use.
#include "numerics/simd_level.h"

namespace {

int bestSimdLevel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return kSimdAvx512;
    if (__builtin_cpu_supports("avx2"))
        return kSimdAvx2;
    return kSimdBase;
}

int s_level = -1; // -1 until first asked

} // namespace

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
