#!/usr/bin/python3
"""Tables of numerics/elementary_vectors.cpp, computed in 60-digit arithmetic
and printed as C++ hexadecimal literals.

exp: 2^(j/16), j = 0..15, as doubles hi (rounded to nearest), then the
     doubles nearest to the rests lo, so that hi + lo is good to 2^-106.
log: for j = 0..255 the subinterval j of z in [OFF, 2 OFF) (the doubles
     whose bits minus those of OFF have j in their bits 44..51), the inverse
     of its midpoint rounded to a double, invc, and -log(invc) as hi + lo;
     the subinterval that holds 1 takes invc = 1 and log 0."""
import struct

import mpmath as mp

mp.mp.dps = 60

OFF = 0x3FE6980000000000  # 1.0 lies halfway through its subinterval
LOG_BITS = 8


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


def log_table():
    rows = []
    shift = 52 - LOG_BITS
    for j in range(1 << LOG_BITS):
        lo_b = OFF + (j << shift)
        hi_b = OFF + ((j + 1) << shift)
        a, b = mp.mpf(bits_to_double(lo_b)), mp.mpf(bits_to_double(hi_b))
        if a <= 1 < b:
            invc = 1.0
        else:
            invc = float(2 / (a + b))
        hi, lo = split(-mp.log(mp.mpf(invc)))
        rows.append(f"    {{{hexd(invc)}, {hexd(hi)}, {hexd(lo)}}},")
    return rows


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
