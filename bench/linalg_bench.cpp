// Times the matrix product, the general inverse and the Choleski
// decomposition at n = 100, 500, 1000. Prints one line per case:
//   <operation> <n> <seconds>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace {

void fill(double **m, int n, unsigned seed)
{
    unsigned s = seed;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            s = s * 1664525u + 1013904223u;
            m[i][j] = (double(s >> 8) / double(1u << 24)) * 2 - 1;
        }
}

template <typename F>
double bestOf(int reps, F &&f)
{
    double best = 1e300;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best)
            best = s;
    }
    return best;
}

} // namespace

int main()
{
    for (int n : {100, 500, 1000}) {
        const int reps = n <= 100 ? 20 : (n <= 500 ? 5 : 3);
        double **a = MatAllocBlock(n, n), **b = MatAllocBlock(n, n), **r = MatAllocBlock(n, n);
        double **spd = MatAllocBlock(n, n);
        fill(a, n, 1);
        fill(b, n, 2);
        MatBtB(a, n, n, spd);
        for (int i = 0; i < n; ++i)
            spd[i][i] += n;

        std::printf("matmul %d %.6g\n", n, bestOf(reps, [&] { MatAB(a, n, n, b, n, r); }));
        std::printf("inverse %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(r, a, n, n);
                        IInvert(r, n);
                    }));
        std::printf("choleski %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(r, spd, n, n);
                        FPPtDec(r, n);
                    }));
        MatFreeBlock(a);
        MatFreeBlock(b);
        MatFreeBlock(r);
        MatFreeBlock(spd);
    }
    return 0;
}
