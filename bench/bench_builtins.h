// What the benchmarks of built-ins share: finding a registered built-in by
// name, and the best time of calling it as a program does.
#ifndef YV_BENCH_BUILTINS_H
#define YV_BENCH_BUILTINS_H

#include <cstdio>

#include "bench/bench_timing.h"
#include "runtime/registry_internal.h"
#include "yvext.h"

inline YvLibFunction Builtin(const char *name)
{
    YvLibFunction fn = nullptr;
    int cArgs = 0;
    const char *reg = nullptr;
    if (!YvLibFindFunction(name, &fn, &cArgs, &reg)) {
        std::fprintf(stderr, "no built-in %s\n", name);
        return nullptr;
    }
    return fn;
}

// Best time of reps calls of fn on args (the result freed after each).
inline double TimeBuiltin(YvLibFunction fn, YvValue *args, int count, int reps)
{
    return bestOf(reps, [&] {
        YvValue r{};
        r.type = YVT_INT;
        fn(&r, args, count);
        YvFreeByValue(&r);
    });
}

#endif
