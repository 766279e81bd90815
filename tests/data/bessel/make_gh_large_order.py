#!/usr/bin/python3
"""Writes gh_large_order.csv: the GH density (densgh) at orders |nu| from
1e4 to 1e307, at 25 digits, from K_nu(z) = int_0^inf e^(-z cosh t)
cosh(nu t) dt (log_ke_integral of make_log_k.py beside this file) in a
working precision raised past the size of nu log nu, so that the density's
logarithm, a difference of such terms, keeps its digits.  One case per
line: x, nu, delta, gamma, beta, density (0 where it is below the least
double)."""
import os

import mpmath as mp

here = os.path.dirname(os.path.abspath(__file__))
source = open(os.path.join(here, "make_log_k.py")).read().split("def log_ke(")[0]
exec(source.replace("mp.mp.dps = 50", "mp.mp.dps = DPS"))


def gh(x, nu, d, g, b):
    global DPS
    DPS = int(mp.log10(abs(mp.mpf(float(nu))) * 800)) + 30
    mp.mp.dps = DPS
    x, nu, d, g, b = [mp.mpf(float(v)) for v in (x, nu, d, g, b)]
    a, q = mp.sqrt(g * g + b * b), mp.sqrt(d * d + x * x)
    l1, l2 = log_ke_integral(abs(nu - mp.mpf(0.5)), a * q), log_ke_integral(abs(nu), d * g)
    mp.mp.dps = DPS
    e = d * g - a * q + b * x
    return mp.exp(nu * mp.log(g / d) + (nu - mp.mpf(0.5)) * (mp.log(q) - mp.log(a)) + l1 - l2 + e) / mp.sqrt(2 * mp.pi)


def cases():
    """(x, nu, delta, gamma, beta): every shape and x up to nu = 1e15, fewer
    beyond, where each integral takes seconds at hundreds of digits."""
    for nu in [1e4, 3e5, 1e6, 1e8, 1e10, 1e15, 1e20, 1e50, 1e100, 1e300, 1e307]:
        shapes = SHAPES if nu <= 1e15 else SHAPES[:3] if nu <= 1e50 else [SHAPES[0], SHAPES[2]]
        xs = [0.0, 2.0, -3.0, 1e3, 1e8] if nu <= 1e15 else [0.0, 2.0, 1e3] if nu <= 1e50 else [2.0]
        for sign in [1, -1]:
            for d, g, b in shapes:
                for x in xs:
                    yield x, sign * nu, d, g, b


SHAPES = [(2, 2, 0), (1, 3, -1), (2, 2, 2), (1e3, 1e-3, 0), (0.5, 100, 50), (1e-5, 1e5, 1e3)]
if __name__ == "__main__":
    import sys
    # make_gh_large_order.py [part count]: the cases of one part (for
    # running parts side by side), printed; without arguments all of them
    # into gh_large_order.csv.
    part, count = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) > 2 else (0, 1)
    rows = []
    for i, (x, nu, d, g, b) in enumerate(cases()):
        if i % count != part:
            continue
        v = gh(x, nu, d, g, b)
        rows.append("%.17g,%.17g,%.17g,%.17g,%.17g,%s" % (x, nu, d, g, b, "0" if v < mp.mpf("2.2250738585072014e-308")
                                                          else mp.nstr(v, 25, min_fixed=1, max_fixed=0)))
        if count > 1:
            print(rows[-1], flush=True)
    if count == 1:
        with open(os.path.join(here, "gh_large_order.csv"), "w") as f:
            f.write("\n".join(rows) + "\n")
