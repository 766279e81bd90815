#!/usr/bin/python3
"""NumPy reference timings for bench_sorting_bench: prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads

import numpy as np


def column(n, kind):
    """The columns of the benchmark: random, ascending, descending, constant,
    random integers below n / 10."""
    rng = np.random.default_rng(12345)
    if kind == 1:
        return np.arange(n, dtype=float)
    if kind == 2:
        return np.arange(n, 0, -1, dtype=float)
    if kind == 3:
        return np.full(n, 0.5)
    u = rng.random(n)
    return np.floor(u * (n // 10)) if kind == 4 else u


for kind, name in enumerate(("sortc", "sortc_sorted", "sortc_reversed", "sortc_equal")):
    x = column(1000000, kind)
    print(f"{name} 1e6 {best_of(3, lambda: np.sort(x)):.6g}")
big = column(10000000, 0)
print(f"sortc 1e7 {best_of(1, lambda: np.sort(big)):.6g}")
repeats = column(1000000, 4)
print(f"unique 1e6 {best_of(3, lambda: np.unique(repeats)):.6g}")
print(f"cumsum 1e7 {best_of(3, lambda: np.cumsum(big)):.6g}")
