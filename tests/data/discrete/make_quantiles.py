#!/usr/bin/env python3
"""Reference quantiles of the discrete distributions: the smallest integer x
with P(X <= x) >= p, from the exact distribution functions in 50-digit
mpmath arithmetic.  A case is kept only when p lies clear of every value of
the distribution function (relatively 1e-9, or 1e-3 where the tested
function sums Peizer's approximation), so that the fuzz of the search and
the rounding of its sums cannot change the answer.

The grids cross the switches of the searches and of the functions they
call: binomial n at 50 (products or the F tail), the probability walk and
the walk by the distribution function (point probabilities below 1e-4 in
the tails), hypergeometric sums and more than 10000 items, Poisson lambda
at 20 and 100.  Writes quantiles.csv: function, p, up to three
parameters, quantile.  Run from this folder."""
from mpmath import mp, mpf as _mpf, binomial, log, exp, gammainc, betainc, fsum

mp.dps = 50


def mpf(v):
    return _mpf(float(v)) if isinstance(v, str) else _mpf(v)


def quantile(cdf, p, start, margin):
    p = mpf(p)
    x = start
    F = cdf(x)
    while F < p:
        x += 1
        F = cdf(x)
    # x is the smallest with F >= p when F(x-1) < p; keep clear of ties.
    near = [abs(F - p)] + ([abs(cdf(x - 1) - p)] if x > start else [])
    if min(near) < margin * p:
        return None
    return x


def binom_cdf(n, pi):
    pi = mpf(pi)
    pmf = [binomial(n, k) * pi**k * (1 - pi) ** (n - k) for k in range(n + 1)]
    cum, s = [], mpf(0)
    for v in pmf:
        s += v
        cum.append(s)
    return lambda x: cum[x] if x <= n else mpf(1)


def hyper_cdf(n, M, N):
    lo = max(0, n - (N - M))
    cum, s = {}, mpf(0)
    for k in range(lo, min(n, M) + 1):
        s += binomial(M, k) * binomial(N - M, n - k) / binomial(N, n)
        cum[k] = s
    return (lambda x: cum.get(x, mpf(0) if x < lo else mpf(1))), lo


def pois_cdf(lam):
    lam = mpf(lam)
    return lambda x: gammainc(x + 1, lam, mp.inf, regularized=True)


def log_cdf(t):
    t = mpf(t)
    L = -log(1 - t)
    cache = [mpf(0)]

    def cdf(x):
        while len(cache) <= x:
            k = len(cache)
            cache.append(cache[-1] + t**k / (k * L))
        return cache[x]
    return cdf


def negbin_cdf(r, pi):
    return lambda x: betainc(r, x + 1, 0, mpf(pi), regularized=True)


PS = ["1e-10", "0.001", "0.05", "0.3", "0.5", "0.77", "0.95", "0.999", "0.999999999"]
rows = []


def add(fn, p, params, x):
    if x is not None:
        rows.append((fn, p, params, x))


def main():
    for n, pi in ((10, "0.3"), (49, "0.5"), (50, "0.5"), (100, "0.3"), (1000, "0.01"), (5000, "0.5"),
                  (40, "0.999")):
        cdf = binom_cdf(n, pi)
        for p in PS:
            add("DQuanBinomial", p, (n, pi), quantile(cdf, p, 0, 1e-9))
    for n, M, N in ((10, 30, 100), (80, 70, 100), (300, 400, 1000), (60, 300, 20000), (5, 2, 10)):
        cdf, lo = hyper_cdf(n, M, N)
        for p in PS:
            add("DQuanHypergeometric", p, (n, M, N), quantile(cdf, p, lo, 1e-3 if N > 10000 else 1e-9))
    for lam in ("0.5", "3", "20", "20.5", "150", "500"):
        cdf = pois_cdf(lam)
        for p in PS:
            add("DQuanPoisson", p, (lam,), quantile(cdf, p, 0, 1e-9))
    for t in ("0.1", "0.5", "0.9", "0.999"):
        cdf = log_cdf(t)
        for p in PS:
            add("DQuanLogarithmic", p, (t,), quantile(cdf, p, 1, 1e-9))
    for r, pi in ((1, "0.3"), (3, "0.5"), (10, "0.05"), (60, "0.7")):
        cdf = negbin_cdf(r, pi)
        for p in PS:
            add("DQuanNegBin", p, (r, pi), quantile(cdf, p, 0, 1e-9))
    for pi in ("0.05", "0.6"):
        cdf = negbin_cdf(1, pi)
        for p in PS:
            add("DQuanGeometric", p, (pi,), quantile(cdf, p, 0, 1e-9))
    with open("quantiles.csv", "w") as out:
        out.write("function,p,a1,a2,a3,quantile\n")
        for fn, p, params, x in rows:
            cells = [str(v) for v in params] + [""] * (3 - len(params))
            out.write("%s,%s,%s,%d\n" % (fn, p, ",".join(cells), x))


if __name__ == "__main__":
    main()
