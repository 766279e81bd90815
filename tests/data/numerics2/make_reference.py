#!/usr/bin/python3
"""Writes tests/programs/numerics2/numerics2_reference.inc: reference values
for the eigen, Fourier, spline, time-series and ARMA built-ins, computed once
with NumPy and SciPy (Debian python3-numpy, python3-scipy). Run it again only
when a case changes."""
import os

import numpy as np
from scipy import linalg, signal, special
from scipy.interpolate import make_smoothing_spline

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "numerics2", "numerics2_reference.inc")


def mat(m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    if m.size == 0:
        return "<>"
    return "<" + "; ".join(", ".join(repr(float(x)) for x in row) for row in m) + ">"


def sorted_complex(z):
    """2 x n: eigenvalues ordered by real part, then imaginary part."""
    z = np.asarray(z, dtype=complex)
    z = z[np.lexsort((z.imag, z.real))]
    return np.vstack([z.real, z.imag])


values = {}

# Eigenproblems. S symmetric, G general with one complex pair, B positive
# definite for the generalised problems.
S = np.array([[4, 1, 0.5, -1], [1, 3, 0.2, 0], [0.5, 0.2, 2, 0.3], [-1, 0, 0.3, 5]])
G = np.array([[2, -1, 3, 0.5], [4, 1, -2, 1], [-1, 3, 1, 2], [0.5, 2, -1, 4]])
B = np.array([[2, 0.5, 0, 0.1], [0.5, 1, 0.1, 0], [0, 0.1, 1, 0.2], [0.1, 0, 0.2, 3]])
values["eig_s"] = mat(np.linalg.eigvalsh(S)[::-1])
values["eig_g"] = mat(sorted_complex(np.linalg.eigvals(G)))
values["eig_sb"] = mat(linalg.eigh(S, B, eigvals_only=True)[::-1])
values["eig_gb"] = mat(sorted_complex(linalg.eigvals(G, B)))

# Fourier transforms: X_k = sum_j x_j exp(-2 pi i j k / n).
def cplx(z):
    return np.vstack([np.real(z), np.imag(z)])


x5 = np.array([1.0, 2, 3, 4, 5])
values["fft_x5"] = mat(cplx(np.fft.fft(np.concatenate([x5, np.zeros(3)]))))
x7 = np.array([0.5, -1.25, 2, 3.5, -0.75, 1, 4])
values["fft_x7"] = mat(cplx(np.fft.fft(x7)))
z12 = np.arange(12) * 0.5 - 2 + 1j * np.cos(np.arange(12))
values["z12"] = mat(cplx(z12))
values["fft_z12"] = mat(cplx(np.fft.fft(z12)))
z7 = x7 + 1j * np.sin(np.arange(7))
values["z7"] = mat(cplx(z7))
values["fft_z7"] = mat(cplx(np.fft.fft(z7)))
values["ifft_z7"] = mat(cplx(np.fft.ifft(z7)))

# Cubic smoothing splines: sum (y - f)^2 + lam * int f''^2 (SciPy's
# make_smoothing_spline), the effective number of parameters e (the trace of
# the smoother) and the criterion n RSS / (n - (1.25 e - 0.5))^2.
sx = np.array([0.3, 0.9, 1.7, 2.2, 3.1, 3.8, 4.4, 5.6, 6.1, 7.3, 8.0, 9.2])
sy = np.array([[1.1, 0.2], [0.6, 0.5], [-0.1, 1.3], [-0.5, 1.1], [-1.2, 2.2], [-0.6, 2.0],
               [-0.4, 3.1], [0.9, 2.7], [1.0, 3.9], [0.4, 4.4], [-0.2, 4.1], [-0.9, 5.3]])


def spline_fit(x, y, lam):
    n = len(x)
    fit = make_smoothing_spline(x, y, lam=lam)(x)
    e = np.trace(np.column_stack([make_smoothing_spline(x, u, lam=lam)(x) for u in np.eye(n)]))
    rss = ((y - fit) ** 2).sum()
    return fit, [n * rss / (n - (1.25 * e - 0.5)) ** 2, e]


fits, stats = zip(*[spline_fit(sx, sy[:, j], 0.5) for j in range(2)])
values["spline_x"] = mat(sx[:, None])
values["spline_y"] = mat(sy)
values["spline_fit"] = mat(np.column_stack(fits))
values["spline_stats"] = mat(np.column_stack(stats))
fit_i, stats_i = spline_fit(np.arange(12.0), sy[:, 1], 3.0)
values["spline_index"] = mat(np.column_stack([fit_i]))
values["spline_index_stats"] = mat(np.column_stack([stats_i]))

# Autocorrelations and periodograms of the columns of X.
X = np.column_stack([np.sin(np.arange(20) / 3.0) + 0.05 * np.arange(20),
                     np.round(np.cos(np.arange(20) * 1.7) * 2, 2)])
values["ts_x"] = mat(X)


def acf(x, lag):
    d = x - x.mean()
    s = (d * d).sum()
    return [1.0] + [(d[:-j] * d[j:]).sum() / s for j in range(1, lag + 1)]


def parzen(j, m):
    u = j / m
    return 1 - 6 * u * u + 6 * u ** 3 if j <= m // 2 else 2 * (1 - u) ** 3


def spectrum(x, m, points, mode):
    """(c_0 + 2 sum_j w_j c_j cos(j w)) / (2 pi), c_j the sums of lagged
    cross products of the deviations, w_j the Parzen window for mode > 0;
    mode 2 scales by 1/c_0, mode -1 by 1/n."""
    n = len(x)
    d = x - x.mean()
    c = np.array([(d[:n - j] * d[j:]).sum() for j in range(m + 1)])
    if mode > 0:
        c = c * np.array([parzen(j, m) for j in range(m + 1)])
    c = c / (c[0] if mode == 2 else n if mode == -1 else 1)
    if points < 1:
        w = 2 * np.pi * np.arange(n // 2 + 1) / n
    else:
        w = np.arange(points) * np.pi / (points - 1)
    j = np.arange(1, m + 1)
    return (c[0] + 2 * (c[1:, None] * np.cos(np.outer(j, w))).sum(axis=0)) / (2 * np.pi)


values["acf_x"] = mat(np.column_stack([acf(X[:, k], 6) for k in range(2)]))
# The raw periodogram |sum_t (x_t - mean) e^(-i w t)|^2 / (2 pi n), with its
# value at frequency 0 set to 0.
raw = np.abs(np.fft.fft(X - X.mean(axis=0), axis=0)[:11]) ** 2 / (2 * np.pi * 20)
raw[0] = 0
values["pgram_raw"] = mat(raw)
values["pgram_parzen"] = mat(np.column_stack([spectrum(X[:, k], 5, 9, 1) for k in range(2)]))
values["pgram_scaled"] = mat(np.column_stack([spectrum(X[:, k], 19, 6, 2) for k in range(2)]))

# ARMA filters on the two columns of W, coefficients phi = (0.6, -0.2),
# theta = (0.3,).
W = np.column_stack([np.sin(np.arange(15) * 0.7) * 2 + 1, np.round(np.cos(np.arange(15) * 0.4) * 3, 1)])
E = np.column_stack([np.cos(np.arange(15) * 1.3), np.sin(np.arange(15) * 0.9) * 0.5])
phi, theta = [0.6, -0.2], [0.3]
values["arma_w"] = mat(W)
values["arma_e"] = mat(E)


def residuals(y):
    p = len(phi)
    w = y[p:] - sum(f * y[p - i - 1:len(y) - i - 1] for i, f in enumerate(phi))
    return np.concatenate([np.zeros(p), signal.lfilter([1.0], [1.0] + theta, w)])


def generated(x, e):
    p = len(phi)
    v = x + signal.lfilter([1.0] + theta, [1.0], e)
    zi = signal.lfiltic([1.0], [1.0] + [-f for f in phi], x[p - 1::-1])
    return np.concatenate([x[:p], signal.lfilter([1.0], [1.0] + [-f for f in phi], v[p:], zi=zi)[0]])


values["arma0_w"] = mat(np.column_stack([residuals(W[:, k]) for k in range(2)]))
values["armagen_we"] = mat(np.column_stack([generated(W[:, k], E[:, k]) for k in range(2)]))

# ARMA(2, 1) autocovariances from the MA(infinity) weights, sigma^2 = 1.5.
psi = signal.lfilter([1.0] + theta, [1.0] + [-f for f in phi], np.eye(1, 4000)[0])
values["armavar"] = mat([1.5 * (psi[:4000 - k] * psi[k:]).sum() for k in range(6)])

# Fractional differences by the binomial weights (-1)^k C(d, k).
d = 0.4
wts = np.array([(-1) ** k * special.binom(d, k) for k in range(15)])
values["diffpow_w"] = mat(np.column_stack([np.convolve(W[:, k], wts)[:15] for k in range(2)]))

# Partial autocorrelations by Toeplitz solves, the log-determinant of the
# Toeplitz matrix and the regressors whitened by its Choleski factor.
acov = np.array([2.0, 1.1, 0.4, -0.1, -0.3, -0.2])
Tm = linalg.toeplitz(acov)
pac = [1.0] + [linalg.solve_toeplitz(acov[:k], acov[1:k + 1])[-1] for k in range(1, 6)]
C = np.linalg.cholesky(Tm)
Z = np.column_stack([np.arange(6.0), np.ones(6)])
values["acov"] = mat(acov[:, None])
values["pacf"] = mat(np.array(pac)[:, None])
values["pacf_logdet"] = mat(np.linalg.slogdet(Tm)[1])
values["pacf_z"] = mat(Z)
values["pacf_white"] = mat(np.column_stack([linalg.solve_triangular(C, Z, lower=True), np.diag(C)]))

# Roots of a quintic with a complex pair, ordered as the eigenvalues above.
quintic = np.array([2.0, -3, -11, 4, 9, -5])
values["quintic"] = mat(quintic)
values["quintic_roots"] = mat(sorted_complex(np.roots(quintic)))

with open(OUT, "w") as f:
    f.write("// eigen, Fourier, spline, time-series and ARMA built-ins: written by\n")
    f.write("// tests/data/numerics2/make_reference.py, do not edit.\n")
    for name, text in values.items():
        f.write("static decl s_%s = %s;\n" % (name, text))
