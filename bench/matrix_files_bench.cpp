// Times "savemat" and "loadmat" of a 1000 x 1000 matrix as a binary ".fmt"
// file and as a text matrix file. Prints one line per case:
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
    std::remove(dir);
    YvFreeByValue(&args[0]);
    YvFreeByValue(&args[1]);
    return 0;
}
