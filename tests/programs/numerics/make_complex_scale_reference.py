#!/usr/bin/env python3
"""Writes complex_scale_reference.inc for complex_scale.yv: the square
roots, products and quotients of complex numbers with small integer parts
times 2^k over the whole range of doubles, computed by mpmath at 50 digits
from the exact doubles and rounded once (an infinity where a part passes
the largest double)."""
import math

import mpmath as mp

mp.mp.dps = 50
ROOTS = [(3, -7), (-5, 1), (-4, 0), (1, 6)]
KS = list(range(-1074, 1024, 13)) + [1020, 1021]
A, B = (3, -7), (-5, 1)
KD = [-1074, -1030, -700, -501, -499, 0, 499, 501, 700, 1000, 1020]


def z(pair, k):
    return mp.mpc(math.ldexp(pair[0], k), math.ldexp(pair[1], k))


def text(x):
    x = float(x)
    if math.isinf(x):
        return "-.Inf" if x < 0 else ".Inf"
    return repr(x)


def row(name, values):
    return "static decl %s = <%s>;" % (name, ", ".join(text(v) for v in values))


lines = [
    "// Complex numbers times 2^k: written by make_complex_scale_reference.py,",
    "// do not edit.",
    row("s_ks", KS),
    row("s_kd", KD),
]
for i, pair in enumerate(ROOTS):
    roots = [mp.sqrt(z(pair, k)) for k in KS]
    lines.append(row("s_sqrt_re%d" % i, [r.real for r in roots]))
    lines.append(row("s_sqrt_im%d" % i, [r.imag for r in roots]))
prod = [z(A, ka) * z(B, kb) for ka in KD for kb in KD]
quot = [z(A, ka) / z(B, kb) for ka in KD for kb in KD]
lines.append(row("s_mul_re", [v.real for v in prod]))
lines.append(row("s_mul_im", [v.imag for v in prod]))
lines.append(row("s_div_re", [v.real for v in quot]))
lines.append(row("s_div_im", [v.imag for v in quot]))
with open("complex_scale_reference.inc", "w") as f:
    f.write("\n".join(lines) + "\n")
