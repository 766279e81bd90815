#!/usr/bin/python3
"""Writes large_delta.csv: the noncentral t past |delta| = 1e5, where its
Poisson series would need too many terms, up to where the spread that the
chi-squared variable gives to T = (Z + delta)/sqrt(V/df) leaves Z below the
last digit (|delta| sqrt(2/df) = 1e17), by the integral of make_reference.py
(same arguments and rows: both tails from 1 down to 1e-300).  An argument
where that integral's pieces do not reach the integrand's fall, or its two
tails do not sum to 1, is left out and named on stderr (at delta = 1e10
the step of Phi, 2/delta wide in log V, is below the pieces' reach)."""
import multiprocessing
import sys

from make_reference import row, t_cases

DFS = [0.5, 1, 2, 10, 1000, 1e6]
DELTAS = [1.5e5, 1e6, 1e7, 1e8, 1e10, -1e6]


def left_out(reason):
    print("left out:", reason, file=sys.stderr)


def cases(args):
    return t_cases(args, left_out)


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
