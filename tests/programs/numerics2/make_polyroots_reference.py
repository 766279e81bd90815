#!/usr/bin/python3
"""Writes polyroots_reference.inc: hard polynomials for polyroots, each with
the roots of its double coefficients (found by mpmath at 200 digits, or
known exactly) and a tolerance for each root.

The tolerance is ten times the forward error that a backward error of 1e-15
in the coefficients gives: for a root z of multiplicity m,
(1e-15 * S / |p^(m)(z) / m!|)^(1/m) with S = sum |a_k| |z|^(n-k); for a
simple root that is 1e-15 times its condition number times |z|. That
holds for a relative change of each coefficient, what the roots of the
balanced companion matrix polished by Newton's method achieve where the
coefficients span many orders of magnitude. For the Chebyshev polynomials
the eigenvalues are as good as a change of each coefficient by 1e-15 times
the largest one, as NumPy's are: S is then max |a_k| sum |z|^(n-k).

Run with Debian's python3-mpmath: /usr/bin/python3 make_polyroots_reference.py
"""
import mpmath

mpmath.mp.dps = 200


def chebyshev(n):
    """T_n, highest power first, in exact integers."""
    t0, t1 = [1], [1, 0]
    if n == 0:
        return t0
    for _ in range(n - 1):
        t2 = [2 * c for c in t1] + [0]
        for i, c in enumerate(t0):
            t2[i + 2] -= c
        t0, t1 = t1, t2
    return t1


def from_roots(roots):
    p = [mpmath.mpf(1)]
    for r in roots:
        p = [a - r * b for a, b in zip(p + [0], [0] + p)]
    return p


def doubles(p):
    return [float(c) for c in p]


def taylor(coef, z, m):
    """p^(m)(z) / m!: the remainder of the m-th synthetic division by x - z."""
    a = [mpmath.mpc(c) for c in coef]
    for _ in range(m + 1):
        q = [a[0]]
        for c in a[1:]:
            q.append(c + z * q[-1])
        a, rem = q[:-1], q[-1]
    return rem


def tolerance(coef, z, m, normwise):
    n = len(coef) - 1
    big = max(abs(mpmath.mpf(a)) for a in coef)
    s = sum((big if normwise else abs(mpmath.mpf(a))) * abs(z) ** (n - k) for k, a in enumerate(coef))
    return 10 * (mpmath.mpf('1e-15') * s / abs(taylor(coef, z, m))) ** (mpmath.mpf(1) / m)


def mp_roots(coef):
    return mpmath.polyroots([mpmath.mpf(a) for a in coef], maxsteps=2000, extraprec=2000)



cases = []
cases.append(("x^2 - 1e100 x + 1", [1.0, -1e100, 1.0], None))
cases.append(("x^3 - 1e100 x + 1", [1.0, 0.0, -1e100, 1.0], None))
cases.append(("1e-150 x^2 + x + 1", [1e-150, 1.0, 1.0], None))
cases.append(("x^3 - 1e100 x^2 - 1e-100 x + 1", [1.0, -1e100, -1e-100, 1.0], None))
cases.append(("x^3 - 1e100 x^2 + 1", [1.0, -1e100, 0.0, 1.0], None))
for n in (2, 5, 10, 20, 30, 31, 40, 49, 50):
    cases.append(("Chebyshev T_%d" % n, doubles(chebyshev(n)), None))
cases.append(("roots 1 to 20", doubles(from_roots(range(1, 21))), None))
cases.append(("roots 2^-1 to 2^-20", doubles(from_roots([mpmath.mpf(2) ** -k for k in range(1, 21)])), None))
# Multiple roots, with their exact values and multiplicities.
mult = [(1, 3), (-2, 2), (0.5, 1)]
cases.append(("(x-1)^3 (x+2)^2 (x-0.5)", doubles(from_roots([r for r, m in mult for _ in range(m)])), mult))
mult = [(1j, 2), (-1j, 2)]
cases.append(("(x^2+1)^2", [1.0, 0.0, 2.0, 0.0, 1.0], mult))

out = ["// Hard polynomials for polyroots, their roots and a tolerance for each:",
       "// written by make_polyroots_reference.py, do not edit.",
       "static decl s_hard_names = {"]
out.append(",\n".join('    "%s"' % name for name, _, _ in cases) + "};")


def row(values):
    return ", ".join(repr(float(v)) for v in values)


coefs, refs, tols = [], [], []
for name, coef, mult in cases:
    if mult is None:
        roots = mp_roots(coef)
        mults = [1] * len(roots)
    else:
        roots, mults = [], []
        for r, m in mult:
            roots += [mpmath.mpc(r)] * m
            mults += [m] * m
    order = sorted(range(len(roots)), key=lambda i: (float(mpmath.re(roots[i])), float(mpmath.im(roots[i]))))
    roots = [roots[i] for i in order]
    mults = [mults[i] for i in order]
    re = [mpmath.re(z) for z in roots]
    im = [mpmath.im(z) for z in roots]
    tol = [tolerance(coef, z, m, name.startswith("Chebyshev")) for z, m in zip(roots, mults)]
    coefs.append("<%s>" % row(coef))
    refs.append("<%s; %s>" % (row(re), row(im)))
    tols.append("<%s>" % row(tol))
out.append("static decl s_hard_coef = {\n    " + ",\n    ".join(coefs) + "};")
out.append("static decl s_hard_roots = {\n    " + ",\n    ".join(refs) + "};")
out.append("static decl s_hard_tol = {\n    " + ",\n    ".join(tols) + "};")
open("polyroots_reference.inc", "w").write("\n".join(out) + "\n")
