#!/usr/bin/python3
"""NumPy reference timings for bench_matrix_files_bench: prints '<operation> <n> <seconds>'."""
import os
import tempfile
import time

import numpy as np


def best_of(reps, f):
    best = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - t0)
    return best


x = np.random.default_rng(12345).random((1000, 1000)) * 2 - 1
with tempfile.TemporaryDirectory() as d:
    binary, text = os.path.join(d, "m.npy"), os.path.join(d, "m.txt")
    print(f"savemat_binary 1e6 {best_of(3, lambda: np.save(binary, x)):.6g}")
    print(f"loadmat_binary 1e6 {best_of(3, lambda: np.load(binary)):.6g}")
    print(f"savemat_text 1e6 {best_of(3, lambda: np.savetxt(text, x, fmt='%25.16e')):.6g}")
    print(f"loadmat_text 1e6 {best_of(3, lambda: np.loadtxt(text)):.6g}")
