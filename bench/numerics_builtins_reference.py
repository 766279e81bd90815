#!/usr/bin/python3
"""NumPy reference timings for bench_numerics_builtins_bench: prints
'<operation> <n> <seconds>' for the same calls as bench/builtins/numerics.yv:
numpy.linalg.inv, det, cholesky, LU factor and solve (scipy.linalg.lu_factor
and lu_solve: LAPACK dgetrf/dgetrs), the raw Householder QR
(numpy.linalg.qr(mode="raw"), dgeqrf), the SVD with both sets of vectors
(numpy.linalg.svd, dgesdd), the symmetric eigenproblem with vectors (numpy.linalg.eigh), the general one
with vectors (numpy.linalg.eig, LAPACK dgeev) and the FFT of 2^20 complex
points, each the average over the same repetitions in CPU time."""
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("MKL_NUM_THREADS", "1")

import numpy as np  # noqa: E402
import scipy.linalg  # noqa: E402


def average(reps, f):
    t0 = time.process_time()
    for _ in range(reps):
        f()
    return (time.process_time() - t0) / reps


rng = np.random.default_rng(3)
for n, reps in ((500, 8), (1000, 2)):
    a = rng.uniform(-1, 1, (n, n))
    s = a + a.T
    p = a @ a.T + n * np.eye(n)
    b = np.ones((n, 1))
    d = a * (2 / np.sqrt(n))  # a determinant within the range of doubles
    print(f"yv_invert {n} {average(reps, lambda: np.linalg.inv(a)):.6g}")
    print(f"yv_determinant {n} {average(reps, lambda: np.linalg.det(d)):.6g}")
    print(f"yv_choleski {n} {average(reps, lambda: np.linalg.cholesky(p)):.6g}")
    print(f"yv_declu+solvelu {n} "
          f"{average(reps, lambda: scipy.linalg.lu_solve(scipy.linalg.lu_factor(a), b)):.6g}")
    print(f"yv_decqr {n} {average(reps, lambda: np.linalg.qr(a, mode='raw')):.6g}")
    print(f"yv_decsvd {n} {average(reps, lambda: np.linalg.svd(a)):.6g}")
    print(f"yv_eigensym {n} {average(reps, lambda: np.linalg.eigh(s)):.6g}")
    print(f"yv_eigen {n} {average(reps, lambda: np.linalg.eig(a)):.6g}")
n = 1 << 20
z = rng.uniform(0, 1, n) + 1j * rng.uniform(0, 1, n)
print(f"yv_fft {n} {average(10, lambda: np.fft.fft(z)):.6g}")
