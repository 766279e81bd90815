#!/usr/bin/python3
"""Reference values for the cumulation program test, computed with NumPy.

Writes tests/programs/stdlib/cumulation_reference.inc: a function that
returns an array of the inputs x and v, then the expected matrices in the
order the program checks them.
Run: /usr/bin/python3 tests/data/cumulation/make_reference.py
"""
import os

import numpy as np

T = 8
t = np.arange(T, dtype=float)
# x = sin(t + 1) ~ cos(0.5 t) in the program: T x 2.
x = np.column_stack([np.sin(t + 1.0), np.cos(0.5 * t)])


def ar_filter(x, coef_of):
    """y_t = x_t + sum_i a_i(t, j) y_(t-i) from t = p on, y_t = x_t before."""
    y = x.copy()
    p = coef_of(0, 0).size
    for s in range(p, x.shape[0]):
        for j in range(x.shape[1]):
            a = coef_of(s, j)
            y[s, j] = x[s, j] + np.dot(a, y[s - 1::-1, j][:p])
    return y


refs = [x]
# cumsum(x, <0.5, -0.25>): one pair of coefficients for every column.
refs.append(ar_filter(x, lambda s, j: np.array([0.5, -0.25])))
# cumsum(x, <0.5, 0.1; -0.3, 0.2>): a row of coefficients per column.
per_col = np.array([[0.5, 0.1], [-0.3, 0.2]])
refs.append(ar_filter(x, lambda s, j: per_col[j]))
# cumsum(x, range(1, T)' / 10): a coefficient per observation.
per_time = (np.arange(1, T + 1, dtype=float) / 10).reshape(T, 1)
refs.append(ar_filter(x, lambda s, j: per_time[s]))
# cumprod(1 + x / 4, 2): y_t = x_t y_(t-1) y_(t-2) from t = 2.
z = 1 + x / 4
y = np.zeros_like(z)
y[:2] = z[:2]
for s in range(2, T):
    y[s] = z[s] * y[s - 1] * y[s - 2]
refs.append(y)
# cumulate(x, A1, A2): y_t = x_t + y_(t-1) A1 + y_(t-2) A2.
A1 = np.array([[0.5, 0.1], [-0.2, 0.3]])
A2 = np.array([[0.1, 0.0], [0.05, -0.1]])
y = np.zeros_like(x)
for s in range(T):
    acc = np.zeros(2)
    if s >= 1:
        acc += y[s - 1] @ A1
    if s >= 2:
        acc += y[s - 2] @ A2
    y[s] = acc + x[s]
refs.append(y)
# discretize(sin(1..20) as a row, -1, 1, 5, 1): linear binning on 5 points.
v = np.sin(np.arange(1, 21, dtype=float))
refs.insert(1, v.reshape(1, -1))
lo, hi, m = -1.0, 1.0, 5
h = (hi - lo) / (m - 1)
counts = np.zeros(m)
for value in v:
    pos = (value - lo) / h
    if 0 < pos < m - 1:
        i = int(np.floor(pos))
        counts[i] += (lo + (i + 1) * h - value) / h
        counts[i + 1] += (value - lo - i * h) / h
    else:
        k = int(np.floor(pos + 0.5))
        if 0 <= k < m:
            counts[k] += 1
refs.append(counts.reshape(1, m))


def matrix_text(m):
    rows = [", ".join("%.17g" % e for e in row) for row in np.atleast_2d(m)]
    return "<" + "; ".join(rows) + ">"


here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "programs", "stdlib", "cumulation_reference.inc")
with open(out, "w") as f:
    f.write("// Made by tests/data/cumulation/make_reference.py (NumPy); do not edit.\n")
    f.write("cumulation_reference()\n{\n    return {\n")
    f.write(",\n".join("        " + matrix_text(r) for r in refs))
    f.write("\n    };\n}\n")
