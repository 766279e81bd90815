// Times the matrix product (n = 100 to 2000), the general inverse, the L U
// decomposition with a solve for n right-hand sides, and the Choleski
// decomposition (n = 100 to 1000); the L U decomposition alone (n = 500 to
// 2000). Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_timing.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

int main()
{
    for (int n : {100, 500, 1000, 2000}) {
        const int reps = n <= 100 ? 20 : (n <= 500 ? 5 : 3);
        double **a = MatAllocBlock(n, n), **b = MatAllocBlock(n, n), **r = MatAllocBlock(n, n);
        fill(a, n, 1);
        fill(b, n, 2);
        std::printf("matmul %d %.6g\n", n, bestOf(reps, [&] { MatAB(a, n, n, b, n, r); }));
        std::fflush(stdout);
        if (n >= 500) {
            // The decomposition alone, as "declu" runs it (the transposed
            // factor kept in its second output) and without the work matrix.
            double **u = MatAllocBlock(n, n);
            std::vector<int> piv(n);
            double logDet;
            int sign;
            std::printf("declu %d %.6g\n", n, bestOf(reps, [&] {
                            MatCopy(r, a, n, n);
                            ILUPdec(r, n, piv.data(), &logDet, &sign, u);
                        }));
            std::printf("lu_nowork %d %.6g\n", n, bestOf(reps, [&] {
                            MatCopy(r, a, n, n);
                            ILUPdec(r, n, piv.data(), &logDet, &sign, nullptr);
                        }));
            std::fflush(stdout);
            MatFreeBlock(u);
        }
        if (n <= 1000) {
            double **spd = MatAllocBlock(n, n), **u = MatAllocBlock(n, n);
            std::vector<int> piv(n);
            MatBtB(a, n, n, spd);
            for (int i = 0; i < n; ++i)
                spd[i][i] += n;
            std::printf("inverse %d %.6g\n", n, bestOf(reps, [&] {
                            MatCopy(r, a, n, n);
                            IInvert(r, n);
                        }));
            std::printf("lusolve %d %.6g\n", n, bestOf(reps, [&] {
                            MatCopy(r, a, n, n);
                            double logDet;
                            int sign;
                            ILUPdec(r, n, piv.data(), &logDet, &sign, u);
                            MatCopy(u, b, n, n);
                            LUPsolveEx(r, r, piv.data(), u, n, n, 0);
                        }));
            std::printf("choleski %d %.6g\n", n, bestOf(reps, [&] {
                            MatCopy(r, spd, n, n);
                            FPPtDec(r, n);
                        }));
            std::fflush(stdout);
            MatFreeBlock(spd);
            MatFreeBlock(u);
        }
        MatFreeBlock(a);
        MatFreeBlock(b);
        MatFreeBlock(r);
    }
    return 0;
}
