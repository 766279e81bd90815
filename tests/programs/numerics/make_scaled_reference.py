#!/usr/bin/env python3
"""Writes scaled_reference.inc for scaled_matrices.yv: eigenvalues, norms,
the inverse and the log-determinant of matrices scaled toward the ends of
the double range, computed by mpmath at 40 digits (NumPy's own routines
overflow or underflow on some of them) and rounded once to doubles."""
import mpmath as mp

mp.mp.dps = 40
S = mp.matrix([[4, 1, 2], [1, 5, 1], [2, 1, 6]])
A = mp.matrix([[1, 1], [1, -1]])


def row(name, values):
    return "static decl %s = <%s>;" % (name, ", ".join(repr(float(v)) for v in values))


def eigvals(m):
    return sorted(mp.eigsy(m)[0], reverse=True)


def norm2(m):
    return max(mp.svd_r(m, compute_uv=False))


big = mp.mpf("1e308")
lines = [
    "// Matrices near the ends of the double range: written by",
    "// make_scaled_reference.py, do not edit.",
    row("s_eig_small", eigvals(S * mp.mpf("1e-150"))),
    row("s_eig_huge", eigvals(A * big)),
    row("s_norm2", [norm2(S * mp.mpf("1e160")), norm2(S * mp.mpf("1e-200"))]),
    row("s_normf", [mp.mnorm(S * mp.mpf("1e300"), "f"), mp.mnorm(A * mp.mpf("1e-308"), "f")]),
    row("s_inv_huge", list((A * big) ** -1)),
    row("s_logdet_huge", [mp.log(abs(mp.det(A * big))), mp.sign(mp.det(A * big))]),
]
with open("scaled_reference.inc", "w") as f:
    f.write("\n".join(lines) + "\n")
