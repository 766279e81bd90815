#!/usr/bin/python3
"""Writes cumprod_left_range_reference.inc for cumprod_left_range.yv: the
cumulative products of its columns as cumprod forms them where a column's
last product is not a normal double, every partial product formed again
from the first row as a fraction in [0.5, 1) and an exponent of its own
(frexp), the fraction rounded at each step, each row rounded once into the
doubles (ldexp). Only the rows from TAIL on are written (the rows before
are normal products, which the program checks against its own loop).
Plain Python (no packages); run it again only when a case changes."""
import math
import os

T, TAIL = 400, 180


def columns():
    u = [(k * 7919 % 997 + 1) / 4000.0 for k in range(T)]
    c1 = [v * (1 - 2 * (k % 2)) for k, v in enumerate(u)]
    c2 = list(u)
    c2[320] = 2.0 ** 200
    c3 = list(u)
    c3[0] = 1.5 * 2.0 ** -1060
    for k in range(1, 21):
        c3[k] = 2.0 ** 30
    c4 = list(u)
    c4[100] = 0.0
    c5 = [0.999 + v / 1000 for v in u]
    c6 = list(u)
    c6[280] = 2.0 ** -100 / 3
    c6[283] = 2.0 ** 300
    c7 = list(u)
    c7[350] = float("nan")
    c8 = list(u)
    c8[200] = c8[201] = 2.0 ** 1000
    c9 = c6[:284] + c5[284:]
    return [u, c1, c2, c3, c4, c5, c6, c7, c8, c9]


def cumprod(x):
    y = [0.0 + x[0]]
    for v in x[1:]:
        y.append(0.0 + v * y[-1])
    last = y[-1]
    if last != 0 and math.isfinite(last) and abs(last) >= 2.0 ** -1022:
        return y
    if not all(math.isfinite(v) for v in x):
        return y
    f, e = math.frexp(y[0])
    for t in range(1, len(x)):
        m, k = math.frexp(x[t])
        f, j = math.frexp(f * m)
        e += k + j
        try:
            y[t] = 0.0 + math.ldexp(f, max(-4000, min(4000, e)))
        except OverflowError:
            y[t] = math.copysign(math.inf, f)
    return y


ys = [cumprod(c) for c in columns()]
rows = [", ".join(("%.17g" % ys[j][t]).replace("nan", ".NaN").replace("inf", ".Inf") for j in range(len(ys))) for t in range(TAIL, T)]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "cumprod_left_range_reference.inc"), "w") as out:
    out.write("// Made by make_cumprod_left_range_reference.py; do not edit.\n")
    out.write("static decl s_tail = <" + "; ".join(rows) + ">;\n")
