#!/usr/bin/env python3
"""Reference values of the discrete point probabilities and distribution
functions, computed once with mpmath in 50-digit arithmetic from their exact
sums, and of Peizer's normal approximation of the hypergeometric
distribution function (the formula itself in 50 digits).

Writes reference.csv: function, up to four arguments (empty when unused),
value.  The grids cross the switches of the algorithms: p at 1e-5 and
0.99999 and n, x at 50 (exact products); x at 1, 10 and 11, lambda at 20
and 100 (Poisson products and the chi-squared tail); the logarithmic sum at
1e7 terms (its tail); hypergeometric draws
at 200 (products or log-gamma), at 200 summed terms and 10000 items (the
normal approximation), both summation directions and both role orders.
Arguments are taken as the doubles the tests pass.  Run from this folder."""
from mpmath import mp, binomial, log, exp, floor, gammainc, ncdf, sqrt, fsum, lerchphi
from mpmath import mpf as _mpf

mp.dps = 50


def mpf(v):
    """An argument as the double the tests pass, not as its decimal text."""
    return _mpf(float(v)) if isinstance(v, str) else _mpf(v)


def binom_pmf(x, n, p):
    x, n, p = int(x), int(n), mpf(p)
    if x < 0 or x > n:
        return mpf(0)
    return binomial(n, x) * p**x * (1 - p) ** (n - x)


def binom_cdf(x, n, p):
    return fsum(binom_pmf(k, n, p) for k in range(0, int(x) + 1))


def negbin_pmf(x, r, p):
    x, r, p = int(x), int(r), mpf(p)
    return binomial(x + r - 1, x) * p**r * (1 - p) ** x


def negbin_cdf(x, r, p):
    # P(X <= x) = I_p(r, x + 1), the regularised incomplete beta.
    from mpmath import betainc
    return betainc(int(r), int(x) + 1, 0, mpf(p), regularized=True)


def hyper_pmf(x, n, M, N):
    x, n, M, N = int(x), int(n), int(M), int(N)
    if x < 0 or x > n or x > M or n - x > N - M:
        return mpf(0)
    return binomial(M, x) * binomial(N - M, n - x) / binomial(N, n)


def hyper_cdf(x, n, M, N):
    x, n, M, N = int(x), int(n), int(M), int(N)
    lo = max(0, n - (N - M))
    return fsum(hyper_pmf(k, n, M, N) for k in range(lo, x + 1))


def peizer(x, n, N, M):
    x, n, N, M = mpf(x), mpf(n), mpf(N), mpf(M)
    s = mpf(1) / 6
    a, b, c, d = x + 0.5, M - x - 0.5, n - x - 0.5, N - n - M + x + 0.5
    eM, en, eNn, eNM = 0.01 / (M + 1), 0.01 / (n + 1), 0.01 / (N - n + 1), 0.01 / (N - M + 1)
    f = lambda y: 0.04 / (2 * y + 1)
    z1 = ((d + s + f(d) + eNM + eNn) * (a + s + f(a) + eM + en)
          - (b + s + f(b) + eM + eNn) * (c + s + f(c) + eNM + en)) / abs(a * d - b * c)
    L = (a * log(N * a / (M * n)) + b * log(N * b / (M * (N - n)))
         + c * log(N * c / ((N - M) * n)) + d * log(N * d / ((N - M) * (N - n))))
    return ncdf(z1 * sqrt(2 * L * (N - s) * M * (N - M) * n * (N - n)
                          / (N * (N - n + s) * (n + s) * (M + s) * (N - M + s))))


def log_pmf(x, t):
    k, t = int(x), mpf(t)
    return -t**k / (k * log(1 - t))


def log_cdf(x, t):
    k = int(x)
    if k > 1000:
        # 1 minus the tail theta^(k+1) Phi(theta, 1, k+1) / L (Lerch).
        t = mpf(t)
        return 1 - t ** (k + 1) * lerchphi(t, 1, k + 1) / -log(1 - t)
    return fsum(log_pmf(j, t) for j in range(1, k + 1))


def pois_pmf(x, lam):
    k, lam = int(floor(mpf(x))), mpf(lam)
    return exp(-lam) * lam**k / mp.factorial(k)


def pois_cdf(x, lam):
    k = int(floor(mpf(x)))
    return gammainc(k + 1, mpf(lam), mp.inf, regularized=True)


rows = []


def add(fn, args, value):
    v = float(value)
    if v != 0.0 and abs(v) < 1e-300:
        return
    rows.append((fn, args, v))


def main():
    for n in (1, 10, 49, 50, 100, 1000):
        for p in ("1e-6", "1e-5", "2e-5", "0.3", "0.5", "0.9", "0.99999", "0.999995"):
            xs = sorted(set(int(v) for v in (0, 1, n // 4, n // 2 - 1, n // 2, n // 2 + 1, 3 * n // 4, n - 1) if 0 <= v < n))
            for x in xs:
                add("DDensBinomial", (x, n, p), binom_pmf(x, n, p))
                add("DProbBinomial", (x, n, p), binom_cdf(x, n, p))
    add("DProbBinomial", ("2.7", 10, "0.5"), binom_cdf(2, 10, "0.5"))
    for r in (1, 2, 5, 30):
        for p in ("3e-6", "0.3", "0.7", "0.999995"):
            for x in (0, 1, 5, 9, 10, 12, 49, 50, 100, 500):
                add("DDensNegBin", (x, r, p), negbin_pmf(x, r, p))
                add("DProbNegBin", (x, r, p), negbin_cdf(x, r, p))
    for p in ("0.05", "0.6"):
        for x in (0, 3, 9, 10, 40):
            add("DDensGeometric", (x, p), negbin_pmf(x, 1, p))
            add("DProbGeometric", (x, p), negbin_cdf(x, 1, p))
    # (n, M, N): few draws; roles exchanged; the complementary count
    # (n, M > N - n); 200 draws and more; long sums that go to Peizer.
    hyper = [(10, 30, 100), (30, 10, 100), (70, 80, 100), (80, 70, 100), (150, 300, 1000),
             (199, 250, 600), (200, 250, 600), (300, 400, 1000), (450, 700, 1000), (20, 5000, 9000),
             (30, 20, 50)]
    for n, M, N in hyper:
        lo, hi = max(0, n - (N - M)), min(n, M)
        mean = n * M // N
        for x in sorted(set(v for v in (lo, lo + 1, mean - 7, mean, mean + 3, hi - 1) if lo <= v < hi)):
            add("DDensHypergeometric", (x, n, M, N), hyper_pmf(x, n, M, N))
            add("DProbHypergeometric", (x, n, M, N), hyper_cdf(x, n, M, N))
    # The approximation itself: more than 10000 items, and more than 200 terms.
    for x, n, M, N in ((5, 50, 2000, 20000), (1000, 3000, 7000, 20000), (260, 600, 4000, 9000),
                       (30, 60, 5000, 10001)):
        add("peizer", (x, n, N, M), peizer(x, n, N, M))
        add("approxExact", (x, n, M, N), hyper_cdf(x, n, M, N))
    for t in ("0.1", "0.5", "0.9", "0.999"):
        for x in (1, 2, "5.7", 10, 50):
            add("DDensLogarithmic", (x, t), log_pmf(floor(mpf(x)), t))
            add("DProbLogarithmic", (x, t), log_cdf(floor(mpf(x)), t))
    # Beyond 1e7 terms (theta near 1) the sum turns to its tail.
    for x, t in ((9999999, "0.9999999"), (10000001, "0.9999999"), (50000000, "0.99999999"),
                 (1000000000000, "0.999999999999")):
        add("DProbLogarithmic", (x, t), log_cdf(x, t))
    for lam in ("0.5", "3", "20", "20.5", "100", "100.5", "500"):
        for x in (0, "0.5", 1, 2, 5, 10, "10.5", 11, 19, "19.9", 20, 25, 100, 150, 600):
            add("DDensPoissonEx", (x, lam), pois_pmf(x, lam))
            add("DProbPoissonEx", (x, lam), pois_cdf(x, lam))
    with open("reference.csv", "w") as out:
        out.write("function,a1,a2,a3,a4,value\n")
        for fn, args, v in rows:
            cells = [str(a) for a in args] + [""] * (4 - len(args))
            out.write("%s,%s,%r\n" % (fn, ",".join(cells), v))


if __name__ == "__main__":
    main()
