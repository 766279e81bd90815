#!/usr/bin/python3
"""Writes reference.csv: values of the distribution functions, densities
and quantiles at the edges of their range (far tails, tiny and huge
degrees of freedom), from mpmath in 60-digit arithmetic: the quantiles as
roots of the exact tails.  The sweep of tests/data/sweep/ reads them with
its own cases, in the same form: family, function, four arguments, value
with 17 significant digits."""
import mpmath as mp

mp.mp.dps = 60
rows = []


FAMILY = {"quanTD": "t", "quanCauchy": "t", "tailTD": "t", "probTD": "t", "densT": "t", "quanBeta": "beta",
          "probBetaNc": "noncentral-beta", "probFNc": "noncentral-F", "quanChi": "chi-squared",
          "quanGamma": "gamma", "tailN": "normal", "probN": "normal", "tailF": "F",
          "tailInvGaussian": "inverse-Gaussian", "quanInvGaussian": "inverse-Gaussian", "tailTNc": "noncentral-t",
          "probMises": "von-Mises", "quanMises": "von-Mises"}


def add(name, args, value):
    args = list(args) + [0] * (4 - len(args))
    rows.append("%s,%s,%s,%.17g" % (FAMILY[name], name, ",".join("%.17g" % a for a in args), float(value)))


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
add("probBetaNc", [0.01, 2, 3, 200], ncbeta(0.01, 2, 3, 200))
add("probFNc", [0.05, 4, 10, 100], ncbeta(mp.mpf(4) * mp.mpf(0.05) / (10 + 4 * mp.mpf(0.05)), 2, 5, 100))
add("tailF", [20, 10, 989], mp.betainc(mp.mpf(989) / 2, 5, 0, mp.mpf(989) / (200 + 989), regularized=True))
add("quanChi", [1e-11, 3], quanchi(1e-11, 3))
add("quanChi", [1e-300, 30], quanchi(1e-300, 30))
add("quanChi", [0.3, 1e300], mp.mpf(10) ** 300)
add("quanGamma", [1e-11, 2, 3], quanchi(1e-11, 4) / 6)
add("tailN", [25.71 * 2 ** 0.5], mp.ncdf(-mp.mpf(25.71 * 2 ** 0.5)))
add("tailN", [37.5], mp.ncdf(-mp.mpf(37.5)))
add("probN", [-38.4], mp.ncdf(mp.mpf(-38.4)))



def ig_up(x, mu, lam):
    """P(X > x) for the inverse Gaussian, with enough digits for its
    cancellation."""
    with mp.workdps(200):
        x, mu, lam = mp.mpf(x), mp.mpf(mu), mp.mpf(lam)
        s = mp.sqrt(lam / x)
        return mp.ncdf(-s * (x / mu - 1)) - mp.exp(2 * lam / mu) * mp.ncdf(-s * (x / mu + 1))


def newton_log(tail, dens, q, x0, upper, tol):
    """The x with tail(x) = q by Newton's method on log tail in log x from
    x0: tail is the upper tail (upper) or the lower one, dens the density."""
    y = mp.log(x0)
    for _ in range(200):
        x = mp.exp(y)
        T = tail(x)
        step = (mp.log(T) - mp.log(q)) * T / (dens(x) * x)
        y += step if upper else -step
        if abs(step) < tol:
            break
    return mp.exp(y)


def ig_quan_up(q, mu, lam, x0):
    """The x with P(X > x) = q."""
    with mp.workdps(200):
        q, mu, lam = mp.mpf(q), mp.mpf(mu), mp.mpf(lam)
        dens = lambda x: mp.sqrt(lam / (2 * mp.pi * x ** 3)) * mp.exp(-lam * (x - mu) ** 2 / (2 * mu ** 2 * x))
        return newton_log(lambda x: ig_up(x, mu, lam), dens, q, x0, True, mp.mpf(10) ** -40)


def nct_lower(t, df, delta):
    """P(T <= t) as the mixture of normal distribution functions over the
    chi-squared variable, to 60 digits."""
    t, df, delta = mp.mpf(t), mp.mpf(df), mp.mpf(delta)
    f = lambda s: mp.exp((df / 2 - 1) * mp.log(s) - s / 2 - df / 2 * mp.log(2) - mp.loggamma(df / 2)) * \
        mp.ncdf(t * mp.sqrt(s / df) - delta)
    return mp.quad(f, [0, df / 4, df / 2, df, 2 * df, 4 * df, 16 * df, mp.inf])


for x, mu, lam in [(30, 1, 2), (1e4, 1, 1e-3), (1, 1, 1e-12), (5, 2, 1e-6), (8, 1, 100)]:
    add("tailInvGaussian", [x, mu, lam], ig_up(x, mu, lam))
for q, mu, lam, x0 in [(2.0 ** -53, 1, 2, 20), (2.0 ** -50, 3, 0.5, 100), (2.0 ** -52, 0.5, 100, 1), (2.0 ** -45, 1, 1e-6, 1e6)]:
    add("quanInvGaussian", [1 - q, mu, lam], ig_quan_up(mp.mpf(1) - mp.mpf(1 - q), mu, lam, x0))
for t, df, delta in [(50, 10, 3), (5, 3, -2), (200, 30, 1), (3, 999.5, -2)]:
    add("tailTNc", [t, df, delta], nct_lower(-t, df, -delta))



def vm_arc(l, r, mu, kappa):
    """The von Mises probability of the arc [l, r] in [0, 2 pi], to 30
    digits: on each piece between the mode and the antimode, where the
    density is monotone, the integrand is scaled by its value at the higher
    end (mpmath's rule judges its error in absolute terms), with points
    closing in on the ends by halves, where a large concentration puts the
    mass in a thin layer."""
    mu, kappa = mp.mpf(mu), mp.mpf(kappa)
    with mp.workdps(40):
        ends = sorted({mp.mpf(l), mp.mpf(r)} | {c for c in (mu % (2 * mp.pi), (mu + mp.pi) % (2 * mp.pi))
                                               if mp.mpf(l) < c < mp.mpf(r)})
        total = 0
        for a, b in zip(ends, ends[1:]):
            top = max(mp.cos(a - mu), mp.cos(b - mu))
            f = lambda t: mp.exp(kappa * (mp.cos(t - mu) - top))
            pts = {a, b} | {a + (b - a) * mp.mpf(2) ** -j for j in range(1, 40)} | \
                {b - (b - a) * mp.mpf(2) ** -j for j in range(2, 40)}
            total += mp.quad(f, sorted(pts)) * mp.exp(kappa * (top - 1))
        return total / (2 * mp.pi * mp.besseli(0, kappa) * mp.exp(-kappa))


def vm_quan(p, mu, kappa, x0):
    """The x with P(X <= x) = p (p <= 1/2)."""
    with mp.workdps(40):
        mu, kappa = mp.mpf(mu), mp.mpf(kappa)
        dens = lambda x: mp.exp(kappa * (mp.cos(x - mu) - 1)) / (2 * mp.pi * mp.besseli(0, kappa) * mp.exp(-kappa))
        return newton_log(lambda x: vm_arc(0, x, mu, kappa), dens, p, x0, False, mp.mpf(10) ** -30)


def vm_quan_up(q, mu, kappa):
    """The x with P(X > x) = q: bisection, then Newton's method in
    log(2 pi - x)."""
    with mp.workdps(40):
        mu, kappa = mp.mpf(mu), mp.mpf(kappa)
        dens = lambda x: mp.exp(kappa * (mp.cos(x - mu) - 1)) / (2 * mp.pi * mp.besseli(0, kappa) * mp.exp(-kappa))
        lo, hi = mp.mpf(0), 2 * mp.pi
        for _ in range(60):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if vm_arc(mid, 2 * mp.pi, mu, kappa) > q else (lo, mid)
        y = mp.log(2 * mp.pi - (lo + hi) / 2)
        for _ in range(200):
            x = 2 * mp.pi - mp.exp(y)
            T = vm_arc(x, 2 * mp.pi, mu, kappa)
            step = (mp.log(q) - mp.log(T)) * T / (dens(x) * mp.exp(y))
            y += step
            if abs(step) < mp.mpf(10) ** -30:
                break
        return 2 * mp.pi - mp.exp(y)


for x, mu, kappa in [(1e-300, 1, 2), (0.5, 3, 30), (2.5, 4, 500), (4.3, 4.5, 2e4), (0.3, 6, 1e-3)]:
    add("probMises", [x, mu, kappa], vm_arc(0, x, mu, kappa))
for q, mu, kappa in [(2.0 ** -53, 1, 2), (2.0 ** -40, 2, 30), (2.0 ** -45, 0.5, 3e3)]:
    add("quanMises", [1 - q, mu, kappa], vm_quan_up(mp.mpf(q), mu, kappa))
for p, mu, kappa in [(1e-11, 1, 2), (1e-300, 2, 30), (1e-100, 3, 5), (1e-20, 5, 20)]:
    add("quanMises", [p, mu, kappa], vm_quan(mp.mpf(p), mu, kappa, p / vm_arc(0, 1e-30, mu, kappa) * 1e-30))

with open("reference.csv", "w") as f:
    f.write("\n".join(rows) + "\n")
