#!/usr/bin/python3
"""NumPy reference timings for bench_matrix_files_bench: prints '<operation> <n> <seconds>'."""
import os
import tempfile

from reference_timing import best_of  # also sets one thread before NumPy loads

import numpy as np


# Binary transfers take milliseconds: more runs steady their best time.
x = np.random.default_rng(12345).random((1000, 1000)) * 2 - 1
with tempfile.TemporaryDirectory() as d:
    binary, text = os.path.join(d, "m.npy"), os.path.join(d, "m.txt")
    print(f"savemat_binary 1e6 {best_of(10, lambda: np.save(binary, x)):.6g}")
    print(f"loadmat_binary 1e6 {best_of(10, lambda: np.load(binary)):.6g}")
    print(f"savemat_text 1e6 {best_of(3, lambda: np.savetxt(text, x, fmt='%25.16e')):.6g}")
    print(f"loadmat_text 1e6 {best_of(3, lambda: np.loadtxt(text)):.6g}")
