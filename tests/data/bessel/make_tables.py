#!/usr/bin/python3
"""Prints the Chebyshev series of the order-0 and order-1 Bessel functions
that numerics/bessel.cpp holds, under their SLATEC names: the coefficients of
the expansions that SLATEC's DBESJ0 ... DBESK1E define (each function, less
its leading part, as a series in t on [-1, 1]), recomputed in 40-digit
arithmetic by interpolation at 80 Chebyshev points, with as many terms as the
routines use.  The last column shows how small the last term kept is."""
import mpmath as mp

mp.mp.dps = 40
M = 80
pi = mp.pi


def theta(y, j, yy, shift):
    d = mp.atan2(yy, j) - (y - shift)
    return d - 2 * pi * mp.nint(d / (2 * pi))


series = [
    # name, terms, y(t), g(y)
    ("bj0cs", 13, lambda t: mp.sqrt(8 * (t + 1)), lambda y: mp.besselj(0, y)),
    ("by0cs", 13, lambda t: mp.sqrt(8 * (t + 1)),
     lambda y: mp.bessely(0, y) - 2 / pi * mp.log(y / 2) * mp.besselj(0, y) - mp.mpf(0.375)),
    ("bj1cs", 12, lambda t: mp.sqrt(8 * (t + 1)), lambda y: mp.besselj(1, y) / y - mp.mpf(0.25)),
    ("by1cs", 14, lambda t: mp.sqrt(8 * (t + 1)),
     lambda y: y * (mp.bessely(1, y) - 2 / pi * mp.log(y / 2) * mp.besselj(1, y)) - mp.mpf(0.5)),
    ("bm0cs", 21, lambda t: mp.sqrt(32 / (t + 1)),
     lambda y: mp.sqrt(y) * mp.hypot(mp.besselj(0, y), mp.bessely(0, y)) - mp.mpf(0.75)),
    ("bth0cs", 24, lambda t: mp.sqrt(32 / (t + 1)),
     lambda y: y * theta(y, mp.besselj(0, y), mp.bessely(0, y), pi / 4)),
    ("bm1cs", 21, lambda t: mp.sqrt(32 / (t + 1)),
     lambda y: mp.sqrt(y) * mp.hypot(mp.besselj(1, y), mp.bessely(1, y)) - mp.mpf(0.75)),
    ("bth1cs", 24, lambda t: mp.sqrt(32 / (t + 1)),
     lambda y: y * theta(y, mp.besselj(1, y), mp.bessely(1, y), 3 * pi / 4)),
    ("bi0cs", 12, lambda t: mp.sqrt(mp.mpf(4.5) * (t + 1)), lambda y: mp.besseli(0, y) - mp.mpf(2.75)),
    ("bi1cs", 11, lambda t: mp.sqrt(mp.mpf(4.5) * (t + 1)), lambda y: mp.besseli(1, y) / y - mp.mpf(0.875)),
    ("ai0cs", 21, lambda t: 48 / (5 * t + 11),
     lambda y: mp.exp(-y) * mp.besseli(0, y) * mp.sqrt(y) - mp.mpf(0.375)),
    ("ai02cs", 22, lambda t: 16 / (t + 1),
     lambda y: mp.exp(-y) * mp.besseli(0, y) * mp.sqrt(y) - mp.mpf(0.375)),
    ("ai1cs", 21, lambda t: 48 / (5 * t + 11),
     lambda y: mp.exp(-y) * mp.besseli(1, y) * mp.sqrt(y) - mp.mpf(0.375)),
    ("ai12cs", 22, lambda t: 16 / (t + 1),
     lambda y: mp.exp(-y) * mp.besseli(1, y) * mp.sqrt(y) - mp.mpf(0.375)),
    ("bk0cs", 11, lambda t: mp.sqrt(2 * (t + 1)),
     lambda y: mp.besselk(0, y) + mp.log(y / 2) * mp.besseli(0, y) + mp.mpf(0.25)),
    ("bk1cs", 11, lambda t: mp.sqrt(2 * (t + 1)),
     lambda y: y * (mp.besselk(1, y) - mp.log(y / 2) * mp.besseli(1, y)) - mp.mpf(0.75)),
    ("ak0cs", 17, lambda t: 16 / (3 * t + 5),
     lambda y: mp.exp(y) * mp.besselk(0, y) * mp.sqrt(y) - mp.mpf(1.25)),
    ("ak02cs", 14, lambda t: 16 / (t + 1),
     lambda y: mp.exp(y) * mp.besselk(0, y) * mp.sqrt(y) - mp.mpf(1.25)),
    ("ak1cs", 17, lambda t: 16 / (3 * t + 5),
     lambda y: mp.exp(y) * mp.besselk(1, y) * mp.sqrt(y) - mp.mpf(1.25)),
    ("ak12cs", 14, lambda t: 16 / (t + 1),
     lambda y: mp.exp(y) * mp.besselk(1, y) * mp.sqrt(y) - mp.mpf(1.25)),
]

for name, n, ymap, g in series:
    nodes = [mp.cos(pi * (j + mp.mpf(0.5)) / M) for j in range(M)]
    values = [g(ymap(t)) for t in nodes]
    coefs = []
    for k in range(n + 2):
        s = mp.fsum(values[j] * mp.cos(pi * k * (j + mp.mpf(0.5)) / M) for j in range(M))
        coefs.append(2 * s / M)
    print("// %s: %d terms; next terms %.1e %.1e" % (name, n, coefs[n], coefs[n + 1]))
    print("const double %s[%d] = {" % (name, n))
    for k in range(n):
        print("    %s," % mp.nstr(coefs[k], 17, min_fixed=0, max_fixed=0))
    print("};")
