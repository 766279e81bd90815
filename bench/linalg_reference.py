#!/usr/bin/python3
"""NumPy reference timings for bench_linalg_bench: prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads
import numpy as np


rng = np.random.default_rng(1)
for n in (100, 500, 1000):
    reps = 20 if n <= 100 else (5 if n <= 500 else 3)
    a = rng.uniform(-1, 1, (n, n))
    b = rng.uniform(-1, 1, (n, n))
    spd = a.T @ a + n * np.eye(n)
    print(f"matmul {n} {best_of(reps, lambda: a @ b):.6g}")
    print(f"inverse {n} {best_of(reps, lambda: np.linalg.inv(a)):.6g}")
    print(f"choleski {n} {best_of(reps, lambda: np.linalg.cholesky(spd)):.6g}")
