// Times the symmetric and general eigenproblems with eigenvectors at
// n = 200, 500 and 1000: the built-in kernels, and the LAPACK general routine
// that start-up installs. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "yveigen.h"
#include "yvmatrix.h"

int main()
{
    for (int n : {200, 500, 1000}) {
        const int reps = n <= 200 ? 5 : (n <= 500 ? 3 : 2);
        double **a = MatAllocBlock(n, n), **s = MatAllocBlock(n, n), **w = MatAllocBlock(n, n);
        double **v = MatAllocBlock(n, n);
        std::vector<double> re(n), im(n);
        fill(a, n, 3);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                s[i][j] = a[i][j] + a[j][i];
        std::printf("eigensym %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(w, s, n, n);
                        iDefaultEigensym(w, n, re.data(), 1);
                    }));
        std::fflush(stdout);
        std::printf("eigen %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(w, a, n, n);
                        iDefaultEigen(w, n, re.data(), im.data(), v);
                    }));
        std::printf("eigen_lapack %d %.6g\n", n, bestOf(reps, [&] {
                        MatCopy(w, a, n, n);
                        IEigen_lapack(w, n, re.data(), im.data(), v);
                    }));
        MatFreeBlock(a);
        MatFreeBlock(s);
        MatFreeBlock(w);
        MatFreeBlock(v);
    }
    return 0;
}
