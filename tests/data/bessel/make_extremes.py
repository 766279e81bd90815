#!/usr/bin/python3
"""Writes extremes.csv: Bessel J, Y and K of real order where the
recurrences meet the ends of the doubles: J and K at arguments down to
5e-324, J at orders past a million (0: |J_nu(x)| <= (x/2)^nu / Gamma(nu+1)),
Y where it passes the largest double (-inf) and Y at orders 2e4 to 1e5
about the turning point x = nu and beyond.  Small orders and arguments
from mpmath directly (e^x K_nu(x) at x = 1e308 from its Hankel
expansion, which mpmath sums there); Y at large integer orders by the forward recurrence
Y_(n+1) = (2n/x) Y_n - Y_(n-1) from Y_0 and Y_1 at 60 digits (Y is the
dominant solution: the recurrence loses nothing).  Rows: type, x, order,
value (inf, -inf or a double; type Ke is e^x K); the arguments are the doubles the decimals
name."""
import mpmath as mp

BIG = mp.mpf("1.7976931348623157e308")


def as_double(v):
    if abs(v) > BIG:
        return "inf" if v > 0 else "-inf"
    return repr(float(v))


def y_recurrence(n, x):
    x = mp.mpf(x)
    y0, y1 = mp.bessely(0, x), mp.bessely(1, x)
    for k in range(1, n):
        y0, y1 = y1, 2 * k / x * y1 - y0
    return y1


def main():
    mp.mp.dps = 60
    rows = []
    for x in ["5e-324", "1e-300", "1e-100", "1e-20", "1e-6"]:
        for nu in ["0.5", "2", "2.5", "30", "170.5", "1000.25"]:
            rows.append(("J", x, nu, mp.besselj(mp.mpf(float(nu)), mp.mpf(float(x)))))
        for nu in ["0.5", "2.5", "30.5"]:
            if x != "5e-324":
                rows.append(("K", x, nu, mp.besselk(mp.mpf(float(nu)), mp.mpf(float(x)))))
    rows.append(("K", "5e-324", "0.5", mp.sqrt(mp.pi / (2 * mp.mpf(float("5e-324"))))))
    for nu in ["0.5", "2", "2.5"]:
        rows.append(("K", "1e308", nu, mp.mpf(0)))
        rows.append(("Ke", "1e308", nu, mp.besselk(mp.mpf(float(nu)), mp.mpf(float("1e308"))) * mp.exp(mp.mpf(float("1e308")))))
    for nu in ["1.5e6", "1e9", "1e300"]:
        for x in ["1", "1e4"]:
            rows.append(("J", x, nu, mp.mpf(0)))
    for nu, x in [("30", "1e-10"), ("1000", "30"), ("10000", "1000"), ("100000", "1"), ("1e7", "1e6"),
                  ("1e300", "2")]:
        # Below the double range by far: the series' first term suffices.
        lead = -mp.gamma(mp.mpf(nu)) / mp.pi * (2 / mp.mpf(x)) ** mp.mpf(nu)
        assert lead < -BIG * mp.mpf(10) ** 10
        rows.append(("Y", x, nu, lead))
    for n in [20000, 50000, 100000]:
        for f in ["0.99", "1", "1.01", "1.1", "2", "10"]:
            x = float(mp.mpf(n) * mp.mpf(f))
            rows.append(("Y", repr(x), str(n), y_recurrence(n, x)))
    with open("extremes.csv", "w") as out:
        out.write("type,x,nu,value\n")
        for t, x, nu, v in rows:
            out.write(f"{t},{x},{nu},{as_double(v)}\n")


if __name__ == "__main__":
    main()
