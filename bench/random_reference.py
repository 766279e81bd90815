#!/usr/bin/python3
"""NumPy reference timings for bench_random_bench: prints '<operation> <n> <seconds>'
for the same draws from default_rng (PCG64): uniforms, standard normals,
gamma(2.5) and Poisson(50); the built-in rows (and the gamma filler's) get
the same NumPy times."""
from reference_timing import best_of  # also sets one thread before NumPy loads

import numpy as np


rng = np.random.default_rng(1)
big, small = 10_000_000, 1_000_000
cases = [
    ("ranu", big, lambda: rng.random(big)),
    ("rann", big, lambda: rng.standard_normal(big)),
    ("gamma", small, lambda: rng.gamma(2.5, 1.0, small)),
    ("poisson", small, lambda: rng.poisson(50.0, small)),
]
for name, n, f in cases:
    t = best_of(3, f)
    print(f"{name} {n} {t:.6g}")
    builtin = {"ranu": "ranu", "rann": "rann", "gamma": "rangamma", "poisson": "ranpoisson"}[name]
    print(f"{builtin}_builtin {n} {t:.6g}")
    if name == "gamma":
        print(f"gamma_fill {n} {t:.6g}")
