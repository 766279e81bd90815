// Times the complex FFT at 2^20, 10^6 and 1000003 points (forward, input
// copied in) and the real FFT at 2^20 points. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <initializer_list>

#include "bench/bench_timing.h"
#include "yvfft.h"
#include "yvmatrix.h"

int main()
{
    struct Case {
        const char *name;
        int n;
        int complex;
    };
    for (const Case &c :
         {Case{"fft", 1 << 20, 1}, Case{"fft", 1000000, 1}, Case{"fft", 1000003, 1}, Case{"rfft", 1 << 20, 0}}) {
        double **in = MatAllocBlock(2, c.n), **out = MatAllocBlock(2, c.n);
        unsigned s = 1;
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < c.n; ++k) {
                s = s * 1664525u + 1013904223u;
                in[r][k] = (double(s >> 8) / double(1u << 24)) * 2 - 1;
            }
        std::printf("%s %d %.6g\n", c.name, c.n, bestOf(10, [&] { FFT1d(out, in, c.n, 1, c.complex); }));
        MatFreeBlock(in);
        MatFreeBlock(out);
    }
    return 0;
}
