#!/usr/bin/python3
"""Writes tests/programs/numerics2/numerics2_reference.inc: reference values
for the eigen, Fourier, spline, time-series and ARMA built-ins, computed once
with NumPy and SciPy (Debian python3-numpy, python3-scipy). Run it again only
when a case changes."""
import os

import numpy as np
from scipy import linalg

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "numerics2", "numerics2_reference.inc")


def mat(m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    if m.size == 0:
        return "<>"
    return "<" + "; ".join(", ".join(repr(float(x)) for x in row) for row in m) + ">"


def sorted_complex(z):
    """2 x n: eigenvalues ordered by real part, then imaginary part."""
    z = np.asarray(z, dtype=complex)
    z = z[np.lexsort((z.imag, z.real))]
    return np.vstack([z.real, z.imag])


values = {}

# Eigenproblems. S symmetric, G general with one complex pair, B positive
# definite for the generalised problems.
S = np.array([[4, 1, 0.5, -1], [1, 3, 0.2, 0], [0.5, 0.2, 2, 0.3], [-1, 0, 0.3, 5]])
G = np.array([[2, -1, 3, 0.5], [4, 1, -2, 1], [-1, 3, 1, 2], [0.5, 2, -1, 4]])
B = np.array([[2, 0.5, 0, 0.1], [0.5, 1, 0.1, 0], [0, 0.1, 1, 0.2], [0.1, 0, 0.2, 3]])
values["eig_s"] = mat(np.linalg.eigvalsh(S)[::-1])
values["eig_g"] = mat(sorted_complex(np.linalg.eigvals(G)))
values["eig_sb"] = mat(linalg.eigh(S, B, eigvals_only=True)[::-1])
values["eig_gb"] = mat(sorted_complex(linalg.eigvals(G, B)))

with open(OUT, "w") as f:
    f.write("// eigen, Fourier, spline, time-series and ARMA built-ins: written by\n")
    f.write("// tests/data/numerics2/make_reference.py, do not edit.\n")
    for name, text in values.items():
        f.write("static decl s_%s = %s;\n" % (name, text))
