#!/usr/bin/python3
"""Writes reference.csv for the accuracy sweep of the distributions: each
family's distribution function, upper tail, density and quantile over a
grid that reaches probabilities of 1e-300 and 1 - 1e-16, with shapes and
degrees of freedom from 1e-3 to 1e300, from mpmath in 50-digit arithmetic
(more where a parameter is huge).  Quantile cases are made backwards: for
a grid point x the probability p = F(x) (or 1 - Q(x) in the upper half) is
rounded to a double, and the exact quantile of that double is x moved by
one Newton step, (p - F(x)) / f(x).  Shapes above 1e8 take the gamma
function's tails from Temme's uniform expansion with its closed-form
coefficients (their error is below 1e-24 there).  One case per line:
family, function, up to four arguments, value with 17 significant digits."""
import mpmath as mp

mp.mp.dps = 50
rows = []
MIN = mp.mpf(2) ** -1074


def beta_cf(a, b, x, y):
    """I_x(a, b) by its continued fraction (Lentz's method) to the working
    precision, for x < (a + 1)/(a + b + 2), where it converges."""
    eps = mp.mpf(10) ** (-mp.mp.dps + 5)
    tiny = mp.mpf(10) ** -300
    c, d = mp.mpf(1), 1 - (a + b) * x / (a + 1)
    d = 1 / d
    h = d
    m = 1
    while True:
        for num in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                    -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 + num * d
            d = tiny if d == 0 else d
            c = 1 + num / c
            c = tiny if c == 0 else c
            d = 1 / d
            h *= d * c
        if abs(d * c - 1) < eps:
            break
        m += 1
    front = mp.exp(a * mp.log(x) + b * mp.log(y) - mp.log(mp.beta(a, b)))
    return front * h / a


def betainc(a, b, x, y):
    """I_x(a, b) with y = 1 - x: directly on the side of x where the
    continued fraction converges (where I is the smaller part, so that it
    keeps its relative accuracy), by mpmath's own function or, where that
    does not converge, by the continued fraction; the other side as 1 minus
    the complement."""
    def direct(a, b, x, y):
        try:
            return mp.betainc(a, b, 0, x, regularized=True)
        except (mp.libmp.libhyper.NoConvergence, ValueError):
            return beta_cf(a, b, x, y)
    if min(a, b) > 1e6:
        if a * y - b * x >= 0:
            return beta_large_lower(a, b, x, y)
        return 1 - beta_large_lower(b, a, y, x)
    if x < (a + 1) / (a + b + 2):
        return direct(a, b, x, y)
    return 1 - direct(b, a, y, x)


def beta_large_lower(a, b, x, y):
    """I_x(a, b) for both shapes large and x at most the mean, where the
    continued fraction needs about sqrt(min(a, b)) terms: the integral of
    the density from x down, by mpmath's tanh-sinh rule over intervals of
    c/4 to 10 c from x, then doubling in length, until the density is
    below 10^-(dps+30) of its value at x or the interval reaches 0."""
    n = a + b
    logb = mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(n)

    def logdens(t):
        return (a - 1) * mp.log(t) + (b - 1) * mp.log1p(-t) - logb

    c = mp.sqrt(x * y / n)
    d = a * y - b * x
    if d > 0:
        c = min(c, x * y / d)
    l0 = logdens(x)
    # Steps of c/4 over the first 10 c, where the density falls fastest.
    pts, k = [x - c * j / 4 for j in range(40) if x - c * j / 4 > 0], 0
    while True:
        t = x - 10 * c * 2 ** k
        if t <= 0:
            pts.append(mp.mpf(0))
            break
        pts.append(t)
        if logdens(t) - l0 < -(mp.mp.dps + 30) * mp.log(10):
            break
        k += 1
    return mp.quad(lambda t: mp.exp(logdens(t)), pts[::-1])


def dps_for(*params):
    big = max([abs(mp.mpf(p)) for p in params] + [1])
    return max(50, int(mp.log10(big)) + 50)


def add(family, fn, args, value):
    value = mp.mpf(value)
    if not mp.isfinite(value) or (value != 0 and abs(value) < MIN / 2):
        return
    args = list(args) + [0] * (4 - len(args))
    rows.append("%s,%s,%s,%.17g" % (family, fn, ",".join("%.17g" % float(a) for a in args), float(value)))


def add_family(family, names, params, xs, lower, upper, dens, support=(-mp.inf, mp.inf)):
    """names: cdf, tail, density, quantile function names; lower/upper/dens
    take (x, *params) as mpf."""
    cdf, tail, density, quan = names
    import sys, time
    t0 = time.time()
    for x in xs:
        x = mp.mpf(float(x))
        if not (support[0] < x < support[1]):
            continue
        with mp.workdps(dps_for(x, *params)):
            mparams = [mp.mpf(p) for p in params]
            L, U, f = lower(x, *mparams), upper(x, *mparams), dens(x, *mparams)
        if cdf:
            add(family, cdf, [x] + list(params), L)
        if tail:
            add(family, tail, [x] + list(params), U)
        if density:
            add(family, density, [x] + list(params), f)
        # At p = 1/2 to the last bit the grid point lies within the working
        # precision of the median, and the Newton step cannot see it.
        if quan and f > 0 and float(L) != 0.5:
            with mp.workdps(dps_for(x, *params)):
                low = L <= U
                p = mp.mpf(float(L if low else 1 - U))
                if p <= 0 or p >= 1:
                    continue
                # Newton's method on the tail that p was taken from, to
                # the working precision: the rounding of p can move the
                # tail by a large fraction where it is small.
                xq, T, fq = x, (L if low else U), f
                target = p if low else 1 - p
                for _ in range(60):
                    step = (target - T) / fq if low else (T - target) / fq
                    xq += step
                    if abs(step) <= abs(xq) * mp.mpf(10) ** (-40) or not (support[0] < xq < support[1]):
                        break
                    T = lower(xq, *mparams) if low else upper(xq, *mparams)
                    fq = dens(xq, *mparams)
                if support[0] < xq < support[1]:
                    add(family, quan, [p] + list(params), xq)
    print(family, params, "%.1fs" % (time.time() - t0), file=sys.stderr, flush=True)


# ---- normal ----
def n_low(x):
    return mp.ncdf(x)


def n_up(x):
    return mp.ncdf(-x)


xs = [s * v for v in [1e-300, 1e-5, 0.3, 1, 2.5, 5, 8, 12, 20, 30, 37, 38.4] for s in (1, -1)] + [0]
add_family("normal", ("probN", "tailN", "densN", "quanN"), [], xs, n_low, n_up, mp.npdf)


# ---- t ----
def t_tail(x, df):
    """P(T > |x|); beyond 1e100 degrees of freedom the normal tail, from
    which it differs by about x^4/(4 df) relative."""
    x = abs(x)
    if df > 1e100:
        return mp.ncdf(-x)
    w = df / (df + x * x)
    return betainc(df / 2, mp.mpf(1) / 2, w, x * x / (df + x * x)) / 2


def t_low(x, df):
    return t_tail(x, df) if x < 0 else 1 - t_tail(x, df)


def t_up(x, df):
    return t_low(-x, df)


def t_dens(x, df):
    return mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2) - mp.log(df * mp.pi) / 2
                  - (df + 1) / 2 * mp.log1p(x * x / df))


txs = [s * v for v in [1e-3, 0.3, 1, 3, 10, 40, 1e3, 1e10, 1e100] for s in (1, -1)]
for df in [1e-3, 0.3, 2.5, 7.5, 30.5, 123.5, 1e4 + 0.5, 1e12, 1e300]:
    add_family("t", ("probTD", "tailTD", "densT", "quanTD"), [df], txs, t_low, t_up, t_dens)
for df in [1, 2, 3, 10, 100, 5000]:
    add_family("t", ("probT", "tailT", None, "quanT"), [df], txs, t_low, t_up, t_dens)
add_family("t", (None, None, "densCauchy", "quanCauchy"), [], txs, lambda x: t_low(x, 1),
           lambda x: t_up(x, 1), lambda x: t_dens(x, 1))


# ---- chi-squared and gamma ----
def temme(a, z):
    """(P, Q) of the incomplete gamma function for huge a."""
    lam = z / a
    d = lam - 1 - mp.log(lam)
    eta = mp.sign(lam - 1) * mp.sqrt(2 * d)
    if eta == 0:
        c0 = -mp.mpf(1) / 3
        c1 = -mp.mpf(1) / 540
    else:
        c0 = 1 / (lam - 1) - 1 / eta
        c1 = 1 / eta ** 3 - 1 / (lam - 1) ** 3 - 1 / (lam - 1) ** 2 - 1 / (12 * (lam - 1))
    r = mp.exp(-a * d) / mp.sqrt(2 * mp.pi * a) * (c0 + c1 / a)
    Q = mp.erfc(eta * mp.sqrt(a / 2)) / 2 + r
    P = mp.erfc(-eta * mp.sqrt(a / 2)) / 2 - r
    return P, Q


def gamma_pq(z, a):
    """(P, Q) for shapes from 1000 to 1e8: below z = a Pearson's series of
    P summed to the working precision, above mpmath's own Q (its lower
    function does not converge there); the other tail as 1 minus it."""
    if z < a:
        eps = mp.mpf(10) ** (-mp.mp.dps + 5)
        term = s = mp.mpf(1)
        k = 1
        while term > eps * s:
            term *= z / (a + k)
            s += term
            k += 1
        P = mp.exp(a * mp.log(z) - z - mp.loggamma(a + 1)) * s
        return P, 1 - P
    Q = mp.gammainc(a, z, mp.inf, regularized=True)
    return 1 - Q, Q


def g_low(z, a):
    if a > 1e8:
        return temme(a, z)[0]
    if a >= 1000:
        return gamma_pq(z, a)[0]
    return mp.gammainc(a, 0, z, regularized=True)


def g_up(z, a):
    if a > 1e8:
        return temme(a, z)[1]
    if a >= 1000:
        return gamma_pq(z, a)[1]
    return mp.gammainc(a, z, mp.inf, regularized=True)


def g_dens(z, a):
    return mp.exp((a - 1) * mp.log(z) - z - mp.loggamma(a))


def chi_xs(df):
    df = mp.mpf(df)
    if df >= 1e8:
        return [df + k * mp.sqrt(2 * df) for k in (-38, -10, -3, -1, 0, 1, 3, 10, 38)]
    return [df * m for m in (1e-300, 1e-100, 1e-30, 1e-10, 1e-3, 0.1, 0.5, 1, 2, 5, 20, 100, 1000)] + \
        [df + k * mp.sqrt(2 * df) for k in (-5, 5, 20)]


for df in [1e-3, 0.3, 1, 2.5, 7, 30, 123.5, 1e3, 1e5, 1e12, 1e300]:
    add_family("chi-squared", ("probChi", "tailChi", "densChi", "quanChi"), [df], chi_xs(df),
               lambda x, df: g_low(x / 2, df / 2), lambda x, df: g_up(x / 2, df / 2),
               lambda x, df: g_dens(x / 2, df / 2) / 2, (0, mp.inf))
for r, rate in [(1e-3, 2.5), (0.5, 1), (7.5, 0.01), (1e4, 3), (1e12, 1)]:
    add_family("gamma", ("probGamma", "tailGamma", "densGamma", "quanGamma"), [r, rate],
               [m / rate for m in chi_xs(2 * r)[::2]] if r < 1e8 else [(r + k * mp.sqrt(r)) / rate for k in (-30, -3, 0, 3, 30)],
               lambda x, r, rate: g_low(rate * x, r), lambda x, r, rate: g_up(rate * x, r),
               lambda x, r, rate: rate * g_dens(rate * x, r), (0, mp.inf))


# ---- F and beta ----
def f_low(x, d1, d2):
    return betainc(d1 / 2, d2 / 2, d1 * x / (d1 * x + d2), d2 / (d1 * x + d2))


def f_up(x, d1, d2):
    return betainc(d2 / 2, d1 / 2, d2 / (d1 * x + d2), d1 * x / (d1 * x + d2))


def f_dens(x, d1, d2):
    m, n = d1 / 2, d2 / 2
    return mp.exp(mp.loggamma(m + n) - mp.loggamma(m) - mp.loggamma(n) + m * mp.log(m / n) + (m - 1) * mp.log(x)
                  - (m + n) * mp.log1p(x * m / n))


fxs = [1e-300, 1e-100, 1e-20, 1e-5, 0.01, 0.3, 1, 2, 5, 30, 1e3, 1e6, 1e20, 1e100]
for d1, d2 in [(1, 1), (3, 7), (30, 2.5), (123.5, 1e3), (1e5, 3), (2, 1e5), (1e5, 1e5)]:
    add_family("F", ("probF", "tailF", "densF", "quanF"), [d1, d2], fxs, f_low, f_up, f_dens, (0, mp.inf))


def b_low(x, a, b):
    return betainc(a, b, x, 1 - x)


def b_up(x, a, b):
    return betainc(b, a, 1 - x, x)


def b_dens(x, a, b):
    return mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.log(mp.beta(a, b)))


bxs = [1e-300, 1e-100, 1e-30, 1e-10, 1e-4, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1 - 1e-4, 1 - 1e-10, 1 - 2.0 ** -52]
for a, b in [(1e-3, 1e-3), (0.5, 0.5), (1e-3, 3), (0.05, 3), (2, 3), (30, 0.3), (400, 700), (1e4, 1e5), (1e6, 10)]:
    m = a / (a + b)
    xs = bxs + [m * 0.99, m * 1.01]
    add_family("beta", ("probBeta", None, "densBeta", "quanBeta"), [a, b], xs, b_low, b_up, b_dens, (0, 1))


# ---- noncentral chi-squared ----
def ncchi(x, df, lam):
    z, a, mu = x / 2, df / 2, lam / 2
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


for df, lam in [(1, 1), (4, 200), (3, 1e4), (0.5, 30), (100, 10)]:
    mean = df + lam
    sd = (2 * (df + 2 * lam)) ** 0.5
    for x in [1e-10, 0.5, mean * 0.1, mean - 3 * sd, mean, mean + 3 * sd]:
        if x > 0 and x < mean + 5 * sd:
            add("noncentral-chi-squared", "probChiNc", [x, df, lam], ncchi(mp.mpf(x), mp.mpf(df), mp.mpf(lam)))


# ---- noncentral t ----
def nct_cdf(t, df, delta):
    """P(T <= t) = E[Phi(t sqrt(S/df) - delta)] over S ~ chi-squared(df),
    integrated in u = log S, whose integrand has one peak: found by
    golden-section search on its logarithm, then integrated over pieces of
    its width (from the curvature there) out to 60 widths each way."""
    def lg(u):
        return df / 2 * u - mp.exp(u) / 2 - df / 2 * mp.log(2) - mp.loggamma(df / 2) + \
            mp.log(mp.ncdf(t * mp.sqrt(mp.exp(u) / df) - delta))
    lo, hi = mp.log(df) - 80 / df - 50, mp.log(df) + 5
    gr = (mp.sqrt(5) - 1) / 2
    for _ in range(120):
        u1, u2 = hi - gr * (hi - lo), lo + gr * (hi - lo)
        if lg(u1) < lg(u2):
            lo = u1
        else:
            hi = u2
    peak = (lo + hi) / 2
    d = mp.mpf(10) ** -6
    curv = -(lg(peak + d) - 2 * lg(peak) + lg(peak - d)) / d ** 2
    w = 1 / mp.sqrt(curv)
    top = lg(peak)
    g = lambda u: mp.exp(lg(u) - top)
    return mp.exp(top) * mp.quad(g, [peak + k * w for k in range(-60, 61, 2)])


for df, delta in [(1, 0.5), (10, 3), (999.5, 2), (3, 10), (30, -1)]:
    for t in [-50, -5, -1, 0.5, 3]:
        add("noncentral-t", "probTNc", [t, df, delta], nct_cdf(mp.mpf(t), mp.mpf(df), mp.mpf(delta)))


# ---- inverse Gaussian and von Mises ----
def ig_low(x, mu, lam):
    s = mp.sqrt(lam / x)
    return mp.ncdf(s * (x / mu - 1)) + mp.exp(2 * lam / mu) * mp.ncdf(-s * (x / mu + 1))


def ig_up(x, mu, lam):
    s = mp.sqrt(lam / x)
    return mp.ncdf(-s * (x / mu - 1)) - mp.exp(2 * lam / mu) * mp.ncdf(-s * (x / mu + 1))


def ig_dens(x, mu, lam):
    return mp.sqrt(lam / (2 * mp.pi * x ** 3)) * mp.exp(-lam * (x - mu) ** 2 / (2 * mu ** 2 * x))


for mu, lam in [(1, 2), (3, 0.5), (0.5, 100)]:
    add_family("inverse-Gaussian", ("probInvGaussian", None, "densInvGaussian", "quanInvGaussian"), [mu, lam],
               [mu * m for m in (1e-3, 0.05, 0.3, 0.7, 1, 1.5, 3, 10)], ig_low, ig_up, ig_dens, (0, mp.inf))


def vm_dens(x, mu, kappa):
    return mp.exp(kappa * mp.cos(x - mu)) / (2 * mp.pi * mp.besseli(0, kappa))


def vm_low(x, mu, kappa):
    return mp.quad(lambda t: vm_dens(t, mu, kappa), [0, x])


def vm_up(x, mu, kappa):
    return mp.quad(lambda t: vm_dens(t, mu, kappa), [x, 2 * mp.pi])


for mu, kappa in [(1, 2), (3, 0.1), (2, 30)]:
    add_family("von-Mises", ("probMises", None, "densMises", "quanMises"), [mu, kappa],
               [0.01, 0.5, 1, 2, 3, 4, 5.5, 6.2], vm_low, vm_up, vm_dens, (0, 2 * mp.pi))


# ---- Poisson and binomial ----
for lam in [0.5, 7, 300]:
    for k in [0, 1, 5, 20, 250, 400]:
        lam_, k_ = mp.mpf(lam), mp.mpf(k)
        add("Poisson", "probPoisson", [k, lam], mp.gammainc(k_ + 1, lam_, mp.inf, regularized=True))
        add("Poisson", "densPoisson", [k, lam], mp.exp(k_ * mp.log(lam_) - lam_ - mp.loggamma(k_ + 1)))
for n, p in [(10, 0.3), (60, 0.01), (1000, 0.5)]:
    for k in [0, 1, 3, 9, 30, 500]:
        if k <= n:
            n_, p_, k_ = mp.mpf(n), mp.mpf(p), mp.mpf(k)
            add("binomial", "probBinomial", [k, n, p],
                mp.fsum(mp.binomial(n_, j) * p_ ** j * (1 - p_) ** (n_ - j) for j in range(k + 1)))
            add("binomial", "densBinomial", [k, n, p], mp.binomial(n_, k_) * p_ ** k_ * (1 - p_) ** (n_ - k_))


# ---- closed forms ----
for x in [1e-300, 1e-10, 0.5, 3, 50, 700]:
    x = mp.mpf(x)
    add("exponential", "probExp", [x, 2], -mp.expm1(-2 * x))
    add("exponential", "densExp", [x, 2], 2 * mp.exp(-2 * x))
    add("Weibull", "densWeibull", [x, 0.5, 1.5], 0.75 * x ** 0.5 * mp.exp(-0.5 * x ** 1.5))
    if float(x + 2) > 2:
        xp = mp.mpf(float(x + 2))
        add("Pareto", "probPareto", [xp, 2, 3], 1 - (2 / xp) ** 3)
        add("Pareto", "densPareto", [xp, 2, 3], 3 * 2 ** 3 / xp ** 4)
    add("Weibull", "probWeibull", [x, 0.5, 1.5], -mp.expm1(-0.5 * x ** 1.5))
    add("log-normal", "probLogNormal", [x], mp.ncdf(mp.log(x)))
    add("log-normal", "densLogNormal", [x], mp.npdf(mp.log(x)) / x)
    p = mp.mpf(float(mp.ncdf(mp.log(x))))
    if 0 < p < 1:
        # The root of Phi(log y) = p near x, by Newton's method.
        y = mp.log(x)
        with mp.workdps(60):
            for _ in range(50):
                y -= (mp.ncdf(y) - p) / mp.npdf(y)
        add("log-normal", "quanLogNormal", [p], mp.exp(y))
for p in [1e-300, 1e-16, 1e-3, 0.3, 0.5, 0.9, 1 - 2.0 ** -40]:
    p = mp.mpf(p)
    add("exponential", "quanExp", [p, 2], -mp.log1p(-p) / 2)
    add("Weibull", "quanWeibull", [p, 0.5, 1.5], (-mp.log1p(-p) / 0.5) ** (1 / mp.mpf(1.5)))
    add("logistic", "quanLogistic", [p, 1.5, 2], 1.5 - 2 * mp.log(1 / p - 1))
    add("extreme-value", "quanExtremeValue", [p, 1.5, 2], 1.5 - 2 * mp.log(-mp.log(p)))
    add("Pareto", "quanPareto", [p, 2, 3], 2 * (1 - p) ** (-1 / mp.mpf(3)))
for x in [-700, -30, -1, 0, 1, 30, 700]:
    x = mp.mpf(x)
    add("logistic", "probLogistic", [x, 1.5, 2], 1 / (1 + mp.exp(-(x - 1.5) / 2)))
    add("extreme-value", "probExtremeValue", [x, 1.5, 2], mp.exp(-mp.exp(-(x - 1.5) / 2)))
    e = mp.exp(-(x - 1.5) / 2)
    add("extreme-value", "densExtremeValue", [x, 1.5, 2], e * mp.exp(-e) / 2)
    e = mp.exp(-(x - 1.5) / 2)
    add("logistic", "densLogistic", [x, 1.5, 2], e / (1 + e) ** 2 / 2)

# ---- F and beta with both shapes large ----
for d1, d2 in [(2e7, 2e7), (1e10, 1e15), (1e15, 1e10)]:
    sd = (2 / d1 + 2 / d2) ** 0.5
    xs = [1 + k * sd for k in (-30, -5, -1, 0.3, 2, 30)] + [0.5, 1, 2]
    add_family("F", ("probF", "tailF", "densF", "quanF"), [d1, d2], xs, f_low, f_up, f_dens, (0, mp.inf))
for a, b in [(1e7, 1e7), (1e10, 1e15)]:
    m = a / (a + b)
    sd = (m * (1 - m)) ** 0.5 / (a + b) ** 0.5
    xs = [m + k * sd for k in (-30, -5, -1, 0.3, 2, 30)] + [m, 0.5]
    add_family("beta", ("probBeta", None, "densBeta", "quanBeta"), [a, b], xs, b_low, b_up, b_dens, (0, 1))

# ---- F and beta with one shape huge, the other small ----
for d1, d2 in [(2.5, 1e100), (1e300, 3), (1, 1e15), (100, 1e7)]:
    m = d2 / (d2 - 2) if d2 > 2 else 1
    xs = [m * k for k in (1e-3, 0.3, 1, 3, 11.12)]
    add_family("F", ("probF", "tailF", "densF", "quanF"), [d1, d2], xs, f_low, f_up, f_dens, (0, mp.inf))
for a, b in [(3, 1e100), (1e-3, 1e7), (0.5, 1e300), (100, 1e15), (1e15, 0.5)]:
    m = min(a, b) / max(a, b)
    xs = [m * k for k in (1e-3, 0.3, 1, 3, 30)]
    if a > b:
        xs = [1 - x for x in xs]
    add_family("beta", ("probBeta", None, "densBeta", "quanBeta"), [a, b], xs, b_low, b_up, b_dens, (0, 1))
for family, fn, f, args in [("beta", "probBeta", b_low, [6.46e-100, 3, 1e100]), ("F", "tailF", f_up, [27.8, 2.5, 1e100]),
                            ("F", "densF", f_dens, [25.5, 1e300, 3]), ("F", "densF", f_dens, [60, 3, 1e300]),
                            ("F", "densF", f_dens, [1e-250, 3, 1e300]), ("beta", "densBeta", b_dens, [1e-300, 3, 1e300])]:
    with mp.workdps(dps_for(*args)):
        add(family, fn, args, f(*[mp.mpf(a) for a in args]))

with open("reference.csv", "w") as f:
    f.write("\n".join(rows) + "\n")
print(len(rows), "cases")
