#!/usr/bin/python3
"""Prints the references of the far-scale rows of
tests/unit/noncentral_limits_test.cpp, from mpmath:
- the noncentral t below 1e-20 degrees of freedom: exactly,
  P(T <= t) = Phi(-delta) +- int phi(u -+ delta) Q(df/2, df u^2/(2 t^2)) du
  over u of the sign of t (at df = 1e-21, in df digits more), and, where
  df is far smaller, with Q(a, z) = a E1(z), whose relative error a |log z|
  is far below the doubles there;
- the chi-squared and noncentral chi-squared at x or df below 2^-1021, as
  the Poisson mixture of regularised incomplete gammas;
- the noncentral F where df1 x overflows, as 1 - sum_j w_j I_y(b, a + j)
  with y = df2/(df2 + df1 x) and I_y(b, c) = y^b / (b B(b, c)), exact to
  (a + j) y, far below the doubles at these arguments."""
import mpmath as mp
from mpmath import mpf


def nct_exact(t, df, delta):
    with mp.workdps(int(-mp.log10(mpf(df))) + 40):
        t, df, delta = mpf(t), mpf(df), mpf(delta)
        a, uc = df / 2, abs(t) * mp.sqrt(2 / df)
        d = delta if t > 0 else -delta
        f = lambda u: mp.npdf(u - d) * mp.gammainc(a, df * u * u / (2 * t * t), mp.inf, regularized=True)
        pts = sorted(set([mpf(0)] + [p for p in [d - 40, d - 10, d, d + 10, d + 40, uc / 1e3, uc, uc * 1e3] if p > 0]
                         + [mp.inf]))
        j = mp.quad(f, pts)
        return mp.ncdf(-delta) + (j if t > 0 else -j)


def nct_e1(t, df, delta):
    with mp.workdps(40):
        t, df, delta = mpf(t), mpf(df), mpf(delta)
        base = mp.ncdf(-delta) if abs(delta) < 1e6 else (0 if delta > 0 else 1)
        if t == 0:
            return base
        a, k = df / 2, df / (2 * t * t)
        d = delta if t > 0 else -delta
        if abs(d) > 1e6:  # Z below the last digit of delta
            j = mp.e1(k * d * d) if d > 0 else 0
        else:
            uc = 1 / mp.sqrt(k)
            pts = sorted(set([mpf(0)] + [p for p in [d - 40, d - 10, d, d + 10, d + 40, uc / 1e3, uc, uc * 1e3]
                                         if p > 0] + [mp.inf]))
            j = mp.quad(lambda u: mp.npdf(u - d) * mp.e1(k * u * u), pts)
        return base + a * j if t > 0 else max(base - a * j, 0)


def chi_nc(x, df, lam):
    with mp.workdps(60):
        x, df, lam = mpf(x), mpf(df), mpf(lam)
        mu, z = lam / 2, x / 2
        if mu == 0:
            return mp.gammainc(df / 2, 0, z, regularized=True)
        return mp.fsum(mp.exp(-mu + j * mp.log(mu) - mp.loggamma(j + 1)) *
                       mp.gammainc(df / 2 + j, 0, z, regularized=True) for j in range(int(mu + 12 * mp.sqrt(mu) + 100)))


def f_nc(x, d1, d2, lam):
    with mp.workdps(60 + max(0, int(-mp.log10(mpf(d2)))) + max(0, int(mp.log10(mpf(d1))))):
        x, d1, d2, lam = mpf(x), mpf(d1), mpf(d2), mpf(lam)
        a, b, c = d1 / 2, d2 / 2, lam / 2
        logy = mp.log(d2) - mp.log(d2 + d1 * x)

        def term(j):
            return -mp.expm1(b * logy - mp.log(b) - (mp.loggamma(b) + mp.loggamma(a + j) - mp.loggamma(a + j + b)))
        if c == 0:
            return term(0)
        return mp.fsum(mp.exp(-c + j * mp.log(c) - mp.loggamma(j + 1)) * term(j)
                       for j in range(int(c + 12 * mp.sqrt(c) + 200)))


rows = [
    ("probt", (2.5, 1e-21, 40), nct_exact),
    ("probt", (1e10, 1e-21, 8), nct_exact),
    ("probt", (2.5, 1e-100, 1e10), nct_e1),
    ("probt", (1e300, 1e-100, 1e300), nct_e1),
    ("probt", (1, 1e-100, 20), nct_e1),
    ("probt", (-2.5, 1e-100, -40), nct_e1),
    ("probt", (2.5, 5e-324, 0), nct_e1),
    ("probchi", (5e-324, 1, 0), chi_nc),
    ("probchi", (1, 5e-324, 0), chi_nc),
    ("probchinc", (5e-324, 1, 3), chi_nc),
    ("probchinc", (3e-310, 0.3, 2), chi_nc),
    ("probfnc", (1e308, 2.5, 1e-100, 0.5), f_nc),
    ("probfnc", (1e300, 10, 1e-25, 2.5), f_nc),
    ("probfnc", (1e308, 2.5, 0.5, 0), f_nc),
]
for name, args, fn in rows:
    print("%s(%s) = %s" % (name, ", ".join(repr(a) for a in args), mp.nstr(fn(*args), 17)))
with mp.workdps(60):
    print("tailchi(0.5, 1e-21) = %s" % mp.nstr(mp.gammainc(mpf(1e-21) / 2, mpf(0.5) / 2, mp.inf, regularized=True), 17))
