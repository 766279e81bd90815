// Times the pivoted QR decomposition (of transposed data) and the singular
// value decomposition with both sets of vectors at n = 100, 500, 1000.
// Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "yvdecomp.h"
#include "yvkernels.h"
#include "yvmatrix.h"

int main()
{
    for (int n : {100, 500, 1000}) {
        const int reps = n <= 100 ? 10 : (n <= 500 ? 3 : 1);
        double **a = MatAllocBlock(n, n), **w = MatAllocBlock(n, n);
        double **u = MatAllocBlock(n, n), **v = MatAllocBlock(n, n);
        std::vector<int> piv(n);
        std::vector<double> tau(n), sv(n);
        fill(a, n, 3);

        std::printf("qr %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(w, a, n, n);
                        IDecQRtEx(w, n, n, piv.data(), tau.data());
                    }));
        std::fflush(stdout);
        std::printf("svd %d %.6g\n", n, bestOf(reps, [&] { IDecSVD(a, n, n, sv.data(), 1, u, 1, v, 1); }));
        std::fflush(stdout);
        MatFreeBlock(a);
        MatFreeBlock(w);
        MatFreeBlock(u);
        MatFreeBlock(v);
    }
    return 0;
}
