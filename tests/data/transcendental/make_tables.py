#!/usr/bin/python3
"""Prints the constants that numerics/exponential_integrals.cpp and
numerics/dawson.cpp hold: the positive zero x0 of Ei rounded to a double
and Ei at that double, and Dawson's integral F(x) at x = 0, 0.5, ..., 7,
all in 40-digit arithmetic."""
import mpmath as mp

mp.mp.dps = 40
x0 = mp.findroot(mp.ei, 0.3725)
x0d = float(x0)
print("x0 = %s, Ei(x0 as double) = %s" % (repr(x0d), mp.nstr(mp.ei(mp.mpf(x0d)), 17)))
print("Dawson's integral at 0, 0.5, ..., 7:")
for k in range(15):
    x = mp.mpf(k) / 2
    f = mp.sqrt(mp.pi) / 2 * mp.exp(-x * x) * mp.erfi(x)
    print("    %s," % mp.nstr(f, 17, min_fixed=-1, max_fixed=1))
