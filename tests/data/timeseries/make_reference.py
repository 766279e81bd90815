#!/usr/bin/python3
"""Reference values for tests/unit/timeseries_test.cpp, computed once with
NumPy/SciPy: python3 make_reference.py > reference.txt

Each block is 'name rows cols' followed by the values row by row."""
import numpy as np
import scipy.linalg as sl


def block(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    print(name, a.shape[0], a.shape[1])
    for row in a:
        print(" ".join(repr(float(v)) for v in row))


# A fixed series (an AR(1) path with phi = 0.6 rounded to two decimals).
rng = np.random.default_rng(7)
n = 24
x = np.zeros(n)
e = rng.standard_normal(n)
for t in range(n):
    x[t] = (0.6 * x[t - 1] if t else 0) + e[t]
x = np.round(x, 2)
y = np.round(np.roll(x, 2) + 0.5 * rng.standard_normal(n), 2)
block("x", x)
block("y", y)


def acf(x, lags, cov=False):
    ok = ~np.isnan(x)
    d = np.where(ok, x - x[ok].mean(), np.nan)
    c0 = np.nansum(d * d)
    out = [c0 / ok.sum() if cov else 1.0]
    div = ok.sum() if cov else c0
    for k in range(1, lags + 1):
        p = d[:-k] * d[k:]
        out.append(np.nansum(p) / div)
    return np.array(out)


block("acf_x", acf(x, 5))
block("acov_x", acf(x, 5, cov=True))
xm = x.copy()
xm[[3, 10]] = np.nan
block("acf_xm", acf(xm, 5))


def cross(x, y, lags):
    dx, dy = x - x.mean(), y - y.mean()
    s = 1 / np.sqrt((dx * dx).sum() * (dy * dy).sum())
    return np.array([s * (dx[: n - k] * dy[k:]).sum() for k in range(lags + 1)])


block("cross_xy", cross(x, y, 4))

# Periodograms: mode -1 on the Fourier grid with all lags is |DFT|^2/(2 pi n).
d = x - x.mean()
block("pgram_raw", np.abs(np.fft.fft(d)[: n // 2 + 1]) ** 2 / (2 * np.pi * n))


def parzen(j, m):
    u = j / m
    return 1 - 6 * u * u + 6 * u ** 3 if j <= m // 2 else 2 * (1 - u) ** 3


c = np.array([(d[: n - j] * d[j:]).sum() for j in range(n)])
m = 6
cw = np.array([c[j] * parzen(j, m) / c[0] for j in range(m + 1)])
w = np.arange(7) * np.pi / 6
block("pgram_parzen", [(cw[0] + 2 * sum(cw[j] * np.cos(j * wi) for j in range(1, m + 1))) / (2 * np.pi) for wi in w])

# ARMA(2, 1) autocovariances from the MA(infinity) weights.
phi, theta, s2 = [0.5, -0.3], [0.4], 2.0
psi = np.zeros(400)
psi[0] = 1
for j in range(1, 400):
    psi[j] = (theta[j - 1] if j <= len(theta) else 0) + sum(
        phi[i - 1] * psi[j - i] for i in range(1, len(phi) + 1) if j - i >= 0)
block("arma21", [s2 * (psi[: 400 - k] * psi[k:]).sum() for k in range(8)])
# MA(2) and ARMA(1, 2).
for name, phi, theta in (("ma2", [], [0.5, 0.25]), ("arma12", [0.7], [0.3, -0.2])):
    psi = np.zeros(600)
    psi[0] = 1
    for j in range(1, 600):
        psi[j] = (theta[j - 1] if j <= len(theta) else 0) + sum(
            phi[i - 1] * psi[j - i] for i in range(1, len(phi) + 1) if j - i >= 0)
    block(name, [(psi[: 600 - k] * psi[k:]).sum() for k in range(6)])

# Toeplitz whitening: C^-1 z with T = C C' (Choleski), and log det T.
acov = np.array([2.0, 1.1, 0.5, 0.2, -0.1, 0.05])
T = sl.toeplitz(acov)
C = np.linalg.cholesky(T)
z = np.array([[1.0, -0.5], [0.3, 2.0], [-1.2, 0.1], [0.8, 0.4], [0.0, -1.0], [0.5, 0.7]])
block("toep_acov", acov)
block("toep_z", z)
block("toep_white", np.linalg.solve(C, z))
block("toep_colour", C @ z)
block("toep_logdet", [np.linalg.slogdet(T)[1]])
block("toep_sd", np.sqrt(np.diag(C) ** 2))
