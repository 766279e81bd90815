#!/usr/bin/python3
"""Writes polygamma.csv: psi^(n)(x) = (-1)^(n+1) n! zeta(n+1, x) (digamma for
n = 0) at 50 digits, rounded to doubles (inf beyond the largest double,
0 below the smallest), for orders 0 to 2^31 - 1 at arguments from 1e-300 to
1e300 and, for each order, at the arguments where the result is near
1e-300, 1e-100, 1, 1e100 and 1e300 (past order 170 the only place where it
is neither 0 nor infinite lies near x = n / e)."""
import mpmath as mp

ORDERS = [0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 50, 80, 100, 150, 170, 171, 200, 201, 300, 500, 1000,
          10**4, 10**5, 10**6, 10**7, 2**31 - 1]
ARGS = ["1e-300", "1e-100", "1e-20", "1e-10", "1e-3", "0.1", "0.5", "1", "1.4616321449683622", "2", "5", "8.4",
        "8.5", "8.6", "10", "20", "30", "100", "1e3", "1e4", "1e6", "1e9", "1e15", "1e100", "1e300"]
TARGETS = ["1e-300", "1e-100", "1", "1e100", "1e300"]


def hurwitz(s, x):
    """zeta(s, x) = sum_k (x + k)^-s: directly until the terms are below the
    working precision or x + k passes s + 60, then by the Euler-Maclaurin
    formula with 40 Bernoulli terms, whose remainder there is below
    (s + 80)^80 / (2 pi (s + 60))^80."""
    eps = mp.mpf(2) ** (-mp.mp.prec - 10)
    total, k = mp.mpf(0), 0
    while x + k < s + 60:
        term = (x + k) ** (-s)
        total += term
        if term * (x + k) / (s - 1) < eps * total:
            return total
        k += 1
    a = x + k
    tail = a ** (1 - s) / (s - 1) + a ** (-s) / 2
    rising = s  # s (s + 1) ... (s + 2j - 2)
    for j in range(1, 41):
        tail += mp.bernoulli(2 * j) / mp.factorial(2 * j) * rising * a ** (-s - 2 * j + 1)
        rising *= (s + 2 * j - 1) * (s + 2 * j)
    return total + tail


def value(n, x):
    if n == 0:
        return mp.digamma(x)
    return (-1) ** (n + 1) * mp.factorial(n) * hurwitz(n + 1, x)


def as_double(v):
    if abs(v) > mp.mpf("1.7976931348623157e308"):
        return "inf" if v > 0 else "-inf"
    return repr(float(v))


def main():
    mp.mp.dps = 50
    rows = []
    for n in ORDERS:
        xs = [float(a) for a in ARGS]
        if n > 0:
            for t in TARGETS:
                x = float(mp.exp((mp.loggamma(n + 1) - mp.log(mp.mpf(t))) / (n + 1)))
                if 0 < x < 1.7e308:
                    xs.append(x)
        for x in sorted(set(xs)):
            v = value(n, mp.mpf(x))
            # mpmath's own polygamma, where it is quick, guards the sum.
            w = mp.polygamma(n, mp.mpf(x)) if n <= 1000 else v
            assert abs(w / v - 1) < mp.mpf("1e-30"), (n, x)
            rows.append(f"{n},{x!r},{as_double(v)}")
    with open("polygamma.csv", "w") as f:
        f.write("n,x,psi\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
