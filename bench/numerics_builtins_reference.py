#!/usr/bin/python3
"""NumPy reference timings for bench_numerics_builtins_bench: prints
'<operation> <n> <seconds>' for the same calls as bench/builtins/numerics.yv:
the symmetric eigenproblem with vectors (numpy.linalg.eigh), the general one
with vectors (numpy.linalg.eig, LAPACK dgeev) and the FFT of 2^20 complex
points, each the average over the same repetitions in CPU time."""
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("MKL_NUM_THREADS", "1")

import numpy as np  # noqa: E402


def average(reps, f):
    t0 = time.process_time()
    for _ in range(reps):
        f()
    return (time.process_time() - t0) / reps


rng = np.random.default_rng(3)
for n, reps in ((500, 8), (1000, 2)):
    a = rng.uniform(-1, 1, (n, n))
    s = a + a.T
    print(f"yv_eigensym {n} {average(reps, lambda: np.linalg.eigh(s)):.6g}")
    print(f"yv_eigen {n} {average(reps, lambda: np.linalg.eig(a)):.6g}")
n = 1 << 20
z = rng.uniform(0, 1, n) + 1j * rng.uniform(0, 1, n)
print(f"yv_fft {n} {average(10, lambda: np.fft.fft(z)):.6g}")
