// The vector units this machine has, from the plain one up to the best,
// for tests that run a kernel on each of them in turn.
#pragma once

#include <vector>

#include "numerics/simd_rows.h"

inline std::vector<int> simdLevels()
{
    const int best = setSimdLevel(-1);
    std::vector<int> levels;
    for (int l = 0; l <= best; ++l)
        levels.push_back(l);
    return levels;
}
