#!/usr/bin/python3
"""Peers of bench_saving_bench, in wall time: NumPy's savetxt of the same
1000 x 1000 matrix (no sync), and an append of 100 doubles to a file that
holds n, with a plain open in append mode. Prints '<operation> <n> <seconds>'."""
import os
import tempfile
import time

from reference_timing import best_of

import numpy as np


def best_wall(reps, f):
    return best_of(reps, f, time.perf_counter)


x = np.random.default_rng(12345).random((1000, 1000)) * 2 - 1
with tempfile.TemporaryDirectory(dir="/var/tmp") as d:
    text = os.path.join(d, "m.txt")
    print(f"save_text 1e6 {best_wall(3, lambda: np.savetxt(text, x, fmt='%25.16e')):.6g}")
    data = os.path.join(d, "d.bin")
    block = (np.arange(100) * 0.5).tobytes()

    def append():
        with open(data, "ab") as f:
            f.write(block)

    for n in (10000, 1000000):
        np.zeros(n).tofile(data)
        print(f"append {float(n):g} {best_wall(5, append):.6g}")
