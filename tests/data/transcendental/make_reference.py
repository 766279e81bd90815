#!/usr/bin/python3
"""Writes reference.csv: reference values of the transcendental functions
(factorial, binomial, polygamma, incomplete gamma and beta, erf and complex
erf, Dawson's integral, exponential integrals, Bessel functions) from mpmath
in 40-digit arithmetic.  One case per line: function, up to three
arguments, value (17 significant digits; the complex erf gives real and
imaginary parts as two functions)."""
import os

import mpmath as mp

mp.mp.dps = 40
rows = []


def add(name, args, value):
    if not mp.isfinite(value) or abs(value) > 1.7e308:
        return  # beyond the doubles
    args = list(args) + [0] * (3 - len(args))
    rows.append("%s,%s,%.17g" % (name, ",".join("%.17g" % a for a in args), float(value)))


for x in [0.3, 3.4, 7, 19.4, 19.6, 25, 100.2, 170]:
    add("factorial", [x], mp.factorial(mp.floor(x + 0.5)))
for n, k in [(5, 2), (5, 5), (19, 7), (19, 19), (30, 10), (52, 5), (60, 25), (70, 49), (100, 50),
             (1000, 3), (1000, 500), (7, 0)]:
    add("binomial", [n, k], mp.binomial(n, k))
for n in [0, 1, 2, 3, 6]:
    for x in [0.01, 0.5, 1, 3.3, 8.4, 8.6, 50, 1e4]:
        add("polygamma", [x, n], mp.polygamma(n, x))
# Incomplete gamma: the series (x <= 1 or x < a), the continued fraction,
# the normal approximation above a = 1000.
# the 149-term limit of the series shows just below large shapes.
for a in [0.1, 0.5, 1, 3.5, 10, 100, 500, 999.5, 1000.5, 3000]:
    for x in [1e-3, 0.5, 1, 2, 0.5 * a, 0.9 * a, 0.99 * a, 0.999 * a, a, 1.1 * a, 2 * a + 5, 1e3]:
        p = mp.gammainc(a, 0, x, regularized=True)
        q = mp.gammainc(a, x, mp.inf, regularized=True)
        add("gammaP", [x, a], p)
        add("gammaQ", [x, a], q)
for a in [0.5, 1, 3, 20, 200]:
    for b in [0.5, 2, 7, 150]:
        for x in [0.01, 0.2, 0.5, 0.8, 0.99, (a + 1) / (a + b + 2)]:
            add("betainc", [x, a, b], mp.betainc(a, b, 0, x))
for x in [1e-300, 1e-20, 1e-8, 0.01, 0.3, 0.49, 0.51, 1, 2, 3, 5, -0.2, -2.5]:
    add("erf", [x], mp.erf(x))
for x in [0, 0.1, -1, 2, 3.5, 5, -7]:
    for y in [1e-40, 0.2, -1, 2.5, 4, 7]:
        with mp.workdps(120):  # the parts may be 1e-60 beside each other
            v = mp.erf(mp.mpc(x, y))
        add("cerf_re", [x, y], v.real)
        add("cerf_im", [x, y], v.imag)
for x in [1e-9, 1e-5, 0.1, 0.24, 0.26, 0.7, 1.3, 2.2, 3.7, 5, 6.9, 7.2, 7.3, 10, 100, 1e5, 1e8, -1.5]:
    add("dawson", [x], mp.sqrt(mp.pi) / 2 * mp.exp(-x * x) * mp.erfi(x))
for x in [1e-10, 1e-3, 0.3, 0.3725, 0.37250741, 0.4, 1, 2, 10, 39.9, 40.1, 100, 700, 710]:
    for s in (1, -1):
        add("ei", [s * x], mp.ei(s * x))
        add("eie", [s * x], mp.ei(s * x) * mp.exp(-s * x))
    add("e1", [x], mp.e1(x))
# Orders 0 and 1 across the switches at 2 (K), 3 (I), 4 (J, Y) and 8.
bes = {"I": mp.besseli, "J": mp.besselj, "K": mp.besselk, "Y": mp.bessely}
for x in [1e-9, 1e-3, 0.1, 0.5, 1, 1.9, 2, 2.1, 2.9, 3, 3.1, 3.9, 4, 4.1, 6, 7.9, 8, 8.1, 15, 30, 100, 500, 700]:
    for o in (0, 1):
        for t in "IJKY":
            add("bessel01", [x, ord(t), o], bes[t](o, x))
        add("bessel01", [x, ord("I") + 100, o], mp.besseli(o, x) * mp.exp(-x))
        add("bessel01", [x, ord("K") + 100, o], mp.besselk(o, x) * mp.exp(x))
    add("bessel01", [-x, ord("J"), 1], mp.besselj(1, -x))
    add("bessel01", [-x, ord("I"), 1], mp.besseli(1, -x))
# Real order: I across x = 200, K and J/Y across x = 2.
for nu in [0.2, 0.5, 1.7, 2.5, 5.3, 20.5, 100.25]:
    for x in [1e-3, 0.5, 1.5, 1.99, 2, 2.5, 10, 50, 150, 199, 200, 300, 1000]:
        add("besselnu", [x, ord("I"), nu], mp.besseli(nu, x))
        add("besselnu", [x, ord("I") + 100, nu], mp.besseli(nu, x) * mp.exp(-x))
        add("besselnu", [x, ord("K"), nu], mp.besselk(nu, x))
        add("besselnu", [x, ord("K") + 100, nu], mp.besselk(nu, x) * mp.exp(x))
        add("besselnu", [x, ord("J"), nu], mp.besselj(nu, x))
        add("besselnu", [x, ord("Y"), nu], mp.bessely(nu, x))
# J and Y through Hankel's expansion above x = 1000 (4 nu^2 < x).
for nu in [0.5, 2.3, 15.5, 20.5]:
    for x in [999, 1001, 2000, 9000]:
        add("besselnu", [x, ord("J"), nu], mp.besselj(nu, x))
    for x in [999, 1001, 2000, 1e5, 1e7, 9e7]:
        add("besselnu", [x, ord("Y"), nu], mp.bessely(nu, x))
for nu in [-0.3, -1.7, -2.5]:
    for x in [0.5, 5, 100, 250]:
        add("besselnu", [x, ord("I"), nu], mp.besseli(nu, x))
        add("besselnu", [x, ord("K"), nu], mp.besselk(nu, x))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.csv"), "w") as out:
    out.write("\n".join(rows) + "\n")
