#!/usr/bin/python3
"""Writes reference.csv: values of the distribution functions, densities
and quantiles at the edges of their range (far tails, tiny and huge
degrees of freedom), from mpmath in 60-digit arithmetic: the quantiles as
roots of the exact tails.  One case per line: function, three arguments,
value with 17 significant digits."""
import mpmath as mp

mp.mp.dps = 60
rows = []


def add(name, args, value):
    args = list(args) + [0] * (4 - len(args))
    rows.append("%s,%s,%.17g" % (name, ",".join("%.17g" % a for a in args), float(value)))


def t_tail(x, df):
    """P(T > x) for x > 0."""
    x, df = mp.mpf(x), mp.mpf(df)
    w = df / (df + x * x)
    return mp.betainc(df / 2, mp.mpf(1) / 2, 0, w, regularized=True) / 2


def t_lower(x, df):
    return t_tail(-x, df) if x < 0 else 1 - t_tail(x, df)


def t_dens(x, df):
    x, df = mp.mpf(x), mp.mpf(df)
    with mp.workdps(int(mp.log10(df)) + 60):
        return mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2) - mp.log(df * mp.pi) / 2
                  - (df + 1) / 2 * mp.log1p(x * x / df))


def root(f, lo, hi):
    """f increasing on [lo, hi] in log scale of a positive variable."""
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    for _ in range(400):
        mid = mp.sqrt(lo * hi)
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return mp.sqrt(lo * hi)


def quant(p, df):
    p = mp.mpf(p)
    # p < 1/2: x < 0 with P(T > |x|) = p.
    m = root(lambda u: p - t_tail(u, df), mp.mpf(10) ** -30, mp.mpf(10) ** 3000)
    return -m


def quanbeta(p, a, b):
    p = mp.mpf(p)
    return root(lambda x: mp.betainc(a, b, 0, x, regularized=True) - p, mp.mpf(10) ** -3000, 1 - mp.mpf(10) ** -50)


def quanchi(p, df):
    p = mp.mpf(p)
    return root(lambda x: mp.gammainc(mp.mpf(df) / 2, 0, x / 2, regularized=True) - p,
                mp.mpf(10) ** -3000, mp.mpf(10) ** 400)


def ncchi(x, df, lam):
    """sum_j Pois(j; lam/2) P(df/2 + j, x/2) from j = J down to 0, with
    P(b - 1, z) = P(b, z) + z^(b-1) e^-z / Gamma(b) and P at the top as its
    series; J is past every weight above 1e-40 of the largest."""
    z, a, mu = mp.mpf(x) / 2, mp.mpf(df) / 2, mp.mpf(lam) / 2
    J = int(mu + 25 * mp.sqrt(mu) + 60)
    b = a + J
    t = mp.exp(b * mp.log(z) - z - mp.loggamma(b + 1))
    s, term, k = mp.mpf(1), mp.mpf(1), 1
    while term > mp.mpf(10) ** -50 * s:
        term *= z / (b + k)
        s += term
        k += 1
    P = t * s
    w = mp.exp(-mu + J * mp.log(mu) - mp.loggamma(J + 1))
    total = mp.mpf(0)
    for j in range(J, -1, -1):
        total += w * P
        if j == 0:
            break
        t *= (a + j) / z
        P += t
        w *= j / mu
    return total


def ncbeta(x, a, b, lam):
    """sum_j Pois(j; lam/2) I_x(a + j, b), summed far past the weights' mode."""
    x, c = mp.mpf(x), mp.mpf(lam) / 2
    top = int(c + 30 * mp.sqrt(c) + 100)
    return mp.fsum(mp.exp(-c + j * mp.log(c) - mp.loggamma(j + 1)) * mp.betainc(a + j, b, 0, x, regularized=True)
                   for j in range(top))


add("quanTD", [1e-100, 1], quant(1e-100, 1))
add("quanTD", [1e-100, 30], quant(1e-100, 30))
add("quanTD", [1e-16, 30], quant(1e-16, 30))
add("quanTD", [1e-300, 2.5], quant(1e-300, 2.5))
add("quanTD", [1e-16, 0.3], quant(1e-16, 0.3))
add("quanBeta", [1e-16, 0.5, 0.5], quanbeta(1e-16, 0.5, 0.5))
add("quanBeta", [1e-5, 0.05, 3], quanbeta(1e-5, 0.05, 3))
add("quanBeta", [1e-100, 400, 700], quanbeta(1e-100, 400, 700))
add("quanCauchy", [1e-100], -1 / mp.tan(mp.pi * mp.mpf(1e-100)))
add("quanCauchy", [1 - 2.0 ** -53], 1 / mp.tan(mp.pi * mp.mpf(2) ** -53))
add("tailTD", [40, 30.5], t_tail(40, 30.5))
add("probTD", [-50, 999.5], t_tail(50, 999.5))
add("probTD", [-3, 1e30], t_tail(3, mp.mpf(10) ** 30))
add("densT", [0, 1e12], t_dens(0, mp.mpf(10) ** 12))
add("densT", [3, 1e300], t_dens(3, mp.mpf(10) ** 300))
add("densT", [2, 300.5], t_dens(2, 300.5))
add("probChiNc", [0.5, 4, 200], ncchi(0.5, 4, 200))
add("probChiNc", [1e5, 3, 1e5], ncchi(1e5, 3, 1e5))
add("probBetaNc", [0.01, 2, 3, 200], ncbeta(0.01, 2, 3, 200))
add("probFNc", [0.05, 4, 10, 100], ncbeta(mp.mpf(4) * mp.mpf(0.05) / (10 + 4 * mp.mpf(0.05)), 2, 5, 100))
add("quanChi", [1e-11, 3], quanchi(1e-11, 3))
add("quanChi", [1e-300, 30], quanchi(1e-300, 30))
add("quanChi", [0.3, 1e300], mp.mpf(10) ** 300)
add("quanGamma", [1e-11, 2, 3], quanchi(1e-11, 4) / 6)
add("tailN", [25.71 * 2 ** 0.5], mp.ncdf(-mp.mpf(25.71 * 2 ** 0.5)))
add("tailN", [37.5], mp.ncdf(-mp.mpf(37.5)))
add("probN", [-38.4], mp.ncdf(mp.mpf(-38.4)))

with open("reference.csv", "w") as f:
    f.write("\n".join(rows) + "\n")
