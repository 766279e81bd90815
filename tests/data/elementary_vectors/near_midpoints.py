#!/usr/bin/python3
"""Arguments of exp and log where the machine's C library (Python's math.exp
and math.log) does not return the correctly rounded value: their exact
values lie so close to a rounding midpoint that the library's own error
takes it to the other side. A vector kernel that rounds its own value must
hand these elements to the library, or it returns other bits. Exact values
in 40-digit arithmetic; writes near_midpoints.txt beside this script, one
"<function> <argument as a C hexadecimal>" a line, 100 for each range: exp
near 0, over [-5, 5] and at both ends of its normal range; log near 1, over
[0.5, 1.5] and over every exponent. (Under another C library they are still
arguments close to a midpoint.)"""
import math
import os
import random

import mpmath as mp

mp.mp.dps = 40
PER_RANGE = 100


def collect(rng, draw, name, count):
    exact = mp.exp if name == "exp" else mp.log
    library = math.exp if name == "exp" else math.log
    out = []
    while len(out) < count:
        x = draw(rng)
        if float(exact(mp.mpf(x))) != library(x):
            out.append(x)
    return out


def main():
    rng = random.Random(20261213)
    u = lambda lo, hi: (lambda g: g.uniform(lo, hi))
    cases = [
        ("exp", u(-1e-3, 1e-3)),
        ("exp", u(-5, 5)),
        ("exp", u(-707.5, -650)),
        ("exp", u(650, 709.7)),
        ("log", lambda g: 1 + g.uniform(-2**-7, 2**-7)),
        ("log", u(0.5, 1.5)),
        ("log", lambda g: math.exp(g.uniform(-700, 700))),
    ]
    lines = []
    for name, draw in cases:
        lines += [f"{name} {x.hex()}" for x in collect(rng, draw, name, PER_RANGE)]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "near_midpoints.txt")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
