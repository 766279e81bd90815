#!/usr/bin/python3
"""NumPy reference timings for bench_statistics_bench (SciPy's ndtr for probn):
prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads
import numpy as np
import scipy.special


rng = np.random.default_rng(1)
rows, big = 1000000, 10000000
data = rng.uniform(-1, 1, (rows, 10))
print(f"meanc {rows} {best_of(5, lambda: data.mean(axis=0)):.6g}")
print(f"varc {rows} {best_of(5, lambda: data.var(axis=0)):.6g}")
positive = rng.uniform(0.5, 1.5, (1, big))
spread = rng.uniform(-5, 5, (1, big))
column = positive.reshape(big, 1).copy()
print(f"sqrt {big} {best_of(5, lambda: np.sqrt(positive)):.6g}")
print(f"sqrt_column {big} {best_of(5, lambda: np.sqrt(column)):.6g}")
print(f"exp {big} {best_of(5, lambda: np.exp(spread)):.6g}")
print(f"log {big} {best_of(5, lambda: np.log(positive)):.6g}")
print(f"probn {big} {best_of(5, lambda: scipy.special.ndtr(spread)):.6g}")


def loop(f, x):
    """y = f(x) as a loop does it: the last result is held while the next one
    is made."""
    held = [f(x)]

    def step():
        held[0] = f(x)

    return best_of(5, step)


print(f"exp_loop {big} {loop(np.exp, spread):.6g}")
print(f"log_loop {big} {loop(np.log, positive):.6g}")
