#!/usr/bin/python3
"""Writes the reference values that the statistics, element-wise maths and
dates program tests compare with: statistics_reference.inc,
elementwise_maths_reference.inc and dates_reference.inc beside this script.
Each holds static decl lines of matrices (17 significant digits, .NaN for
NaN). Needs NumPy (Debian python3-numpy); run it again only when a case
changes."""
import datetime
import math
import os

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))


def number(x):
    if math.isnan(x):
        return ".NaN"
    if math.isinf(x):
        return "+.Inf" if x > 0 else "-.Inf"
    return "%.17g" % x


def matrix(a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    if a.size == 0:
        return "<>"
    return "<" + "; ".join(", ".join(number(x) for x in row) for row in a) + ">"


def write(name, header, decls):
    with open(os.path.join(here, name), "w") as out:
        out.write("// %s: written by make_reference.py, do not edit.\n" % header)
        for var, value in decls:
            out.write("static decl %s = %s;\n" % (var, matrix(value)))


# Column statistics: X has observations in rows; Q has NaN in two columns.
X = np.array([[2.5, -1.0, 10.0],
              [-1.0, 0.25, 11.0],
              [4.0, 3.5, 9.5],
              [0.5, -2.0, 10.25],
              [3.0, 1.0, 12.0],
              [7.25, 0.5, 8.0],
              [-2.0, 1.75, 10.5]])
Q = X.copy()
Q[1, 0] = np.nan
Q[4, 1] = np.nan
Q[6, 1] = np.nan
probs = np.array([0.0, 0.1, 0.25, 0.5, 0.9, 1.0])


def moments(x, k, standardized):
    x = x[np.isfinite(x)]
    n, m = len(x), x.mean()
    out = [n, m] + [np.mean((x - m) ** j) for j in range(2, k + 1)]
    if standardized:
        var = out[2]
        out[2] = math.sqrt(var)
        for j in range(3, k + 1):
            out[j] /= var ** (j / 2)
    return out


write("statistics_reference.inc", "column and row statistics", [
    ("s_x", X),
    ("s_q", Q),
    ("s_probs", probs),
    ("s_sumc", X.sum(axis=0)),
    ("s_sumr", X.sum(axis=1)[:, None]),
    ("s_sumsqrc", (X * X).sum(axis=0)),
    ("s_sumsqrr", (X * X).sum(axis=1)[:, None]),
    ("s_prodc", X.prod(axis=0)),
    ("s_prodr", X.prod(axis=1)[:, None]),
    ("s_meanc", X.mean(axis=0)),
    ("s_meanr", X.mean(axis=1)[:, None]),
    ("s_varc", X.var(axis=0)),
    ("s_varr", X.var(axis=1)[:, None]),
    ("s_variance", np.cov(X, rowvar=False, bias=True)),
    ("s_correlation", np.corrcoef(X, rowvar=False)),
    ("s_standardize", (X - X.mean(axis=0)) / X.std(axis=0)),
    # Type 7 quantiles with NaN left out.
    ("s_quantilec", np.nanquantile(Q, probs, axis=0)),
    ("s_quantiler", np.nanquantile(Q.T, probs, axis=1).T),
    ("s_median", np.nanmedian(Q, axis=0)),
    ("s_moments", np.array([moments(Q[:, j], 6, True) for j in range(3)]).T),
    ("s_moments2", np.array([moments(Q[:, j], 2, False) for j in range(3)]).T),
])

# Element-wise maths: the C maths library through NumPy.
u = np.array([[0.0, 0.25, -0.5], [0.75, -1.0, 1.0]])
w = np.array([[0.5, 1.0, 2.5], [10.0, 1e-3, 123.456]])
s = np.array([[-2.5, -0.5, 0.5], [1.5, 2.5, -3.7]])
write("elementwise_maths_reference.inc", "element-wise maths", [
    ("s_u", u), ("s_w", w), ("s_s", s),
    ("s_acos", np.arccos(u)), ("s_asin", np.arcsin(u)), ("s_atan", np.arctan(s)),
    ("s_cos", np.cos(s)), ("s_cosh", np.cosh(s)), ("s_sin", np.sin(s)),
    ("s_sinh", np.sinh(s)), ("s_tan", np.tan(s)), ("s_tanh", np.tanh(s)),
    ("s_exp", np.exp(s)), ("s_log", np.log(w)), ("s_log10", np.log10(w)),
    ("s_sqrt", np.sqrt(w)), ("s_ceil", np.ceil(s)), ("s_floor", np.floor(s)),
    ("s_atan2", np.arctan2(s, w)),
    ("s_round", np.floor(s + 0.5)), ("s_trunc", np.trunc(s)),
    ("s_pow", np.power(w, s)),
])

# Dates: Julian day numbers from the proleptic Gregorian ordinals of Python
# (1 January 2000 is day 2451545), days of the week 1 Sunday .. 7 Saturday.
dates = [(2000, 1, 1), (1970, 1, 1), (2024, 2, 29), (1999, 12, 31), (2100, 3, 1),
         (1600, 3, 1), (1582, 10, 15)]
jd = [datetime.date(*d).toordinal() + 1721425 for d in dates]
dow = [datetime.date(*d).isoweekday() % 7 + 1 for d in dates]
write("dates_reference.inc", "calendar", [
    ("s_dates", np.array(dates)),
    ("s_julian", np.array(jd)[:, None]),
    ("s_weekday", np.array(dow)[:, None]),
])
