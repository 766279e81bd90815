#!/usr/bin/python3
"""Coefficient tables of numerics/normal_distribution.cpp and
numerics/gamma_function.cpp, computed in 50-digit arithmetic.

erfA: segment k (k = 0..4) approximates erf(sqrt(k + t)) / sqrt(k + t) on
      0 <= t < 1 by a degree-12 polynomial in t (highest power first).
erfB: segment k - 2 (k = 2..6) approximates erfc(k + t) ** (1/16) on
      0 <= t < 1 the same way.
Both are Chebyshev interpolants of degree 12 converted to powers of t; the
script prints them with the largest error seen in double arithmetic."""
import mpmath as mp

mp.mp.dps = 50
DEG = 12


def cheb_fit(f):
    n = DEG + 1
    nodes = [(1 + mp.cos(mp.pi * (j + mp.mpf(1) / 2) / n)) / 2 for j in range(n)]
    # Solve the Vandermonde system in high precision: interpolation at the
    # Chebyshev nodes of [0, 1].
    A = mp.matrix([[x ** p for p in range(n)] for x in nodes])
    b = mp.matrix([f(x) for x in nodes])
    c = mp.lu_solve(A, b)
    return [c[p] for p in reversed(range(n))]  # highest power first


def horner(coefs, t):
    y = coefs[0]
    for c in coefs[1:]:
        y = y * t + c
    return y


def segments(f, ks):
    table, worst = [], 0.0
    for k in ks:
        coefs = [float(c) for c in cheb_fit(lambda t: f(k + t))]
        table += coefs
        for i in range(2001):
            t = i / 2000.0
            if t >= 1.0:
                t = 0.9999999999
            exact = f(k + mp.mpf(t))
            err = abs((horner(coefs, t) - exact) / exact)
            worst = max(worst, float(err))
    return table, worst


def show(name, table):
    print("%s (%d):" % (name, len(table)))
    for i in range(0, len(table), 13):
        print("    " + ", ".join(repr(x) for x in table[i:i + 13]) + ",")


def erf_over_root(s):
    return 2 / mp.sqrt(mp.pi) if s == 0 else mp.erf(mp.sqrt(s)) / mp.sqrt(s)


erfA, errA = segments(erf_over_root, range(0, 5))
erfB, errB = segments(lambda w: mp.erfc(w) ** (mp.mpf(1) / 16), range(2, 7))
show("erfA, worst relative error %.3g" % errA, erfA)
show("erfB, worst relative error %.3g" % errB, erfB)

# Maclaurin coefficients of erf(z)/z in z^2: 2/sqrt(pi) (-1)^n / (n! (2n+1)).
print("maclaurin:", ", ".join(repr(float(2 / mp.sqrt(mp.pi) * (-1) ** n /
      (mp.factorial(n) * (2 * n + 1)))) for n in range(8)))

# log Gamma(k) = log((k-1)!) for k = 1..50.
print("logGammaInt:", ", ".join(repr(float(mp.log(mp.factorial(k - 1))))
      for k in range(1, 51)))
# Coefficients c2..c25 of 1/Gamma(x) = x + c2 x^2 + ..., for checking the
# sixteen-decimal values of the table.
rg = mp.taylor(mp.rgamma, 0, 26)
print("rgamma:", ", ".join("%.16f" % float(rg[j]) for j in range(2, 26)))
