#!/usr/bin/python3
"""NumPy reference timings for bench_decomp_bench: prints '<operation> <n> <seconds>'.

qr: QR decomposition of an n x n matrix; svd: singular values with both sets
of singular vectors."""
from reference_timing import bench_matrix, best_of  # also sets one thread before NumPy loads
import numpy as np


for n in (100, 500, 1000):
    reps = 10 if n <= 100 else (3 if n <= 500 else 1)
    a = bench_matrix(n, 3)  # the matrix the benchmark program solves
    print(f"qr {n} {best_of(reps, lambda: np.linalg.qr(a)):.6g}", flush=True)
    print(f"svd {n} {best_of(reps, lambda: np.linalg.svd(a, full_matrices=False)):.6g}",
          flush=True)
