#!/usr/bin/python3
"""Tables of numerics/elementary_vectors.cpp, computed in 60-digit arithmetic
and printed as C++ hexadecimal literals.

exp: 2^(j/16), j = 0..15, as doubles hi (rounded to nearest), then the
     doubles nearest to the rests lo, so that hi + lo is good to 2^-106.
log: for j = 0..15 the subinterval j of z in [OFF, 2 OFF) (the doubles
     whose bits minus those of OFF have j in their bits 48..51), invc, a
     double of few bits near the inverse of its midpoint for which every
     z invc - 1 is a double (see log_rows), and -log(invc) as hi + lo
     with hi a multiple of 2^-42 (as m ln2hi is, so that their sum is exact);
     the subinterval that holds 1 takes invc = 1 and log 0: three rows of
     16 (the invcs, the his, the los). Then the coefficients of P with
     log(1 + r) = r - r^2/2 + r^3 P(r) over the range of r = z invc - 1
     (a Chebyshev fit, rounded to doubles), and the largest error of the
     rounded P times r^3, relative to log(1 + r), over that range."""
import struct

import mpmath as mp

mp.mp.dps = 60

OFF = 0x3FE6800000000000  # 1.0 lies halfway through its subinterval
LOG_BITS = 4
LOG_DEGREE = 8


def bits_to_double(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def hexd(x):
    return float(x).hex()


def split(v):
    hi = float(v)
    lo = float(v - mp.mpf(hi))
    return hi, lo


def exp_table():
    his, los = [], []
    for j in range(16):
        hi, lo = split(mp.power(2, mp.mpf(j) / 16))
        his.append(hexd(hi))
        los.append(hexd(lo))
    rows = ["    {"] + [f"        {v}," for v in his] + ["    },", "    {"]
    rows += [f"        {v}," for v in los] + ["    },"]
    return rows


def spacing(x):
    """The distance from x (a positive double) to the next larger double."""
    return mp.ldexp(1, int(mp.floor(mp.log(x, 2))) - 52)


def lowest_bit(x):
    """The largest power of 2 of which the double x is a multiple."""
    q = mp.ldexp(1, -80)
    while mp.fmod(x, 2 * q) == 0:
        q *= 2
    return q


def log_rows():
    """(invc, hi, lo, smallest r, largest r) for each subinterval [a, b).
    invc is the double of few significant bits whose largest |r| over the
    subinterval is least among those for which every r = z invc - 1 is a
    double (so that a fused multiply-add gives it exactly): z invc is a
    multiple of the spacing of the doubles at z times the lowest bit of
    invc, and r is a double when under 2^53 such steps. The subinterval that
    holds 1 takes invc = 1."""
    rows = []
    shift = 52 - LOG_BITS
    for j in range(1 << LOG_BITS):
        lo_b = OFF + (j << shift)
        hi_b = OFF + ((j + 1) << shift)
        a, b = mp.mpf(bits_to_double(lo_b)), mp.mpf(bits_to_double(hi_b))
        last = mp.mpf(bits_to_double(hi_b - 1))
        if a <= 1 < b:
            invc = 1.0
        else:
            best = None
            t = 2 / (a + b)
            for k in range(2, 12):
                q = mp.ldexp(1, int(mp.floor(mp.log(t, 2))) - k + 1)
                for i in range(-3, 4):
                    cand = mp.floor(t / q) * q + i * q
                    if cand <= 0:
                        continue
                    worst = max(abs(a * cand - 1), abs(last * cand - 1))
                    step = min(spacing(a), spacing(last)) * lowest_bit(cand)
                    if worst < mp.ldexp(step, 53) and (best is None or worst < best[0]):
                        best = (worst, cand)
            invc = float(best[1])
        v = -mp.log(mp.mpf(invc))
        hi = float(mp.nint(v * mp.power(2, 42)) / mp.power(2, 42))
        lo = float(v - mp.mpf(hi))
        rows.append((invc, hi, lo, a * invc - 1, last * invc - 1))
    return rows


def log_table():
    rows = log_rows()
    out = []
    for k in range(3):
        out += ["    {"] + [f"        {hexd(r[k])}," for r in rows] + ["    },"]
    return out


def log_polynomial():
    rows = log_rows()
    rmin, rmax = min(r[3] for r in rows), max(r[4] for r in rows)

    def p(r):
        return (mp.log1p(r) - r + r * r / 2) / r**3 if r != 0 else mp.mpf(1) / 3

    coeffs = [float(c) for c in mp.chebyfit(p, [rmin, rmax], LOG_DEGREE + 1)]
    worst = mp.mpf(0)
    steps = 20000
    for k in range(steps + 1):
        r = rmin + (rmax - rmin) * k / steps
        if r == 0:
            continue
        v = mp.polyval([mp.mpf(c) for c in coeffs], r)
        worst = max(worst, abs(v - p(r)) * abs(r) ** 3 / abs(mp.log1p(r)))
    out = [f"r in [{float(rmin)!r}, {float(rmax)!r}]"]
    out += [f"c{LOG_DEGREE - i} = {hexd(c)}" for i, c in enumerate(coeffs)]
    out.append(f"error of r^3 P relative to log(1 + r): 2^{float(mp.log(worst, 2)):.2f}")
    return out


def constants():
    ln2 = mp.log(2)
    out = []
    # ln 2 / 16 with 38 significant bits (k * c1 is exact for |k| < 2^15),
    # and the rest.
    c = ln2 / 16
    e = int(mp.floor(mp.log(c, 2)))
    c1 = mp.nint(c * mp.power(2, 37 - e)) / mp.power(2, 37 - e)
    out.append(f"kExpC1 = {hexd(c1)}")
    out.append(f"kExpC2 = {hexd(c - c1)}")
    out.append(f"kExpInvC = {hexd(16 / ln2)}")
    # ln 2 with 42 significant bits (m * hi is exact for |m| < 2^11), and the rest.
    h = mp.nint(ln2 * mp.power(2, 41)) / mp.power(2, 41)
    out.append(f"kLn2Hi = {hexd(h)}")
    out.append(f"kLn2Lo = {hexd(ln2 - h)}")
    return out


if __name__ == "__main__":
    print("\n".join(constants()))
    print("exp table:")
    print("\n".join(exp_table()))
    print("log table:")
    print("\n".join(log_table()))
    print("log polynomial:")
    print("\n".join(log_polynomial()))
