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

# The long data set, 64,000 x 10: the ".csv" file laid out as savemat writes
# it (a row of names, a column of dates, numbers to 15 digits), read whole
# with its names row skipped and its dates column left out; the text matrix
# as numbers of 17 digits, one row a line.
y = np.random.default_rng(12345).random((64000, 10)) * 2 - 1
with tempfile.TemporaryDirectory() as d:
    csv, text = os.path.join(d, "long.csv"), os.path.join(d, "long.txt")
    with open(csv, "w") as f:
        f.write("," + ",".join(f"Var{i + 1}" for i in range(y.shape[1])))
        for t, row in enumerate(y):
            f.write(f"\n{t + 1}-1," + ",".join("%.15g" % v for v in row))
    np.savetxt(text, y, fmt="%25.16e")
    columns = range(1, y.shape[1] + 1)
    print(f"loadmat_csv 6.4e5 {best_of(5, lambda: np.loadtxt(csv, delimiter=',', skiprows=1, usecols=columns)):.6g}")
    print(f"loadmat_text 6.4e5 {best_of(5, lambda: np.loadtxt(text)):.6g}")
