#!/usr/bin/python3
"""Prints the GIG and GH densities at far parameters that
tests/unit/bessel_log_k_test.cpp holds, at 50 digits, with log(e^z K) from
make_log_k.py beside this file."""
import os

import mpmath as mp

here = os.path.dirname(os.path.abspath(__file__))
exec(open(os.path.join(here, "make_log_k.py")).read().split("rows = ")[0])


def logke(nu, z):
    nu = abs(nu)
    if nu <= 150 and z <= 150:
        mp.mp.dps = 50
        return mp.log(mp.besselk(nu, z)) + z
    return log_ke_integral(nu, z)


def gig(x, nu, d, g):
    x, nu, d, g = [mp.mpf(float(v)) for v in (x, nu, d, g)]
    lk = logke(nu, d * g)
    mp.mp.dps = 50
    e = -(d / mp.sqrt(x) - g * mp.sqrt(x)) ** 2 / 2
    return mp.exp(nu * mp.log(g / d) + (nu - 1) * mp.log(x) + e - lk) / 2


def gh(x, nu, d, g, b):
    x, nu, d, g, b = [mp.mpf(float(v)) for v in (x, nu, d, g, b)]
    a, q = mp.sqrt(g * g + b * b), mp.sqrt(d * d + x * x)
    l1, l2 = logke(nu - 0.5, a * q), logke(nu, d * g)
    mp.mp.dps = 50
    e = d * g - a * q + b * x
    return mp.exp(nu * mp.log(g / d) + (nu - 0.5) * (mp.log(q) - mp.log(a)) + l1 - l2 + e) / mp.sqrt(2 * mp.pi)


for args in [(1, 0.5, 1e300, 1e300), (1e-300, 2.5, 1e-200, 1e-200), (2.0, 1e10, 1e5, 1e5), (1e300, 1, 1e300, 1e-300)]:
    print("gig", args, mp.nstr(gig(*args), 17))
for args in [(1, 1, 1e300, 1e300, 0), (1, 1e10, 1e10, 1e-10, 0), (1e-300, 0.5, 1e-200, 1e-200, 1e-100),
             (3.0, 1e6, 1e3, 1e3, 0.5)]:
    print("gh", args, mp.nstr(gh(*args), 17))
