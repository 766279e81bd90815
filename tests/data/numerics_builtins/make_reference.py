#!/usr/bin/env python3
"""Writes tests/programs/numerics/numerics_reference.inc: reference values
for the numerical built-ins, computed once with NumPy and SciPy."""
import os

import numpy as np
from scipy import special, stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "numerics", "numerics_reference.inc")


def mat(m):
    m = np.atleast_2d(np.asarray(m, dtype=float))
    return "<" + "; ".join(", ".join(repr(float(x)) for x in row) for row in m) + ">"


Z = np.array([-3 + 4j, 1 - 2j, 0.5 + 0j, -2 - 0.5j])
W = np.array([1 + 1j, -2 + 0.5j, 4 + 0j, 0 - 3j])


def cmat(z):
    return mat(np.vstack([z.real, z.imag]))


g = np.array([[2, -1, 3, 0.5], [4, 1, -2, 1], [-1, 3, 1, 2], [0.5, 2, -1, 4]])
c = np.array([[1, 2, 3], [4, 5, 6], [7, 8, 10], [1, 0, 1], [2, 1, 0]])
v = np.array([[3, -4, 1.5, -0.5]])
y = np.array([[1, 2], [3, 1], [2, 5], [0, 1], [4, 2]])
sign, logdet = np.linalg.slogdet(g)
values = {
    "det_g": mat(np.linalg.det(g)),
    "logdet_big": mat(np.linalg.slogdet(np.diag([1e100] * 8))[1]),
    "logdet_small": mat(np.linalg.slogdet(np.diag([1e-100] * 8))[1]),
    # norm types -1, 0, 1, 2 and 70 (Frobenius) of g
    "norm_g": mat([np.abs(g).sum(axis=1).min(), np.linalg.norm(g, np.inf), np.linalg.norm(g, 1),
                   np.linalg.norm(g, 2), np.linalg.norm(g, "fro")]),
    # norm types -1, 0, 1, 2 and 70 (the 70-norm) of v
    "norm_v": mat([np.abs(v).min(), np.abs(v).max(), np.abs(v).sum(), np.linalg.norm(v),
                   np.linalg.norm(v.ravel(), 70)]),
    "svd_c": mat(np.linalg.svd(c, compute_uv=False)),
    "ols_c": mat(np.linalg.lstsq(c, y, rcond=None)[0]),
    "xtxinv_c": mat(np.linalg.inv(c.T @ c)),
    "probt": mat([stats.t.cdf(1.5, 10), stats.t.cdf(1.5, 10.5), stats.t.sf(1.5, 10.5)]),
    "probchi_nc": mat([stats.chi2.cdf(3.0, 4), stats.ncx2.cdf(3.0, 4, 1e-300), stats.ncx2.cdf(3.0, 4, 2.5)]),
    "probf_nc": mat([stats.f.cdf(2.0, 3, 7), stats.ncf.cdf(2.0, 3, 7, 1.5)]),
    "std_dist": mat([stats.norm.pdf(0.3), stats.chi2.pdf(2.0, 3), stats.chi2.ppf(0.9, 3), stats.chi2.sf(2.0, 3),
                     stats.f.pdf(1.2, 4, 9), stats.f.ppf(0.95, 4, 9), stats.f.sf(1.2, 4, 9),
                     stats.t.pdf(0.7, 5.5), stats.t.ppf(0.975, 7.5)]),
    "prob_dist": mat([stats.beta.pdf(0.3, 2, 5), stats.beta.cdf(0.3, 2, 5), stats.beta.ppf(0.6, 2, 5),
                      stats.gamma.cdf(2.5, 3, scale=1 / 2.0), stats.binom.pmf(3, 10, 0.3),
                      stats.binom.cdf(3, 10, 0.3), stats.poisson.cdf(4, 2.5), stats.cauchy.cdf(1.0),
                      stats.weibull_min.cdf(1.5, 2.0, scale=1.0), stats.expon.cdf(0.7, scale=1 / 2.0)]),
    # complex functions of z and quotient and product of z and w, as 2 x n
    "c_sqrt": cmat(np.sqrt(Z)),
    "c_log": cmat(np.log(Z)),
    "c_exp": cmat(np.exp(Z)),
    "c_erf": cmat(special.erf(Z)),
    "c_div": cmat(Z / W),
    "c_mul": cmat(Z * W),
    "c_abs": mat(np.abs(Z)),
    "densbeta_m": mat(stats.beta.pdf(np.array([[0.1, 0.2, 0.3], [0.5, 0.7, 0.9]]), 2, 5)),
}
with open(OUT, "w") as f:
    f.write("// numerical built-ins: written by make_reference.py, do not edit.\n")
    for name, text in values.items():
        f.write("static decl s_%s = %s;\n" % (name, text))
