#!/usr/bin/python3
"""NumPy/SciPy reference timings for bench_linalg_bench: prints '<operation> <n> <seconds>'.

lusolve: the L U decomposition with partial pivoting and a solve for n
right-hand sides (SciPy's lu_factor and lu_solve, LAPACK's dgetrf and
dgetrs). declu: the decomposition alone (lu_factor, LAPACK's dgetrf)."""
from reference_timing import best_of  # also sets one thread before NumPy loads
import numpy as np

try:
    import scipy.linalg as sl
except ImportError:
    sl = None


rng = np.random.default_rng(1)
for n in (100, 500, 1000, 2000):
    reps = 20 if n <= 100 else (5 if n <= 500 else 3)
    a = rng.uniform(-1, 1, (n, n))
    b = rng.uniform(-1, 1, (n, n))
    print(f"matmul {n} {best_of(reps, lambda: a @ b):.6g}", flush=True)
    if n >= 500 and sl is not None:
        # LAPACK's dgetrf, as SciPy calls it (a copy of a made first).
        print(f"declu {n} {best_of(reps, lambda: sl.lu_factor(a)):.6g}", flush=True)
    if n > 1000:
        continue
    spd = a.T @ a + n * np.eye(n)
    print(f"inverse {n} {best_of(reps, lambda: np.linalg.inv(a)):.6g}")
    if sl is not None:
        print(f"lusolve {n} {best_of(reps, lambda: sl.lu_solve(sl.lu_factor(a), b)):.6g}")
    else:
        print(f"lusolve {n} {best_of(reps, lambda: np.linalg.solve(a, b)):.6g}")
    print(f"choleski {n} {best_of(reps, lambda: np.linalg.cholesky(spd)):.6g}", flush=True)
