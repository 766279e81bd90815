// The L U decomposition's prefix sums (luPrefixSums) with four partial sums,
// as `declu` runs them (the work matrix kept), beside the same kernel with
// one running sum (the decomposition without the work matrix), on the shapes
// a decomposition of n gives them halfway through: a panel's column
// beginnings (n / 2 rows of L by n / 2 terms by 32 columns) and a pair of
// panels' row beginnings (64 rows by n / 2 terms by 192 columns). Both tiles
// run the same inner loop; what sets them apart is how they read L (the
// section "Four partial sums beside one" of docs/performance.md).
//
// Each round runs the peak kernel (bench/peak_kernel.h), then for each n and
// shape the four sums and the one sum in turn on the same values, which goes
// first changing from round to round (the second finds the operands in the
// caches); the figures are the medians over the rounds (ROUNDS, default 11). Prints "peak
// <millions of flops> <s>", "sums_cols <n> <s>" and "sums_rows <n> <s>" for
// four partial sums and the same with "_peer" for one running sum, so that
// bench/run's ratio is the time of four sums over one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/peak_kernel.h"
#include "numerics/lu_panels.h"
#include "yvmatrix.h"

namespace {

struct Shape {
    const char *name;
    int n, rows, terms, width;
};

} // namespace

int main()
{
    const char *roundsText = std::getenv("ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 11;
    std::vector<Shape> shapes;
    for (const int n : {500, 1000, 2000}) {
        const int half = n / 2 - n / 2 % 4;
        shapes.push_back({"sums_cols", n, n / 2, half, 32});
        shapes.push_back({"sums_rows", n, 64, half, 192});
    }
    // One matrix for L's rows (from row 0) and U's (from row kURows, at
    // column uOff, a panel's start as in the decomposition).
    constexpr int kN = 2048, kURows = 1024, uOff = 32;
    double **m = MatAllocBlock(kN, kN);
    fill(m, kN, 3);
    size_t outSize = 0, packSize = 0;
    for (const Shape &s : shapes) {
        outSize = std::max(outSize, size_t(4) * s.rows * luRowRoom(s.width));
        packSize = std::max(packSize, size_t(luPackDoubles(s.terms, s.width)));
    }
    std::vector<double> out(outSize);
    double *pack = static_cast<double *>(std::aligned_alloc(kLuPackAlign, (packSize * sizeof(double) + 63) / 64 * 64));
    const peak_kernel::Peak peak;
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        times["peak"].push_back(cpuTime(peak));
        for (const Shape &s : shapes) {
            const std::string key = " " + std::to_string(s.n);
            const size_t rowStride = luRowRoom(s.width), plane = size_t(s.rows) * rowStride;
            for (const int np : round % 2 ? std::vector<int>{1, 4} : std::vector<int>{4, 1})
                times[s.name + std::string(np == 4 ? "" : "_peer") + key].push_back(cpuTime([&] {
                    luPrefixSums(m, s.rows, s.terms, m + kURows, uOff, s.width, np, out.data(), rowStride, plane, pack);
                }));
        }
    }
    std::printf("peak %ld %.6g\n", peak.megaflops(), median(times["peak"]));
    for (const Shape &s : shapes)
        for (const char *suffix : {"", "_peer"}) {
            const std::string key = s.name + std::string(suffix) + " " + std::to_string(s.n);
            std::printf("%s %.6g\n", key.c_str(), median(times[key]));
        }
    std::free(pack);
    MatFreeBlock(m);
    return 0;
}
