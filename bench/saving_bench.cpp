// Times what careful saving costs, in wall time (a sync waits for the disk,
// which CPU time does not show):
//   save_text 1e6      "savemat" of a 1000 x 1000 matrix as a text matrix file,
//                      written to a temporary, synced, renamed and the folder
//                      synced;
//   fprintf_text 1e6   the same lines written with fopen and fprintf alone
//                      (no sync), in the same run;
//   append <n>         appending one variable of 100 observations to a
//                      ".in7"/".bn7" data set that already holds n values: an
//                      append writes what it adds, whatever n is.
// Prints one line per case: <operation> <n> <seconds>.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_builtins.h"
#include "yvdata.h"
#include "yvdatafile.h"
#include "yvstdsvc.h"

namespace {

template <typename F>
double bestWall(int reps, F &&f)
{
    return bestOf(reps, f, wallSeconds);
}

Database *dataSet(int observations)
{
    Database *db = DbOpen(nullptr, 0);
    const SampleRecord sample{1, 1, observations, 1, 1};
    DbSetSample(db, &sample);
    IDbPutVar(db, "X");
    for (int t = 0; t < db->cT; ++t)
        db->mData[0][t] = 0.5 * t;
    return db;
}

} // namespace

int main()
{
    YvAddLibStdIO();
    YvLibFunction savemat = Builtin("savemat");
    if (!savemat)
        return 1;
    char dir[] = "/var/tmp/yv_saving_XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const int n = 1000;
    YvValue args[2] = {{}, {}};
    YvLibValMatMalloc(&args[1], n, n);
    fill(args[1].mat, n, 12345);
    const std::string text = std::string(dir) + "/m.mat", plain = std::string(dir) + "/plain.mat";
    YvValSetString(&args[0], text.c_str());
    std::printf("save_text 1e6 %.6g\n", bestWall(3, [&] {
                    YvValue r{};
                    savemat(&r, args, 2);
                    YvFreeByValue(&r);
                }));
    std::printf("fprintf_text 1e6 %.6g\n", bestWall(3, [&] {
                    FILE *f = std::fopen(plain.c_str(), "w");
                    std::fprintf(f, "%d %d\n", n, n);
                    for (int i = 0; i < n; ++i) {
                        for (int j = 0; j < n; ++j)
                            std::fprintf(f, " %25.16e", args[1].mat[i][j]);
                        std::fputc('\n', f);
                    }
                    std::fclose(f);
                }));
    std::remove(text.c_str());
    std::remove(plain.c_str());
    YvFreeByValue(&args[0]);
    YvFreeByValue(&args[1]);

    Database *small = dataSet(100);
    for (int size : {10000, 1000000}) {
        const std::string name = std::string(dir) + "/d.in7", data = std::string(dir) + "/d.bn7";
        Database *big = dataSet(size);
        SaveData(big, name.c_str(), DATA_IN7, nullptr, 0, nullptr, 0, 0);
        DbClose(big);
        std::printf("append %g %.6g\n", double(size),
                    bestWall(5, [&] { SaveData(small, name.c_str(), DATA_IN7, nullptr, 0, nullptr, 1, 0); }));
        std::remove(name.c_str());
        std::remove(data.c_str());
    }
    DbClose(small);
    rmdir(dir);
    return 0;
}
