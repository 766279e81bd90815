// Times the matrix product, the general inverse and the Choleski
// decomposition at n = 100, 500, 1000. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <cstring>

#include "bench/bench_timing.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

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
