#!/usr/bin/python3
"""Reference values for the decomposition tests, computed with NumPy/SciPy.

Writes reference.txt beside this script: blocks of
    name rows cols
    values, one row per line (%.17g)
The inputs are made here from fixed formulas so that the tests can rebuild
them without reading anything but this file.
Run: /usr/bin/python3 tests/data/decomp/gen_reference.py
"""
import os

import numpy as np
from scipy import stats

blocks = []


def put(name, m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    blocks.append((name, m))


# Regression data: T = 12 observations, an intercept and two regressors.
T = 12
t = np.arange(T, dtype=float)
X = np.column_stack([np.ones(T), np.sin(t + 1.0), np.cos(0.5 * t) + 0.1 * t])
Y = np.column_stack([1.0 + 2.0 * X[:, 1] - X[:, 2] + 0.25 * np.sin(3.0 * t),
                     0.5 * X[:, 2] + 0.1 * np.cos(7.0 * t)])
put("ols_x", X)
put("ols_y", Y)
B, *_ = np.linalg.lstsq(X, Y, rcond=None)
put("ols_b", B.T)                      # n x k: one row per series
put("ols_xtxinv", np.linalg.inv(X.T @ X))

# Singular values of a 5 x 3 and of a rank-deficient 4 x 4 matrix.
A = np.array([[4.0, 1.0, -2.0], [2.0, 3.0, 0.5], [-1.0, 0.0, 6.0],
              [0.5, -2.5, 1.0], [3.0, 3.0, 3.0]])
put("svd_a", A)
put("svd_w", np.linalg.svd(A, compute_uv=False))
S = np.array([[1.0, 2.0, 3.0, 4.0], [2.0, 4.0, 6.0, 8.0],
              [1.0, 0.0, -1.0, 2.0], [0.0, 1.0, 0.5, -3.0]])
S[3] = S[0] - S[2]                     # rank 2: row 1 is twice row 0
put("svd_s", S)
put("svd_s_w", np.linalg.svd(S, compute_uv=False))

# Moore-Penrose inverse of a wide rank-2 matrix.
G = np.array([[1.0, 2.0, 0.0, -1.0], [0.0, 1.0, 1.0, 2.0], [1.0, 3.0, 1.0, 1.0]])
put("pinv_a", G)
put("pinv", np.linalg.pinv(G))

# Moments of one column: count, mean, variance (divisor n), m3, m4, and the
# standardised forms.
z = np.array([1.0, 2.5, -0.5, 4.0, 3.0, 7.5, 0.25, 2.0])
put("mom_x", z.reshape(-1, 1))
d = z - z.mean()
raw = [len(z), z.mean(), np.mean(d**2), np.mean(d**3), np.mean(d**4), np.mean(d**5)]
put("mom_raw", np.array(raw).reshape(-1, 1))
std = [len(z), z.mean(), np.sqrt(np.mean(d**2)), stats.skew(z),
       stats.kurtosis(z, fisher=False), np.mean(d**5) / np.mean(d**2)**2.5]
put("mom_std", np.array(std).reshape(-1, 1))
put("corr", np.corrcoef(X[:, 1:].T))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.txt")
with open(out, "w") as f:
    for name, m in blocks:
        f.write("%s %d %d\n" % (name, m.shape[0], m.shape[1]))
        for row in m:
            f.write(" ".join("%.17g" % v for v in row) + "\n")
