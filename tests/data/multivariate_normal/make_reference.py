#!/usr/bin/env python3
"""Reference values of the bivariate and trivariate normal lower-orthant
probabilities, computed once with mpmath in 40-digit arithmetic.

Bivariate: P(X1 <= h, X2 <= k) = integral over t < h of phi(t) *
Phi((k - rho t) / sqrt(1 - rho^2)), a positive integrand, so that tiny
probabilities keep their relative accuracy.  Trivariate: the same with the
bivariate probability of the two others given the first.

Writes bvn.csv (x1, x2, rho, P) and mvn.csv (x1, x2, x3, the lower triangle
s11, s21, s22, s31, s32, s33 of the covariance, P).  Run from this folder."""
from mpmath import mp, mpf, sqrt, quad, ncdf, npdf, inf

mp.dps = 40


def bvn(h, k, r):
    h, k, r = mpf(h), mpf(k), mpf(r)
    if r == 0:
        return ncdf(h) * ncdf(k)
    s = sqrt((1 - r) * (1 + r))
    f = lambda t: npdf(t) * ncdf((k - r * t) / s)
    # Breakpoints where the integrand turns: its peak and the knee of the
    # conditional probability.
    pts = sorted(set([-inf] + [p for p in (mpf(-40), mpf(-10), mpf(-3), mpf(0), k / r if r else mpf(0)) if p < h] + [h]))
    return quad(f, pts)


def trivariate(h, sig):
    s = [sqrt(mpf(sig[i][i])) for i in range(3)]
    hh = [mpf(h[i]) / s[i] for i in range(3)]
    r12 = mpf(sig[1][0]) / (s[0] * s[1])
    r13 = mpf(sig[2][0]) / (s[0] * s[2])
    r23 = mpf(sig[2][1]) / (s[1] * s[2])
    s12 = sqrt(1 - r12 * r12)
    s13 = sqrt(1 - r13 * r13)
    rc = (r23 - r12 * r13) / (s12 * s13)
    f = lambda t: npdf(t) * bvn((hh[1] - r12 * t) / s12, (hh[2] - r13 * t) / s13, rc)
    pts = sorted(set([-inf] + [p for p in (mpf(-10), mpf(-3), mpf(0)) if p < hh[0]] + [hh[0]]))
    return quad(f, pts)


def main():
    # Limits from the far left tail to the right, correlations on both sides
    # of each switch of the rule (0.3, 0.75) and of the expansion (0.925).
    xs = ["-7", "-3.5", "-1.2", "0", "0.4", "2.5", "6"]
    rhos = ["-0.9999", "-0.95", "-0.925", "-0.8", "-0.5", "-0.299", "0", "0.1", "0.3",
            "0.6", "0.75", "0.9", "0.925", "0.97", "0.99999"]
    with open("bvn.csv", "w") as out:
        out.write("x1,x2,rho,p\n")
        for r in rhos:
            for i, a in enumerate(xs):
                for b in xs[i::2]:
                    out.write("%s,%s,%s,%s\n" % (a, b, r, repr(float(bvn(a, b, r)))))
    cases = [
        (("0", "0", "0"), [[1, 0, 0], [0, 1, 0], [0, 0, 1]]),
        (("0.5", "-1", "2"), [[1, 0, 0], [0, 4, 0], [0, 0, 9]]),
        (("1", "2", "3"), [[1, "0.5", "0.3"], ["0.5", 1, "0.2"], ["0.3", "0.2", 1]]),
        (("-1", "0.5", "1.5"), [[2, "0.6", "-0.4"], ["0.6", 1, "0.25"], ["-0.4", "0.25", 3]]),
        (("-2.5", "-1", "-0.3"), [[1, "0.9", "0.8"], ["0.9", 1, "0.85"], ["0.8", "0.85", 1]]),
        (("3", "-0.2", "0.7"), [[1, "-0.5", "0.4"], ["-0.5", 1, "-0.3"], ["0.4", "-0.3", 1]]),
        (("-4", "-4", "-4"), [[1, "0.5", "0.5"], ["0.5", 1, "0.5"], ["0.5", "0.5", 1]]),
        (("0.3", "9", "-0.4"), [[1, "0.2", "0.7"], ["0.2", 1, "0.1"], ["0.7", "0.1", 1]]),
        (("2", "1", "0.5"), [[1, "0.95", "0.95"], ["0.95", 1, "0.95"], ["0.95", "0.95", 1]]),
        (("-0.5", "0.2", "-1.8"), [[4, "-1", "0.5"], ["-1", 1, "-0.2"], ["0.5", "-0.2", 2]]),
    ]
    # Nested quadrature: 20 digits keep the run to minutes and the result
    # well beyond double precision.
    mp.dps = 20
    with open("mvn.csv", "w") as out:
        out.write("x1,x2,x3,s11,s21,s22,s31,s32,s33,p\n")
        for h, sig in cases:
            tri = [sig[0][0], sig[1][0], sig[1][1], sig[2][0], sig[2][1], sig[2][2]]
            out.write(",".join(list(h) + [str(v) for v in tri]) + "," + repr(float(trivariate(h, sig))) + "\n")


if __name__ == "__main__":
    main()
