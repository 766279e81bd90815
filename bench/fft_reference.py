#!/usr/bin/python3
"""NumPy reference timings for bench_fft_bench: prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads

import numpy as np


rng = np.random.default_rng(1)
for name, n in (("fft", 1 << 20), ("fft", 1000000), ("fft", 1000003), ("rfft", 1 << 20)):
    if name == "fft":
        x = rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n)
        print(f"fft {n} {best_of(10, lambda: np.fft.fft(x)):.6g}")
    else:
        x = rng.uniform(-1, 1, n)
        print(f"rfft {n} {best_of(10, lambda: np.fft.rfft(x)):.6g}")
