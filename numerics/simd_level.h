// The vector unit the numerical kernels use, chosen once from the machine's
// and settable for tests and benchmarks: every level gives the same bits.
#ifndef YV_NUMERICS_SIMD_LEVEL_H
#define YV_NUMERICS_SIMD_LEVEL_H

enum SimdLevel { kSimdBase = 0, kSimdAvx2 = 1, kSimdAvx512 = 2 };

// The level in use (the machine's best until set).
int simdLevel();

// Sets the level: one the machine lacks, or -1, gives its best. Returns the
// level now in use.
int setSimdLevel(int level);

#endif
