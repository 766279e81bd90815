#!/usr/bin/python3
"""NumPy reference timings for bench_linalg_bench: prints '<operation> <n> <seconds>'."""
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("MKL_NUM_THREADS", "1")

import numpy as np  # noqa: E402


def best_of(reps, f):
    best = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - t0)
    return best


rng = np.random.default_rng(1)
for n in (100, 500, 1000):
    reps = 20 if n <= 100 else (5 if n <= 500 else 3)
    a = rng.uniform(-1, 1, (n, n))
    b = rng.uniform(-1, 1, (n, n))
    spd = a.T @ a + n * np.eye(n)
    print(f"matmul {n} {best_of(reps, lambda: a @ b):.6g}")
    print(f"inverse {n} {best_of(reps, lambda: np.linalg.inv(a)):.6g}")
    print(f"choleski {n} {best_of(reps, lambda: np.linalg.cholesky(spd)):.6g}")
