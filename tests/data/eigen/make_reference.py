#!/usr/bin/python3
"""Reference eigenvalues for tests/unit/eigen_test.cpp, computed once with
NumPy/SciPy: python3 make_reference.py > reference.txt

Each block is 'name rows cols' followed by the values row by row."""
import numpy as np
import scipy.linalg as sl

np.set_printoptions(precision=17)


def block(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    print(name, a.shape[0], a.shape[1])
    for row in a:
        print(" ".join(repr(float(x)) for x in row))


# Fixed matrices with simple rational entries, so the C++ test can type them.
sym = np.array([[4, 1, -2, 2, 0, 1],
                [1, 2, 0, 1, 3, -1],
                [-2, 0, 3, -2, 1, 0],
                [2, 1, -2, -1, 0, 2],
                [0, 3, 1, 0, 5, 1],
                [1, -1, 0, 2, 1, -3]], dtype=float)
gen = np.array([[1, 2, 0, -1, 3, 0],
                [-2, 1, 1, 0, 0, 2],
                [0, -1, 3, 2, 1, 0],
                [4, 0, -2, 1, 0, 1],
                [1, 1, 0, -3, 2, 1],
                [0, 2, 1, 0, -1, -2]], dtype=float)
spd = np.array([[6, 1, 0, 1, 0, 0],
                [1, 5, 1, 0, 1, 0],
                [0, 1, 4, 1, 0, 1],
                [1, 0, 1, 5, 1, 0],
                [0, 1, 0, 1, 6, 1],
                [0, 0, 1, 0, 1, 4]], dtype=float)

block("sym", sym)
block("sym_eval", np.sort(np.linalg.eigvalsh(sym))[::-1])
block("gen", gen)
w = np.linalg.eigvals(gen)
w = w[np.lexsort((w.imag, w.real))]
block("gen_eval", np.vstack([w.real, w.imag]))
block("spd", spd)
block("gensym_eval", np.sort(sl.eigh(sym, spd, eigvals_only=True))[::-1])
coef = [-1.0, -7.0, 1.0, 6.0, 2.0]  # x^5 - x^4 - 7x^3 + x^2 + 6x + 2
r = np.roots([1.0] + coef)
r = r[np.lexsort((r.imag, r.real))]
block("poly_coef", coef)
block("poly_roots", np.vstack([r.real, r.imag]))
