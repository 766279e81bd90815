#!/usr/bin/python3
"""Writes loggamma.csv, log Gamma(x) from mpmath in 40 digits over (0, 30],
dense near its zeros at 1 and 2, and prints the two tables of
numerics/gamma_function.cpp that come from the same arithmetic: the Taylor
coefficients of log Gamma(1 + e), -gamma and (-1)^k zeta(k)/k for
k = 2..60, and log Gamma(k + 1/2) for k = 0..49.  One case per line: x,
log Gamma(x) with 17 significant digits."""
import mpmath as mp

mp.mp.dps = 40
xs = [mp.mpf(10) ** (k / 8) for k in range(-24, 12)]
xs += [1 + s * mp.mpf(10) ** -k for k in (1, 3, 6, 9, 12, 15) for s in (1, -1)]
xs += [2 + s * mp.mpf(10) ** -k for k in (1, 3, 6, 9, 12, 15) for s in (1, -1)]
xs += [0.5 + k / mp.mpf(37) for k in range(0, 300)]
with open("loggamma.csv", "w") as f:
    for x in xs:
        x = mp.mpf(float(x))
        if x != 1 and x != 2:
            f.write("%.17g,%.17g\n" % (x, mp.loggamma(x)))

coefs = [-mp.euler] + [(-1) ** k * mp.zeta(k) / k for k in range(2, 61)]
print("Taylor coefficients:", ", ".join("%.17g" % c for c in coefs))
print("log Gamma(k + 1/2):", ", ".join("%.17g" % mp.loggamma(k + mp.mpf(1) / 2) for k in range(50)))
