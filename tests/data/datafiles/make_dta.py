#!/usr/bin/env python3
# Writes small ".dta" files of releases 105 and 108 in both byte orders,
# field by field, with every value type, the missing value of each type and
# a negative byte. Run once; the files are committed beside this script:
#   python3 make_dta.py
import struct

# name, type byte, label, values (None: the type's missing value)
VARS = [
    ("small", ord("b"), "signed bytes", [1, -5, None, 100]),
    ("medium", ord("i"), "int16", [-300, 32766, None, 0]),
    ("large", ord("l"), "int32", [70000, -2147483647, None, 5]),
    ("single", ord("f"), "float32", [0.5, -1.25, None, 3.0]),
    ("double", ord("d"), "float64", [1.0 / 3.0, -2.5e300, None, 7.0]),
    ("text", 127 + 4, "", [b"abcd", b"ef\0\0", b"", b"wxyz"]),
]
MISSING = {ord("b"): 127, ord("i"): 32767, ord("l"): 2147483647}
PACK = {ord("b"): "b", ord("i"): "h", ord("l"): "i", ord("f"): "f", ord("d"): "d"}


def text(s, n):
    b = s.encode("ascii")[: n - 1]
    return b + b"\0" * (n - len(b))


def value(order, vtype, v):
    if vtype > 127:
        return v.ljust(vtype - 127, b"\0")
    if v is None:
        if vtype == ord("f"):
            return struct.pack(order + "I", 0x7F000000)
        if vtype == ord("d"):
            return struct.pack(order + "Q", 0x7FE0000000000000)
        v = MISSING[vtype]
    return struct.pack(order + PACK[vtype], v)


def dta(release, big):
    order = ">" if big else "<"
    label_size = 32 if release == 105 else 81
    nv, nobs = len(VARS), 4
    out = bytearray()
    out += bytes([release, 1 if big else 2, 1, 0])
    out += struct.pack(order + "hi", nv, nobs)
    out += text("Made by make_dta.py", label_size)
    out += text("12 Dec 2026 17:00", 18)
    out += bytes(v[1] for v in VARS)
    for v in VARS:
        out += text(v[0], 9)
    out += b"\0" * (2 * (nv + 1))  # sort list
    for v in VARS:
        out += text("%9.0g", 12)  # formats
    for v in VARS:
        out += text("", 9)  # value-label names
    for v in VARS:
        out += text(v[2], label_size)
    # one expansion field of 3 bytes, then the end of the list
    out += bytes([1]) + struct.pack(order + "h", 3) + b"xyz"
    out += bytes([0]) + struct.pack(order + "h", 0)
    for t in range(nobs):
        for v in VARS:
            out += value(order, v[1], v[3][t])
    return bytes(out)


for release in (105, 108):
    for big in (False, True):
        name = "stata%d_%s.dta" % (release, "big" if big else "little")
        with open(name, "wb") as f:
            f.write(dta(release, big))
