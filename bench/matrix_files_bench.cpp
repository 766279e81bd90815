// Times "savemat" and "loadmat" of a 1000 x 1000 matrix as a binary ".fmt"
// file and as a text matrix file, and "loadmat" of a 64,000 x 10 matrix
// (a long data set) as a ".csv" file and as a text matrix file. Prints one
// line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_builtins.h"
#include "yvstdsvc.h"

int main()
{
    YvAddLibStdIO();
    YvLibFunction savemat = Builtin("savemat"), loadmat = Builtin("loadmat");
    if (!savemat || !loadmat)
        return 1;
    const int n = 1000;
    YvValue args[2] = {{}, {}};
    YvLibValMatMalloc(&args[1], n, n);
    fill(args[1].mat, n, 12345);
    char dir[] = "/tmp/yv_matrix_files_XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    // Binary transfers take milliseconds: more runs steady their best time.
    const struct {
        const char *op, *file;
        int reps;
    } cases[] = {{"binary", "/m.fmt", 10}, {"text", "/m.mat", 3}};
    for (const auto &c : cases) {
        const std::string path = std::string(dir) + c.file;
        YvValSetString(&args[0], path.c_str());
        std::printf("savemat_%s 1e6 %.6g\n", c.op, TimeBuiltin(savemat, args, 2, c.reps));
        std::printf("loadmat_%s 1e6 %.6g\n", c.op, TimeBuiltin(loadmat, args, 1, c.reps));
        std::remove(path.c_str());
    }
    YvFreeByValue(&args[1]);

    // A long data set: 64,000 observations of 10 variables, the first
    // 64,000 x 10 block of the fill. savemat writes the ".csv" file with a
    // row of names and a column of dates, as a spreadsheet holds it.
    const int rows = 64000, cols = 10;
    YvLibValMatMalloc(&args[1], rows, cols);
    for (int i = 0; i < rows; i += cols)
        fill(args[1].mat + i, cols, 12345u + static_cast<unsigned>(i));
    for (const char *kind : {"csv", "text"}) {
        const std::string path = std::string(dir) + (kind[0] == 'c' ? "/long.csv" : "/long.mat");
        YvValSetString(&args[0], path.c_str());
        YvValue r{};
        savemat(&r, args, 2);
        YvFreeByValue(&r);
        std::printf("loadmat_%s 6.4e5 %.6g\n", kind, TimeBuiltin(loadmat, args, 1, 5));
        std::remove(path.c_str());
    }
    std::remove(dir);
    YvFreeByValue(&args[0]);
    YvFreeByValue(&args[1]);
    return 0;
}
