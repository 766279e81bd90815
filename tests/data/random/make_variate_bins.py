#!/usr/bin/python3
"""Writes variate_bins.csv: for each variate case the bins of a chi-squared
goodness-of-fit test and the critical value at significance 0.001.

Continuous cases get 20 bins of equal probability between the quantiles of
SciPy's distribution; discrete cases get one bin per value, neighbouring
values merged until each bin holds at least 0.002 of the mass.  The test
draws n = 10^5 values, counts them per bin [lo, hi), and compares the
statistic with the critical value of (bins - 1) degrees of freedom.

Columns: case, lo, hi, probability, critical value (the same on every row
of a case).  Needs NumPy and SciPy (Debian: python3-scipy)."""
import math
import os

import numpy as np
from scipy import stats

ALPHA = 0.001
PI = math.pi

# Case names as the C++ test spells them: the variate and its parameters.
CONTINUOUS = {
    "gamma 0.5 1": stats.gamma(0.5),
    "gamma 1 2": stats.gamma(1, scale=0.5),
    "gamma 2 1": stats.gamma(2),
    "gamma 3.7 2": stats.gamma(3.7, scale=0.5),
    "gamma 2.5 1": stats.gamma(2.5),
    "chi 3": stats.chi2(3),
    "t 5": stats.t(5),
    "f 3 7": stats.f(3, 7),
    "beta 0.5 0.5": stats.beta(0.5, 0.5),
    "beta 2 5": stats.beta(2, 5),
    "exp 2": stats.expon(scale=0.5),
    "invgaussian 1.5 2": stats.invgauss(1.5 / 2, scale=2),
    "extremevalue 1 2": stats.gumbel_r(loc=1, scale=2),
    "pareto 2 3": stats.pareto(3, scale=2),
    "weibull 2 1.5": stats.weibull_min(1.5, scale=2 ** (-1 / 1.5)),
    "logistic": stats.logistic(),
    "lognormal": stats.lognorm(1),
    "cauchy": stats.cauchy(),
    "mises 0.5": stats.vonmises(0.5, loc=PI),
    "mises 2": stats.vonmises(2, loc=PI),
    "mises 50": stats.vonmises(50, loc=PI),
    "stable 2 0": stats.norm(scale=math.sqrt(2)),
    "stable 1 0": stats.cauchy(),
    "gig 0.5 0.5 1": stats.geninvgauss(0.5, 0.5, scale=0.5),
    "gig 2 3 1": stats.geninvgauss(2, 3, scale=3),
    "gig -1.5 2 2": stats.geninvgauss(-1.5, 4, scale=1),
}
DISCRETE = {
    "poisson 3": stats.poisson(3),
    "poisson 29.9": stats.poisson(29.9),
    "poisson 30": stats.poisson(30),
    "poisson 50": stats.poisson(50),
    "binomial 20 0.3": stats.binom(20, 0.3),
    "negbin 3 0.4": stats.nbinom(3, 0.4),
    "geometric 0.25": stats.nbinom(1, 0.25),
    "logarithmic 0.7": stats.logser(0.7),
    "hypergeometric 10 30 100": stats.hypergeom(100, 30, 10),
    "hypergeometric 400 3000 5000": stats.hypergeom(5000, 3000, 400),
}

rows = []
for name, d in CONTINUOUS.items():
    edges = d.ppf(np.linspace(0, 1, 21))
    edges[0], edges[-1] = -math.inf, math.inf
    crit = stats.chi2.ppf(1 - ALPHA, 19)
    rows += [(name, edges[k], edges[k + 1], 0.05, crit) for k in range(20)]
for name, d in DISCRETE.items():
    lo, hi = int(d.ppf(1e-7)), int(d.ppf(1 - 1e-7))
    bins, start, mass = [], lo, 0.0
    for k in range(lo, hi + 1):
        mass += d.pmf(k)
        if mass >= 0.002:
            bins.append([start, k + 1, mass])
            start, mass = k + 1, 0.0
    bins[-1][1] = hi + 1
    bins[-1][2] += mass
    bins[0][0] = -math.inf
    bins[-1][1] = math.inf
    bins[0][2] = d.cdf(bins[0][1] - 1)
    bins[-1][2] = d.sf(bins[-1][0] - 1)
    crit = stats.chi2.ppf(1 - ALPHA, len(bins) - 1)
    rows += [(name, b[0] - 0.5, b[1] - 0.5, b[2], crit) for b in bins]

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "variate_bins.csv")
with open(out, "w") as fh:
    fh.write("case,lo,hi,probability,critical\n")
    for r in rows:
        fh.write("%s,%r,%r,%r,%r\n" % (r[0], float(r[1]), float(r[2]), float(r[3]), float(r[4])))
