# Writes the reference tables of scale_edges.yv: distribution functions at
# noncentralities and degrees of freedom where their series and formulas
# give out, and beta and F densities and probabilities at the ends of the
# doubles, computed with mpmath in 60 digits (700 for the densities at
# shapes near 1e308, whose log-gamma differences cancel).
import mpmath as mp

mp.mp.dps = 60


def nct_cdf(t, df, delta):
    """P(T <= t) as the integral of Phi(t sqrt(s/df) - delta) against the
    chi-squared(df) density, split at the peak of the integrand."""
    t, df, delta = mp.mpf(t), mp.mpf(df), mp.mpf(delta)

    def f(s):
        return mp.ncdf(t * mp.sqrt(s / df) - delta) * mp.exp(
            (df / 2 - 1) * mp.log(s) - s / 2 - df / 2 * mp.log(2) - mp.loggamma(df / 2))
    sd = mp.sqrt(2 * df)
    pts = [0] + [max(df + k * sd, 0) for k in range(-12, 13) if df + k * sd > 0] + [mp.inf]
    return mp.quad(f, sorted(set(pts)))


def f_low(x, d1, d2):
    x, d1, d2 = mp.mpf(x), mp.mpf(d1), mp.mpf(d2)
    y = d1 * x / (d2 + d1 * x)
    return mp.betainc(d1 / 2, d2 / 2, 0, y, regularized=True)


def f_up(x, d1, d2):
    x, d1, d2 = mp.mpf(x), mp.mpf(d1), mp.mpf(d2)
    w = d2 / (d2 + d1 * x)
    return mp.betainc(d2 / 2, d1 / 2, 0, w, regularized=True)


cases = [
    ("probt", (28.08, 10, 26), nct_cdf(28.08, 10, 26)),
    ("probt", (32.512, 10, 30), nct_cdf(32.512, 10, 30)),
    ("probt", (30, 50, 40), nct_cdf(30, 50, 40)),
    ("probt", (36, 1000, 40), nct_cdf(36, 1000, 40)),
    ("probt", (45, 10, 45), nct_cdf(45, 10, 45)),
    ("probt", (37, 10, 36), nct_cdf(37, 10, 36)),
]
with mp.workdps(400):
    cases += [
        ("probf", (1e-20, 3, 1e300), f_low(1e-20, 3, 1e300)),
        ("probf", (1e-30, 3, 1e300), f_low(1e-30, 3, 1e300)),
        ("probf", (1e-100, 3, 1e250), f_low(1e-100, 3, 1e250)),
        ("tailf", (1e10, 1e300, 3), f_up(1e10, 1e300, 3)),
        ("tailf", (1e20, 1e300, 1), f_up(1e20, 1e300, 1)),
    ]


def beta_dens(x, a, b):
    # In as many digits as the shapes' log-gamma differences need.
    with mp.workdps(700):
        x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
        return mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.loggamma(a) - mp.loggamma(b) +
                      mp.loggamma(a + b))


def f_dens(x, d1, d2):
    with mp.workdps(700):
        x, d1, d2 = mp.mpf(x), mp.mpf(d1), mp.mpf(d2)
        return beta_dens(d1 * x / (d2 + d1 * x), d1 / 2, d2 / 2) * d1 * d2 / (d2 + d1 * x) ** 2


def beta_low(x, a, b):
    with mp.workdps(100):
        return mp.betainc(mp.mpf(a), mp.mpf(b), 0, mp.mpf(x), regularized=True)


# Shapes of 5e-324 and past 1e300, x = 5e-324 and 1e308.
cases += [
    ("densbeta", (5e-324, 1, 1e10), beta_dens(5e-324, 1, 1e10)),
    ("densbeta", (7e-322, 0.3, 12345.678), beta_dens(7e-322, 0.3, 12345.678)),
    ("densbeta", (0.5, 1e10, 5e-324), beta_dens(0.5, 1e10, 5e-324)),
    ("densbeta", (1e-10, 1e308, 5e-324), beta_dens(1e-10, 1e308, 5e-324)),
    ("probbeta", (7e-322, 0.3, 12345.678), beta_low(7e-322, 0.3, 12345.678)),
    ("probbeta", (0.5, 1e308, 1e308), mp.mpf(0.5)),  # a = b: 1/2 by symmetry
    ("densf", (5e-324, 0.5, 1e10), f_dens(5e-324, 0.5, 1e10)),
    ("densf", (1e308, 10, 1e10), f_dens(1e308, 10, 1e10)),
    ("densf", (1e308, 10, 1e308), f_dens(1e308, 10, 1e308)),
]
for name, args, value in cases:
    # A value below the least double is the 0 it rounds to.
    text = mp.nstr(value, 17) if float(value) != 0 else "0"
    print("    %s, %s, %s;" % (", ".join(repr(float(a)) for a in args), text, name))
