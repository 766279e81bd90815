#!/usr/bin/python3
"""Writes large_delta.csv: the noncentral t past |delta| = 1e5, where its
Poisson series would need too many terms, up to where the spread that the
chi-squared variable gives to T = (Z + delta)/sqrt(V/df) leaves Z below the
last digit (|delta| sqrt(2/df) = 1e17), by the integral of make_reference.py
(same arguments and rows: both tails from 1 down to 1e-300).  An argument
where that integral's pieces do not reach the integrand's fall, or its two
tails do not sum to 1, is left out and named on stderr (at delta = 1e10
the step of Phi, 2/delta wide in log V, is below the pieces' reach)."""
import math
import multiprocessing
import sys

import mpmath as mp

from make_reference import LOWER_TARGETS, UPPER_TARGETS, row, t_argument, t_lower

DFS = [0.5, 1, 2, 10, 1000, 1e6]
DELTAS = [1.5e5, 1e6, 1e7, 1e8, 1e10, -1e6]


def cases(args):
    df, delta = args
    out, seen = [], set()
    for upper, targets in ((False, LOWER_TARGETS), (True, UPPER_TARGETS)):
        for target in targets:
            t = t_argument(target, df, delta, upper)
            if t in seen or not math.isfinite(t):
                continue
            seen.add(t)
            try:
                lower = t_lower(t, df, delta)
                up = t_lower(-t, df, -delta)
            except RuntimeError as e:
                print("left out:", e, file=sys.stderr)
                continue
            if min(lower, up) > 1e-10 and abs(lower + up - 1) > mp.mpf(10) ** -20:
                print("left out: t tails do not sum to 1 at", t, df, delta, file=sys.stderr)
                continue
            if lower < up:
                up = 1 - lower
            else:
                lower = 1 - up
            out.append(("noncentral-t", "probTNc", [t, df, delta], lower))
            out.append(("noncentral-t", "tailTNc", [t, df, delta], up))
    return out


if __name__ == "__main__":
    jobs = [(float(df), float(d)) for df in DFS for d in DELTAS]
    with multiprocessing.Pool(2) as pool:
        results = pool.map(cases, jobs)
    with open("large_delta.csv", "w") as f:
        for found in results:
            for case in found:
                line = row(case)
                if line:
                    f.write(line + "\n")
