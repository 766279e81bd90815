// Times column statistics and element-wise maths through the registered
// built-ins, called as a program calls them: meanc and varc of a
// 10^6 x 10 matrix, sqrt, exp, log and probn over 10^7 elements (a row, and
// for sqrt also a column), exp and log also as a loop with the matrix cache
// on. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>

#include "bench/bench_builtins.h"
#include "runtime/registry_internal.h"
#include "yvext.h"
#include "yvmatrix.h"
#include "yvstdsvc.h"

namespace {

// rows x cols values spread over [lo, hi).
YvValue Filled(int rows, int cols, double lo, double hi)
{
    YvValue m{};
    YvLibValMatMalloc(&m, rows, cols);
    unsigned s = 12345;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            s = s * 1664525u + 1013904223u;
            m.mat[i][j] = lo + (hi - lo) * (double(s >> 8) / double(1u << 24));
        }
    return m;
}

void Time(const char *label, const char *name, int n, YvValue *arg, int reps)
{
    YvLibFunction fn = Builtin(name);
    if (!fn)
        return;
    double t = TimeBuiltin(fn, arg, 1, reps);
    std::printf("%s %d %.6g\n", label, n, t);
}

} // namespace

int main()
{
    YvAddLibStd();
    const int rows = 1000000, big = 10000000;
    YvValue data = Filled(rows, 10, -1.0, 1.0);
    Time("meanc", "meanc", rows, &data, 5);
    Time("varc", "varc", rows, &data, 5);
    YvFreeByValue(&data);

    // A row of 10^7 elements; the column shape adds the pointers to its
    // 10^7 rows to every result.
    YvValue positive = Filled(1, big, 0.5, 1.5);
    YvValue spread = Filled(1, big, -5.0, 5.0);
    YvValue column = Filled(big, 1, 0.5, 1.5);
    Time("sqrt", "sqrt", big, &positive, 5);
    Time("sqrt_column", "sqrt", big, &column, 5);
    Time("exp", "exp", big, &spread, 5);
    Time("log", "log", big, &positive, 5);
    Time("probn", "probn", big, &spread, 5);

    // exp and log again as a program's loop calls them under the console,
    // whose matrix cache keeps the last large blocks freed: each result then
    // takes the pages of the one before (no page faults), where NumPy's loop
    // takes fresh ones at every call. These lines measure the cache beside
    // the kernels; the lines above, each call into a fresh result, do not.
    SetMatCacheSize(16, 1000);
    MatCacheInit();
    Time("exp_loop", "exp", big, &spread, 5);
    Time("log_loop", "log", big, &positive, 5);
    MatCacheExit();
    YvFreeByValue(&positive);
    YvFreeByValue(&spread);
    YvFreeByValue(&column);
    return 0;
}
