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
    const peak_kernel::Chains chains = peak_kernel::widest();
    const long rounds = 2000000000L / chains.flopsPerRound;
    volatile double sink = 0;
    const double t = bestOf(7, [&] { sink = sink + chains.run(rounds); });
    std::fprintf(stderr, "peak: %d-bit vectors\n", chains.bits);
    std::printf("peak %ld %.6g\n", rounds * chains.flopsPerRound / 1000000, t);
    return 0;
}
