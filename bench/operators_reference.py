#!/usr/bin/python3
"""NumPy reference timings for bench_operators_bench: prints '<operation> <n> <seconds>'."""
from reference_timing import best_of  # also sets one thread before NumPy loads
import numpy as np


def filled(n):
    return (0.001 * np.arange(n * n, dtype=float) - 0.5).reshape(n, n)


def read_loop(m):
    s = 0.0
    rows, cols = m.shape
    for i in range(rows):
        for j in range(cols):
            s += m[i, j]
    return s


def write_loop(m):
    rows, cols = m.shape
    for i in range(rows):
        for j in range(cols):
            m[i, j] = i + j


def add_loop(x, count):
    for _ in range(count):
        x = x + 1
    return x


for n in (10, 100):
    m = filled(n)
    print(f"index_read {n} {best_of(5, lambda: read_loop(m)):.6g}")
    print(f"index_write {n} {best_of(5, lambda: write_loop(m)):.6g}")
for n in (2, 4, 10):
    x = filled(n)
    print(f"add_one_x10000 {n} {best_of(5, lambda: add_loop(x, 10000)):.6g}")
for n in (4, 10, 100):
    a, b = filled(n), filled(n)
    reps = 1000 if n <= 10 else 20

    def products():
        for _ in range(reps):
            a @ b

    print(f"opr_product {n} {best_of(5, products) / reps:.6g}")
