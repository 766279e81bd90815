#!/usr/bin/python3
"""Writes log_k.csv: log(e^z K_nu(z)) for z = a b at orders and arguments
from 1e-300 to 1e300, products beyond the doubles included, at 50 digits.
Small orders and arguments come from mpmath.besselk; large ones (where its
series meet poles at whole orders or take too long) from the integral
K_nu(z) = int_0^inf e^(-z cosh t) cosh(nu t) dt about its peak at
sinh t0 = nu / z, with the working precision raised past the exponents so
that the peak's value cancels exactly.  Both agree where they overlap."""
import mpmath as mp

ORDERS = ["0", "1e-300", "1e-10", "0.3", "0.5", "1", "2.5", "10", "150", "1000", "1e6", "1e10", "1e100", "1e300"]
ARGS = ["1e-300", "1e-100", "1e-10", "0.3", "1", "2.5", "10", "150", "1e4", "1e10", "1e100", "1e300"]
# Products of two doubles that leave the doubles: (a, b).
PAIRS = [("1e-200", "1e-200"), ("5e-324", "1e-100"), ("1e200", "1e200"), ("1e300", "1e300"), ("1e308", "10")]


def sinh_minus(h):
    """sinh h - h without cancellation."""
    if abs(h) < mp.mpf("1e-3"):
        h2 = h * h
        return h * h2 / 6 * (1 + h2 / 20 * (1 + h2 / 42 * (1 + h2 / 72)))
    return mp.sinh(h) - h


def log_ke_integral(nu, z):
    mp.mp.dps = 50
    H = mp.sqrt(nu * nu + z * z)
    t0 = mp.asinh(nu / z)  # the peak: z cosh t0 = H, z sinh t0 = nu
    w = 1 / mp.sqrt(H)  # its width

    def side(t):
        return mp.log1p(mp.exp(-2 * nu * t)) if nu > 0 else mp.log(2)

    s0 = side(t0)

    # The integrand over its peak's value, from cosh(t0 + h) - cosh t0 =
    # cosh t0 (cosh h - 1) + sinh t0 sinh h.
    def g(u):
        h = u * w
        return mp.exp(-H * 2 * mp.sinh(h / 2) ** 2 - nu * sinh_minus(h) + side(t0 + h) - s0)

    # Beyond 60 widths on the right the integrand is below e^-1800; on the
    # left it falls at least like e^(-sqrt(nu) |u|) or e^(-u^2/2).
    lo = max(-t0 / w, -300)
    pts = [lo] + [u for u in [-100, -20, -6, -2, 0, 2, 6, 20, 60] if u > lo]
    integral = mp.quad(g, pts)
    # log K + z with z - H = -nu^2 / (H + z).
    return -nu * nu / (H + z) + nu * t0 + s0 - mp.log(2) + mp.log(integral * w)


def log_ke(nu, a, b):
    # The doubles' exact values, as the routine gets them.
    nu, z = mp.mpf(float(nu)), mp.mpf(float(a)) * mp.mpf(float(b))
    if nu <= 150 and z <= 150:
        mp.mp.dps = 50
        return mp.log(mp.besselk(nu, z)) + z
    return log_ke_integral(nu, z)


def check():
    """The two methods where both work."""
    for nu, z in [(0, 150), (2.5, 150), (150, 10), (150, 150), (0.3, 100), (10, 1)]:
        nu, z = mp.mpf(nu), mp.mpf(z)
        mp.mp.dps = 50
        d = mp.log(mp.besselk(nu, z)) + z - log_ke_integral(nu, z)
        assert abs(d) < 1e-25, (nu, z, d)


check()
rows = [(nu, a, "1") for nu in ORDERS for a in ARGS] + [(nu, a, b) for nu in ORDERS for a, b in PAIRS]
print("nu,a,b,log_ke")
for nu, a, b in rows:
    v = log_ke(nu, a, b)
    print("%s,%s,%s,%s" % (nu, a, b, mp.nstr(v, 20)))
