"""What the reference timings share: the numerical libraries on one thread
(as the engine runs), the best time of several runs of a function, in CPU
time of the process (the machines are shared; CPU time also counts any
thread a library starts) or, for what waits for a disk, in wall time, and
the benchmark programs' own test matrices."""
import os
import time

for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")


def best_of(reps, f, clock=time.process_time):
    best = float("inf")
    for _ in range(reps):
        t0 = clock()
        f()
        best = min(best, clock() - t0)
    return best


def bench_matrix(n, seed):
    """The n x n matrix that fill(m, n, seed) of bench/bench_timing.h makes:
    iterative kernels (eigenproblems, the SVD) then take the same number of
    steps on both sides."""
    import numpy as np

    count = n * n
    # s_k = A_k s_0 + C_k (mod 2^32) with A_k, C_k built by doubling.
    mult = np.empty(count, dtype=np.uint64)
    add = np.empty(count, dtype=np.uint64)
    mask = np.uint64(0xFFFFFFFF)
    a, c = 1664525, 1013904223
    mult[0], add[0] = a, c
    filled = 1
    while filled < count:
        step = min(filled, count - filled)
        am, cm = int(mult[filled - 1]), int(add[filled - 1])
        mult[filled:filled + step] = (mult[:step] * np.uint64(am)) & mask
        add[filled:filled + step] = (mult[:step] * np.uint64(cm) + add[:step]) & mask
        filled += step
    s = (mult * np.uint64(seed) + add) & mask
    return ((s >> np.uint64(8)).astype(np.float64) / float(1 << 24) * 2 - 1).reshape(n, n)
