// Times the sorting and cumulation built-ins as a program calls them:
// sortc of a column of random doubles (and of sorted, reversed and constant
// columns, where a gap sort must stay at n log n), unique, and cumsum.
// Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>

#include "bench/bench_builtins.h"
#include "runtime/registry_internal.h"
#include "yvext.h"
#include "yvstdsvc.h"

namespace {

// A column of n doubles: kind 0 random in [0, 1), 1 ascending, 2
// descending, 3 all equal, 4 random integers below n / 10 (many repeats).
YvValue Column(int n, int kind)
{
    YvValue m{};
    YvLibValMatMalloc(&m, n, 1);
    unsigned s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        const double u = double(s >> 8) / double(1u << 24);
        double x = u;
        if (kind == 1)
            x = i;
        else if (kind == 2)
            x = n - i;
        else if (kind == 3)
            x = 0.5;
        else if (kind == 4)
            x = static_cast<int>(u * (n / 10));
        m.mat[i][0] = x;
    }
    return m;
}

} // namespace

int main()
{
    YvAddLibStd();
    YvLibFunction sortc = Builtin("sortc"), unique = Builtin("unique"), cumsum = Builtin("cumsum");
    if (!sortc || !unique || !cumsum)
        return 1;
    const char *kinds[] = {"sortc", "sortc_sorted", "sortc_reversed", "sortc_equal"};
    for (int kind = 0; kind < 4; ++kind) {
        YvValue x = Column(1000000, kind);
        std::printf("%s 1e6 %.6g\n", kinds[kind], TimeBuiltin(sortc, &x, 1, 3));
        YvFreeByValue(&x);
    }
    YvValue big = Column(10000000, 0);
    std::printf("sortc 1e7 %.6g\n", TimeBuiltin(sortc, &big, 1, 1));

    YvValue repeats = Column(1000000, 4);
    std::printf("unique 1e6 %.6g\n", TimeBuiltin(unique, &repeats, 1, 3));
    YvFreeByValue(&repeats);

    YvValue args[2] = {big, {}};
    YvLibValMatMalloc(&args[1], 1, 1);
    args[1].mat[0][0] = 1.0;
    std::printf("cumsum 1e7 %.6g\n", TimeBuiltin(cumsum, args, 2, 3));
    YvFreeByValue(&args[1]);
    YvFreeByValue(&big);
    return 0;
}
