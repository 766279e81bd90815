#!/usr/bin/python3
"""Reference values for tests/unit/smoothers_test.cpp, computed once with
NumPy/SciPy: python3 make_reference.py > reference.txt

Each block is 'name rows cols' followed by the values row by row."""
import numpy as np
import scipy.interpolate as si


def block(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    print(name, a.shape[0], a.shape[1])
    for row in a:
        print(" ".join(repr(float(v)) for v in row))


rng = np.random.default_rng(11)
n = 30
t = np.arange(n)
y = np.round(np.sin(t / 4.0) * 3 + 0.1 * t + rng.standard_normal(n) * 0.5, 2)
block("y", y)

# Hodrick-Prescott trend by a dense solve of (I + lambda K'K) tau = y.
K = np.zeros((n - 2, n))
for r in range(n - 2):
    K[r, r:r + 3] = [1, -2, 1]
for lam in (1600.0, 10.0):
    block(f"hp_{int(lam)}", np.linalg.solve(np.eye(n) + lam * K.T @ K, y))
# The equally spaced spline: (I + lambda Q R^-1 Q') fitted = y at unit spacing.
Q = K.T
R = np.diag(np.full(n - 2, 2 / 3)) + np.diag(np.full(n - 3, 1 / 6), 1) + np.diag(np.full(n - 3, 1 / 6), -1)
lam = 10.0
block("spline_time_10", np.linalg.solve(np.eye(n) + lam * Q @ np.linalg.solve(R, Q.T), y))

# A smoothing spline on irregular x, its fitted values at the knots and
# between them, and its degrees of freedom (trace of the smoother matrix).
x = np.round(np.sort(rng.uniform(0, 10, 12)), 3)
yx = np.round(np.cos(x) + rng.standard_normal(12) * 0.2, 3)
lam = 0.5
spl = si.make_smoothing_spline(x, yx, lam=lam)
block("sx", x)
block("sy", yx)
block("spline_fit", spl(x))
block("spline_at", spl(np.array([x[0] + 0.3, 5.0, x[-1] - 0.1])))
S = np.column_stack([si.make_smoothing_spline(x, e, lam=lam)(x) for e in np.eye(12)])
block("spline_df", [np.trace(S)])

# Epanechnikov kernel regression at h = 1.5 on the same points.
h = 1.5
fit, tr = [], 0.0
for xi in x:
    u = (xi - x) / h
    k = np.where(np.abs(u) <= 1, 0.75 * (1 - u * u), 0.0)
    fit.append((k * yx).sum() / k.sum())
    tr += 0.75 / k.sum()
block("kernel_fit", fit)
block("kernel_df", [tr])
