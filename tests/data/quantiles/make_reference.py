#!/usr/bin/python3
"""Writes reference.csv: reference quantiles of the continuous distributions,
each the root of its distribution function in 40-digit arithmetic (mpmath's
root finder started from SciPy's inverse functions stdtrit, gammaincinv,
fdtri and betaincinv, which are themselves good to only about 1e-9; for the
inverse Gaussian, bisection).
One case per line: function, probability, up to two parameters, quantile
with 17 significant digits."""
import os

import mpmath as mp
from scipy import special

mp.mp.dps = 40
rows = []


def add(name, args, value):
    args = list(args) + [0] * (3 - len(args))
    rows.append("%s,%s,%.17g" % (name, ",".join("%.17g" % a for a in args), float(value)))


def root(cdf, pdf, p, start):
    """Newton's method from SciPy's value, which is good to about 1e-9."""
    x = mp.mpf(start)
    for _ in range(6):
        x -= (cdf(x) - p) / pdf(x)
    return x


def tpdf(df):
    return lambda x: mp.gamma((df + 1) / mp.mpf(2)) / (mp.sqrt(df * mp.pi) * mp.gamma(mp.mpf(df) / 2)) * \
        (1 + x * x / df) ** (-(df + 1) / mp.mpf(2))


def tcdf(df):
    def cdf(x):
        w = df / (df + x * x)
        tail = mp.betainc(mp.mpf(df) / 2, mp.mpf(1) / 2, 0, w, regularized=True) / 2
        return tail if x < 0 else 1 - tail
    return cdf


ps = [1e-5, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1 - 1e-5]
for p in ps:
    for df in [1, 2, 3, 5, 10, 50]:
        if p != 0.5:
            add("quanT", [p, df], root(tcdf(df), tpdf(df), p, special.stdtrit(df, p)))
    for df in [0.3, 0.9, 1, 2, 2.5, 4.7, 10, 100]:
        if p != 0.5:
            add("quanTD", [p, df], root(tcdf(df), tpdf(df), p, special.stdtrit(df, p)))
    for df in [0.1, 0.5, 1, 3, 10, 100, 1500]:
        h = mp.mpf(df) / 2
        add("quanChi", [p, df], root(lambda x: mp.gammainc(h, 0, x / 2, regularized=True),
                                     lambda x: x ** (h - 1) * mp.exp(-x / 2) / (2 ** h * mp.gamma(h)), p,
                                     2 * special.gammaincinv(df / 2, p)))
    for d1, d2 in [(1, 1), (3, 7), (10, 2), (20, 50), (1, 300)]:
        m, n = mp.mpf(d1) / 2, mp.mpf(d2) / 2
        add("quanF", [p, d1, d2], root(lambda x: mp.betainc(m, n, 0, d1 * x / (d1 * x + d2), regularized=True),
                                       lambda x: (m / n) ** m * x ** (m - 1) * (1 + m * x / n) ** (-m - n) / mp.beta(m, n),
                                       p, special.fdtri(d1, d2, p)))
    for r, a in [(0.3, 1), (2, 3), (50, 0.5)]:
        add("quanGamma", [p, r, a], root(lambda x: mp.gammainc(r, 0, a * x, regularized=True),
                                         lambda x: mp.mpf(a) ** r * x ** (r - 1) * mp.exp(-a * x) / mp.gamma(r), p,
                                         special.gammaincinv(r, p) / a))
    for a, b in [(0.5, 0.5), (2, 3), (0.2, 5), (30, 4)]:
        add("quanBeta", [p, a, b], root(lambda x: mp.betainc(a, b, 0, x, regularized=True),
                                        lambda x: x ** (a - 1) * (1 - x) ** (b - 1) / mp.beta(a, b), p,
                                        special.betaincinv(a, b, p)))
    for m, lam in [(1, 1), (2, 0.3), (1, 400)]:
        def cdf(x):
            s = mp.sqrt(lam / x)
            return mp.ncdf(s * (x - m) / m) + mp.exp(2 * mp.mpf(lam) / m) * mp.ncdf(-s * (x + m) / m)
        lo, hi = mp.mpf(1e-6), mp.mpf(1e4)
        for _ in range(200):
            mid = (lo + hi) / 2
            if cdf(mid) < p:
                lo = mid
            else:
                hi = mid
        add("quanInvGaussian", [p, m, lam], (lo + hi) / 2)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.csv"), "w") as out:
    out.write("\n".join(rows) + "\n")
