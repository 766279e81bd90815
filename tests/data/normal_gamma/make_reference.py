#!/usr/bin/python3
"""Writes reference.txt: reference values of the standard normal functions
and of gamma and log-gamma, from SciPy and mpmath (in 40-digit arithmetic).  One case per line: function, argument,
value, all with 17 significant digits."""
import os

import mpmath as mp
from scipy import special

mp.mp.dps = 40

xs = [0.1, 0.42, 0.5, 1.0, 1.5, 2.0, 2.5, 2.9, 3.1, 3.2, 4.0, 5.0, 6.5, 8.0,
      9.7, 9.8, 12.0, 20.0, 30.0, 36.0]
ps = [1e-300, 1e-20, 1e-8, 1e-5, 0.02, 0.07, 0.08, 0.3, 0.5, 0.6, 0.9,
      0.975, 0.999, 1 - 1e-10]
gammas = [1e-7, 0.001, 0.05, 0.2, 0.4, 0.6, 0.7, 0.9, 1.5, 3.7, 7.25, 19.5,
          20.5, 30.2, 100.5, 170.5, -0.5, -1.5, -2.3, -10.7, -30.2]
loggammas = [1e-5, 0.5, 3.3, 7.9, 8.6, 25.5, 51.0, 100.5, 1e5, 1e300]

lines = []


def add(name, x, value):
    lines.append("%s %.17g %.17g" % (name, x, value))


for x in xs:
    for s in (1, -1):
        add("prob", s * x, float(mp.ncdf(s * x)))
        add("tail", s * x, float(mp.ncdf(-s * x)))
    add("dens", x, float(mp.npdf(x)))
for p in ps:
    add("quan", p, float(special.ndtri(p)))
for x in gammas:
    add("gamma", x, float(mp.gamma(x)))
for x in loggammas:
    add("loggamma", x, float(special.gammaln(x)) if x < 1e6 else
        float(mp.loggamma(x)))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
