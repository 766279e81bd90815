#!/usr/bin/python3
"""Prints the far-range values of the discrete families that
tests/unit/discrete_distributions_test.cpp (FarCountsAreExact) holds: the
negative binomial where log Gamma(x + r) overflows, the hypergeometric at
N far beyond n M, the binomial at n = 1e308 and its quantile, at 700 digits
(log-gamma values near 1e311 cancel to O(1))."""
import mpmath as mp

mp.mp.dps = 700
f = lambda v: mp.mpf(float(v))
lg = mp.loggamma


def negbin(x, r, p):
    x, r, p = f(x), f(r), f(p)
    return mp.exp(lg(x + r) - lg(x + 1) - lg(r) + r * mp.log(p) + x * mp.log(1 - p))


def hyper(k, n, M, N):
    k, n, M, N = f(k), f(n), f(M), f(N)
    return mp.exp(lg(M + 1) - lg(k + 1) - lg(M - k + 1) + lg(N - M + 1) - lg(n - k + 1) - lg(N - M - n + k + 1) -
                  lg(N + 1) + lg(n + 1) + lg(N - n + 1))


def binom(x, n, p):
    x, n, p = f(x), f(n), f(p)
    return mp.exp(lg(n + 1) - lg(x + 1) - lg(n - x + 1) + x * mp.log(p) + (n - x) * mp.log1p(-p))


def binom_quantile(p, lam):
    """Smallest x with P(X <= x) >= p for the Poisson limit (n p = lam)."""
    mp.mp.dps = 40
    cdf = lambda x: mp.gammainc(x + 1, lam, mp.inf, regularized=True)
    lo, hi = mp.mpf(0), 2 * lam
    while hi - lo > 1:
        m = mp.floor((lo + hi) / 2)
        lo, hi = (lo, m) if cdf(m) >= p else (m, hi)
    return hi


for a in [(1e308, 1e308, 0.5), (1e307, 1e307, 0.5), (3e307, 7e307, 0.7)]:
    print("densnegbin", a, mp.nstr(negbin(*a), 17))
for a in [(0, 1e10, 1e10, 1e300), (1, 1e10, 1e10, 1e300), (1, 1e10, 1e10, 1e25), (2, 1e10, 1e10, 1e25)]:
    print("denshypergeometric", a, mp.nstr(hyper(*a), 17))
print("densbinomial", (1e8, 1e308, 1e-300), mp.nstr(binom(1e8, 1e308, 1e-300), 17))
print("quanbinomial", (1e-300, 1e308, 1e-300), binom_quantile(f(1e-300), f(1e308) * f(1e-300)))
