#!/usr/bin/python3
"""NumPy/SciPy reference timings for bench_eigen_bench: prints '<operation> <n> <seconds>'.

The symmetric problem goes through LAPACK's dsyev (SciPy's eigh with
driver "ev"), the general one through dgeev (numpy.linalg.eig)."""
from reference_timing import best_of  # also sets one thread before NumPy loads
import numpy as np

try:
    import scipy.linalg as sl
except ImportError:
    sl = None


rng = np.random.default_rng(3)
for n in (200, 500, 1000):
    reps = 5 if n <= 200 else (3 if n <= 500 else 2)
    a = rng.uniform(-1, 1, (n, n))
    s = a + a.T
    if sl is not None:
        print(f"eigensym {n} {best_of(reps, lambda: sl.eigh(s, driver='ev')):.6g}")
    else:
        print(f"eigensym {n} {best_of(reps, lambda: np.linalg.eigh(s)):.6g}")
    t = best_of(reps, lambda: np.linalg.eig(a))
    print(f"eigen {n} {t:.6g}")
    print(f"eigen_lapack {n} {t:.6g}")
