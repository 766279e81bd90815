#!/usr/bin/python3
"""Writes reference.csv: reference values of the continuous distribution
functions, tails and densities, from mpmath in 40-digit arithmetic (the
noncentral ones as their Poisson mixtures summed to convergence) and, for
shapes above 1e7 where those sums are out of reach, from R's pbeta and pf
(run through Rscript).  One case per line: function, up to five arguments,
value with 17 significant digits."""
import os
import subprocess

import mpmath as mp

mp.mp.dps = 40
rows = []


def add(name, args, value):
    value = mp.mpf(value)
    if not mp.isfinite(value):
        return
    args = list(args) + [0] * (5 - len(args))
    rows.append("%s,%s,%.17g" % (name, ",".join("%.17g" % a for a in args), float(value)))


def R(expr):
    out = subprocess.run(["Rscript", "-e", "cat(format(%s, digits=17))" % expr], capture_output=True, text=True)
    return mp.mpf(out.stdout.strip())


def ttail(x, n):
    x = mp.mpf(x)
    if x < 0:
        return 1 - ttail(-x, n)
    y = x * x / (n + x * x)
    if y < 0.5:
        return (1 - mp.betainc(mp.mpf(1) / 2, n / mp.mpf(2), 0, y, regularized=True)) / 2
    return mp.betainc(n / mp.mpf(2), mp.mpf(1) / 2, 0, 1 - y, regularized=True) / 2


def poisson_sum(c, term):
    """sum_j e^-c c^j / j! term(j) to convergence."""
    total, j = mp.mpf(0), 0
    while True:
        w = mp.exp(-c + j * mp.log(c) - mp.loggamma(j + 1)) if c > 0 else (1 if j == 0 else 0)
        t = w * term(j)
        total += t
        if j > c and abs(t) < mp.mpf(10) ** -35:
            return total
        j += 1


def tnc(t, df, d):
    t, d = mp.mpf(t), mp.mpf(d)
    if t < 0:
        return 1 - tnc(-t, df, -d)
    x = t * t / (t * t + df)
    c = d * d / 2
    s = poisson_sum(c, lambda j: mp.betainc(j + mp.mpf(1) / 2, mp.mpf(df) / 2, 0, x, regularized=True))
    s2 = poisson_sum(c, lambda j: mp.gamma(j + 1) / mp.gamma(j + mp.mpf(3) / 2) *
                     mp.betainc(j + 1, mp.mpf(df) / 2, 0, x, regularized=True))
    return mp.ncdf(-d) + s / 2 + d / (2 * mp.sqrt(2)) * s2


def chinc(x, df, lam):
    return poisson_sum(mp.mpf(lam) / 2, lambda j: mp.gammainc(mp.mpf(df) / 2 + j, 0, mp.mpf(x) / 2, regularized=True))


def betanc(x, a, b, lam):
    return poisson_sum(mp.mpf(lam) / 2, lambda j: mp.betainc(a + j, b, 0, x, regularized=True))


def reg_beta(x, a, b):
    return mp.betainc(a, b, 0, x, regularized=True)


# Student t with integer df: the series below 4, the continued fraction from 4.
# Above df = 1000 the series gives way to the incomplete beta function.
for df in [1, 2, 3, 4, 5, 10, 31, 100, 1000, 1001, 5000, 1000000]:
    for x in [-30, -4.5, -1, 0.3, 1, 1.7, 1.74, 2, 3.99, 4, 4.01, 10, 100, 1e4]:
        if df >= 1000 and abs(x) > 10:
            continue  # below the doubles
        add("probT", [x, df], ttail(-x, df))
        add("tailT", [x, df], ttail(x, df))
for df in [0.5, 1, 3.5, 30, 1e5]:
    for x in [-20, -1, 0.1, 2, 50]:
        add("densT", [x, df], mp.gamma((df + 1) / mp.mpf(2)) / (mp.sqrt(df * mp.pi) * mp.gamma(mp.mpf(df) / 2)) *
            (1 + mp.mpf(x) ** 2 / df) ** (-(df + 1) / mp.mpf(2)))
for df in [1, 3.5, 10, 50]:
    for d in [-2, 0.5, 3, 10]:
        for t in [-3, 0.5, 2, 8, 45]:
            add("probTNc", [t, df, d], tnc(t, df, d))
# Chi-squared and gamma.
for df in [0.5, 1, 2, 5, 30, 300, 2500]:
    for x in [1e-3, 0.4, 1, 3, 0.9 * df, df, 1.2 * df, 3 * df + 20]:
        add("probChi", [x, df], mp.gammainc(mp.mpf(df) / 2, 0, mp.mpf(x) / 2, regularized=True))
        add("tailChi", [x, df], mp.gammainc(mp.mpf(df) / 2, mp.mpf(x) / 2, mp.inf, regularized=True))
        add("densChi", [x, df], mp.mpf(x) ** (mp.mpf(df) / 2 - 1) * mp.exp(-mp.mpf(x) / 2) /
            (mp.mpf(2) ** (mp.mpf(df) / 2) * mp.gamma(mp.mpf(df) / 2)))
for df in [0.5, 2, 10, 100]:
    for lam in [0.5, 5, 50, 500]:
        for x in [0.1, 1, 10, 100, 1000]:
            v = chinc(x, df, lam)
            add("probChiNc", [x, df, lam], v)
for r, a in [(0.5, 1), (1, 2), (3.5, 0.5), (40, 3)]:
    for x in [0.01, 0.5, 2, 10, 40]:
        add("probGamma", [x, r, a], mp.gammainc(r, 0, a * x, regularized=True))
        add("densGamma", [x, r, a], mp.mpf(a) ** r * mp.mpf(x) ** (r - 1) * mp.exp(-a * mp.mpf(x)) / mp.gamma(r))
        add("densRGamma", [x, r, a], mp.mpf(a) ** r * mp.mpf(x) ** (-r - 1) * mp.exp(-a / mp.mpf(x)) / mp.gamma(r))
# F, on both sides of w = (a+1)/(a+b+2), and the normal approximation above 1e7.
for d1 in [1, 3, 10, 250]:
    for d2 in [1, 4, 30, 1e4]:
        for x in [0.01, 0.5, 1, 2, 10, 100]:
            w = mp.mpf(d2) / (d2 + d1 * x)
            add("probF", [x, d1, d2], reg_beta(1 - w, mp.mpf(d1) / 2, mp.mpf(d2) / 2))
            add("tailF", [x, d1, d2], reg_beta(w, mp.mpf(d2) / 2, mp.mpf(d1) / 2))
            m, n = mp.mpf(d1) / 2, mp.mpf(d2) / 2
            add("densF", [x, d1, d2], mp.exp(mp.loggamma(m + n) - mp.loggamma(m) - mp.loggamma(n) + m * mp.log(m / n) +
                                          (m - 1) * mp.log(x) - (m + n) * mp.log(1 + x * m / n)))
for d1, d2 in [(2e7, 3e7), (5e7, 1.1e7)]:
    for x in [0.999, 1, 1.0005, 1.002]:
        add("probF", [x, d1, d2], R("pf(%r, %r, %r)" % (x, d1, d2)))
        add("tailF", [x, d1, d2], R("pf(%r, %r, %r, lower.tail=FALSE)" % (x, d1, d2)))
for d1, d2, lam in [(3, 10, 2), (10, 4, 30), (1, 30, 0.5)]:
    for x in [0.3, 1, 4, 20]:
        add("probFNc", [x, d1, d2, lam], betanc(d1 * x / (d2 + d1 * x), mp.mpf(d1) / 2, mp.mpf(d2) / 2, lam))
# Beta, on both sides of (a+1)/(a+b+2), and the approximations above 1e7.
for a in [0.5, 2, 10, 300]:
    for b in [0.5, 3, 20]:
        for x in [0.05, 0.3, (a + 1) / (a + b + 2), 0.7, 0.95]:
            add("probBeta", [x, a, b], reg_beta(x, a, b))
            add("densBeta", [x, a, b], mp.mpf(x) ** (a - 1) * (1 - mp.mpf(x)) ** (b - 1) / mp.beta(a, b))
        for lam in [1, 20, 300]:
            for x in [0.05, 0.5, 0.95]:
                add("probBetaNc", [x, a, b, lam], betanc(x, a, b, lam))
for a, b in [(1e8, 2e8), (3e7, 1.5e7)]:
    m = a / (a + b)
    for x in [m - 1e-4, m, m + 3e-5, 0.9999999]:
        add("probBeta", [x, a, b], R("pbeta(%r, %r, %r)" % (x, a, b)))
# Closed forms.
for x in [0.01, 0.5, 1, 3, 20]:
    add("probLogNormal", [x], mp.ncdf(mp.log(x)))
    add("densLogNormal", [x], mp.npdf(mp.log(x)) / x)
    for lam in [0.3, 2]:
        add("probExp", [x, lam], 1 - mp.exp(-lam * mp.mpf(x)))
        add("densExp", [x, lam], lam * mp.exp(-lam * mp.mpf(x)))
    for p1, p2 in [(0.5, 2), (1, 1.5)]:
        e = mp.exp(-(x - p1) / mp.mpf(p2))
        add("probExtremeValue", [x, p1, p2], mp.exp(-e))
        add("densExtremeValue", [x, p1, p2], e * mp.exp(-e) / p2)
        add("probLogistic", [x, p1, p2], 1 / (1 + e))
        add("densLogistic", [x, p1, p2], e / (1 + e) ** 2 / p2)
        add("probWeibull", [x, p1, p2], 1 - mp.exp(-p1 * mp.mpf(x) ** p2))
        add("densWeibull", [x, p1, p2], p1 * p2 * mp.mpf(x) ** (p2 - 1) * mp.exp(-p1 * mp.mpf(x) ** p2))
        add("probPareto", [x, p1 / 4, p2], 1 - (p1 / 4 / mp.mpf(x)) ** p2 if x > p1 / 4 else 0)
        add("densPareto", [x, p1 / 4, p2], p2 * (p1 / mp.mpf(4)) ** p2 / mp.mpf(x) ** (p2 + 1) if x > p1 / 4 else 0)


def igcdf(x, m, l):
    x = mp.mpf(x)
    s = mp.sqrt(l / x)
    return mp.ncdf(s * (x - m) / m) + mp.exp(2 * l / mp.mpf(m)) * mp.ncdf(-s * (x + m) / m)


for m in [0.5, 1, 3]:
    for l in [0.2, 1, 50, 400, 2000]:
        for x in [0.05, 0.5, 1, 2, 10]:
            add("probInvGaussian", [x, m, l], igcdf(x, m, l))
            add("densInvGaussian", [x, m, l], mp.sqrt(l / (2 * mp.pi * mp.mpf(x) ** 3)) *
                mp.exp(-l / (2 * mp.mpf(m)) * (x / mp.mpf(m) - 2 + m / mp.mpf(x))))
# Concentrations from the series to the expansion for large kappa (1e4).
for k in [1e-13, 0.01, 0.5, 2, 10, 100, 700, 9000, 2e4, 1e6]:
    for m in [0, 1, 3]:
        dens = lambda t: mp.exp(k * (mp.cos(t - m) - 1)) / (2 * mp.pi * mp.besseli(0, k) * mp.exp(-k))
        for x in [0.1, 1, 2.5, 4, 6, m + 0.001, m + 0.01]:
            cuts = [0] + [c for c in (m - 0.05, m - 0.01, m, m + 0.01, m + 0.05) if 0 < c < x] + [x]
            add("probMises", [x, m, k], mp.quad(dens, cuts))
            add("densMises", [x, m, k], dens(mp.mpf(x)))


def gig(x, nu, d, g):
    return (g / d) ** nu / (2 * mp.besselk(nu, d * g)) * x ** (nu - 1) * mp.exp(-(d * d / x + g * g * x) / 2)


def gh(x, nu, d, g, b):
    a = mp.sqrt(g * g + b * b)
    s = mp.sqrt(1 + (x / d) ** 2)
    return (g / d) ** nu / (mp.sqrt(2 * mp.pi) * mp.besselk(nu, d * g)) * mp.besselk(nu - mp.mpf(1) / 2, a * d * s) / \
        a ** (nu - mp.mpf(1) / 2) * (d * s) ** (nu - mp.mpf(1) / 2) * mp.exp(b * x)


# Parameters whose Bessel factors lie beyond the doubles (d g = 1200) too.
for nu in [-1.5, 0.5, 2.3]:
    for d, g in [(1, 1), (0.5, 3), (30, 40), (2, 0.1)]:
        for x in [0.1, 1, 5, 30]:
            add("densGIG", [x, nu, d, g], gig(mp.mpf(x), nu, d, g))
            add("densGH", [x, nu, d, g, 0.5 * g], gh(mp.mpf(x), nu, d, g, 0.5 * g))
            add("densGH", [-x, nu, d, g, -0.9 * g], gh(mp.mpf(-x), nu, d, g, -0.9 * g))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.csv"), "w") as out:
    out.write("\n".join(rows) + "\n")
