#!/usr/bin/python3
"""NumPy/SciPy reference timings for bench_eigen_bench: prints '<operation> <n> <seconds>'.

The symmetric problem goes through LAPACK's dsyev (SciPy's eigh with
driver "ev"), the general one through dgeev (numpy.linalg.eig), and
eigen_lapack through dgeev called as the engine calls it."""
from reference_timing import bench_matrix, best_of  # also sets one thread before NumPy loads
import numpy as np

try:
    import scipy.linalg as sl
except ImportError:
    sl = None


for n in (200, 500, 1000):
    reps = 5 if n <= 200 else (3 if n <= 500 else 2)
    a = bench_matrix(n, 3)  # the matrix the benchmark program solves
    s = a + a.T
    if sl is not None:
        print(f"eigensym {n} {best_of(reps, lambda: sl.eigh(s, driver='ev')):.6g}")
    else:
        print(f"eigensym {n} {best_of(reps, lambda: np.linalg.eigh(s)):.6g}")
    t = best_of(reps, lambda: np.linalg.eig(a))
    print(f"eigen {n} {t:.6g}")
    if sl is not None:
        # dgeev called as IEigen_lapack calls it: on the rows as LAPACK reads
        # them (the transpose), left vectors, the workspace a query asks for.
        from scipy.linalg import lapack
        at = np.asfortranarray(a.T)
        lwork = int(lapack.dgeev_lwork(n, compute_vl=1, compute_vr=0)[0])
        t = best_of(reps, lambda: lapack.dgeev(at, compute_vl=1, compute_vr=0, lwork=lwork))
    print(f"eigen_lapack {n} {t:.6g}")
