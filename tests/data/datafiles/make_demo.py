#!/usr/bin/env python3
# Writes demo/data.bn7: a synthetic quarterly data set of four variables
# (CONS, INC, INFLAT, OUTPUT), 1953(1) to 1992(3), 159 observations each,
# in ".bn7" blocks at offsets 32, 1336, 2640 and 3944. Run once; the file is
# committed:
#   python3 make_demo.py
import math
import os
import struct

N = 159
NAMES = ["CONS", "INC", "INFLAT", "OUTPUT"]


def series(k, t):
    # Smooth trends with a seasonal wave, rounded to four decimals.
    base = [880.0, 900.0, 1.5, 1100.0][k]
    slope = [1.25, 1.5, 0.0, 2.0][k]
    wave = [3.0, 2.0, 1.0, 5.0][k] * math.sin(math.pi * t / 2 + k)
    return round(base + slope * t + wave, 4)


os.makedirs("demo", exist_ok=True)
with open("demo/data.bn7", "wb") as f:
    for k, name in enumerate(NAMES):
        f.write(struct.pack("<iii", 0x0BF8BCCA, 0x5551DB7E, N))
        f.write(name.encode("ascii").ljust(12, b"\0"))
        f.write(struct.pack("<hhhh", 4, 1, 1953, 0))
        f.write(struct.pack("<%dd" % N, *[series(k, t) for t in range(N)]))
