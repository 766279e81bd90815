// Prints the machine's peak of multiplies and adds without fused
// multiply-add (bench/peak_kernel.h) as "peak <millions of flops> <seconds>",
// best of seven runs of about 2e9 flops, and on standard error the vector
// width it ran at. bench/run reports the product and the L U decomposition as
// a fraction of it.
#include <cstdio>

#include "bench/bench_timing.h"
#include "bench/peak_kernel.h"

int main()
{
    const peak_kernel::Peak peak;
    const double t = bestOf(7, peak);
    std::fprintf(stderr, "peak: %d-bit vectors\n", peak.chains.bits);
    std::printf("peak %ld %.6g\n", peak.megaflops(), t);
    return 0;
}
