#!/usr/bin/python3
"""Writes reference.csv for the sweep of the noncentral distributions: the
noncentral t (distribution function and upper tail), chi-squared, beta and
F (distribution functions) against mpmath, over noncentralities 0, 1, ...,
45 for the t and 0, ..., 20 for the others, then every fifth to 100 and
log-spaced on to 1e4, degrees of freedom 0.5, 1, 3, 10, 50, 1000 and 1e6
(the beta and F at df1 = 3 or df2 = 10 with the other from that list),
and arguments placed so that the true values span 1 .. 1e-300 on both
tails (as far as the doubles reach: P(T <= t) falls only like |t|^-df).

The arguments are placed in double precision (scipy): the t by a Laplace
estimate of the mixture integral below, the others by the log of the
largest term of their Poisson mixtures.  The values are then computed in
30-digit arithmetic:

- t: P(T <= t) = E[Phi(t sqrt(S/df) - delta)] over S ~ chi-squared(df),
  and P(T > t) the same at (-t, -delta), in u = log S, where the integrand
  has one peak; the trapezoidal rule in steps of a tenth of its width out
  to where it falls below 1e-60 of the peak (the rule converges
  geometrically for such an analytic integrand).  The smaller of the two
  tails is integrated, the other is 1 minus it, and where both are
  sizeable both are integrated and must sum to 1.
- chi-squared, beta and F: the Poisson mixture sum_j w_j P_j of the
  central distribution functions, from the top index J, past which the
  weights are below e^-300 of their largest, down to 0: P_J from the
  continued fraction (or its complement), then P_(j-1) = P_j + t_(j-1),
  every step adding positive terms.

One case per line: family, function, four arguments, value with 17
significant digits.  Run with /usr/bin/python3 (mpmath, numpy, scipy); the
work is spread over four processes and takes an hour or so on a busy
machine; an interrupted run resumes with --reuse reference.partial (the
rows it wrote as its jobs finished)."""
import math
import multiprocessing

import mpmath as mp
import numpy as np
from scipy import special as sp

mp.mp.dps = 30
MIN = 2.0 ** -1074

DFS = [0.5, 1, 3, 10, 50, 1000, 1e6]
NONCENTRALITIES = list(range(0, 101)) + [float("%.3g" % 10 ** (2 + 2 * k / 12)) for k in range(1, 13)]
LOWER_TARGETS = [0.5, 1e-3, 1e-15, 1e-50, 1e-150, 1e-300]
UPPER_TARGETS = [1e-3, 1e-15, 1e-50, 1e-150, 1e-300]


def bisect(f, lo, hi, steps=70):
    """The root of the increasing f in [lo, hi] (an end where it has none)."""
    flo, fhi = f(lo), f(hi)
    if flo >= 0:
        return lo
    if fhi <= 0:
        return hi
    for _ in range(steps):
        mid = 0.5 * (lo + hi)
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


# ---- noncentral t ----

def t_log_integrand(t, df, delta):
    log_norm = 0.5 * df * math.log(2) + math.lgamma(0.5 * df)

    def g(u):
        s = math.exp(u) if u < 700 else math.inf
        # t sqrt(s/df) by logarithms, as s may underflow where t is huge.
        if t == 0:
            z = -delta
        else:
            e = math.log(abs(t)) + 0.5 * (u - math.log(df))
            z = math.copysign(math.exp(e) if e < 700 else math.inf, t) - delta
        return 0.5 * df * u - 0.5 * s - log_norm + float(sp.log_ndtr(z))
    return g


def t_peak(t, df, delta):
    """The peak of the log integrand in u and its width (1/sqrt(curvature))."""
    g = t_log_integrand(t, df, delta)
    ratio = abs(delta) / abs(t) if t != 0 else 1e300
    lo = math.log(df) - 80 / df - 60 - 2 * math.log1p(abs(t))
    hi = min(700.0, math.log(df) + 8 + 2 * math.log1p(min(ratio, 1e300)))
    gr = (math.sqrt(5) - 1) / 2
    u1, u2 = hi - gr * (hi - lo), lo + gr * (hi - lo)
    g1, g2 = g(u1), g(u2)
    for _ in range(200):
        if hi - lo < 1e-10 * (1 + abs(lo)):
            break
        if g1 < g2:
            lo, u1, g1 = u1, u2, g2
            u2 = lo + gr * (hi - lo)
            g2 = g(u2)
        else:
            hi, u2, g2 = u2, u1, g1
            u1 = hi - gr * (hi - lo)
            g1 = g(u1)
    peak = 0.5 * (lo + hi)
    top = g(peak)
    d = 1e-3
    curv = -(g(peak + d) - 2 * top + g(peak - d)) / (d * d)
    width = 1 / math.sqrt(curv) if curv > 1e-12 else 1.0
    width = min(width, 20.0)
    return peak, width, top


def t_log_lower_estimate(t, df, delta):
    peak, width, top = t_peak(t, df, delta)
    return top + math.log(width * math.sqrt(2 * math.pi))


def t_lower(t, df, delta):
    """P(T <= t) in mpmath: the integral over pieces that double in length
    from the peak out to where the integrand is below e^-160 of it, with
    more breakpoints about the point where Phi's argument is 0 (if any),
    where it steps from 0 to 1 over about 2/|delta| in u."""
    peak, width, _ = t_peak(t, df, delta)
    t, df, delta = mp.mpf(t), mp.mpf(df), mp.mpf(delta)
    log_norm = df / 2 * mp.log(2) + mp.loggamma(df / 2)

    def lg(u):
        s = mp.exp(u)
        return df / 2 * u - s / 2 - log_norm + mp.log(mp.ncdf(t * mp.sqrt(s / df) - delta))
    u0, w = mp.mpf(peak), mp.mpf(width)
    top = lg(u0)
    points = [u0]
    for side in (-1, 1):
        k = 1
        while True:
            u = u0 + side * k * w
            points.append(u)
            if lg(u) < top - 160:
                break
            k *= 2
            if k > 2 ** 40:
                raise RuntimeError("t integrand does not fall: %s %s %s" % (t, df, delta))
    lo, hi = min(points), max(points)
    if t != 0 and delta != 0 and (delta > 0) == (t > 0):
        uz = 2 * mp.log(delta * mp.sqrt(df) / t)
        sc = 2 / abs(delta)
        for k in (0, 0.3, 1, 3, 10, 30, 100):
            for side in (-1, 1):
                u = uz + side * k * sc
                if lo < u < hi:
                    points.append(u)
    points = sorted(set(points))
    return mp.exp(top) * mp.quad(lambda u: mp.exp(lg(u) - top), points)


def t_argument(target, df, delta, upper):
    """t where the lower (or upper) tail is about target."""
    lt = math.log(target)
    if upper:
        f = lambda s: -(t_log_lower_estimate(-math.sinh(s), df, -delta) - lt)
    else:
        f = lambda s: t_log_lower_estimate(math.sinh(s), df, delta) - lt
    s = bisect(f, -math.asinh(1e300), math.asinh(1e300))
    return float("%.6g" % math.sinh(s))


def t_cases(args, skip=None):
    """Both tails at the targets' arguments. A failure of the integral, or
    tails that do not sum to 1, raises; with skip given, the argument is
    left out and skip is called with the reason instead."""
    df, delta = args
    out = []
    seen = set()
    for upper, targets in ((False, LOWER_TARGETS), (True, UPPER_TARGETS)):
        for target in targets:
            t = t_argument(target, df, delta, upper)
            if t in seen or not math.isfinite(t):
                continue
            seen.add(t)
            try:
                lower = t_lower(t, df, delta)
                up = t_lower(-t, df, -delta)
                if min(lower, up) > 1e-10 and abs(lower + up - 1) > mp.mpf(10) ** -20:
                    raise RuntimeError("t tails do not sum to 1 at %s %s %s" % (t, df, delta))
            except RuntimeError as e:
                if skip is None:
                    raise
                skip(e)
                continue
            if lower < up:
                up = 1 - lower
            else:
                lower = 1 - up
            out.append(("noncentral-t", "probTNc", [t, df, delta], lower))
            out.append(("noncentral-t", "tailTNc", [t, df, delta], up))
    return out


# ---- noncentral chi-squared and beta: Poisson mixtures ----

def top_index(c):
    return int(c + 30 * math.sqrt(c) + 60)


def log_poisson(j, c):
    j = np.asarray(j, dtype=float)
    if c == 0:
        return np.where(j == 0, 0.0, -np.inf)
    return -c + j * math.log(c) - sp.gammaln(j + 1)


def log_gamma_lower(a, z):
    """log P(a, z), a an array, roughly: the leading term where P underflows."""
    p = sp.gammainc(a, z)
    lead = a * math.log(z) - z - sp.gammaln(a + 1) - np.log1p(-np.minimum(z / (a + 1), 0.999))
    with np.errstate(divide="ignore"):
        return np.where(p > 1e-300, np.log(np.maximum(p, 1e-320)), lead)


def log_beta_lower(a, b, x):
    p = sp.betainc(a, b, x)
    lead = a * math.log(x) + b * math.log1p(-x) - np.log(a) - sp.betaln(a, b) - \
        np.log1p(-np.minimum((a + b) * x / (a + 1), 0.999))
    with np.errstate(divide="ignore"):
        return np.where(p > 1e-300, np.log(np.maximum(p, 1e-320)), lead)


def log_mixture_estimate(log_p, c):
    j = np.arange(0, top_index(c) + 1, dtype=float)
    terms = log_poisson(j, c) + log_p(j)
    return float(sp.logsumexp(terms))


def mixture_arguments(log_cdf, lo, hi, forward):
    """The arguments (log x between lo and hi, x = forward(s)) where the
    estimate of log F reaches each target; and two above the median."""
    xs = []
    for target in LOWER_TARGETS + [1 - 1e-3, 1 - 1e-12]:
        lt = math.log(target)
        s = bisect(lambda s: log_cdf(forward(s)) - lt, lo, hi, 60)
        x = float("%.6g" % forward(s))
        if x not in xs and x > 0:
            xs.append(x)
    return xs


def chi_value(x, df, lam):
    x, a, c = mp.mpf(x) / 2, mp.mpf(df) / 2, mp.mpf(lam) / 2
    J = top_index(float(c)) if c > 0 else 0
    b = a + J
    # P(b, x) and t(b - 1) = x^(b-1) e^-x / Gamma(b).
    P = mp.gammainc(b, 0, x, regularized=True)
    t = mp.exp((b - 1) * mp.log(x) - x - mp.loggamma(b))
    w = mp.exp(-c + J * mp.log(c) - mp.loggamma(J + 1)) if c > 0 else mp.mpf(1)
    total = mp.mpf(0)
    for j in range(J, -1, -1):
        total += w * P
        if j == 0:
            break
        P += t
        t *= (a + j - 1) / x
        w *= j / c
    return total


def beta_cf(a, b, x):
    """I_x(a, b) by its continued fraction (Lentz), x < (a + 1)/(a + b + 2)."""
    eps = mp.mpf(10) ** (-mp.mp.dps + 3)
    tiny = mp.mpf(10) ** -1000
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
        if abs(d * c - 1) < eps or m > 200000:
            break
        m += 1
    front = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(mp.beta(a, b)))
    return front * h / a


def beta_lower(a, b, x):
    if x < (a + 1) / (a + b + 2):
        return beta_cf(a, b, x)
    return 1 - beta_cf(b, a, 1 - x)


def beta_value(x, a, b, lam):
    x, a, b, c = mp.mpf(x), mp.mpf(a), mp.mpf(b), mp.mpf(lam) / 2
    J = top_index(float(c)) if c > 0 else 0
    top = a + J
    I = beta_lower(top, b, x)
    # t(j - 1) = x^(a+j-1) y^b / ((a + j - 1) B(a + j - 1, b)).
    t = mp.exp((top - 1) * mp.log(x) + b * mp.log1p(-x) - mp.log(top - 1) - mp.log(mp.beta(top - 1, b))) \
        if J > 0 else mp.mpf(0)
    w = mp.exp(-c + J * mp.log(c) - mp.loggamma(J + 1)) if c > 0 else mp.mpf(1)
    total = mp.mpf(0)
    for j in range(J, -1, -1):
        total += w * I
        if j == 0:
            break
        I += t
        s = a + j - 1  # t(j-2) = t(j-1) (a+j-1) / (x (a+b+j-2))
        t *= s / (x * (s + b - 1))
        w *= j / c
    return total


def chi_cases(args):
    df, lam = args
    c = lam / 2
    a = df / 2

    def log_cdf(x):
        return log_mixture_estimate(lambda j: log_gamma_lower(a + j, x / 2), c)
    hi = math.log(2 * (df + lam) + 200 * math.sqrt(df + 2 * lam) + 200)
    xs = mixture_arguments(log_cdf, math.log(1e-300), hi, math.exp)
    return [("noncentral-chi-squared", "probChiNc", [x, df, lam], chi_value(x, df, lam)) for x in xs]


def beta_cases(args):
    df1, df2, lam, with_f = args
    a, b, c = df1 / 2, df2 / 2, lam / 2

    def log_cdf(x):
        return log_mixture_estimate(lambda j: log_beta_lower(a + j, b, x), c)
    xs = mixture_arguments(log_cdf, -700.0, 36.0, lambda s: 1 / (1 + math.exp(-s)))
    out = []
    for x in xs:
        if not 0 < x < 1:
            continue
        out.append(("noncentral-beta", "probBetaNc", [x, a, b, lam], beta_value(x, a, b, lam)))
        if with_f:
            f = float("%.6g" % (df2 * x / (df1 * (1 - x))))
            xb = mp.mpf(df1) * f / (mp.mpf(df2) + mp.mpf(df1) * f)
            if 0 < f < 1e300:
                out.append(("noncentral-F", "probFNc", [f, df1, df2, lam], beta_value(xb, a, b, lam)))
    return out


def row(case):
    family, fn, args, value = case
    value = mp.mpf(value)
    if not mp.isfinite(value) or (value != 0 and abs(value) < MIN / 2):
        return None
    args = list(args) + [0] * (4 - len(args))
    return "%s,%s,%s,%.17g" % (family, fn, ",".join("%.17g" % float(v) for v in args), float(value))


def run(job):
    kind, args = job
    return [row(c) for c in {"t": t_cases, "chi": chi_cases, "beta": beta_cases}[kind](args)]


def run_indexed(job):
    k, job = job
    return k, run(job)


def jobs():
    # Every noncentrality to 45 for the t, whose series changes method
    # there (lambda = delta^2/2 = 100 at delta 14, and 1000 terms from 0
    # run out from about 26), every one to 20 for the mixtures; then every
    # fifth to 100.
    pairs = [(df1, 10) for df1 in DFS] + [(3, df2) for df2 in DFS if df2 != 10]
    dense = [v for v in NONCENTRALITIES if v <= 45 or v > 100 or v % 5 == 0]
    sparse = [v for v in NONCENTRALITIES if v <= 20 or v > 100 or v % 5 == 0]
    for df in DFS:
        for delta in dense:
            yield ("t", (float(df), float(delta)))
    for df in DFS:
        for lam in sparse:
            yield ("chi", (float(df), float(lam)))
    for df1, df2 in pairs:
        for lam in sparse:
            yield ("beta", (float(df1), float(df2), float(lam), True))


def job_key(line):
    """The job that made a row of reference.csv: its kind and parameters."""
    family, fn, *args = line.split(",")
    v = [float(a) for a in args[:4]]
    if family == "noncentral-t":
        return ("t", (v[1], v[2]))
    if family == "noncentral-chi-squared":
        return ("chi", (v[1], v[2]))
    if family == "noncentral-beta":
        return ("beta", (2 * v[1], 2 * v[2], v[3]))
    return ("beta", (v[1], v[2], v[3]))


def earlier_rows(path):
    """Rows of an earlier run by job (each job's rows were written at once;
    the last job of the file, which may have been cut short, is left out)."""
    by_job, last = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.count(",") != 6:
                continue
            last = job_key(line)
            by_job.setdefault(last, []).append(line)
    by_job.pop(last, None)
    return by_job


if __name__ == "__main__":
    import sys
    # --reuse FILE takes the rows of jobs that an earlier run (of this
    # script, interrupted) wrote to FILE; the others are computed.  --only
    # FILE computes none.
    earlier = earlier_rows(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[1] in ("--reuse", "--only") else {}
    # Jobs interleaved across the families, each job's rows kept in the
    # order of the jobs; reference.partial receives them as they finish.
    todo = list(jobs())
    todo = [todo[k] for k in sorted(range(len(todo)), key=lambda k: (k * 7919) % len(todo))]
    results = [None] * len(todo)
    missing = []
    for k, (kind, args) in enumerate(todo):
        key = (kind, args[:3] if kind == "beta" else args)
        if key in earlier:
            results[k] = earlier[key]
        else:
            missing.append((k, (kind, args)))
    print("%d jobs, %d to compute" % (len(todo), len(missing)), file=sys.stderr, flush=True)
    # --only FILE writes the jobs of FILE alone, in the order of the grid.
    if sys.argv[1:2] == ["--only"]:
        results = [[] if r is None else r for r in results]
        missing = []
    if missing:
        with multiprocessing.Pool(4) as pool, open("reference.partial", "w") as partial:
            for k, rows in pool.imap_unordered(run_indexed, missing):
                results[k] = rows
                partial.write("".join(r + "\n" for r in rows if r is not None))
                partial.flush()
    with open("reference.csv", "w") as out:
        for rows in results:
            for r in rows:
                if r is not None:
                    out.write(r + "\n")
