// Times the random numbers: 10^7 uniforms and normals into a matrix, 10^6
// gamma(2.5) and Poisson(50) draws, through the kernels (gamma both one
// DRanGamma per element and the matrix filler) and through the built-ins
// ranu, rann, rangamma and ranpoisson. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <cstring>

#include "bench/bench_timing.h"
#include "numerics/random_fill.h"
#include "stdlib/builtin_table.h"
#include "yvext.h"
#include "yvmatrix.h"
#include "yvrandom.h"

namespace {

YvLibFunction Builtin(const char *name)
{
    for (BuiltinTable t : {kRandomStdBuiltins, kRandomBuiltins})
        for (const BuiltinEntry &e : t)
            if (std::strcmp(std::strchr(e.registration, '$') + 1, name) == 0)
                return e.fn;
    return nullptr;
}

YvValue Int(int i)
{
    YvValue v{};
    YvValSetInt(&v, i);
    return v;
}

YvValue Double(double d)
{
    YvValue v{};
    YvValSetDouble(&v, d);
    return v;
}

// One call of a built-in on a row of n elements; the result is freed.
double TimeBuiltin(const char *name, int n, std::initializer_list<YvValue> params)
{
    YvLibFunction fn = Builtin(name);
    YvValue args[6] = {Int(1), Int(n)};
    int count = 2;
    for (const YvValue &p : params)
        args[count++] = p;
    return bestOf(3, [&] {
        YvValue rtn = Int(0);
        fn(&rtn, args, count);
        YvFreeByValue(&rtn);
    });
}

volatile double s_sink;

} // namespace

int main()
{
    RanInit();
    const int big = 10000000, small = 1000000;
    double **m = MatAllocBlock(1, big);
    std::printf("ranu %d %.6g\n", big, bestOf(3, [&] { MatRan(m, 1, big); }));
    std::printf("rann %d %.6g\n", big, bestOf(3, [&] { MatRann(m, 1, big); }));
    std::printf("gamma %d %.6g\n", small, bestOf(3, [&] {
                    for (int i = 0; i < small; ++i)
                        m[0][i] = DRanGamma(2.5, 1);
                }));
    std::printf("gamma_fill %d %.6g\n", small, bestOf(3, [&] { MatRanGamma(m, 1, small, 2.5, 1); }));
    std::printf("poisson %d %.6g\n", small, bestOf(3, [&] {
                    for (int i = 0; i < small; ++i)
                        m[0][i] = IRanPoisson(50);
                }));
    s_sink = m[0][small - 1];
    MatFreeBlock(m);

    std::printf("ranu_builtin %d %.6g\n", big, TimeBuiltin("ranu", big, {}));
    std::printf("rann_builtin %d %.6g\n", big, TimeBuiltin("rann", big, {}));
    std::printf("rangamma_builtin %d %.6g\n", small, TimeBuiltin("rangamma", small, {Double(2.5), Double(1)}));
    std::printf("ranpoisson_builtin %d %.6g\n", small, TimeBuiltin("ranpoisson", small, {Double(50)}));
    return 0;
}
