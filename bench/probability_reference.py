#!/usr/bin/python3
"""SciPy reference timings for bench_probability_bench, over the same
arguments: prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads

import numpy as np
from scipy import special


n = 1000000
i = np.arange(n, dtype=float)
grid = (i + 0.5) / n
golden = np.modf(0.6180339887498949 * i)[0]
x = -10 + 20 * grid
g = 100 * grid
a = 0.5 + 99.5 * golden
gx = 200 * grid
df = 1 + np.floor(30 * golden)
print(f"phi {n} {best_of(5, lambda: special.ndtr(x).sum()):.6g}")
print(f"phi_inverse {n} {best_of(5, lambda: special.ndtri(grid).sum()):.6g}")
print(f"log_gamma {n} {best_of(5, lambda: special.gammaln(g).sum()):.6g}")
print(f"gamma_p {n} {best_of(5, lambda: special.gammainc(a, gx).sum()):.6g}")
print(f"t_cdf {n} {best_of(5, lambda: special.stdtr(df, x).sum()):.6g}")
