#!/usr/bin/python3
"""Writes accuracy_reference.inc: the cases of the accuracy sweep of the
numerical built-ins and their reference values, from mpmath (special
functions and the gamma family, 40 digits) and NumPy/SciPy (the other
distributions, linear algebra, FFTs).  Run once; the tests need only the
file it writes.

Each family of scalar functions is one matrix s_<name>: a row per case, the
arguments, then the reference value, the relative and the absolute error
allowed (NaN must give NaN, an infinity the same infinity).  Inputs are
drawn from a fixed seed, at random over the ranges users meet and at the
edges (huge and tiny parameters, the far tails, NaN and infinities)."""
import math
import os

import mpmath as mp
import numpy as np
from scipy import special, stats

mp.mp.dps = 40
rng = np.random.default_rng(20261213)
NAN = float("nan")
INF = float("inf")
out = []


def num(v):
    v = float(v)
    if math.isnan(v):
        return ".NaN"
    if math.isinf(v):
        return ".Inf" if v > 0 else "-.Inf"
    return repr(v)


def matrix(rows):
    return "<" + "; ".join(", ".join(num(v) for v in r) for r in rows) + ">"


def table(name, rows):
    """rows: (args..., value, rel, abs)."""
    out.append("static decl s_%s = %s;" % (name, matrix(rows)))


def logu(lo, hi, n):
    return [float(v) for v in np.exp(rng.uniform(math.log(lo), math.log(hi), n))]


def mpf(x):
    return mp.mpf(float(x))


# ---- special functions ----
rows = []
for x in logu(1e-3, 1e6, 14) + [0.5, 1, 2, 3.5, 50, 51.5, 171.5, 1e15]:
    rows.append((x, float(mp.loggamma(mpf(x))), 1e-14, 1e-15))
rows += [(0, INF, 0, 0), (-0.5, NAN, 0, 0), (NAN, NAN, 0, 0)]
table("loggamma", rows)

rows = []
for x in logu(1e-3, 170, 12) + [-0.5, -2.5, -10.3, 20, 20.5, 171]:
    rows.append((x, float(mp.gamma(mpf(x))), 4e-13, 0))
rows += [(0, INF, 0, 0), (-3, INF, 0, 0), (NAN, NAN, 0, 0)]
table("gammafact", rows)

rows = []


def gamma_pq(x, a):
    """P(a, x) and Q(a, x) in 40 digits: the series of P below x = a, the
    continued fraction of Q (modified Lentz) above, each summed to 1e-35."""
    a, x = mpf(a), mpf(x)
    if x <= 0:
        return mp.mpf(0), mp.mpf(1)
    front = mp.exp(a * mp.log(x) - x - mp.loggamma(a))
    tiny, eps = mp.mpf(10) ** -300, mp.mpf(10) ** -35
    if x < a + 1:
        term = total = 1 / a
        n = a
        while term > eps * total:
            n += 1
            term *= x / n
            total += term
        p = front * total
        return p, 1 - p
    b = x + 1 - a
    c = 1 / tiny
    d = 1 / b
    h = d
    i = 0
    while True:
        i += 1
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = tiny if d == 0 else d
        c = b + an / c
        c = tiny if c == 0 else c
        d = 1 / d
        delta = d * c
        h *= delta
        if abs(delta - 1) < eps:
            break
    q = front * h
    return 1 - q, q


def gamma_p(x, a):
    return gamma_pq(x, a)[0]


def betainc_reg(x, a, b):
    """I_x(a, b) in 40 digits by the continued fraction (modified Lentz)."""
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    if x <= 0:
        return mp.mpf(0)
    if x >= 1:
        return mp.mpf(1)
    if x > (a + 1) / (a + b + 2):
        return 1 - betainc_reg(1 - x, b, a)
    front = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(a) - (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)))
    tiny, eps = mp.mpf(10) ** -300, mp.mpf(10) ** -35
    c, d = mp.mpf(1), 1 - (a + b) * x / (a + 1)
    d = 1 / (tiny if d == 0 else d)
    h = d
    m = 0
    while True:
        m += 1
        num = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
        d = 1 + num * d; d = 1 / (tiny if d == 0 else d)
        c = 1 + num / c; c = tiny if c == 0 else c
        h *= d * c
        num = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
        d = 1 + num * d; d = 1 / (tiny if d == 0 else d)
        c = 1 + num / c; c = tiny if c == 0 else c
        delta = d * c
        h *= delta
        if abs(delta - 1) < eps:
            return front * h


def gamma_tol(a):
    # Shapes up to 1000: the series and continued fraction stop at 1e-11.
    return 1e-9 if a <= 1000 else 1e-12


for a in logu(0.05, 1e6, 24):
    for f in [0.3, 0.9, 1.0, 1.1, 2.5]:
        x = a * f
        rows.append((x, a, float(gamma_p(x, a)), gamma_tol(a), 1e-300))
# The table of the issue: large shapes far into the tails, and near the
# former 149-term limit of the series.
for x, a in [(500.5, 1001), (90000, 100000), (999, 1000), (2e5, 1e5), (1e9 - 3e4, 1e9), (1e-3, 5)]:
    rows.append((x, a, float(gamma_p(x, a)), gamma_tol(a), 1e-300))
rows += [(0, 3, 0, 0, 0), (2, 0, 0, 0, 0), (INF, 2, 1, 0, 0), (NAN, 2, NAN, 0, 0), (2, NAN, NAN, 0, 0)]
table("gammafunc", rows)

rows = []
for _ in range(16):
    a, b = logu(0.1, 200, 2)
    x = float(rng.uniform(0.01, 0.99))
    rows.append((x, a, b, float(mp.betainc(mpf(a), mpf(b), 0, mpf(x))), 1e-9, 1e-300))
rows += [(1, 2.5, 3.5, float(mp.beta(2.5, 3.5)), 1e-13, 0), (0, 2, 3, 0, 0, 0), (NAN, 2, 3, NAN, 0, 0)]
table("betafunc", rows)

rows = []
for x in list(rng.uniform(-6, 6, 12)) + [0, 1e-20, 0.5, 27, -27]:
    rows.append((x, float(mp.erf(mpf(x))), 1e-12, 1e-300))
rows += [(INF, 1, 0, 0), (-INF, -1, 0, 0), (NAN, NAN, 0, 0)]
table("erf", rows)

rows = []
for n in range(4):
    for x in logu(0.05, 1e4, 5):
        rows.append((x, n, float(mp.polygamma(n, mpf(x))), 1e-10, 1e-300))
table("polygamma", rows)

rows = []
kinds = {"J": mp.besselj, "Y": mp.bessely, "I": mp.besseli, "K": mp.besselk}
for code, f in kinds.items():
    for nu in [0, 1, 2.5]:
        for x in logu(0.01, 60, 4):
            v = f(mpf(nu), mpf(x))
            # J and Y oscillate: near a zero only the amplitude is a scale.
            amp = float(mp.sqrt(2 / (mp.pi * mpf(x)))) if code in "JY" else 0
            rows.append((x, ord(code), nu, float(v), 1e-10, 1e-12 * amp + 1e-300))
table("bessel", rows)

rows = []
for x in list(rng.uniform(-40, 40, 10)) + [1e-8, -1e-8, 0.37250741078136663, 300, -300]:
    rows.append((x, float(mp.ei(mpf(x))), 1e-13, 1e-300))
table("expint", rows)

rows = []
for x in list(rng.uniform(-12, 12, 10)) + [1e-9, 1e8, 0]:
    v = mp.sqrt(mp.pi) / 2 * mp.exp(-mpf(x) ** 2) * mp.erfi(mpf(x))
    rows.append((x, float(v), 1e-13, 1e-300))
table("dawson", rows)

# ---- distributions ----
def QUAN_TOL(p):
    """The continuous quantiles stop once the distribution function is within
    1e-10 of p and the step is below 1e-10: about 1e-8 relative where the
    density is not small, 1e-7 within 1e-4 of 0 or 1."""
    return 1e-7 if (p < 1e-4 or p > 1 - 1e-4) else 1e-8



# The gamma and beta families with mpmath (the incomplete beta function by
# its continued fraction: SciPy's is off by 1e-10 at shapes of 1e4 and more);
# the rest with SciPy, whose values are good to about 1e-14 here.
rows_p, rows_t, rows_d = [], [], []
for df in logu(0.1, 1e6, 12) + [2500.0, 1e5]:
    for q in [1e-8, 0.2, 0.5, 0.9, 1 - 1e-9]:
        x = float(stats.chi2.ppf(q, df))
        if not (x > 0):
            continue
        p = gamma_p(x / 2, df / 2)
        rows_p.append((x, df, float(p), gamma_tol(df / 2), 1e-300))
        rows_t.append((x, df, float(gamma_pq(x / 2, df / 2)[1]), gamma_tol(df / 2), 1e-300))
        h = mpf(df) / 2
        d = mp.exp((h - 1) * mp.log(mpf(x)) - mpf(x) / 2 - h * mp.log(2) - mp.loggamma(h))
        rows_d.append((x, df, float(d), 1e-12, 1e-300))
rows_p.append((NAN, 3, NAN, 0, 0))
table("probchi", rows_p)
table("tailchi", rows_t)
table("denschi", rows_d)

rows = []
for df in logu(0.5, 1e5, 10) + [30.0, 25.0, 50.0]:
    for p in [1e-10, 1e-6, 0.05, 0.5, 0.975, 1 - 1e-9]:
        rows.append((p, df, float(stats.chi2.ppf(p, df)), QUAN_TOL(p), 1e-300))
rows += [(1, 3, INF, 0, 0), (0.5, 0, 0, 0, 0)]
table("quanchi", rows)

rows = []
for r, a in [(0.5, 2), (3, 0.5), (1500, 2), (1e5, 1)]:
    for q in [1e-6, 0.3, 0.7, 1 - 1e-6]:
        x = float(stats.gamma.ppf(q, r, scale=1 / a))
        rows.append((x, r, a, float(gamma_p(a * x, r)), gamma_tol(r), 1e-300))
table("probgamma", rows)

rows = []
for r, a in [(0.5, 2), (3, 0.5), (1500, 2)]:
    for p in [1e-6, 0.3, 0.7, 1 - 1e-6]:
        rows.append((p, r, a, float(stats.gamma.ppf(p, r, scale=1 / a)), QUAN_TOL(p),
                     1e-300))
table("quangamma", rows)

rows_d, rows_p = [], []
for lam in logu(0.1, 1e6, 10) + [1000.0, 25.0]:
    for z in [-4, -1, 0, 1.5, 5]:
        k = math.floor(lam + z * math.sqrt(lam))
        if k < 0:
            continue
        rows_d.append((k, lam, float(mp.exp(k * mp.log(mpf(lam)) - mpf(lam) - mp.loggamma(k + 1))), 1e-12, 1e-300))
        rows_p.append((k, lam, float(gamma_pq(lam, k + 1)[1]), gamma_tol(k + 1), 1e-300))
rows_p += [(1000, 1000, float(gamma_pq(1000, 1001)[1]), 1e-12, 0), (-1, 3, 0, 0, 0),
           (NAN, 3, NAN, 0, 0)]
table("denspoisson", rows_d)
table("probpoisson", rows_p)

rows = []


def hyper_cdf(x, n, M, N):
    lo = max(0, n - (N - M))
    terms = [mp.binomial(M, j) * mp.binomial(N - M, n - j) for j in range(lo, x + 1)]
    return mp.fsum(terms) / mp.binomial(N, n)


def hyper_pmf(x, n, M, N):
    return mp.binomial(M, x) * mp.binomial(N - M, n - x) / mp.binomial(N, n)


for N, M, n in [(20000, 7000, 14000), (20000, 9000, 100), (50000, 200, 3000), (1000, 400, 300), (30000, 15000, 15000),
                (9000, 700, 400)]:
    mean = n * M / N
    sd = math.sqrt(mean * (N - M) / N * (N - n) / max(N - 1, 1))
    for z in [-5, -1.5, 0, 1, 4]:
        x = int(math.floor(mean + z * sd))
        if x < max(0, n - (N - M)) or x > min(n, M):
            continue
        rows.append((x, n, M, N, float(hyper_cdf(x, n, M, N)), 1e-12, 1e-300))
table("probhypergeometric", rows)
table("denshypergeometric",
      [(r[0], r[1], r[2], r[3], float(hyper_pmf(int(r[0]), int(r[1]), int(r[2]), int(r[3]))), 1e-12, 1e-300)
       for r in rows])

rows_d, rows_p = [], []
for n, p in [(10, 0.3), (45, 0.5), (200, 0.01), (1e4, 0.5), (1e6, 1e-4)]:
    dist = stats.binom(n, p)
    for z in [-3, 0, 2]:
        k = math.floor(n * p + z * math.sqrt(n * p * (1 - p)))
        if k < 0:
            continue
        rows_d.append((k, n, p, float(dist.pmf(k)), 1e-12, 1e-300))
        rows_p.append((k, n, p, float(betainc_reg(1 - mpf(p), n - k, k + 1)) if k < n else 1.0, 1e-10, 1e-300))
table("densbinomial", rows_d)
table("probbinomial", rows_p)

rows = []
for x in list(rng.uniform(-9, 9, 8)) + [-38, 38]:
    rows.append((x, float(stats.norm.cdf(x)), 1e-9, 1e-300))
table("probn", rows)
rows = [(p, float(stats.norm.ppf(p)), 1e-9, 1e-300) for p in [1e-300, 1e-20, 1e-5, 0.3, 0.5, 0.8, 1 - 1e-12]]
table("quann", rows)

rows_p, rows_q = [], []
for df in [0.7, 1, 3, 30, 1e3, 1e6]:
    for x in [-40, -3, 0.5, 2]:
        rows_p.append((x, df, float(stats.t.cdf(x, df)), 1e-10, 1e-300))
    for p in [1e-6, 0.1, 0.975]:
        rows_q.append((p, df, float(stats.t.ppf(p, df)), QUAN_TOL(p), 1e-300))
table("probt", rows_p)
table("quant", rows_q)

rows_p, rows_q = [], []
for d1, d2 in [(1, 1), (3, 10), (50, 2.5), (1e4, 1e5)]:
    for x in [0.01, 0.9, 1.1, 12]:
        rows_p.append((x, d1, d2, float(betainc_reg(d1 * mpf(x) / (d1 * mpf(x) + d2), d1 / 2, d2 / 2)), 1e-10, 1e-300))
    for p in [1e-5, 0.5, 0.99]:
        rows_q.append((p, d1, d2, float(stats.f.ppf(p, d1, d2)), QUAN_TOL(p), 1e-300))
table("probf", rows_p)
table("quanf", rows_q)

rows_p, rows_q = [], []
for a, b in [(0.5, 0.5), (2, 5), (30, 300), (1e4, 2e4)]:
    for x in [1e-4, 0.1, 0.3, 0.5, 0.9]:
        rows_p.append((x, a, b, float(betainc_reg(x, a, b)), 1e-10, 1e-300))
    for p in [1e-4, 0.5, 0.95]:
        rows_q.append((p, a, b, float(stats.beta.ppf(p, a, b)), QUAN_TOL(p), 1e-300))
table("probbeta", rows_p)
table("quanbeta", rows_q)

rows = []
for r, p in [(1, 0.3), (3, 0.5), (40, 0.2), (1000, 0.9)]:
    mean = r * (1 - p) / p
    for k in sorted(set([0, math.floor(mean / 2), math.floor(mean), math.floor(2 * mean + 3)])):
        rows.append((k, r, p, float(betainc_reg(p, r, k + 1)), 1e-10, 1e-300))
table("probnegbin", rows)

# The other families through SciPy, each at random points of its support
# and in its tails: (built-in, its parameters, the SciPy distribution).
def scipy_family(name, params, dist, xs, fns=("dens", "prob", "tail", "quan"), rel=1e-12):
    for fn in fns:
        rows = []
        for x in xs:
            if fn == "quan":
                p = float(dist.cdf(x))
                if not (1e-12 < p < 1 - 1e-12):
                    continue
                want = float(dist.ppf(p))
                # A quantile near 0 keeps only an absolute accuracy.
                rows.append((p,) + params + (want, QUAN_TOL(p), 1e-13))
                continue
            want = {"dens": dist.pdf if hasattr(dist, "pdf") else dist.pmf,
                    "prob": dist.cdf, "tail": dist.sf}[fn](x)
            rows.append((x,) + params + (float(want), rel, 1e-300))
        rows.append((NAN,) + params + (NAN, 0, 0))
        table(fn + name, rows)


scipy_family("n", (), stats.norm(), [-37, -8, -1.5, 0, 0.3, 2, 9], ("dens", "tail"), 1e-9)
scipy_family("t", (4.5,), stats.t(4.5), [-1e3, -4, -0.2, 1, 30], ("dens", "tail"), 1e-10)
scipy_family("f", (3.0, 7.5), stats.f(3, 7.5), [1e-3, 0.4, 1, 3, 50], ("dens", "tail"), 1e-10)
scipy_family("gamma", (2.5, 0.5), stats.gamma(2.5, scale=2), [1e-3, 0.8, 4, 15, 60], ("dens",), 1e-12)
scipy_family("beta", (2.5, 0.7), stats.beta(2.5, 0.7), [1e-3, 0.2, 0.6, 0.99, 0.99999], ("dens",), 1e-12)
# Densities at large shapes, in 40 digits.
rows = []
for r, a in [(2.5, 0.5), (1e5, 2.0), (3e3, 0.1)]:
    for z in [-4, 0, 3]:
        x = max((r + z * math.sqrt(r)) / a, 1e-3)
        rows.append((x, r, a, float(mp.exp(r * mp.log(a * mpf(x)) - a * mpf(x) - mp.loggamma(r)) / mpf(x)), 1e-12,
                     1e-300))
table("densgamma_large", rows)
rows = []
for a, b in [(1e4, 2e4), (700, 400.5)]:
    m = a / (a + b)
    for z in [-5, 0, 2]:
        x = m + z * math.sqrt(m * (1 - m) / (a + b))
        d = mp.exp((a - 1) * mp.log(mpf(x)) + (b - 1) * mp.log(1 - mpf(x)) - mp.log(mp.beta(a, b)))
        rows.append((x, a, b, float(d), 1e-12, 1e-300))
table("densbeta_large", rows)
rows = []
for d1, d2 in [(1e4, 1e5), (3e3, 50)]:
    for x in [0.95, 1.0, 1.06]:
        m, n, xx = mpf(d1) / 2, mpf(d2) / 2, mpf(x)
        d = mp.exp(m * mp.log(m / n) + (m - 1) * mp.log(xx) - (m + n) * mp.log(1 + m * xx / n) - mp.log(mp.beta(m, n)))
        rows.append((x, d1, d2, float(d), 1e-12, 1e-300))
table("densf_large", rows)

scipy_family("exp", (2.0,), stats.expon(scale=0.5), [1e-6, 0.1, 1, 8], ("dens", "prob", "quan"))
scipy_family("weibull", (1.5, 2.5), stats.weibull_min(2.5, scale=1.5 ** -0.4), [0.01, 0.3, 1, 2.2],
             ("dens", "prob", "quan"))
scipy_family("logistic", (1.0, 2.0), stats.logistic(1, 2), [-40, -3, 1, 4, 30], ("dens", "prob", "quan"))
scipy_family("extremevalue", (0.5, 2.0), stats.gumbel_r(0.5, 2), [-4, 0, 1, 5, 30], ("dens", "prob", "quan"))
scipy_family("pareto", (0.5, 3.0), stats.pareto(3, scale=0.5), [0.50001, 0.7, 2, 40], ("dens", "prob", "quan"))
scipy_family("logn", (), stats.lognorm(1), [1e-4, 0.3, 1, 5, 300], ("dens", "prob", "quan"), 1e-9)
scipy_family("cauchy", (), stats.cauchy(), [-1e6, -3, 0.2, 5], ("dens", "prob", "quan"), 1e-9)
scipy_family("invgaussian", (2.0, 3.0), stats.invgauss(2.0 / 3.0, scale=3.0), [0.05, 0.7, 2, 6, 25],
             ("dens", "prob", "quan"), 1e-10)
scipy_family("negbin", (4.0, 0.3), stats.nbinom(4, 0.3), [0, 3, 9, 40], ("dens",))
scipy_family("geometric", (0.2,), stats.geom(0.2, loc=-1), [0, 2, 7, 60], ("dens", "prob"))
scipy_family("logarithmic", (0.9,), stats.logser(0.9), [1, 2, 5, 60], ("dens", "prob"))

# Discrete quantiles: p drawn away from the jumps of the distribution
# function, so that the smallest x with F(x) >= p is settled.
rows = []
for lam in [0.5, 7, 300, 1e5]:
    for p in rng.uniform(0.001, 0.999, 4):
        k = stats.poisson.ppf(p, lam)
        if abs(stats.poisson.cdf(k, lam) - p) > 1e-6 and abs(stats.poisson.cdf(k - 1, lam) - p) > 1e-6:
            rows.append((p, lam, float(k), 0, 0))
table("quanpoisson", rows)
rows = []
for n, pi in [(10, 0.3), (1000, 0.05), (1e5, 0.5)]:
    for p in rng.uniform(0.001, 0.999, 4):
        k = stats.binom.ppf(p, n, pi)
        if abs(stats.binom.cdf(k, n, pi) - p) > 1e-6 and abs(stats.binom.cdf(k - 1, n, pi) - p) > 1e-6:
            rows.append((p, n, pi, float(k), 0, 0))
table("quanbinomial", rows)
rows = []
for n, M, N in [(10, 30, 100), (400, 700, 9000), (14000, 7000, 20000)]:
    for p in rng.uniform(0.001, 0.999, 4):
        d = stats.hypergeom(N, M, n)
        k = d.ppf(p)
        if abs(d.cdf(k) - p) > 1e-6 and abs(d.cdf(k - 1) - p) > 1e-6:
            rows.append((p, n, M, N, float(k), 0, 0))
table("quanhypergeometric", rows)
for name, params, d in [("quannegbin", (4.0, 0.3), stats.nbinom(4, 0.3)), ("quangeometric", (0.2,), stats.geom(0.2, loc=-1)),
                        ("quanlogarithmic", (0.9,), stats.logser(0.9))]:
    rows = []
    for p in rng.uniform(0.001, 0.999, 6):
        k = d.ppf(p)
        if abs(d.cdf(k) - p) > 1e-6 and abs(d.cdf(k - 1) - p) > 1e-6:
            rows.append((p,) + params + (float(k), 0, 0))
    table(name, rows)

# ---- linear algebra, roots, least squares, FFT ----
cases = []


arrays = {}


def mat(name, a):
    """Appends a matrix to the array s_<name> (element i is case i)."""
    a = np.atleast_2d(np.asarray(a, dtype=float))
    arrays.setdefault(name, []).append(matrix(a.tolist()))


def hilbert(n):
    return np.array([[1.0 / (i + j + 1) for j in range(n)] for i in range(n)])


# Square systems: random, 1 x 1, ill-conditioned (Hilbert, cond 1.5e10),
# graded; tolerance on the solution 1e-14 times the condition number.
systems = [rng.standard_normal((4, 4)), np.array([[3.0]]), hilbert(8),
           np.diag([1e-8, 1, 1e8]) @ rng.standard_normal((3, 3)), rng.standard_normal((12, 12))]
for i, a in enumerate(systems):
    b = rng.standard_normal((a.shape[0], 2))
    cond = np.linalg.cond(a)
    mat("sys_a", a)
    mat("sys_b", b)
    mat("sys_x", np.linalg.solve(a, b))
    mat("sys_inv", np.linalg.inv(a))
    mat("sys_info", [[np.linalg.det(a), 1e-14 * cond]])

# Symmetric positive definite (Choleski) and symmetric eigenvalues.
spd = [rng.standard_normal((5, 5)), rng.standard_normal((1, 1)), hilbert(6)]
for i, g in enumerate(spd):
    a = g if i == 2 else g @ g.T + 0.1 * np.eye(len(g))
    mat("spd", a)
    mat("spd_l", np.linalg.cholesky(a))
    mat("spd_eval", np.sort(np.linalg.eigvalsh(a))[::-1])
    mat("spd_tol", [[1e-15 * np.linalg.cond(a) + 1e-14]])

# Singular values: random, rank-deficient (rank 2 of 5 x 4), wide, 1 x 1.
svds = [rng.standard_normal((6, 3)), rng.standard_normal((5, 2)) @ rng.standard_normal((2, 4)),
        rng.standard_normal((2, 5)), np.array([[-2.0]])]
for i, a in enumerate(svds):
    mat("svd", a)
    mat("svd_s", np.linalg.svd(a, compute_uv=False))

# General eigenvalues, sorted by real then imaginary part.
def sorted_eig(w):
    return np.array(sorted(w, key=lambda z: (round(z.real, 9), z.imag)))


gens = [rng.standard_normal((6, 6)), np.array([[0, 1.0], [-1, 0]]), np.array([[5.0]]),
        np.triu(rng.standard_normal((5, 5))) + np.diag(np.arange(5.0) * 3)]
for i, a in enumerate(gens):
    w = sorted_eig(np.linalg.eigvals(a))
    mat("gen", a)
    mat("gen_eval", [w.real, w.imag])

# Polynomial roots: random coefficients of degree 3, 8, 15, and a wide
# spread of root sizes.
polys = [rng.standard_normal(4), rng.standard_normal(9), rng.standard_normal(16),
         np.poly([1e-3, 0.5, 2, 40, 800]).real]
for i, p in enumerate(polys):
    w = sorted_eig(np.roots(p))
    mat("poly", [p])
    mat("poly_roots", [w.real, w.imag])

# Polynomials judged by backward error only, whose roots move in the
# fourth digit when the coefficients are rounded: (x-1)...(x-d) for d = 17,
# 20 and 24, and a random one of degree 30.
for p in [np.poly(np.arange(1.0, 18)), np.poly(np.arange(1.0, 21)), np.poly(np.arange(1.0, 25)),
          rng.standard_normal(31)]:
    mat("polyb", [p])

# Least squares: a random design, and a polynomial design of condition 1e7.
t = np.linspace(0, 1, 30)
designs = [rng.standard_normal((25, 3)), np.vander(t, 6, increasing=True)]
for i, x in enumerate(designs):
    y = rng.standard_normal((x.shape[0], 2))
    beta = np.linalg.lstsq(x, y, rcond=None)[0]
    mat("ls_x", x)
    mat("ls_y", y)
    mat("ls_b", beta.T)
    mat("ls_tol", [[1e-14 * np.linalg.cond(x) ** 2 + 1e-13]])

# FFTs of real rows of awkward lengths.
lengths = [1, 2, 5, 8, 12, 97, 100, 256]
for i, n in enumerate(lengths):
    x = rng.standard_normal(n)
    f = np.fft.fft(x)
    mat("fft", [x])
    mat("fft_f", [f.real, f.imag])

# Autocorrelations of a random series.
x = rng.standard_normal(60).cumsum()
xc = x - x.mean()
acf = [np.dot(xc[: len(x) - k], xc[k:]) / np.dot(xc, xc) for k in range(6)]
out.append("static decl s_acf_x = %s;" % matrix(np.array([x]).T.tolist()))
out.append("static decl s_acf_r = %s;" % matrix(np.array([acf]).T.tolist()))
for name, items in arrays.items():
    out.append("static decl s_%s = {%s};" % (name, ", ".join(items)))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "accuracy_reference.inc"), "w") as fh:
    fh.write("// The cases and reference values of the accuracy sweep: written by\n"
             "// make_reference.py, do not edit.\n")
    fh.write("\n".join(out) + "\n")
