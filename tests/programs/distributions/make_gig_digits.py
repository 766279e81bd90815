# Writes the reference table of gig_digits.yv: the mean, variance and fourth
# central moment of the standardised generalized inverse Gaussian, density
# y^(lambda-1) exp(-omega (y + 1/y) / 2) (scipy.stats.geninvgauss with
# p = lambda, b = omega), by Bessel-function ratios where lambda and omega
# are small and otherwise by mpmath quadrature of the density about its mode
# in 50 digits (the log density's terms cancel to 1e-20 of themselves at
# omega = 9e18).
import mpmath as mp

mp.mp.dps = 50

# (lambda, omega) on both sides of where the first set-up loses its digits.
CASES = [(1, 1), (2, 5e7), (2, 2e8), (0.5, 1e-5), (-1e3, 1.5), (-1e3, 30), (-1e6, 1e3), (-1e6, 1.5),
         (-1e6, 1e-3), (3e6, 1), (1e7, 1), (5, 1e12), (1e9, 1e9), (-1e9, 1e6), (1e15, 1e15), (1e15, 9e18)]


def by_bessel(lam, om):
    k = [mp.besselk(mp.mpf(lam) + j, mp.mpf(om)) for j in range(5)]
    r = [x / k[0] for x in k]
    return r


def by_quadrature(lam, om):
    lam, om = mp.mpf(lam), mp.mpf(om)
    l = lam - 1
    r = l / om
    m = r + mp.sqrt(r * r + 1)

    def logd(y):
        return l * mp.log(y) - om / 2 * (y + 1 / y)

    top = logd(m)
    sd = 1 / mp.sqrt(l / m**2 + om / m**3)
    pts = sorted(set(max(k * sd, -m) for k in (-60, -20, -6, -2, 0, 2, 6, 20, 60, 400)))
    raw = [mp.quad(lambda t: t**j * mp.exp(logd(m + t) - top), pts) for j in range(5)]
    # moments of y = m + t
    mt = [x / raw[0] for x in raw]
    return [sum(mp.binomial(j, i) * m**(j - i) * mt[i] for i in range(j + 1)) for j in range(5)]


def central(r):
    mean = r[1]
    var = r[2] - mean**2
    c4 = r[4] - 4 * mean * r[3] + 6 * mean**2 * r[2] - 3 * mean**4
    return mean, var, c4


print("    // lambda, omega, mean, variance, fourth central moment")
print("    decl t = <")
rows = []
for lam, om in CASES:
    r = by_bessel(lam, om) if abs(lam) < 50 and om < 50 else by_quadrature(lam, om)
    mean, var, c4 = central(r)
    rows.append(f"        {lam!r}, {om!r}, {mp.nstr(mean, 17)}, {mp.nstr(var, 17)}, {mp.nstr(c4, 17)}")
print(";\n".join(rows) + ">;")

# Where omega is small and |lambda| < 1 the draws span many decades and
# their moments are of no use: the probabilities that log y lies below
# t* - 5, t* and t* + 5 (t* = asinh(lambda / omega), the mode of log y,
# whose density is exp(lambda t - omega cosh t)) instead.
LOG_CASES = [(0, 1e-8), (0.5, 1e-8), (-0.5, 1e-6), (0.999, 1e-8), (1e-20, 1e-10), (-0.9, 1e-9)]


def log_scale_cdf(lam, om):
    lam, om = mp.mpf(lam), mp.mpf(om)
    ts = mp.asinh(lam / om)
    top = lam * ts - om * mp.cosh(ts)

    def f(t):
        return mp.exp(lam * t - om * mp.cosh(t) - top)

    L = mp.log(2 / om) + 60
    pts = sorted(set([-L, -L / 2, ts - 5, ts, ts + 5, L / 2, L]))
    total = mp.quad(f, pts)
    out = []
    for t in (ts - 5, ts, ts + 5):
        out.append((t, mp.quad(f, [x for x in pts if x < t] + [t]) / total))
    return out


print("    // lambda, omega, then three points t of log y and P(log y <= t)")
print("    decl u = <")
rows = []
for lam, om in LOG_CASES:
    cells = [repr(lam), repr(om)]
    for t, F in log_scale_cdf(lam, om):
        cells += [mp.nstr(t, 17), mp.nstr(F, 17)]
    rows.append("        " + ", ".join(cells))
print(";\n".join(rows) + ">;")
